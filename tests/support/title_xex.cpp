#include "tests/support/title_xex.h"

#include <stdexcept>

namespace testkit {
namespace {

void PutBE32(std::string& bytes, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = char(value >> (24 - 8 * i));
}

}  // namespace

std::string MakeTitleXex(std::optional<uint32_t> title_id, size_t size) {
  if (size < kTitleXexExecutionInfoOffset + kTitleXexExecutionInfoSize) {
    throw std::invalid_argument("a title xex needs at least 64 bytes");
  }
  std::string xex(size, '\0');
  xex.replace(0, 4, "XEX2");
  PutBE32(xex, 8, uint32_t(size));  // image data offset: just after the header
  PutBE32(xex, 20, 2);              // optional headers
  PutBE32(xex, 24, 0x00010100);     // entry point
  PutBE32(xex, 28, 0x82000000);
  PutBE32(xex, 32, title_id ? 0x00040006 : 0x00030000);  // execution info, or another key
  PutBE32(xex, 36, kTitleXexExecutionInfoOffset);
  const size_t info = kTitleXexExecutionInfoOffset;
  PutBE32(xex, info + 0, 0x1234ABCD);  // media id
  PutBE32(xex, info + 4, 0x00010000);  // version
  PutBE32(xex, info + 12, title_id.value_or(0));
  xex[info + 18] = 1;  // disc 1 of 1
  xex[info + 19] = 1;
  return xex;
}

}  // namespace testkit
