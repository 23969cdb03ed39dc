// The VOSK 07 disc's logo library (DATA/UIS_TMLO.DAT, a TERF container) and
// logos07.bin, through which game A gets those logos.
//
// TERF: "TERF", u32 at 4 the first chunk's offset, u16 at 14 the entry
// count; chunks of a 4-byte tag and a u32 size (of the whole chunk). DIR1
// gives entry i's offset (from the DATA chunk) and stored size at 8 + 8i;
// the optional COMP gives its compression type (5 decoded, others stored)
// and unpacked size at 8 + 8i. A logo entry: u32 at 28 the palette head P,
// u16 width and height at 40 and 42 (128 each), u32 pixel stream byte count
// at 48 and offset at 52, and at P + 8 the offset Q of 16 RGBA colours.
//
// logos07.bin: "LOGO", u32 count, then per logo in ascending id (its entry
// number, 204 to 323) a u32 id, 16384 colour indexes and the 64-byte palette
// with each alpha doubled (at most 255).
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace addons {

constexpr uint32_t kFirstLogoEntry = 204;
constexpr uint32_t kLogoEntryEnd = 324;
constexpr size_t kLogoIndexes = 16384;
constexpr size_t kLogoRecordSize = kLogoIndexes + 64;

// The bytes of logos07.bin. Fails "the logos aren't what was expected"
// without "TERF", DIR1 or DATA; "it is damaged" for entries, pixel streams or
// palettes outside their bytes and for damaged type-5 streams; and with the
// ReadNumber text for fields past the end.
std::string ReadTerfLogos(std::string_view data);

}  // namespace addons
