// Textures drawn by resolves: the resolved rectangles (still matching guest
// memory) that fall inside a texture's levels, their copies from the resolve
// targets into the texture, and the update of such textures by each new
// 8_8_8_8 resolve. "gpu" thread only.
#pragma once
#include <cstdint>
#include <vector>

#include "gpu/edram/resolve_alias_map.h"
#include "gpu/shaders/texture_layout.h"

struct ResolveTarget;
struct CachedTexture;

struct ResolveAlias {
  uint64_t rect_sequence = 0;
  ResolveTarget* target = nullptr;
  uint32_t level = 0;
  ResolveAliasBox box;  // source box in the target, destination point in the level
};

// Every rectangle of every R8G8B8A8 target whose fingerprint still matches
// (the others are forgotten) mapped into each level it falls in.
void FindResolveAliases(std::vector<ResolveAlias>& out, const std::vector<TextureLevel>& levels);

// The number of leading levels (from 0) that the aliases cover.
uint32_t LeadingAliasedLevels(const std::vector<ResolveAlias>& aliases);

// Records the copies of the aliases whose level the texture has and whose
// target's swap is the texture's.
void CopyResolveToTexture(const std::vector<ResolveAlias>& aliases, CachedTexture& texture);

// A resolve of the rectangle (x, y, width, height) into the target: every
// texture resolves may draw into that shares the memory is updated (drawn
// ones with the same swap, at a level they have) or dropped (the others).
// Answers whether an updated texture was used within the last 30 frames.
bool UpdateAliasedTextures(ResolveTarget& target, int32_t x, int32_t y, int32_t width, int32_t height);
