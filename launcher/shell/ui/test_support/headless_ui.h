// Dear ImGui without a window: the launcher's context, style and fonts at
// any display size, a renderer stand-in that answers every texture request,
// and a record of each frame's items (id, label, rectangle, disabled) and
// drawn text. Helpers press items, keys and gamepad keys and type text.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include <imgui.h>
#include <imgui_internal.h>

#include "launcher/shell/ui/item_hooks.h"
#include "launcher/shell/ui/launcher_state.h"

struct RecordedItem {
  ImGuiID id = 0;
  std::string label;  // as given to Dear ImGui, "##" parts included
  ImRect rect;
  bool disabled = false;
};

class HeadlessUi : public ItemHookSink {
 public:
  // Creates the context with the fonts loaded into state.
  HeadlessUi(LauncherState& state, float width, float height);
  ~HeadlessUi() override;

  // Makes this harness's context the current one.
  void MakeCurrent();
  void SetDisplaySize(float width, float height);
  // What each frame builds between NewFrame and Render.
  void SetFrame(std::function<void()> build) { build_ = std::move(build); }
  void Frame();
  void Frames(int count);

  const std::vector<RecordedItem>& Items() const { return items_; }
  // The last frame's item whose label, or whose visible part (before "##"),
  // is the text; null when none.
  const RecordedItem* Find(const std::string& label) const;
  // The last frame's tab of that name (tabs carry no label of their own).
  const RecordedItem* FindTab(const std::string& name) const;
  // Every text the last frame drew through Dear ImGui's text items.
  const std::string& Text() const { return text_; }
  bool Shows(const std::string& text) const { return text_.find(text) != std::string::npos; }

  // Moves the mouse onto the item, presses and releases the left button
  // (three frames). False when no such item was drawn.
  bool Click(const std::string& label);
  // Moves the mouse over the item and leaves it there for two frames.
  bool Hover(const std::string& label);
  // Presses and releases a key, or a gamepad key (two frames).
  void Key(ImGuiKey key);
  void Type(const std::string& utf8);

  // The label of the item that has the keyboard and gamepad focus; empty
  // when none has.
  std::string FocusedLabel();
  // The label of the item being edited or held; empty when none is.
  std::string ActiveLabel();
  // The name of the innermost open popup; its id as hex text when it was
  // never drawn; empty when no popup is open.
  std::string OpenPopup() const;
  // Whether the popup of that name, opened from the named window, is open.
  bool IsPopupOpen(const char* window, const char* popup) const;

  // ItemHookSink.
  void ItemAdd(ImGuiID id, const ImRect& rect, const ImGuiLastItemData* data) override;
  void ItemInfo(ImGuiID id, const char* label, ImGuiItemStatusFlags flags) override;
  const char* LabelOf(ImGuiID id) override;

 private:
  void AnswerTextures();

  ImGuiContext* context_ = nullptr;

  std::function<void()> build_;
  std::vector<RecordedItem> items_, building_;
  std::string text_;
  intptr_t next_texture_ = 1;
};
