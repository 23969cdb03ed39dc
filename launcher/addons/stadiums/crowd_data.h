// The crowd chunk ("CRWD") of a resource file ("RSF\0", a 16-byte head,
// then chunks of tag, u32 version, u32 size with the 16-byte chunk head
// included, u32 head length; big-endian) rewritten from the VOSK 13 layout
// (version 0x40000: records of a 64-byte head ending in the item count,
// items of 60 bytes, a u32 0) to game A's (0x30000: items of 72 bytes: the
// word W, W as the nearest single, the other 56 bytes, 0 and the item's
// index). Every other byte of the file stays as it is.
#pragma once
#include <string>

namespace addons {

// The file with its last crowd chunk converted; unchanged without one or
// when it is already of version 0x30000. Fails "unknown crowd version", "it
// is damaged" (the chunk runs past the data), "unknown crowd data" and with
// ReadBigEndian's message for a count or word past the chunk.
std::string ConvertCrowd(const std::string& bytes);

}  // namespace addons
