// The window's swap chain: flip-discard, waitable, tearing allowed, DXGI's
// own Alt+Enter off. Its textures are layer textures that start and end
// each frame in the present layout.
#pragma once
#include <memory>

#include "gpu/gfx/gfx_types.h"
#include "gpu/gfx/resources.h"

namespace gfx {

class Semaphore;

class SwapChain {
 public:
  SwapChain(ComRef<IDXGISwapChain3> chain, ID3D12CommandQueue* queue, HWND window, DXGI_FORMAT format,
            uint32_t count);
  ~SwapChain();
  SwapChain(const SwapChain&) = delete;
  SwapChain& operator=(const SwapChain&) = delete;

  uint32_t GetTextureCount() const { return count_; }
  Texture* GetTexture(uint32_t index) const { return index < textures_.size() ? textures_[index].get() : nullptr; }
  // The back buffer to draw next; the semaphore (may be null) is signalled
  // when it may be written. False when the chain has no textures.
  bool AcquireTexture(Semaphore* signal, uint32_t* index);
  // Presents texture index after the GPU has reached each wait semaphore's
  // last signal. Vsync on: sync interval 1; off: 0 with tearing.
  bool Present(uint32_t index, std::initializer_list<Semaphore*> waits = {});
  void SetVsync(bool on) { vsync_ = on; }
  bool vsync() const { return vsync_; }
  // The window's client size differs from the chain's.
  bool NeedsResize() const;
  // Follows the client size; false at zero size or on failure.
  bool Resize();
  bool IsEmpty() const { return width_ == 0 || height_ == 0; }
  uint32_t GetWidth() const { return width_; }
  uint32_t GetHeight() const { return height_; }
  HANDLE waitable() const { return waitable_; }
  IDXGISwapChain3* native() const { return chain_.Get(); }

 private:
  bool TakeTextures();

  ComRef<IDXGISwapChain3> chain_;
  ID3D12CommandQueue* queue_;
  HWND window_;
  DXGI_FORMAT format_;
  uint32_t count_;
  uint32_t width_ = 0, height_ = 0;
  bool vsync_ = false;
  HANDLE waitable_ = nullptr;
  std::vector<std::unique_ptr<Texture>> textures_;
};

}  // namespace gfx
