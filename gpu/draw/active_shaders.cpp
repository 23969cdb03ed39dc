/*
 * Maps loaded microcode to a registered shader and keeps the result as the active state.
 * SelectShader first looks for the exact hash; for vertex shaders it then compares against
 * registered ones of the same length, allowing for patched fetches, and remembers a hit under the
 * new hash. The registry is shared and guarded by its lock, which is held just for each lookup or
 * insertion.
 */
#include "gpu/draw/active_shaders.h"

#include "gpu/xxh3.h"

#include "gpu/log_once.h"
#include "runtime/log/log.h"

namespace {

// The instruction the library leaves in place of an unpatched fetch.
constexpr uint32_t kBlankFetch[3] = {0xC8000000, 0x00000000, 0x02000000};

// Words of the candidate's own vertex fetches may differ freely. Elsewhere a difference is
// accepted only if the loaded instruction is the blank fetch.
bool MatchesWithPatchedFetches(const ShaderDesc& candidate, const uint32_t* words, uint32_t count) {
  if (candidate.microcode.size() < count) return false;
  std::vector<bool> ignored(count, false);
  for (const VertexFetch& f : candidate.vertex_fetches) {
    for (uint32_t k = 0; k < 3; ++k) {
      // An instruction is three dwords, so a fetch at instruction 2 frees words 6 to 8. The 64-bit
      // product keeps a large index from wrapping into range.
      const uint64_t w = uint64_t{3} * f.instruction + k;
      if (w < count) ignored[w] = true;
    }
  }
  for (uint32_t w = 0; w < count; ++w) {
    if (ignored[w] || words[w] == candidate.microcode[w]) continue;
    // Start of the instruction containing w: a mismatch at word 10 checks words 9 to 11.
    const uint32_t s = w - w % 3;
    if (s + 2 < count && words[s] == kBlankFetch[0] && words[s + 1] == kBlankFetch[1] &&
        words[s + 2] == kBlankFetch[2])
      continue;
    return false;
  }
  return true;
}

}  // namespace

ActiveShaderState& ActiveShaders() {
  static auto* state = new ActiveShaderState();
  return *state;
}

uint64_t MicrocodeKey(const uint32_t* words, uint32_t count) {
  return XXH3_64bits(words, size_t{count} * 4);
}

void SelectShader(uint32_t stage, const uint32_t* words, uint32_t count) {
  const bool pixel = stage != 0;
  const uint64_t key = MicrocodeKey(words, count);
  ShaderRegistry& registry = Shaders();
  std::shared_ptr<ShaderDesc> match;
  AcquireSRWLockShared(&registry.lock);
  // Copying the shared pointer keeps the description alive after the lock is released.
  if (auto it = registry.by_key.find(key); it != registry.by_key.end()) match = it->second;
  ReleaseSRWLockShared(&registry.lock);
  if (!match && !pixel) {
    AcquireSRWLockShared(&registry.lock);
    auto range = registry.vertex_by_length.equal_range(count);
    for (auto it = range.first; it != range.second; ++it) {
      if (MatchesWithPatchedFetches(*it->second, words, count)) {
        match = it->second;
        break;
      }
    }
    ReleaseSRWLockShared(&registry.lock);
    if (match) {
      // An SRW lock cannot be upgraded, so the shared hold ends first. If another thread added the
      // key in between, emplace keeps its entry.
      AcquireSRWLockExclusive(&registry.lock);
      registry.by_key.emplace(key, match);
      ReleaseSRWLockExclusive(&registry.lock);
    }
  }
  if (!match) {
    static OnceSet unmatched;
    if (unmatched.Insert(key))
      Log("host render: %s microcode %016llX (%u dwords) matches no created shader", pixel ? "pixel" : "vertex",
          static_cast<unsigned long long>(key), count);
  }
  ActiveShaderState& active = ActiveShaders();
  // Updated even without a match; the pointer then becomes null, so a previous shader does not
  // stay active under the new key.
  active.key[pixel ? 1 : 0] = key;
  if (pixel) {
    active.pixel = match;
    if (!match) active.unmatched_pixel_microcode.assign(words, words + count);
  } else {
    active.vertex = match;
    // Kept for matched shaders too, because BuildVertexInput reads the patched fetches from these
    // words.
    active.vertex_microcode.assign(words, words + count);
  }
}

void ResetShadersForTests() {
  ResetShaderRegistryForTests();
  ActiveShaders() = ActiveShaderState();
}
