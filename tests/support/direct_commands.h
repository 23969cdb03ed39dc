// Benchmarks' baselines on Direct3D 12's own objects: one allocator, command
// list and fence used directly, without the renderer's layer.
#pragma once
#include <windows.h>

#include <d3d12.h>

#include <cstdint>

#include "gpu/gfx/gfx_types.h"

namespace testkit {

// A transition barrier of a whole resource.
inline void TransitionDirect(ID3D12GraphicsCommandList* list, ID3D12Resource* resource,
                             D3D12_RESOURCE_STATES before, D3D12_RESOURCE_STATES after) {
  D3D12_RESOURCE_BARRIER b{};
  b.Type = D3D12_RESOURCE_BARRIER_TYPE_TRANSITION;
  b.Transition.pResource = resource;
  b.Transition.Subresource = D3D12_RESOURCE_BARRIER_ALL_SUBRESOURCES;
  b.Transition.StateBefore = before;
  b.Transition.StateAfter = after;
  list->ResourceBarrier(1, &b);
}

// A committed buffer of `bytes` in a heap of `type`, made directly; null
// when the device refuses it.
inline gfx::ComRef<ID3D12Resource> DirectBuffer(ID3D12Device* device, D3D12_HEAP_TYPE type, uint64_t bytes,
                                                D3D12_RESOURCE_STATES state) {
  D3D12_HEAP_PROPERTIES heap{};
  heap.Type = type;
  D3D12_RESOURCE_DESC desc{};
  desc.Dimension = D3D12_RESOURCE_DIMENSION_BUFFER;
  desc.Width = bytes;
  desc.Height = desc.DepthOrArraySize = desc.MipLevels = 1;
  desc.SampleDesc.Count = 1;
  desc.Layout = D3D12_TEXTURE_LAYOUT_ROW_MAJOR;
  gfx::ComRef<ID3D12Resource> buffer;
  device->CreateCommittedResource(&heap, D3D12_HEAP_FLAG_NONE, &desc, state, nullptr, __uuidof(ID3D12Resource),
                                  &buffer);
  return buffer;
}

struct DirectCommands {
  explicit DirectCommands(ID3D12Device* device) {
    device->CreateCommandAllocator(D3D12_COMMAND_LIST_TYPE_DIRECT, __uuidof(ID3D12CommandAllocator), &allocator);
    device->CreateCommandList(0, D3D12_COMMAND_LIST_TYPE_DIRECT, allocator.Get(), nullptr,
                              __uuidof(ID3D12GraphicsCommandList), &list);
    list->Close();
    device->CreateFence(0, D3D12_FENCE_FLAG_NONE, __uuidof(ID3D12Fence), &fence);
    event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  }
  ~DirectCommands() { CloseHandle(event); }
  DirectCommands(const DirectCommands&) = delete;
  DirectCommands& operator=(const DirectCommands&) = delete;

  // Opens the list for recording.
  void Reset() {
    allocator->Reset();
    list->Reset(allocator.Get(), nullptr);
  }
  // Closes the list, runs it on the queue and waits for its fence value.
  void SubmitAndWait(ID3D12CommandQueue* queue) {
    list->Close();
    ID3D12CommandList* lists[] = {list.Get()};
    queue->ExecuteCommandLists(1, lists);
    queue->Signal(fence.Get(), ++value);
    if (fence->GetCompletedValue() < value) {
      fence->SetEventOnCompletion(value, event);
      WaitForSingleObject(event, INFINITE);
    }
  }

  gfx::ComRef<ID3D12CommandAllocator> allocator;
  gfx::ComRef<ID3D12GraphicsCommandList> list;
  gfx::ComRef<ID3D12Fence> fence;
  HANDLE event = nullptr;
  uint64_t value = 0;
};

}  // namespace testkit
