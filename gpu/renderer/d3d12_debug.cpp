/*
 * Switches on Direct3D 12's diagnostics from environment variables and turns what they deliver
 * into log lines. EnableD3d12DebugAids sets process-wide options before a device exists, and
 * RouteD3d12Messages then hooks D3d12MessageCallback to the device's info queue. After a removal,
 * ReportDred fetches the breadcrumb and page-fault records and hands them to the two log
 * functions, which just walk the lists. The one piece of shared state is the message counter.
 */
#include "gpu/renderer/d3d12_debug.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

#include "runtime/log/log.h"

// d3d12.dll's ordinal 102 (d3d12_ordinals.def).
extern "C" HRESULT WINAPI GvD3d12GetDebugInterface(REFIID iid, void** out);

namespace {

// Atomic because Direct3D 12 is free-threaded and messages can arrive from several threads at
// once.
std::atomic<uint32_t> g_messages{0};
constexpr uint32_t kMessageLines = 200;

constexpr const char* kOperationNames[16] = {
    "SetMarker",        "BeginEvent",        "EndEvent", "DrawInstanced",       "DrawIndexedInstanced", "", "",
    "CopyBufferRegion", "CopyTextureRegion", "CopyResource", "",                "ResolveSubresource",
    "ClearRenderTargetView", "",             "ClearDepthStencilView", "ResourceBarrier"};

}  // namespace

// Out-of-range numbers give an empty string instead of null, so the result can go straight to %s.
// LogDredBreadcrumbs relies on this when it passes -1.
const char* DredOperationName(int operation) {
  return operation >= 0 && operation < 16 ? kOperationNames[operation] : "";
}

void EnableD3d12DebugAids() {
  // Only the variable's presence counts, so a value of 0 also switches the layer on.
  if (std::getenv("VOSK_D3D12DEBUG")) {
    ID3D12Debug* debug = nullptr;
    if (SUCCEEDED(GvD3d12GetDebugInterface(d3d12ext::kIidDebug, reinterpret_cast<void**>(&debug))) && debug) {
      // This must precede device creation: enabling the layer later makes the runtime remove an
      // existing device.
      debug->EnableDebugLayer();
      debug->Release();
      Log("host video: D3D12 debug layer enabled");
    }
  }
  if (std::getenv("VOSK_DRED")) {
    d3d12ext::DeviceRemovedExtendedDataSettings* dred = nullptr;
    if (FAILED(GvD3d12GetDebugInterface(d3d12ext::kIidDredSettings, reinterpret_cast<void**>(&dred))) || !dred) {
      Log("host video: DRED unavailable");
    } else {
      // The two switches are independent: breadcrumbs feed LogDredBreadcrumbs, page faults feed
      // LogDredPageFault.
      dred->SetAutoBreadcrumbsEnablement(d3d12ext::kDredForcedOn);
      dred->SetPageFaultEnablement(d3d12ext::kDredForcedOn);
      dred->Release();
      Log("host video: DRED enabled");
    }
  }
}

void __stdcall D3d12MessageCallback(D3D12_MESSAGE_CATEGORY, D3D12_MESSAGE_SEVERITY severity, D3D12_MESSAGE_ID id,
                                    LPCSTR text, void*) {
  // fetch_add returns the count before this message, so values 0 to 199 pass and the 201st message
  // is the first one dropped.
  if (g_messages.fetch_add(1) >= kMessageLines) return;
  // Other severities, information included, are labelled as warnings.
  const bool error = severity == D3D12_MESSAGE_SEVERITY_CORRUPTION || severity == D3D12_MESSAGE_SEVERITY_ERROR;
  Log("d3d12 %s %d: %s", error ? "ERROR" : "warning", static_cast<int>(id), text ? text : "");
}

uint32_t D3d12MessagesSeen() { return g_messages.load(); }

void RouteD3d12Messages(ID3D12Device* device) {
  if (!device || !std::getenv("VOSK_D3D12DEBUG")) return;
  d3d12ext::InfoQueue1* queue = nullptr;
  if (FAILED(device->QueryInterface(d3d12ext::kIidInfoQueue1, reinterpret_cast<void**>(&queue))) || !queue) return;
  // Breaking is turned off so that an error ends up in the log and the process runs on.
  queue->SetBreakOnSeverity(D3D12_MESSAGE_SEVERITY_ERROR, FALSE);
  queue->SetBreakOnSeverity(D3D12_MESSAGE_SEVERITY_CORRUPTION, FALSE);
  DWORD cookie = 0;
  queue->RegisterMessageCallback(&D3d12MessageCallback, 0, nullptr, &cookie);
  // The queue stays referenced for the life of the process.
  Log("host video: D3D12 debug messages go to the log");
}

void LogDredBreadcrumbs(const d3d12ext::AutoBreadcrumbNode* node) {
  for (; node; node = node->next) {
    // A node without a value pointer is treated as having completed nothing.
    const uint32_t completed = node->last_breadcrumb_value ? *node->last_breadcrumb_value : 0;
    const uint32_t count = node->breadcrumb_count;
    // Finished lists are skipped, and so are empty ones, since 0 >= 0.
    if (completed >= count) continue;
    Log("host video: DRED: command list %p: %u of %u operations completed", static_cast<void*>(node->command_list),
        completed, count);
    // Shows up to eight operations either side of the stop: 10 of 20 completed prints entries 2 to
    // 17. The test before the subtraction keeps the unsigned start from wrapping when fewer than
    // eight completed.
    for (uint32_t i = completed > 8 ? completed - 8 : 0; i < completed + 8 && i < count; ++i) {
      const int op = node->command_history ? node->command_history[i] : -1;
      // Entries count from zero, so the arrow at index completed marks the first operation not
      // reported as done.
      Log("host video: DRED:   %s%u %s (%d)", i == completed ? "-> " : "   ", i, DredOperationName(op), op);
    }
  }
}

void LogDredPageFault(const d3d12ext::PageFaultOutput& fault) {
  if (fault.page_fault_va == 0) return;
  Log("host video: DRED: page fault at GPU VA %llX", static_cast<unsigned long long>(fault.page_fault_va));
  for (const d3d12ext::AllocationNode* n = fault.existing; n; n = n->next)
    Log("host video: DRED:   existing allocation type %d", n->allocation_type);
  for (const d3d12ext::AllocationNode* n = fault.recently_freed; n; n = n->next)
    Log("host video: DRED:   recently freed allocation type %d", n->allocation_type);
}

void ReportDred(ID3D12Device* device) {
  d3d12ext::DeviceRemovedExtendedData* dred = nullptr;
  if (!device || FAILED(device->QueryInterface(d3d12ext::kIidDred, reinterpret_cast<void**>(&dred))) || !dred) {
    return;
  }
  d3d12ext::AutoBreadcrumbsOutput crumbs{};
  // Each output is fetched on its own, so a failure of one still lets the other be logged.
  if (SUCCEEDED(dred->GetAutoBreadcrumbsOutput(&crumbs))) LogDredBreadcrumbs(crumbs.head);
  d3d12ext::PageFaultOutput fault{};
  if (SUCCEEDED(dred->GetPageFaultAllocationOutput(&fault))) LogDredPageFault(fault);
  dred->Release();
}
