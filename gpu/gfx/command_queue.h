// The direct queue: makes command lists, runs them between semaphore waits
// and signals, and signals fences that the host waits on.
#pragma once
#include <memory>

#include "gpu/gfx/gfx_types.h"

namespace gfx {

class CommandList;
class Fence;
class Semaphore;
class SwapChain;

class CommandQueue {
 public:
  CommandQueue(ID3D12Device* device, ComRef<ID3D12CommandQueue> queue, ComRef<IDXGIFactory4> factory)
      : device_(device), queue_(std::move(queue)), factory_(std::move(factory)) {}
  // A closed list with its own allocator; null on failure.
  std::unique_ptr<CommandList> CreateCommandList();
  // A swap chain of count textures for the window's client area, at most
  // max_latency frames queued; null on failure. Defined in swap_chain.cpp.
  std::unique_ptr<SwapChain> CreateSwapChain(HWND window, uint32_t count, DXGI_FORMAT format,
                                             uint32_t max_latency);
  // The GPU waits for each wait semaphore's last signal, runs the lists in
  // order, signals each signal semaphore's next value, then the fence (may be
  // null). Lists must be closed.
  void ExecuteCommandLists(std::initializer_list<CommandList*> lists,
                           std::initializer_list<Semaphore*> waits = {},
                           std::initializer_list<Semaphore*> signals = {}, Fence* fence = nullptr);
  void ExecuteCommandLists(CommandList* const* lists, size_t list_count, Semaphore* const* waits,
                           size_t wait_count, Semaphore* const* signals, size_t signal_count,
                           Fence* fence);
  // Blocks until the fence's last signal has completed.
  void WaitForCommandFence(Fence* fence);
  ID3D12CommandQueue* native() const { return queue_.Get(); }

 private:
  ID3D12Device* device_;
  ComRef<ID3D12CommandQueue> queue_;
  ComRef<IDXGIFactory4> factory_;
};

}  // namespace gfx
