/*
 * Creates a window's swap chain and wraps its back buffers as layer textures. A frame acquires the
 * current index, draws to that texture and presents the same index, with semaphores ordering the
 * work on the queue. The recorded size is compared with the window's client area to tell when
 * Resize is due. Whenever the buffers can't be fetched the texture list is left empty, which makes
 * acquiring and presenting return false.
 */
#include "gpu/gfx/swap_chain.h"

#include <dxgi1_5.h>

#include "gpu/gfx/command_queue.h"
#include "gpu/gfx/sync.h"

namespace gfx {

namespace {
// Shared by creation and ResizeBuffers, because DXGI doesn't let a resize add or remove these
// flags.
constexpr UINT kChainFlags = DXGI_SWAP_CHAIN_FLAG_FRAME_LATENCY_WAITABLE_OBJECT | DXGI_SWAP_CHAIN_FLAG_ALLOW_TEARING;

// Reports 0 by 0 if the window can't be queried, which callers treat like an empty client area.
void ClientSize(HWND window, uint32_t* width, uint32_t* height) {
  RECT r{};
  if (!GetClientRect(window, &r)) r = {};
  *width = static_cast<uint32_t>(r.right > r.left ? r.right - r.left : 0);
  *height = static_cast<uint32_t>(r.bottom > r.top ? r.bottom - r.top : 0);
}
}  // namespace

std::unique_ptr<SwapChain> CommandQueue::CreateSwapChain(HWND window, uint32_t count, DXGI_FORMAT format,
                                                          uint32_t max_latency) {
  // Flip-model chains need at least two buffers.
  if (!factory_ || !window || count < 2) return nullptr;
  DXGI_SWAP_CHAIN_DESC1 desc{};
  uint32_t width, height;
  ClientSize(window, &width, &height);
  desc.Width = width;
  desc.Height = height;
  desc.Format = format;
  desc.SampleDesc.Count = 1;
  desc.BufferUsage = DXGI_USAGE_RENDER_TARGET_OUTPUT;
  desc.BufferCount = count;
  desc.SwapEffect = DXGI_SWAP_EFFECT_FLIP_DISCARD;
  desc.Flags = kChainFlags;
  ComRef<IDXGISwapChain1> chain1;
  if (FAILED(factory_->CreateSwapChainForHwnd(queue_.Get(), window, &desc, nullptr, nullptr, &chain1))) {
    return nullptr;
  }
  // Creation returns the base interface, but the current back buffer index and the frame latency
  // calls need later ones.
  ComRef<IDXGISwapChain3> chain;
  if (FAILED(chain1.As(&chain))) return nullptr;
  factory_->MakeWindowAssociation(window, DXGI_MWA_NO_ALT_ENTER);
  chain->SetMaximumFrameLatency(max_latency);
  auto result = std::make_unique<SwapChain>(std::move(chain), queue_.Get(), window, format, count);
  // The constructor can't return a failure, so a missing first texture shows that TakeTextures
  // failed.
  return result->GetTexture(0) ? std::move(result) : nullptr;
}

// The queue is held as a plain pointer without a reference, so it must outlive the chain.
SwapChain::SwapChain(ComRef<IDXGISwapChain3> chain, ID3D12CommandQueue* queue, HWND window,
                     DXGI_FORMAT format, uint32_t count)
    : chain_(std::move(chain)), queue_(queue), window_(window), format_(format), count_(count) {
  // Each call returns a handle the caller must close; the destructor does that.
  waitable_ = chain_->GetFrameLatencyWaitableObject();
  // The buffers' own size (the client size at creation, or a default for
  // an empty client area).
  DXGI_SWAP_CHAIN_DESC1 desc{};
  chain_->GetDesc1(&desc);
  width_ = desc.Width;
  height_ = desc.Height;
  if (width_ == 0 || height_ == 0) ClientSize(window_, &width_, &height_);
  TakeTextures();
}

SwapChain::~SwapChain() {
  if (waitable_) CloseHandle(waitable_);
}

// All or nothing: if one buffer fails, those already taken are dropped, so no caller sees a
// partial set.
bool SwapChain::TakeTextures() {
  textures_.clear();
  for (uint32_t i = 0; i < count_; ++i) {
    ComRef<ID3D12Resource> buffer;
    if (FAILED(chain_->GetBuffer(i, __uuidof(ID3D12Resource), &buffer))) {
      textures_.clear();
      return false;
    }
    TextureDesc d;
    d.width = width_;
    d.height = height_;
    d.format = format_;
    d.usage = kTextureRenderTarget;
    d.layout = D3D12_RESOURCE_STATE_PRESENT;
    textures_.push_back(std::make_unique<Texture>(std::move(buffer), d));
  }
  return true;
}

bool SwapChain::AcquireTexture(Semaphore* signal, uint32_t* index) {
  if (textures_.empty()) return false;
  *index = chain_->GetCurrentBackBufferIndex();
  // Flip-model buffers are handed out in order; the queue's own ordering
  // keeps the writes behind the earlier present, so the semaphore is
  // signalled at once.
  if (signal) queue_->Signal(signal->native(), signal->NextValue());
  return *index < textures_.size();
}

bool SwapChain::Present(uint32_t index, std::initializer_list<Semaphore*> waits) {
  if (index >= textures_.size()) return false;
  for (Semaphore* s : waits) {
    // Queues the wait on the GPU ahead of the present; the host doesn't block here.
    if (s) queue_->Wait(s->native(), s->value());
  }
  // DXGI accepts the tearing flag only with sync interval 0.
  const HRESULT hr = vsync_ ? chain_->Present(1, 0) : chain_->Present(0, DXGI_PRESENT_ALLOW_TEARING);
  return SUCCEEDED(hr);
}

bool SwapChain::NeedsResize() const {
  uint32_t w, h;
  ClientSize(window_, &w, &h);
  return w != width_ || h != height_;
}

// The GPU must have finished with the back buffers, and no one else may still hold a reference to
// them; nothing here waits for that.
bool SwapChain::Resize() {
  uint32_t w, h;
  ClientSize(window_, &w, &h);
  if (w == 0 || h == 0) {
    // The chain and its textures stay as they are. Recording 0 makes IsEmpty true, and NeedsResize
    // reports true again once the window has an area.
    width_ = height_ = 0;
    return false;
  }
  textures_.clear();  // the chain's buffers must all be released first
  // On failure textures_ is already empty, so AcquireTexture returns false until a later Resize
  // succeeds.
  if (FAILED(chain_->ResizeBuffers(count_, w, h, format_, kChainFlags))) return false;
  width_ = w;
  height_ = h;
  return TakeTextures();
}

}  // namespace gfx
