// Small XEX2 images for disc fixtures: an image header whose optional-header
// table carries an execution-info record with a chosen title id.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace testkit {

// Title ids of the discs the launcher tells apart.
inline constexpr uint32_t kTitleGameA = 0x5A55094E;
inline constexpr uint32_t kTitleGameB = 0x5A550937;
inline constexpr uint32_t kTitleGameA13 = 0x5A55098A;  // an Addons disc
inline constexpr uint32_t kTitleGameB09 = 0x5A550864;  // an Addons disc
inline constexpr uint32_t kTitleOtherGame = 0x4D5307E6;

// Where MakeTitleXex puts the execution-info record, and its size.
inline constexpr uint32_t kTitleXexExecutionInfoOffset = 40;
inline constexpr uint32_t kTitleXexExecutionInfoSize = 24;

// A "XEX2" header of `size` bytes (at least 64) with two optional headers:
// the entry point and, unless `title_id` is empty, the execution info at
// kTitleXexExecutionInfoOffset (title id at +12). Without a title id the
// second header is another key, so the table walk still has two entries.
std::string MakeTitleXex(std::optional<uint32_t> title_id, size_t size = 256);

}  // namespace testkit
