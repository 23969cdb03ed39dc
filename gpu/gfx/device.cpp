/*
 * Opens an adapter and creates the objects the renderer works with: queue, buffers, textures,
 * shaders, descriptor sets and fences. CreateRenderInterface makes the factory, CreateRenderDevice
 * picks the adapter and builds a Device, and the Device makes everything else. Its constructor
 * creates the two shader-visible heaps that CreateDescriptorSet carves ranges from. Creation
 * failures come back as null, not as exceptions, so callers test each result.
 */
#include "gpu/gfx/device.h"

#include "runtime/log/text_convert.h"

namespace gfx {

std::unique_ptr<RenderInterface> CreateRenderInterface() {
  ComRef<IDXGIFactory4> factory;
  if (FAILED(CreateDXGIFactory2(0, __uuidof(IDXGIFactory4), &factory)) || !factory) return nullptr;
  return std::make_unique<RenderInterface>(std::move(factory));
}

namespace {
std::string AdapterName(IDXGIAdapter1* adapter) {
  DXGI_ADAPTER_DESC1 desc{};
  if (FAILED(adapter->GetDesc1(&desc))) return "";
  return WideToUtf8(desc.Description);
}

// Compares the whole description exactly. Two identical cards share a name, and the first one
// enumerated is returned.
ComRef<IDXGIAdapter1> FindAdapter(IDXGIFactory4* factory, const std::string& name) {
  ComRef<IDXGIAdapter1> adapter;
  for (UINT i = 0; factory->EnumAdapters1(i, &adapter) != DXGI_ERROR_NOT_FOUND; ++i) {
    if (AdapterName(adapter.Get()) == name) return adapter;
    // Lets go of the rejected adapter before the next call writes to the same reference.
    adapter.Reset();
  }
  return nullptr;
}

std::shared_ptr<DescriptorHeap> MakeShaderHeap(ID3D12Device* device,
                                               D3D12_DESCRIPTOR_HEAP_TYPE type, uint32_t capacity) {
  D3D12_DESCRIPTOR_HEAP_DESC desc{};
  desc.Type = type;
  desc.NumDescriptors = capacity;
  desc.Flags = D3D12_DESCRIPTOR_HEAP_FLAG_SHADER_VISIBLE;
  ComRef<ID3D12DescriptorHeap> heap;
  if (FAILED(device->CreateDescriptorHeap(&desc, __uuidof(ID3D12DescriptorHeap), &heap))) {
    return nullptr;
  }
  return std::make_shared<DescriptorHeap>(std::move(heap), capacity,
                                          device->GetDescriptorHandleIncrementSize(type));
}
}  // namespace

std::unique_ptr<Device> RenderInterface::CreateRenderDevice(const std::string& adapter_name) {
  ComRef<IDXGIAdapter1> adapter;
  if (adapter_name.empty()) {
    // With no adapter to enumerate, the reference stays null and D3D12CreateDevice picks the
    // default one. A name that isn't found fails instead, so the caller never gets a different
    // card from the one it asked for.
    if (FAILED(factory_->EnumAdapters1(0, &adapter))) adapter.Reset();
  } else {
    adapter = FindAdapter(factory_.Get(), adapter_name);
    if (!adapter) return nullptr;
  }
  ComRef<ID3D12Device> device;
  if (FAILED(D3D12CreateDevice(adapter.Get(), D3D_FEATURE_LEVEL_11_0, __uuidof(ID3D12Device),
                               &device)) ||
      !device) {
    return nullptr;
  }
  // Read before the next statement moves adapter away.
  std::string name = adapter ? AdapterName(adapter.Get()) : std::string();
  auto result = std::make_unique<Device>(std::move(device), std::move(adapter), std::move(name), factory_);
  // The constructor can't return a failure, so the texture heap is checked here. A missing sampler
  // heap shows up later, as null from CreateDescriptorSet.
  return result->texture_heap_ready() ? std::move(result) : nullptr;
}

Device::Device(ComRef<ID3D12Device> device, ComRef<IDXGIAdapter1> adapter, std::string adapter_name,
               ComRef<IDXGIFactory4> factory)
    : device_(std::move(device)), adapter_(std::move(adapter)), adapter_name_(std::move(adapter_name)),
      factory_(std::move(factory)) {
  // Created in the body because both calls need device_ already in place. The capacities are fixed
  // for the device's lifetime: once a heap has no free range long enough, CreateDescriptorSet
  // returns null.
  texture_heap_ = MakeShaderHeap(device_.Get(), D3D12_DESCRIPTOR_HEAP_TYPE_CBV_SRV_UAV,
                                 kTextureDescriptorCapacity);
  sampler_heap_ = MakeShaderHeap(device_.Get(), D3D12_DESCRIPTOR_HEAP_TYPE_SAMPLER,
                                 kSamplerDescriptorCapacity);
}

std::unique_ptr<CommandQueue> Device::CreateCommandQueue() {
  D3D12_COMMAND_QUEUE_DESC desc{};
  desc.Type = D3D12_COMMAND_LIST_TYPE_DIRECT;
  ComRef<ID3D12CommandQueue> queue;
  if (FAILED(device_->CreateCommandQueue(&desc, __uuidof(ID3D12CommandQueue), &queue))) return nullptr;
  // The queue keeps the device as a plain pointer and uses it to create lists, so the Device must
  // outlive it.
  return std::make_unique<CommandQueue>(device_.Get(), std::move(queue), factory_);
}

std::unique_ptr<Buffer> Device::CreateBuffer(uint64_t size, HeapKind heap) {
  D3D12_HEAP_PROPERTIES props{};
  D3D12_RESOURCE_STATES state = D3D12_RESOURCE_STATE_COMMON;
  switch (heap) {
    case HeapKind::Default: props.Type = D3D12_HEAP_TYPE_DEFAULT; break;
    case HeapKind::Upload:
      props.Type = D3D12_HEAP_TYPE_UPLOAD;
      // Direct3D 12 requires this state for upload buffers, and COPY_DEST for readback ones.
      // Neither may leave it, so these buffers must not be given to Barriers with a different
      // state.
      state = D3D12_RESOURCE_STATE_GENERIC_READ;
      break;
    case HeapKind::Readback:
      props.Type = D3D12_HEAP_TYPE_READBACK;
      state = D3D12_RESOURCE_STATE_COPY_DEST;
      break;
  }
  D3D12_RESOURCE_DESC desc{};
  // For a buffer, Direct3D 12 accepts only these values: height, depth, mips and samples of 1, no
  // format, and row-major layout. Width is the size in bytes.
  desc.Dimension = D3D12_RESOURCE_DIMENSION_BUFFER;
  desc.Width = size;
  desc.Height = 1;
  desc.DepthOrArraySize = 1;
  desc.MipLevels = 1;
  desc.Format = DXGI_FORMAT_UNKNOWN;
  desc.SampleDesc.Count = 1;
  desc.Layout = D3D12_TEXTURE_LAYOUT_ROW_MAJOR;
  ComRef<ID3D12Resource> resource;
  // A size of 0 is caught before the device is asked.
  if (size == 0 || FAILED(device_->CreateCommittedResource(&props, D3D12_HEAP_FLAG_NONE, &desc, state,
                                                           nullptr, __uuidof(ID3D12Resource),
                                                           &resource))) {
    return nullptr;
  }
  return std::make_unique<Buffer>(std::move(resource), size, heap);
}

std::unique_ptr<Texture> Device::CreateTexture(const TextureDesc& desc) {
  D3D12_HEAP_PROPERTIES props{};
  props.Type = D3D12_HEAP_TYPE_DEFAULT;
  D3D12_RESOURCE_DESC rd{};
  rd.Dimension = desc.kind == TextureKind::Texture3D ? D3D12_RESOURCE_DIMENSION_TEXTURE3D
                                                     : D3D12_RESOURCE_DIMENSION_TEXTURE2D;
  rd.Width = desc.width;
  rd.Height = desc.height;
  rd.DepthOrArraySize = static_cast<UINT16>(desc.depth_or_layers);
  rd.MipLevels = static_cast<UINT16>(desc.levels);
  rd.Format = desc.format;
  rd.SampleDesc.Count = 1;
  rd.Layout = D3D12_TEXTURE_LAYOUT_UNKNOWN;
  if (desc.usage & kTextureRenderTarget) rd.Flags |= D3D12_RESOURCE_FLAG_ALLOW_RENDER_TARGET;
  if (desc.usage & kTextureDepthTarget) rd.Flags |= D3D12_RESOURCE_FLAG_ALLOW_DEPTH_STENCIL;
  // Checked on the original values, as the casts above keep only 16 bits: 65537 layers would turn
  // into 1 and pass. A level count of 0 would ask Direct3D for a full mip chain, so it is refused.
  // Cube textures need whole cubes: 12 layers make two, while 8 are rejected.
  if (desc.width == 0 || desc.height == 0 || desc.depth_or_layers == 0 || desc.levels == 0 ||
      desc.depth_or_layers > 0xFFFF || desc.levels > 0xFFFF ||
      ((desc.usage & kTextureCube) && desc.depth_or_layers % 6 != 0)) {
    return nullptr;
  }
  ComRef<ID3D12Resource> resource;
  // The texture starts out in desc.layout, so that must be a state its usage flags allow.
  if (FAILED(device_->CreateCommittedResource(&props, D3D12_HEAP_FLAG_NONE, &rd, desc.layout, nullptr,
                                              __uuidof(ID3D12Resource), &resource)) ||
      !resource) {
    return nullptr;
  }
  return std::make_unique<Texture>(std::move(resource), desc);
}

std::unique_ptr<Shader> Device::CreateShader(const void* bytes, size_t size, const char* entry,
                                             ShaderFormat format) {
  if (bytes == nullptr || size == 0) return nullptr;
  return std::make_unique<Shader>(bytes, size, entry ? entry : "main", format);
}

std::unique_ptr<Sampler> Device::CreateSampler(const SamplerDesc& desc) {
  return std::make_unique<Sampler>(ToNativeSampler(desc));
}

std::unique_ptr<DescriptorSet> Device::CreateDescriptorSet(RangeKind kind, uint32_t count) {
  std::shared_ptr<DescriptorHeap>& heap = kind == RangeKind::Texture ? texture_heap_ : sampler_heap_;
  // A count of 0 is refused, as an empty range would end up in the heap's free list when the set
  // is destroyed.
  if (!heap || count == 0) return nullptr;
  const uint32_t first = heap->Reserve(count);
  if (first == UINT32_MAX) return nullptr;
  // The set shares ownership of the heap, so its destructor can still release the range after the
  // Device is gone.
  return std::make_unique<DescriptorSet>(device_.Get(), heap, kind, first, count);
}

std::unique_ptr<Fence> Device::CreateCommandFence() {
  ComRef<ID3D12Fence> fence;
  if (FAILED(device_->CreateFence(0, D3D12_FENCE_FLAG_NONE, __uuidof(ID3D12Fence), &fence))) return nullptr;
  // Auto-reset and initially unset: each wait that returns also resets it, leaving it ready for
  // the next WaitForCommandFence.
  HANDLE event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  if (event == nullptr) return nullptr;
  return std::make_unique<Fence>(std::move(fence), event);
}

// The same native fence object as above but without an event, because only the queue waits on a
// semaphore.
std::unique_ptr<Semaphore> Device::CreateCommandSemaphore() {
  ComRef<ID3D12Fence> fence;
  if (FAILED(device_->CreateFence(0, D3D12_FENCE_FLAG_NONE, __uuidof(ID3D12Fence), &fence))) return nullptr;
  return std::make_unique<Semaphore>(std::move(fence));
}

Placement Device::CopyablePlacement(const Texture& texture, uint32_t subresource, uint64_t offset) const {
  const D3D12_RESOURCE_DESC desc = texture.native()->GetDesc();
  D3D12_PLACED_SUBRESOURCE_FOOTPRINT placed{};
  UINT rows = 0;
  UINT64 row_bytes = 0, total = 0;
  const uint64_t aligned =
      (offset + kFootprintPlacementAlignment - 1) & ~uint64_t{kFootprintPlacementAlignment - 1};
  device_->GetCopyableFootprints(&desc, subresource, 1, aligned, &placed, &rows, &row_bytes, &total);
  Placement p;
  p.footprint.offset = placed.Offset;
  p.footprint.format = placed.Footprint.Format;
  p.footprint.width = placed.Footprint.Width;
  p.footprint.height = placed.Footprint.Height;
  p.footprint.depth = placed.Footprint.Depth;
  p.footprint.row_pitch = placed.Footprint.RowPitch;
  // rows counts rows of blocks for compressed formats: 16 texels of height in 4x4 blocks give 4.
  // row_bytes is the data in one row without padding, so copy that much per row but step through
  // the buffer by row_pitch.
  p.rows = rows;
  p.row_bytes = row_bytes;
  p.total_bytes = total;
  return p;
}

// The fence owns the event made in CreateCommandFence, so no thread may still be waiting on it
// here.
Fence::~Fence() {
  if (event_) CloseHandle(event_);
}

}  // namespace gfx
