/*
 * Lets a gamepad type into a caller's buffer through a popup of drawn keys. SDL events decide
 * which device is in use; when an entry becomes active in gamepad mode, its activation is turned
 * into opening the popup, whose keys then edit the buffer directly. Mode, shift and symbol state
 * are file-wide, so they are shared by the entries and suit one open keyboard at a time.
 * OskBeginFrame has to run before a frame's entries are drawn, since they set the flag it reads
 * and clears.
 */
#include "launcher/shell/ui/on_screen_keyboard.h"

#include <SDL.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "launcher/shell/ui/osk_text.h"
#include "launcher/shell/ui/screen_style.h"

namespace {

using screen::Px;

bool g_gamepad_in_use = false;
bool g_keyboard_shown = false;
int g_shift = 0;  // 0 off, 1 the next letter, 2 lock
bool g_symbols = false;

constexpr int kAxisThreshold = 16001;

// Each row needs exactly ten characters, because LetterKeys reads columns 0 to 9 of four rows
// without looking for the terminator.
const char* const kLower[4] = {"1234567890", "qwertyuiop", "asdfghjkl@", "zxcvbnm._-"};
const char* const kUpper[4] = {"1234567890", "QWERTYUIOP", "ASDFGHJKL@", "ZXCVBNM._-"};
const char* const kSymbols[4] = {"1234567890", "!\"#$%&'()*", "+,-./:;<=>", "?[\\]^_`{|}"};

// Symbols win over shift, so a shift state set earlier survives under them and shows again with
// the letters.
const char* const* Layout() { return g_symbols ? kSymbols : g_shift ? kUpper : kLower; }

// ImGui takes the id from "###" on, so the button stays the same item while its visible text
// follows the state.
const char* ShiftLabel() {
  return g_shift == 0 ? "LB  shift###shift" : g_shift == 1 ? "LB  Shift###shift" : "LB  SHIFT LOCK###shift";
}

bool Pressed(ImGuiKey key, bool repeat = false) { return ImGui::IsKeyPressed(key, repeat); }

void Append(char* buffer, size_t size, const char* text) { AppendToBuffer(buffer, size, text, std::strlen(text)); }

// Offsets count in twelfths of the frame height from the centre: with a frame height of 24, g is 2
// and the 14 x 8 outline is 28 x 16 pixels.
void DrawGlyph(ImVec2 centre, float frame_height) {
  ImDrawList* draw = ImGui::GetWindowDrawList();
  const float g = frame_height / 12;
  const ImU32 white = IM_COL32_WHITE;
  const auto at = [&](float x, float y) { return ImVec2(centre.x + x * g, centre.y + y * g); };
  draw->AddRect(at(-7, -4), at(7, 4), white, g, 0, 0.7f * g);
  const float lefts[5] = {-5.4f, -3, -0.6f, 1.8f, 4.2f};
  for (float left : lefts) {
    draw->AddRectFilled(at(left, -2.6f), at(left + 1.2f, -1.4f), white);
    draw->AddRectFilled(at(left, -0.4f), at(left + 1.2f, 0.8f), white);
  }
  draw->AddRectFilled(at(-3, 1.7f), at(3, 2.8f), white);
}

// Characters typed on a physical keyboard go into the buffer and no further.
void TakeTypedCharacters(char* buffer, size_t size) {
  ImGuiIO& io = ImGui::GetIO();
  for (ImWchar c : io.InputQueueCharacters) {
    if (c <= 31 || c == 127) continue;
    char utf8[5];
    const int len = ImTextCharToUtf8(utf8, c);
    AppendToBuffer(buffer, size, utf8, static_cast<size_t>(len));
  }
  // Emptying the queue keeps a text input drawn later in the frame from taking the same
  // characters.
  io.InputQueueCharacters.resize(0);
}

void DisplayBox(const char* label, const char* buffer, bool password, bool multi_line) {
  screen::ColouredText(screen::kGrey, label);
  const float line = ImGui::GetTextLineHeight();
  const ImVec2 size(ImGui::GetContentRegionAvail().x, line * (multi_line ? 3 : 1) + Px(14));
  const ImVec2 p0 = ImGui::GetCursorScreenPos();
  const ImVec2 p1(p0.x + size.x, p0.y + size.y);
  ImDrawList* draw = ImGui::GetWindowDrawList();
  draw->AddRectFilled(p0, p1, ImGui::GetColorU32(ImGuiCol_FrameBg), Px(8));
  const std::string text = (password ? MaskedText(buffer) : std::string(buffer)) + "|";
  const float wrap = multi_line ? size.x - Px(20) : 0.0f;
  const ImVec2 extent = ImGui::CalcTextSize(text.c_str(), nullptr, false, multi_line ? wrap : -1.0f);
  ImVec2 at(p0.x + Px(10), p0.y + Px(7));
  // Text that outgrows the box is shifted so that its end stays in view: five wrapped lines in the
  // three-line box move up by two. The clip rectangle below cuts off the rest.
  if (multi_line) {
    at.y -= std::max(0.0f, extent.y - 3 * line);
  } else {
    at.x -= std::max(0.0f, extent.x - (size.x - Px(20)));
  }
  draw->PushClipRect(ImVec2(p0.x + Px(8), p0.y + Px(5)), ImVec2(p1.x - Px(8), p1.y - Px(5)), true);
  draw->AddText(ImGui::GetFont(), ImGui::GetFontSize(), at, ImGui::GetColorU32(ImGuiCol_Text), text.c_str(),
                nullptr, wrap);
  draw->PopClipRect();
  ImGui::Dummy(size);
  ImGui::Spacing();
}

void LetterKeys(char* buffer, size_t size, float key_width) {
  const bool appearing = ImGui::IsWindowAppearing();
  // The layout is fetched once per frame, so a press that ends shift changes the keys from the
  // next frame on.
  const char* const* rows = Layout();
  for (int r = 0; r < 4; ++r) {
    for (int i = 0; i < 10; ++i) {
      if (i > 0) ImGui::SameLine();
      const char c = rows[r][i];
      ImGui::PushID(r * 10 + i);
      // The call aims at the next item, so it has to come just before the button; row 1, column 0
      // is q in the lower-case layout.
      if (appearing && r == 1 && i == 0) ImGui::SetKeyboardFocusHere();
      // The button's id comes from the scope alone, so a key keeps it when
      // the layout changes. "####key" would hide a number sign: that key's
      // character is drawn over an unlabelled button.
      const std::string label = c == '#' ? std::string("###key") : std::string(1, c) + "###key";
      const bool pressed = ImGui::Button(label.c_str(), ImVec2(key_width, Px(44)));
      if (c == '#') {
        ImGui::RenderTextClipped(ImGui::GetItemRectMin(), ImGui::GetItemRectMax(), "#", nullptr, nullptr,
                                 ImVec2(0.5f, 0.5f));
      }
      ImGui::PopID();
      if (!pressed) continue;
      const char text[2] = {c, '\0'};
      Append(buffer, size, text);
      if (g_shift == 1 && !g_symbols) g_shift = 0;
    }
  }
}

// Returns true when the keyboard is done.
bool CommandRow(char* buffer, size_t size, float kw, bool multi_line) {
  const float sp = ImGui::GetStyle().ItemSpacing.x;
  const float h = Px(44);
  bool done = false;
  // The button is on the left of || so that it is drawn in every frame, whether or not the
  // shoulder button is down.
  if (ImGui::Button(ShiftLabel(), ImVec2(2 * kw + sp, h)) || Pressed(ImGuiKey_GamepadL1)) {
    g_shift = (g_shift + 1) % 3;
    g_symbols = false;
  }
  ImGui::SameLine();
  if (ImGui::Button(g_symbols ? "RB  abc###sym" : "RB  #+=###sym", ImVec2(1.5f * kw + 0.5f * sp, h)) ||
      Pressed(ImGuiKey_GamepadR1)) {
    g_symbols = !g_symbols;
  }
  ImGui::SameLine();
  const float space_width = multi_line ? 2 * kw + sp : 3 * kw + 2 * sp;
  if (ImGui::Button("Y  space", ImVec2(space_width, h)) || Pressed(ImGuiKey_GamepadFaceUp)) Append(buffer, size, " ");
  if (multi_line) {
    ImGui::SameLine();
    if (ImGui::Button("line", ImVec2(kw, h))) Append(buffer, size, "\n");
  }
  ImGui::SameLine();
  if (ImGui::Button("X  delete", ImVec2(1.75f * kw + 0.75f * sp, h)) || Pressed(ImGuiKey_GamepadFaceLeft, true)) {
    DeleteLastCharacter(buffer);
  }
  ImGui::SameLine();
  if (ImGui::Button("Start  done", ImVec2(ImGui::GetContentRegionAvail().x, h)) || Pressed(ImGuiKey_GamepadStart)) {
    done = true;
  }
  return done;
}

// The gamepad buttons of the command keys belong to the keyboard while it
// is open: Dear ImGui's navigation would otherwise also act on them (Y would
// press the focused key as well as type a space, X open its window menu).
void OwnCommandButtons() {
  // Pressed still sees these keys, because IsKeyPressed without an owner argument accepts a key
  // whoever owns it.
  const ImGuiID owner = ImGui::GetID("##commands");
  for (ImGuiKey key : {ImGuiKey_GamepadL1, ImGuiKey_GamepadR1, ImGuiKey_GamepadFaceUp, ImGuiKey_GamepadFaceLeft,
                       ImGuiKey_GamepadStart}) {
    ImGui::SetKeyOwner(key, owner);
  }
}

// Returns true when the popup should close. Physical input is applied before DisplayBox, so it
// shows in the same frame; presses of drawn keys come after it and show in the next.
bool KeyboardBody(const char* label, char* buffer, size_t size, bool password, bool multi_line) {
  OwnCommandButtons();
  TakeTypedCharacters(buffer, size);
  bool done = false;
  if (Pressed(ImGuiKey_Backspace, true)) DeleteLastCharacter(buffer);
  const bool enter = Pressed(ImGuiKey_Enter) || Pressed(ImGuiKey_KeypadEnter);
  if (enter && multi_line) Append(buffer, size, "\n");
  if (enter && !multi_line) done = true;
  DisplayBox(label, buffer, password, multi_line);
  // Ten keys and nine gaps fill the row: 910 wide with a spacing of 10 gives (910 - 90) / 10 = 82.
  const float kw = (ImGui::GetContentRegionAvail().x - 9 * ImGui::GetStyle().ItemSpacing.x) / 10;
  LetterKeys(buffer, size, kw);
  // CommandRow comes first so that it is drawn even when Enter has already set done.
  done = CommandRow(buffer, size, kw, multi_line) || done;
  return done;
}

// The width rule of both entries: room for the keyboard button.
float EntryWidth(float width) {
  // With 500 available, a width of -100 becomes 400, from which the button's room is then taken.
  if (width <= 0) width += ImGui::GetContentRegionAvail().x;
  return width - (1.5f * ImGui::GetFrameHeight() + ImGui::GetStyle().ItemSpacing.x);
}

}  // namespace

void OskNoteEvent(const SDL_Event& e) {
  switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_MOUSEBUTTONDOWN:
      g_gamepad_in_use = false;
      break;
    case SDL_CONTROLLERBUTTONDOWN:
      g_gamepad_in_use = true;
      break;
    case SDL_CONTROLLERAXISMOTION:
      if (std::abs(static_cast<int>(e.caxis.value)) >= kAxisThreshold) g_gamepad_in_use = true;
      break;
    default:
      break;
  }
}

// Reads what the last frame's OnScreenKeyboard calls recorded, then clears it; an open keyboard
// sets the flag again while the frame is built.
void OskBeginFrame() {
  ImGuiIO& io = ImGui::GetIO();
  if (g_keyboard_shown) {
    io.ConfigFlags &= ~ImGuiConfigFlags_NavEnableKeyboard;
  } else {
    io.ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard;
  }
  g_keyboard_shown = false;
}

bool OskGamepadInUse() { return g_gamepad_in_use; }

bool TextField(const char* label, char* buffer, size_t size, float width, ImGuiInputTextFlags flags) {
  // The label scopes the fixed ids ##text, ##open and ##keyboard, so entries in one window need
  // different labels.
  ImGui::PushID(label);
  ImGui::SetNextItemWidth(EntryWidth(width));
  const bool result = ImGui::InputText("##text", buffer, size, flags);
  // IsItemActive speaks of the last item, so nothing may be drawn between the input and this call.
  OnScreenKeyboard(label, buffer, size, ImGui::IsItemActive(), ImGui::GetFrameHeight(),
                   (flags & ImGuiInputTextFlags_Password) != 0, false);
  ImGui::PopID();
  return result;
}

void TextBox(const char* label, char* buffer, size_t size, ImVec2 box, ImGuiInputTextFlags flags) {
  ImGui::PushID(label);
  box.x = EntryWidth(box.x);
  ImGui::InputTextMultiline("##text", buffer, size, box, flags);
  OnScreenKeyboard(label, buffer, size, ImGui::IsItemActive(), 1.3f * ImGui::GetFrameHeight(), false, true);
  ImGui::Dummy(ImVec2(0, 0));
  ImGui::PopID();
}

void OnScreenKeyboard(const char* label, char* buffer, size_t size, bool entry_active, float button_height,
                      bool password, bool multi_line) {
  bool open = false;
  if (entry_active && g_gamepad_in_use) {
    // An active InputText works on its own copy of the text, so the entry has to let go before the
    // keyboard edits the buffer.
    ImGui::ClearActiveID();
    open = true;
  }
  ImGui::SameLine();
  const float frame_height = ImGui::GetFrameHeight();
  // Directional navigation skips this button; a gamepad user gets the keyboard by activating the
  // entry instead.
  ImGui::PushItemFlag(ImGuiItemFlags_NoNav, true);
  if (ImGui::Button("##open", ImVec2(1.5f * frame_height, button_height))) open = true;
  ImGui::PopItemFlag();
  if (ImGui::IsItemHovered()) ImGui::SetTooltip("On-screen keyboard");
  const ImVec2 min = ImGui::GetItemRectMin(), max = ImGui::GetItemRectMax();
  DrawGlyph(ImVec2((min.x + max.x) / 2, (min.y + max.y) / 2), frame_height);

  if (open) {
    ImGui::OpenPopup("##keyboard");
    g_shift = 0;
    g_symbols = false;
  }
  if (!ImGui::IsPopupOpen("##keyboard")) return;
  g_keyboard_shown = true;
  const ImVec2 display = ImGui::GetIO().DisplaySize;
  ImGui::SetNextWindowPos(ImVec2(display.x / 2, display.y - Px(12)), ImGuiCond_Always, ImVec2(0.5f, 1.0f));
  ImGui::SetNextWindowSize(ImVec2(Px(920), 0), ImGuiCond_Always);
  if (!ImGui::BeginPopup("##keyboard", ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings)) return;
  if (KeyboardBody(label, buffer, size, password, multi_line)) ImGui::CloseCurrentPopup();
  ImGui::EndPopup();
}
