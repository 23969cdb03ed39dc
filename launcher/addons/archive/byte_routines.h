// Small byte routines shared by the archive code and the converters: numbers
// read out of byte strings with a bounds check, big-endian appends, zero
// padding of an output stream and a plain text replacement.
#pragma once
#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>

namespace addons {

// The little-endian number of `width` bytes (0 to 8) at `offset`; width 0
// gives 0. Fails "a number past the end (O of L)" when the bytes run past the
// string.
uint64_t ReadNumber(std::string_view bytes, uint64_t offset, unsigned width);

// The big-endian u32 at `offset`. Fails "a big-endian number past the end
// (O of L)" when the four bytes run past the string.
uint32_t ReadBigEndian(std::string_view bytes, uint64_t offset);

// Appends `value` as four bytes, most significant first.
void AppendBigEndian(std::string& bytes, uint32_t value);

// Appends the low `width` bytes (0 to 8) of `value`, least significant first.
void AppendLittleEndian(std::string& bytes, uint64_t value, unsigned width);

// Writes zero bytes from `position` up to `target` and moves `position`
// there. A target below the position writes nothing and keeps the position.
void PadTo(uint64_t& position, std::ostream& stream, uint64_t target);

// Every occurrence of `from` replaced by `to`, left to right; the scan goes
// on after each inserted `to`, so inserted text is never searched again. An
// empty `from` leaves the text as it is.
std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to);

}  // namespace addons
