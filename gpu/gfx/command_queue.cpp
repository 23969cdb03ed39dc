/*
 * Creates command lists and submits them to the direct queue. A submission queues its semaphore
 * waits, then the lists, then the signals, all on the GPU timeline, so the calling thread does not
 * block. Only WaitForCommandFence holds up the host, until the value last signalled on that fence
 * is reached.
 */
#include "gpu/gfx/command_queue.h"

#include "gpu/gfx/command_list.h"
#include "gpu/gfx/sync.h"

namespace gfx {

std::unique_ptr<CommandList> CommandQueue::CreateCommandList() {
  ComRef<ID3D12CommandAllocator> allocator;
  if (FAILED(device_->CreateCommandAllocator(D3D12_COMMAND_LIST_TYPE_DIRECT,
                                             __uuidof(ID3D12CommandAllocator), &allocator))) {
    return nullptr;
  }
  ComRef<ID3D12GraphicsCommandList> list;
  if (FAILED(device_->CreateCommandList(0, D3D12_COMMAND_LIST_TYPE_DIRECT, allocator.Get(), nullptr,
                                        __uuidof(ID3D12GraphicsCommandList), &list))) {
    return nullptr;
  }
  // BeginCommandList resets the allocator first, which fails while a list is still recording into
  // it.
  list->Close();  // made open; kept closed until BeginCommandList
  return std::make_unique<CommandList>(std::move(allocator), std::move(list));
}

void CommandQueue::ExecuteCommandLists(std::initializer_list<CommandList*> lists,
                                       std::initializer_list<Semaphore*> waits,
                                       std::initializer_list<Semaphore*> signals, Fence* fence) {
  ExecuteCommandLists(lists.begin(), lists.size(), waits.begin(), waits.size(), signals.begin(),
                      signals.size(), fence);
}

void CommandQueue::ExecuteCommandLists(CommandList* const* lists, size_t list_count,
                                       Semaphore* const* waits, size_t wait_count,
                                       Semaphore* const* signals, size_t signal_count, Fence* fence) {
  // Queued before the lists, since a wait holds back only work submitted after it.
  for (size_t i = 0; i < wait_count; ++i) {
    if (waits[i]) queue_->Wait(waits[i]->native(), waits[i]->value());
  }
  ID3D12CommandList* local[8];
  std::vector<ID3D12CommandList*> many;
  ID3D12CommandList** natives = local;
  if (list_count > 8) {
    many.resize(list_count);
    natives = many.data();
  }
  UINT n = 0;
  for (size_t i = 0; i < list_count; ++i) {
    // Null entries are squeezed out: {a, null, b} submits two lists, a then b.
    if (lists[i]) natives[n++] = lists[i]->native();
  }
  if (n != 0) queue_->ExecuteCommandLists(n, natives);
  // The signals go out even when no list was submitted, so an empty call can still advance a fence
  // or semaphore. Each fires once the work queued before it has finished.
  for (size_t i = 0; i < signal_count; ++i) {
    if (signals[i]) queue_->Signal(signals[i]->native(), signals[i]->NextValue());
  }
  if (fence) queue_->Signal(fence->native(), fence->NextValue());
}

void CommandQueue::WaitForCommandFence(Fence* fence) {
  if (!fence || fence->Passed()) return;
  // If the GPU gets there between Passed() and this call, the event is set at once, so the wait
  // below still returns.
  if (SUCCEEDED(fence->native()->SetEventOnCompletion(fence->value(), fence->event()))) {
    WaitForSingleObject(fence->event(), INFINITE);
  }
}

}  // namespace gfx
