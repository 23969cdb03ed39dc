/*
 * Passes Dear ImGui's item hooks on to the installed sink and does nothing when there is none.
 */
#include "launcher/shell/ui/item_hooks.h"

namespace {
// Not owned: a sink must be removed with null before it is destroyed, or the next hook calls into
// a dead object.
ItemHookSink* g_sink = nullptr;
}

void SetItemHookSink(ItemHookSink* sink) { g_sink = sink; }

void ImGuiTestEngineHook_ItemAdd(ImGuiContext*, ImGuiID id, const ImRect& bb, const ImGuiLastItemData* data) {
  if (g_sink) g_sink->ItemAdd(id, bb, data);
}

void ImGuiTestEngineHook_ItemInfo(ImGuiContext*, ImGuiID id, const char* label, ImGuiItemStatusFlags flags) {
  if (g_sink) g_sink->ItemInfo(id, label, flags);
}

// Dear ImGui's own debug log lines; the launcher keeps none.
void ImGuiTestEngineHook_Log(ImGuiContext*, const char*, ...) {}

const char* ImGuiTestEngine_FindItemDebugLabel(ImGuiContext*, ImGuiID id) {
  return g_sink ? g_sink->LabelOf(id) : nullptr;
}
