/*
 * Draws the game cards and acts on their buttons. For each card DrawCard gathers the build,
 * import, run and cloud state into one CardInputs, from which both the Play button and the status
 * line are derived, so the two agree within a frame. A press then queues a build, asks for a disc
 * image or starts the game. Layout numbers are in unscaled units and are multiplied by the style's
 * font scale, s.
 */
#include "launcher/shell/ui/game_cards.h"

#include <SDL.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <cmath>

#include "launcher/online/cloud_saves.h"
#include "launcher/service/presence.h"
#include "launcher/service/reviews.h"
#include "launcher/shell/library/card_text.h"
#include "launcher/shell/ui/game_run.h"
#include "launcher/shell/ui/launcher_window.h"
#include "launcher/shell/ui/screen_style.h"
#include "launcher/shell/ui/stars.h"

namespace {

constexpr float kCardWidth = 330;
constexpr float kCardStep = 420;  // card width and the gap of 90
// One step plus one card: 420 + 330 = 750.
constexpr float kBothCards = 750;
constexpr float kCoverTop = 156;
constexpr float kCoverHeight = 440;
constexpr float kRounding = 14;
constexpr float kTitleInset = 12;  // room kept free on each side of the cover title

const ImU32 kBorderHighlighted = IM_COL32(255, 210, 60, 255);
const ImU32 kBorderNormal = IM_COL32(255, 255, 255, 60);
const ImU32 kNotReadyTint = IM_COL32(170, 170, 170, 255);
const ImVec4 kStatusNormal(0.75f, 0.78f, 0.80f, 1.0f);
const ImVec4 kStatusWarning(1.00f, 0.55f, 0.45f, 1.0f);
const ImU32 kInfoText = IM_COL32(205, 210, 215, 255);
const ImU32 kInfoUnknown = IM_COL32(128, 135, 143, 255);
const ImU32 kDotOnline = IM_COL32(90, 217, 102, 255);
const ImU32 kDotNone = IM_COL32(110, 116, 122, 255);

void CentredText(ImDrawList* draw, ImFont* font, float size, float centre_x, float y, ImU32 colour,
                 const std::string& text) {
  // The text is measured at the size it is drawn in, so half its width to the left of the centre
  // is exact.
  const ImVec2 extent = font->CalcTextSizeA(size, FLT_MAX, 0, text.c_str());
  draw->AddText(font, size, ImVec2(centre_x - extent.x / 2, y), colour, text.c_str());
}

// A drawn cover for a game without a cover picture: a field in the game's
// colours with yard lines, a stripe, a ball and the title.
void DrawPlaceholderCover(const LauncherState& state, const GameEntry& e, ImVec2 p0, ImVec2 p1, float s) {
  ImDrawList* draw = ImGui::GetWindowDrawList();
  const float w = p1.x - p0.x, h = p1.y - p0.y;
  // A rounded white rectangle whose vertices are then shaded top to bottom:
  // the gradient keeps the cover's rounded corners.
  const int first_vertex = draw->VtxBuffer.Size;
  draw->AddRectFilled(p0, p1, IM_COL32_WHITE, kRounding * s);
  ImGui::ShadeVertsLinearColorGradientKeepAlpha(draw, first_vertex, draw->VtxBuffer.Size, p0, ImVec2(p0.x, p1.y),
                                                e.color_top, e.color_bottom);
  for (int k = 1; k <= 5; ++k) {
    // Five lines at sixths of the height, which leaves the top and bottom edges free.
    const float y = p0.y + h * k / 6.0f;
    draw->AddLine(ImVec2(p0.x + 12 * s, y), ImVec2(p1.x - 12 * s, y), IM_COL32(255, 255, 255, 40), 2 * s);
  }
  draw->AddRectFilled(ImVec2(p0.x, p1.y - 16 * s), p1, e.color_stripe, kRounding * s,
                      ImDrawFlags_RoundCornersBottom);

  const float cx = p0.x + w / 2, cy = p0.y + h * 0.40f;
  // Half the ball's length and half its height: a card 330 wide gives 99 and about 57.
  const float a = 0.3f * w, b = 0.58f * a;
  ImVec2 ball[48];
  for (int k = 0; k < 48; ++k) {
    const float t = 6.2831853f * k / 48;
    const float st = std::sin(t);
    // The factor flattens the outline towards its two ends and makes them pointed. At k = 4 the
    // sine is 0.5 and the height 0.4125 b, where an ellipse would have 0.5 b; at the top the sine
    // is 1 and the full b is reached.
    ball[k] = ImVec2(cx + a * std::cos(t), cy + b * st * (0.65f + 0.35f * std::fabs(st)));
  }
  const ImU32 fill = e.not_ready ? IM_COL32(90, 90, 90, 255) : IM_COL32(122, 63, 30, 255);
  draw->AddConvexPolyFilled(ball, 48, fill);
  draw->AddPolyline(ball, 48, IM_COL32(40, 20, 10, 255), ImDrawFlags_Closed, 2 * s);
  const ImU32 lace = IM_COL32(245, 245, 245, 255);
  draw->AddLine(ImVec2(cx - 0.35f * a, cy), ImVec2(cx + 0.35f * a, cy), lace, 3 * s);
  for (int k = -3; k <= 3; ++k) {
    // The outermost laces lie at 0.27 a, inside the seam's ends at 0.35 a.
    const float x = cx + k * 0.09f * a;
    draw->AddLine(ImVec2(x, cy - 0.16f * b), ImVec2(x, cy + 0.16f * b), lace, 3 * s);
  }
  const float title_y = p0.y + h * 0.64f;
  // A title too wide for the card is drawn at the largest size that fits.
  const float title_size = screen::FittingFontSize(state.title_font, 46 * s, w - 2 * kTitleInset * s, e.title);
  CentredText(draw, state.title_font, title_size, cx, title_y, IM_COL32(255, 255, 255, 255), e.title);
  CentredText(draw, state.ui_font, 24 * s, cx, title_y + 54 * s, IM_COL32(230, 230, 230, 220), e.subtitle);
}

void DrawCover(const LauncherState& state, const GameEntry& e, ImVec2 p0, ImVec2 p1, float s) {
  if (e.cover) {
    // White leaves the picture's colours as they are; the grey tint darkens the cover of a game
    // that isn't ready.
    ImGui::GetWindowDrawList()->AddImageRounded(static_cast<ImTextureID>(reinterpret_cast<intptr_t>(e.cover)), p0, p1, ImVec2(0, 0),
                                                ImVec2(1, 1), e.not_ready ? kNotReadyTint : IM_COL32_WHITE,
                                                kRounding * s);
  } else {
    DrawPlaceholderCover(state, e, p0, p1, s);
  }
}

void DrawReviewsLine(const LauncherState& state, const GameEntry& e, float x, float s) {
  const ReviewList list = GameReviews(e.game_id);
  ImDrawList* draw = ImGui::GetWindowDrawList();
  // Without reviews the stars are drawn for 0, whatever the average holds.
  DrawStars(draw, ImVec2(x, 122 * s), 24 * s, list.count > 0 ? list.average : 0);
  const std::string text = ReviewsText(list.count, list.average, list.loaded, list.failed);
  if (!text.empty()) {
    draw->AddText(state.ui_font, 19 * s, ImVec2(x + 5.9f * 24 * s, 123 * s), kInfoText, text.c_str());
  }
}

void DrawOnlineLine(const LauncherState& state, const GameEntry& e, float x, float y, float s) {
  const int count = OnlineCount(e.game_id);
  ImDrawList* draw = ImGui::GetWindowDrawList();
  // A negative count means unknown and greys the text, while 0 is a known count: normal text with
  // a grey dot.
  draw->AddCircleFilled(ImVec2(x + 7 * s, y + 14 * s), 6 * s, count > 0 ? kDotOnline : kDotNone);
  draw->AddText(state.ui_font, 21 * s, ImVec2(x + 22 * s, y), count < 0 ? kInfoUnknown : kInfoText,
                OnlineText(count).c_str());
}

void DrawCard(LauncherState& state, int index, float x, float s) {
  GameEntry& e = state.games[index];
  CardInputs in;
  // The entry is held by pointer and the rest by value. After a press below, the status line sees
  // the entry's new status, but game_running as it was before.
  in.entry = &e;
  in.build = GetBuildStatus(e.game_id);
  in.import = GetImportStatus(e.game_id);
  in.any_import = IsImporting();
  in.game_running = state.process != nullptr;
  in.this_running = in.game_running && state.running == index;
  in.cloud_busy = CloudShowsBusy();
  const PlayButton button = MakePlayButton(in);

  DrawReviewsLine(state, e, x, s);

  // The Play button is made before the cover is drawn: the cover's border
  // shows whether the button is highlighted.
  ImGui::SetCursorPos(ImVec2(x, 614 * s));
  // PushFont takes the unscaled size and ImGui applies the scale itself, unlike the draw list
  // calls, which need sizes multiplied by s.
  ImGui::PushFont(state.title_font, 34.0f);
  ImGui::BeginDisabled(!button.enabled);
  if (state.first_frame && index == 0) {
    ImGui::SetItemDefaultFocus();
    // Focus goes to the next item made, so this must stay directly before the button. It happens
    // on the first frame alone, or the user could not move away.
    ImGui::SetKeyboardFocusHere();
  }
  const bool clicked = ImGui::Button(button.label.c_str(), ImVec2(kCardWidth * s, 70 * s));
  // IsItemFocused and IsItemHovered refer to the last item, so they must be read before anything
  // else is drawn.
  const bool highlighted = button.enabled && (ImGui::IsItemFocused() || ImGui::IsItemHovered());
  ImGui::EndDisabled();
  ImGui::PopFont();

  // The same numbers serve as window positions for the button and as screen positions for the
  // cover, which match while the window sits unscrolled at the display's origin.
  const ImVec2 p0(x, kCoverTop * s), p1(x + kCardWidth * s, (kCoverTop + kCoverHeight) * s);
  DrawCover(state, e, p0, p1, s);
  ImGui::GetWindowDrawList()->AddRect(p0, p1, highlighted ? kBorderHighlighted : kBorderNormal, kRounding * s, 0,
                                      (highlighted ? 5 : 2) * s);

  // Auto play waits, over many frames if need be, until the first game can be played.
  const bool auto_press = button.can_play && index == 0 && state.auto_play;
  if (clicked || auto_press) {
    // The order decides: a retry comes before choosing a disc image, and starting the game is what
    // remains.
    if (button.can_retry) {
      QueueBuild(e.game_id);
    } else if (button.can_choose) {
      const std::filesystem::path image = ChooseIsoFile(NativeWindow(state.window));
      // An empty path means no file was chosen, and nothing is imported.
      if (!image.empty()) ImportChosenIso(image);
    } else {
      StartGame(state, index);
    }
  }

  const StatusLine status = MakeStatusLine(in);
  ImGui::SetCursorPos(ImVec2(x, 690 * s));
  ImGui::PushFont(state.ui_font, 22.0f);
  ImGui::PushStyleColor(ImGuiCol_Text, status.warning ? kStatusWarning : kStatusNormal);
  ImGui::PushTextWrapPos(x + kCardWidth * s);
  ImGui::TextUnformatted(status.text.c_str());
  ImGui::PopTextWrapPos();
  ImGui::PopStyleColor();
  ImGui::PopFont();
  // The line moves down when the status text wraps: at scale 1 a status ending at 750 puts it
  // there, while a short one leaves it at 720.
  DrawOnlineLine(state, e, x, std::max(ImGui::GetCursorPosY(), 720 * s), s);

  // Cleared after one press, so a game that ends isn't started again.
  if (auto_press) state.auto_play = false;
}

}  // namespace

void DrawGameCards(LauncherState& state) {
  const float s = ImGui::GetStyle().FontScaleMain;
  // Centres both cards: at scale 1 a display 1280 wide gives 265, with the second card at 685 and
  // its right edge at 1015.
  const float left = (ImGui::GetIO().DisplaySize.x - kBothCards * s) / 2;
  for (int i = 0; i < kGameCount; ++i) {
    // Both buttons can carry the same label, so the index keeps their ImGui ids apart.
    ImGui::PushID(i);
    DrawCard(state, i, left + i * kCardStep * s, s);
    ImGui::PopID();
  }
}
