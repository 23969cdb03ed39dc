// Diagnostic pictures of guest textures (8_8_8_8 and DXT1/3/5), written
// while the frame log is active.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "gpu/physical_memory.h"
#include "gpu/shaders/texture_layout.h"

// The picture of one level as blue-green-red-alpha words (little-endian
// 0xAARRGGBB), width x height texels (blocks x 4 for DXT); false for other
// formats or when the level does not map.
bool BuildTextureDumpPicture(const PhysicalMemory& memory, const TextureLayout& layout,
                             const TextureLevel& level, std::vector<uint32_t>& pixels,
                             uint32_t& width, uint32_t& height);

// Writes every mapped level to folder/tex_<frame>_<slot>_<address>_<w>x<h>_f<format>.bmp
// ("userdata" in the renderer). Files that cannot be written are skipped.
// Answers the number of files written.
uint32_t DumpTexture(const PhysicalMemory& memory, const TextureLayout& layout, uint32_t slot,
                     uint32_t frame, const std::wstring& folder = L"userdata");
