// Direct3D 12 interfaces and records that the mingw-w64 headers lack: the
// device-removed extended data (DRED) settings and output, and the info
// queue with a message callback. Declared here as the public Direct3D 12
// headers define them (same layouts, method order and interface ids).
#pragma once
#include <d3d12.h>
#include <d3d12sdklayers.h>

namespace d3d12ext {

// The values cross the COM boundary as plain 32-bit integers, so the numbers are part of the
// interface.
enum DredEnablement : int { kDredSystemControlled = 0, kDredForcedOff = 1, kDredForcedOn = 2 };

// {82BC481C-6B9B-4030-AEDB-7EE3D1DF1E63}
constexpr GUID kIidDredSettings = {0x82BC481C, 0x6B9B, 0x4030, {0xAE, 0xDB, 0x7E, 0xE3, 0xD1, 0xDF, 0x1E, 0x63}};
// {98931D33-5AE8-4791-AA3C-1A73A2934E71}
constexpr GUID kIidDred = {0x98931D33, 0x5AE8, 0x4791, {0xAA, 0x3C, 0x1A, 0x73, 0xA2, 0x93, 0x4E, 0x71}};
// {2852dd88-b484-4c0c-b6b1-67168500e600}
constexpr GUID kIidInfoQueue1 = {0x2852dd88, 0xb484, 0x4c0c, {0xb6, 0xb1, 0x67, 0x16, 0x85, 0x00, 0xe6, 0x00}};
// {344488b7-6846-474b-b989-f027448245e0}
constexpr GUID kIidDebug = {0x344488b7, 0x6846, 0x474b, {0xb9, 0x89, 0xf0, 0x27, 0x44, 0x82, 0x45, 0xe0}};

// The runtime fills these nodes and code here just reads them, so field order and types fix where
// each value is found. In a 64-bit build six pointers put breadcrumb_count at byte 48, and padding
// puts last_breadcrumb_value at 56.
struct AutoBreadcrumbNode {
  const char* command_list_name_a;
  const wchar_t* command_list_name_w;
  const char* command_queue_name_a;
  const wchar_t* command_queue_name_w;
  ID3D12GraphicsCommandList* command_list;
  ID3D12CommandQueue* command_queue;
  UINT32 breadcrumb_count;
  // Points to the completed count, which is compared with breadcrumb_count; LogDredBreadcrumbs
  // accepts null.
  const UINT32* last_breadcrumb_value;
  const int* command_history;  // operation numbers
  const AutoBreadcrumbNode* next;
};

struct AutoBreadcrumbsOutput {
  const AutoBreadcrumbNode* head;
};

// A list linked through next and ended by null, used for live and freed allocations alike.
struct AllocationNode {
  const char* object_name_a;
  const wchar_t* object_name_w;
  int allocation_type;
  const AllocationNode* next;
};

struct PageFaultOutput {
  // LogDredPageFault takes 0 to mean that no fault was recorded and then ignores both lists.
  D3D12_GPU_VIRTUAL_ADDRESS page_fault_va;
  const AllocationNode* existing;
  const AllocationNode* recently_freed;
};

// Calls go through the virtual table by position: IUnknown takes slots 0 to 2 and these methods 3
// to 5. Reordering them would still compile but call the wrong function.
struct DeviceRemovedExtendedDataSettings : public IUnknown {
  virtual void STDMETHODCALLTYPE SetAutoBreadcrumbsEnablement(DredEnablement enablement) = 0;
  virtual void STDMETHODCALLTYPE SetPageFaultEnablement(DredEnablement enablement) = 0;
  virtual void STDMETHODCALLTYPE SetWatsonDumpEnablement(DredEnablement enablement) = 0;
};

struct DeviceRemovedExtendedData : public IUnknown {
  virtual HRESULT STDMETHODCALLTYPE GetAutoBreadcrumbsOutput(AutoBreadcrumbsOutput* output) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetPageFaultAllocationOutput(PageFaultOutput* output) = 0;
};

using MessageFunc = void(__stdcall*)(D3D12_MESSAGE_CATEGORY category, D3D12_MESSAGE_SEVERITY severity,
                                     D3D12_MESSAGE_ID id, LPCSTR description, void* context);

// Deriving from ID3D12InfoQueue keeps its methods ahead of these two, and lets SetBreakOnSeverity
// be called through the same pointer.
struct InfoQueue1 : public ID3D12InfoQueue {
  virtual HRESULT STDMETHODCALLTYPE RegisterMessageCallback(MessageFunc callback, UINT filter_flags, void* context,
                                                            DWORD* cookie) = 0;
  // Takes the cookie that RegisterMessageCallback wrote.
  virtual HRESULT STDMETHODCALLTYPE UnregisterMessageCallback(DWORD cookie) = 0;
};

}  // namespace d3d12ext
