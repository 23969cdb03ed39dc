// The TERF library's compression type 5: deflate-like blocks, each with its
// own 4-bit code lengths for 285 literal/length symbols and 30 distance
// symbols, read most significant bit first.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace addons {

// The largest unpacked size accepted; a logo entry needs a small part of it.
constexpr uint64_t kMaxType5Size = uint64_t(16) << 20;

// Decodes blocks until the output holds `unpacked_size` bytes or a block
// starts with a 1 bit; the result may be shorter or (by the last copy)
// longer. Fails "it is damaged" for sizes above kMaxType5Size and for every
// fault of the stream.
std::string DecodeType5(std::string_view input, uint64_t unpacked_size);

}  // namespace addons
