/*
 * Parses the .add head and previews.txt, and maps combined offsets to their sources. The sizes in
 * a parsed head are unchecked until AdditionSizesConsistent accepts them; CombinedSize and
 * NextCombinedChunk rely on that order, because their sums and differences are not checked again.
 */
#include "services/fs/archive_additions_format.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

// Builds the value from the highest byte down, whatever the host's byte order or the pointer's
// alignment.
uint64_t LoadLE64(const uint8_t* p) {
  uint64_t v = 0;
  for (int i = 7; i >= 0; --i) v = (v << 8) | p[i];
  return v;
}

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// The next whitespace-separated token, empty at the end.
std::string_view NextToken(std::string_view text, size_t& at) {
  while (at < text.size() && IsSpace(text[at])) ++at;
  const size_t start = at;
  while (at < text.size() && !IsSpace(text[at])) ++at;
  return text.substr(start, at - start);
}

bool ParseNumber(std::string_view token, uint64_t max, uint64_t& out) {
  if (token.empty()) return false;
  uint64_t v = 0;
  for (char c : token) {
    if (c < '0' || c > '9') return false;
    const uint64_t digit = static_cast<uint64_t>(c - '0');
    // Tests before multiplying, so `v` can't overflow. With max 255 and v 25, digit 5 passes (250
    // / 10 = 25) but digit 6 fails (249 / 10 = 24). `max` must be at least 9, or the subtraction
    // wraps.
    if (v > (max - digit) / 10) return false;
    v = v * 10 + digit;
  }
  out = v;
  return true;
}

}  // namespace

bool ParseAdditionHead(const uint8_t* bytes, size_t size, AdditionHead& out) {
  if (size < kAdditionHeadSize || std::memcmp(bytes, "VOSKADD1", 8) != 0) return false;
  out.base_size = LoadLE64(bytes + 8);
  out.aligned_base = LoadLE64(bytes + 16);
  std::memcpy(out.header, bytes + 24, kArchiveHeaderSize);
  return true;
}

bool AdditionSizesConsistent(const AdditionHead& head, uint64_t add_file_size) {
  if (add_file_size < kAdditionHeadSize) return false;
  if (head.base_size < kArchiveHeaderSize || head.aligned_base < head.base_size) return false;
  // Compares by subtraction because the sum itself could wrap; the first check keeps the payload
  // size from going below zero.
  return head.aligned_base <= UINT64_MAX - (add_file_size - kAdditionHeadSize);
}

std::vector<Preview> ParsePreviewsText(std::string_view text, std::string_view stem) {
  std::vector<Preview> previews;
  size_t at = 0;
  for (;;) {
    const std::string_view name = NextToken(text, at);
    if (name.empty() || name.size() > 63) break;
    uint64_t id = 0;
    Preview p;
    // Each NextToken call advances `at`, so these conditions must stay in field order.
    if (!ParseNumber(NextToken(text, at), UINT32_MAX, id) ||
        !ParseNumber(NextToken(text, at), UINT64_MAX, p.offset) ||
        !ParseNumber(NextToken(text, at), UINT64_MAX, p.length) ||
        !ParseNumber(NextToken(text, at), kMaxPreviewPictureSize, p.picture_size)) {
      break;
    }
    p.picture_id = static_cast<uint32_t>(id);
    // Lines of other stems are parsed in full too, so a malformed one also ends the reading.
    if (name == stem) previews.push_back(p);
  }
  return previews;
}

bool PreviewInPayload(const AdditionHead& head, uint64_t combined_size, const Preview& p) {
  // The length is compared first so that combined_size - p.length can't wrap.
  return p.offset >= head.aligned_base && p.length <= combined_size &&
         p.offset <= combined_size - p.length;
}

CombinedChunk NextCombinedChunk(const AdditionHead& head, uint64_t combined_size, uint64_t pos,
                                uint64_t rest) {
  CombinedChunk c;
  if (pos >= combined_size || rest == 0) return c;
  // The ranges are tested in ascending order. With base 3000 and aligned base 4096, 1500 bytes
  // from 2900 become 100 disc bytes, 1096 zeros and 304 payload bytes from .add offset 88.
  if (pos < kArchiveHeaderSize) {
    c = {CombinedSource::kHeader, std::min<uint64_t>(kArchiveHeaderSize - pos, rest), pos};
  } else if (pos < head.base_size) {
    c = {CombinedSource::kDisc, std::min(head.base_size - pos, rest), pos};
  } else if (pos < head.aligned_base) {
    c = {CombinedSource::kZeros, std::min(head.aligned_base - pos, rest), 0};
  } else {
    c = {CombinedSource::kAddition, std::min(combined_size - pos, rest),
         AdditionFileOffset(head, pos)};
  }
  return c;
}
