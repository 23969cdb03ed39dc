// Frame-end upkeep of the texture cache: textures and resolve views not used
// lately are dropped every 32 frames while a descriptor heap fills up, and
// the report of the textures that changed.
#pragma once
#include <cstdint>
#include <string>

// At frames divisible by 32: the idle limit of each heap by its use (120 or
// 1800 frames, ten times that for textures drawn by the game); entries idle
// that long are released. Logged (at most 200 times in a run) when anything went.
void EvictTextures(uint32_t frame);

// "host render: %zu textures changed:%s" with " %08X %ux%u f%u l%u d%u x%u;"
// per changed texture in address order while the text is at most 899
// characters; empty when nothing changed.
std::string TextureChangesLine();

// The hashing and upload ticks since the last take; both then start again,
// and so do the changes.
struct TextureTicks {
  uint64_t hashing = 0, uploads = 0;
};
TextureTicks TakeTextureTicks();
void ClearTextureChanges();

// The number of cached textures.
size_t CachedTextureCount();
