/*
 * Drives Dear ImGui frame by frame and records what was drawn. While a frame is built, the item
 * hooks append to building_, which is swapped into items_ at the end, so lookups see the last
 * complete frame. The input helpers queue events and then run frames in which they take effect.
 * The current context and the hook sink are global, so a harness has to make itself current before
 * it is used beside another.
 */
#include "launcher/shell/ui/test_support/headless_ui.h"

#include <cstdio>

#include "launcher/shell/ui/imgui_setup.h"
#include "launcher/shell/ui/on_screen_keyboard.h"

HeadlessUi::HeadlessUi(LauncherState& state, float width, float height) {
  // Dear ImGui makes a new context current only when none is: each harness
  // keeps its own and makes it current whenever it is used.
  ImGui::SetCurrentContext(nullptr);
  CreateImGuiContext(false);
  context_ = ImGui::GetCurrentContext();
  LoadFonts(state);
  ApplyLauncherStyle();
  ImGuiIO& io = ImGui::GetIO();
  // With RendererHasTextures, Dear ImGui puts its texture requests in the list that AnswerTextures
  // works through; gamepad navigation needs HasGamepad.
  io.BackendFlags |= ImGuiBackendFlags_RendererHasTextures | ImGuiBackendFlags_HasGamepad;
  // A fixed step keeps timing independent of the machine: 60 frames are one second for Dear ImGui.
  io.DeltaTime = 1.0f / 60;
  SetDisplaySize(width, height);
  // Dear ImGui calls the item hooks only while this is set; without it no item would be recorded.
  GImGui->TestEngineHookItems = true;
  SetItemHookSink(this);
}

HeadlessUi::~HeadlessUi() {
  // Cleared first, so that no hook reaches this object while it goes away. Another harness sets
  // its own sink again in MakeCurrent.
  SetItemHookSink(nullptr);
  ImGui::DestroyContext(context_);
}

void HeadlessUi::MakeCurrent() {
  ImGui::SetCurrentContext(context_);
  SetItemHookSink(this);
}

void HeadlessUi::SetDisplaySize(float width, float height) {
  MakeCurrent();
  ImGui::GetIO().DisplaySize = ImVec2(width, height);
}

// Plays the renderer's part by moving each request on to the status Dear ImGui waits for. No
// pixels are kept; new textures just get the next number, from 1 up.
void HeadlessUi::AnswerTextures() {
  for (ImTextureData* tex : ImGui::GetPlatformIO().Textures) {
    switch (tex->Status) {
      case ImTextureStatus_WantCreate:
        tex->SetTexID(static_cast<ImTextureID>(next_texture_++));
        tex->SetStatus(ImTextureStatus_OK);
        break;
      case ImTextureStatus_WantUpdates:
        tex->SetStatus(ImTextureStatus_OK);
        break;
      case ImTextureStatus_WantDestroy:
        tex->SetTexID(ImTextureID_Invalid);
        tex->SetStatus(ImTextureStatus_Destroyed);
        break;
      default:
        break;
    }
  }
}

void HeadlessUi::Frame() {
  MakeCurrent();
  ImGuiContext& g = *GImGui;
  building_.clear();
  OskBeginFrame();  // as the frame loop calls it, before NewFrame
  ImGui::NewFrame();
  // The log collects the text that items draw, so it has to start after NewFrame and before the
  // build callback.
  ImGui::LogToBuffer();
  if (build_) build_();
  // Copied before LogFinish, which empties the buffer.
  text_.assign(g.LogBuffer.c_str(), g.LogBuffer.size());
  ImGui::LogFinish();
  ImGui::Render();
  AnswerTextures();
  items_.swap(building_);
}

void HeadlessUi::Frames(int count) {
  for (int i = 0; i < count; ++i) Frame();
}

// An exact label wins over a visible part, whatever the drawing order. In the second pass "Play"
// finds "Play##3", because "##" stands at 4, the length of "Play"; a label without "##" cannot
// match there.
const RecordedItem* HeadlessUi::Find(const std::string& label) const {
  for (const RecordedItem& item : items_) {
    if (item.label == label) return &item;
  }
  for (const RecordedItem& item : items_) {
    if (item.label.compare(0, item.label.find("##"), label) == 0 &&
        item.label.find("##") == label.size()) {
      return &item;
    }
  }
  return nullptr;
}

// Goes from the name to the tab's id through Dear ImGui's tab bars, then to the record with that
// id. A tab that was not drawn in the last frame has no record and is passed over.
const RecordedItem* HeadlessUi::FindTab(const std::string& name) const {
  ImGui::SetCurrentContext(context_);
  ImGuiContext& g = *GImGui;
  for (int i = 0; i < g.TabBars.GetMapSize(); ++i) {
    ImGuiTabBar* bar = g.TabBars.TryGetMapData(i);
    if (!bar) continue;
    for (ImGuiTabItem& tab : bar->Tabs) {
      if (name != ImGui::TabBarGetTabName(bar, &tab)) continue;
      for (const RecordedItem& item : items_) {
        if (item.id == tab.ID) return &item;
      }
    }
  }
  return nullptr;
}

bool HeadlessUi::Hover(const std::string& label) {
  ImGui::SetCurrentContext(context_);
  const RecordedItem* item = Find(label);
  if (!item) item = FindTab(label);
  if (!item) return false;
  // Copied before the frames below, which replace the record that item points to.
  const ImVec2 centre = item->rect.GetCenter();
  ImGui::GetIO().AddMousePosEvent(centre.x, centre.y);
  Frames(2);
  return true;
}

bool HeadlessUi::Click(const std::string& label) {
  if (!Hover(label)) return false;
  ImGuiIO& io = ImGui::GetIO();
  // Press and release get a frame each, so that the item sees the button held before it is let go.
  io.AddMouseButtonEvent(0, true);
  Frame();
  io.AddMouseButtonEvent(0, false);
  Frame();
  return true;
}

void HeadlessUi::Key(ImGuiKey key) {
  ImGui::SetCurrentContext(context_);
  ImGuiIO& io = ImGui::GetIO();
  io.AddKeyEvent(key, true);
  Frame();
  io.AddKeyEvent(key, false);
  Frame();
}

void HeadlessUi::Type(const std::string& utf8) {
  ImGui::SetCurrentContext(context_);
  ImGui::GetIO().AddInputCharactersUTF8(utf8.c_str());
  Frame();
}

// Searches the last frame's records, so a focused item that was not drawn there gives an empty
// text.
std::string HeadlessUi::FocusedLabel() {
  MakeCurrent();
  const char* label = LabelOf(GImGui->NavId);
  return label ? label : "";
}

std::string HeadlessUi::ActiveLabel() {
  MakeCurrent();
  const char* label = LabelOf(GImGui->ActiveId);
  return label ? label : "";
}

std::string HeadlessUi::OpenPopup() const {
  ImGui::SetCurrentContext(context_);
  const ImGuiContext& g = *GImGui;
  if (g.OpenPopupStack.empty()) return std::string();
  const ImGuiPopupData& top = g.OpenPopupStack.back();
  // A popup has no window until it is first drawn; until then its id stands in, as eight hex
  // digits.
  if (top.Window) return top.Window->Name;
  char id[16];
  std::snprintf(id, sizeof id, "%08X", top.PopupId);
  return id;
}

bool HeadlessUi::IsPopupOpen(const char* window, const char* popup) const {
  ImGui::SetCurrentContext(context_);
  // A popup's id is its name hashed with the id of the opening window as seed. This fits popups
  // opened at the window's top level; one opened inside a PushID has another id.
  const ImGuiID id = ImHashStr(popup, 0, ImHashStr(window));
  for (const ImGuiPopupData& open : GImGui->OpenPopupStack) {
    if (open.PopupId == id) return true;
  }
  return false;
}

// The hook for a new item brings no label; the record waits in building_ for ItemInfo to fill it
// in.
void HeadlessUi::ItemAdd(ImGuiID id, const ImRect& rect, const ImGuiLastItemData* data) {
  RecordedItem item;
  item.id = id;
  item.rect = rect;
  item.disabled = data && (data->ItemFlags & ImGuiItemFlags_Disabled);
  building_.push_back(item);
}

void HeadlessUi::ItemInfo(ImGuiID id, const char* label, ImGuiItemStatusFlags) {
  // Searched from the back, where the item just added is, so with a repeated id the newest record
  // gets the label. An id without a record is ignored.
  for (auto it = building_.rbegin(); it != building_.rend(); ++it) {
    if (it->id == id) {
      it->label = label ? label : "";
      return;
    }
  }
}

const char* HeadlessUi::LabelOf(ImGuiID id) {
  for (const RecordedItem& item : items_) {
    if (item.id == id) return item.label.c_str();
  }
  return nullptr;
}
