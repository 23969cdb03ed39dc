// Shader blob capture (VOSK_SHADERDUMP): every Xenos shader blob that a D3D
// entry receives in r3..r6 is saved once, under its FNV-1a 64 key, to
// userdata/shaders/%016llX.bin.
#include <cstdio>
#include <cstring>
#include <string>
#include <map>
#include <mutex>

#include "gpu/d3d_hooks/d3d_hooks.h"
#include "gpu/d3d_hooks/diagnostic_file.h"
#include "runtime/memory/guest_bytes.h"
#include "runtime/memory/guest_memory.h"
#include "runtime/log/log.h"

namespace {
// The smallest size accepted, and the range that must be committed before the first bytes and the
// two size fields are read.
constexpr uint32_t kHeaderBytes = 36;
constexpr uint32_t kMaxBlobBytes = 0x100000;

// The xor comes before the multiply, as FNV-1a demands; the other order would give other keys and
// file names.
uint64_t Fnv1a64(const uint8_t* bytes, uint32_t size) {
  uint64_t h = 0xCBF29CE484222325ull;
  for (uint32_t i = 0; i < size; ++i) {
    h ^= bytes[i];
    h *= 0x100000001B3ull;
  }
  return h;
}

std::mutex g_capture_mutex;
std::map<uint64_t, uint32_t>& KnownBlobs() {
  // Never deleted, so the map stays usable while other statics are destroyed at exit.
  static auto* known = new std::map<uint64_t, uint32_t>();
  return *known;
}

// The size of a shader blob at a, 0 when a holds none.
uint32_t BlobSize(uint32_t a) {
  if (a < 0x10000 || !GuestRangeCommitted(a, kHeaderBytes)) return 0;
  const uint8_t* p = GuestToHost(a);
  if (p[0] != 0x10 || p[1] != 0x2A || p[2] != 0x11) return 0;
  // Added in 64 bits: 0xFFFFFFF0 + 0x40 would wrap to 0x30 in 32 bits, and those 48 bytes would
  // pass the minimum.
  const uint64_t size = uint64_t{LoadBE32(p + 4)} + LoadBE32(p + 8);
  if (size < kHeaderBytes || size > kMaxBlobBytes || a + size > 0x100000000ull) return 0;
  // The first check covered just the header; hashing and writing read the whole blob.
  if (!GuestRangeCommitted(a, size)) return 0;
  return static_cast<uint32_t>(size);
}
}  // namespace

void CaptureShaderArguments(int row, const PPCContext& ctx) {
  const uint32_t entry = D3dEntryTable()[row].guest;
  for (uint64_t reg : {ctx.r3, ctx.r4, ctx.r5, ctx.r6}) {
    const uint32_t a = static_cast<uint32_t>(reg);
    const uint32_t size = BlobSize(a);
    if (size == 0) continue;
    const uint8_t* blob = GuestToHost(a);
    const uint64_t key = Fnv1a64(blob, size);
    std::lock_guard<std::mutex> lock(g_capture_mutex);
    // The key is recorded before the write, so a blob whose file fails isn't tried again in this
    // process.
    if (!KnownBlobs().emplace(key, entry).second) continue;
    char name[64];
    std::snprintf(name, sizeof name, "userdata/shaders/%016llX.bin", static_cast<unsigned long long>(key));
    WriteDiagnosticFile(std::wstring(name, name + std::strlen(name)), blob, size);
    // BlobSize fixed the upper three bytes, so only the lowest varies: 0x102A1101 logs as vertex,
    // 0x102A1100 as pixel.
    const uint32_t flags = LoadBE32(blob);
    Log("shader capture: %s shader %016llX (%u bytes, flags %08X) passed to %08X at %08X, lr %08X",
        (flags & 1) ? "vertex" : "pixel", static_cast<unsigned long long>(key), size, flags, entry, a,
        static_cast<uint32_t>(ctx.lr));
  }
}
