// Dear ImGui is built with its item hooks (IMGUI_ENABLE_TEST_ENGINE) so that
// the screen tests can see every item a frame adds. The launcher never turns
// them on; a test installs a sink and sets the context's hook flag.
#pragma once
#include <imgui.h>
#include <imgui_internal.h>

class ItemHookSink {
 public:
  virtual ~ItemHookSink() = default;
  virtual void ItemAdd(ImGuiID id, const ImRect& rect, const ImGuiLastItemData* data) = 0;
  virtual void ItemInfo(ImGuiID id, const char* label, ImGuiItemStatusFlags flags) = 0;
  virtual const char* LabelOf(ImGuiID id) = 0;
};

// Null removes the sink.
void SetItemHookSink(ItemHookSink* sink);
