/*
 * Checks the SHA-1 code, the XEX and ELF parsers and the LZX decoder on files built in memory by
 * the testkit writers. Most XEX tests start from one sample image, write it with a chosen
 * compression, parse it and compare the result with the bytes expected after import conversion.
 * The refusal tests damage such a file in one place and expect an image without bytes. The offset
 * helpers in the middle find the fields to damage by reading the written file, so they depend on
 * the header layout and not on fixed positions of the records.
 */
#include "runtime/image/xex_image.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "runtime/memory/guest_bytes.h"
#include "runtime/image/xex_header.h"
#include "runtime/image/xex_lzx.h"
#include "runtime/image/xex_sha1.h"
#include "tests/support/xex_writer.h"

namespace {

using testkit::XexCompression;
using testkit::XexOptions;

// Two lower-case digits for each byte, the form the expected strings below are written in.
std::string Hex(const sha1::SHA1::Digest& d) {
  std::string s;
  // Two digits and the terminator that snprintf adds.
  char b[3];
  for (uint8_t v : d) {
    snprintf(b, sizeof b, "%02x", v);
    s += b;
  }
  return s;
}

TEST(Sha1, PublishedVectors) {
  EXPECT_EQ(Hex(sha1::SHA1::Of("", 0)), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
  EXPECT_EQ(Hex(sha1::SHA1::Of("abc", 3)), "a9993e364706816aba3e25717850c26c9cd0d89d");
  // These 56 characters leave no room in a 64-byte block for the padding byte and the 8-byte
  // length (56 + 1 + 8 = 65), so the padding spills into a second block.
  const char* two_blocks = "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq";
  EXPECT_EQ(Hex(sha1::SHA1::Of(two_blocks, strlen(two_blocks))),
            "84983e441c3bd26ebaae4aa1f95129e5e54670f1");
  // A million 'a' fed in uneven pieces.
  sha1::SHA1 h;
  // 997 is no multiple of the 64-byte block, so the updates start at shifting places inside a
  // block. The million bytes take 1003 full pieces and a last one of 9.
  std::string piece(997, 'a');
  size_t left = 1000000;
  while (left) {
    size_t n = std::min(left, piece.size());
    h.Update(piece.data(), n);
    left -= n;
  }
  EXPECT_EQ(Hex(h.Final()), "34aa973cd4c4daa4f61eeb2bdbad27316534016f");
}

// The records are packed tightly on purpose of the layout: a 16-byte stub at 0x2000 ends just
// where the data record at 0x2010 begins, and the descriptor word at 0x2020 touches the second
// thunk at 0x2024. A stub written too long or at a wrong offset would therefore change a neighbour
// that the image comparison covers.
constexpr uint32_t kBase = 0x82000000;
constexpr uint32_t kThunkAt = kBase + 0x2000;
constexpr uint32_t kDataAt = kBase + 0x2010;
constexpr uint32_t kDescriptorAt = kBase + 0x2020;
constexpr uint32_t kSecondThunkAt = kBase + 0x2024;

// An image of 0x10000 bytes with a pattern in its second half (and zeros
// between, for basic compression), a thunk, a data record and a
// descriptor-thunk pair of the kernel.
std::vector<uint8_t> SampleImage() {
  std::vector<uint8_t> image = testkit::MakePeImage(0x10000);
  for (size_t i = 0x8000; i < 0x10000; ++i) image[i] = static_cast<uint8_t>(i * 7 + 1);
  // The two words with 0x01 in the top byte are the ones that must become stubs; the two with 0x00
  // there must come out byte-swapped.
  testkit::PutImageWord(image, kBase, kThunkAt, 0x01000000 | 0x01C8);
  // Fills the other three words of the thunk, so a stub that replaced only the first word would
  // leave 0xDEADBEEF behind and fail the comparison.
  for (uint32_t w = 1; w < 4; ++w)
    testkit::PutImageWord(image, kBase, kThunkAt + 4 * w, 0xDEADBEEF);
  testkit::PutImageWord(image, kBase, kDataAt, 0x000000AD);
  testkit::PutImageWord(image, kBase, kDescriptorAt, 0x00000010);
  testkit::PutImageWord(image, kBase, kSecondThunkAt, 0x01000010);
  return image;
}

XexOptions SampleOptions(XexCompression c) {
  XexOptions o;
  o.image_base = kBase;
  o.image_size = 0x10000;
  o.entry_point = kBase + 0x1230;
  o.compression = c;
  o.lzx_chunk_size = 0x1000;  // several chunks and chain blocks
  o.lzx_chunks_per_block = 3;
  // All four records belong to one library; tests that need other record lists replace this field.
  o.import_libraries = {{"xboxkrnl.exe", {kThunkAt, kDataAt, kDescriptorAt, kSecondThunkAt}}};
  return o;
}

// The image as ParseXex must leave it.
std::vector<uint8_t> ExpectedImage() {
  // Starts from the same input bytes, so anything the parser changes outside the four import
  // records shows up as a difference.
  std::vector<uint8_t> image = SampleImage();
  for (uint32_t at : {kThunkAt, kSecondThunkAt}) {
    for (int w = 0; w < 4; ++w) StoreBE32(image.data() + (at - kBase) + 4 * w, xex::kThunkStub[w]);
  }
  // The sample word 0x000000AD is stored as 00 00 00 AD; after conversion its bytes are reversed.
  // The descriptor 0x10 below follows the same rule.
  const uint8_t data[4] = {0xAD, 0, 0, 0};
  std::memcpy(image.data() + (kDataAt - kBase), data, 4);
  const uint8_t descriptor[4] = {0x10, 0, 0, 0};
  std::memcpy(image.data() + (kDescriptorAt - kBase), descriptor, 4);
  return image;
}

// The parameter is the compression alone: all three forms of the file must give the same image,
// byte for byte.
class XexRoundTrip : public testing::TestWithParam<XexCompression> {};

TEST_P(XexRoundTrip, ImageImportsAndSections) {
  const std::vector<uint8_t> file = testkit::WriteXex(SampleOptions(GetParam()), SampleImage());
  ParsedImage image = ParseImage(file.data(), file.size());
  ASSERT_FALSE(image.empty());
  EXPECT_EQ(image.base, kBase);
  EXPECT_EQ(image.size, 0x10000u);
  EXPECT_EQ(image.entry, kBase + 0x1230);
  EXPECT_TRUE(image.bytes == ExpectedImage());
  ASSERT_EQ(image.sections.size(), 1u);
  EXPECT_EQ(image.sections.begin()->second.name, ".text");
  EXPECT_EQ(ImageAddressToData(image, kBase + 0x1000), image.bytes.data() + 0x1000);
  // The only section starts at 0x1000, so an address one byte lower has no section at or below it.
  EXPECT_EQ(ImageAddressToData(image, kBase + 0xFFF), nullptr);
  // Eight bytes from 0xFFFC would end at 0x10004, four past the end of the 0x10000-byte image.
  EXPECT_EQ(ImageAddressToData(image, kBase + 0xFFFC, 8), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Compression, XexRoundTrip,
                         testing::Values(XexCompression::kPlain, XexCompression::kBasic,
                                         XexCompression::kLzx));

TEST(XexParse, ThunkAndDataRecordBytes) {
  const std::vector<uint8_t> file =
      testkit::WriteXex(SampleOptions(XexCompression::kPlain), SampleImage());
  ParsedImage image = ParseXex(file.data(), file.size());
  ASSERT_FALSE(image.empty());
  // Spelled out as bytes instead of taken from xex::kThunkStub: the expected image is built from
  // that constant, so only this test would notice a wrong value in it. In PowerPC code these are
  // three no-ops and a return.
  const uint8_t thunk[16] = {0x60, 0, 0, 0, 0x60, 0, 0, 0, 0x60, 0, 0, 0, 0x4E, 0x80, 0, 0x20};
  EXPECT_EQ(std::memcmp(image.bytes.data() + (kThunkAt - kBase), thunk, 16), 0);
  const uint8_t data[4] = {0xAD, 0, 0, 0};
  EXPECT_EQ(std::memcmp(image.bytes.data() + (kDataAt - kBase), data, 4), 0);
}

TEST(XexParse, RecordListedTwiceIsConvertedOnce) {
  XexOptions o = SampleOptions(XexCompression::kPlain);
  // The same address stands twice in one library and once more in another, so repeats have to be
  // recognised across libraries as well as inside one.
  o.import_libraries = {{"xboxkrnl.exe", {kDataAt, kDataAt}}, {"xam.xex", {kDataAt}}};
  const std::vector<uint8_t> file = testkit::WriteXex(o, SampleImage());
  ParsedImage image = ParseXex(file.data(), file.size());
  ASSERT_FALSE(image.empty());
  const uint8_t data[4] = {0xAD, 0, 0, 0};
  EXPECT_EQ(std::memcmp(image.bytes.data() + (kDataAt - kBase), data, 4), 0);
}

TEST(XexParse, PlainImageHasExactlyTheSecuritySize) {
  XexOptions o;
  o.image_size = 0x3000;
  std::vector<uint8_t> file = testkit::WriteXex(o, testkit::MakePeImage(0x3000));
  // The data now runs on for 0x8000 bytes from its start, while the security record still declares
  // 0x3000. The declared size decides, not what is left of the file.
  file.resize(file.size() + 0x5000, 0x77);  // trailing bytes are not image
  ParsedImage image = ParseXex(file.data(), file.size());
  EXPECT_EQ(image.bytes.size(), 0x3000u);
  EXPECT_EQ(image.size, 0x3000u);
}

TEST(XexParse, BasicBlocksWithZeroRuns) {
  std::vector<uint8_t> pe = testkit::MakePeImage(0x4800, {{".text", 0x1000, 0x3800}});
  // Starts at 0x200 to leave the headers at the front of the image as they were made.
  for (size_t i = 0x200; i < 0x1000; ++i) pe[i] = 0x11;
  for (size_t i = 0x1000; i < 0x4000; ++i) pe[i] = 0;
  for (size_t i = 0x4000; i < 0x4800; ++i) pe[i] = 0x22;
  XexOptions o;
  o.image_size = 0x4800;
  o.compression = XexCompression::kBasic;
  // Each pair is a count of stored bytes and the zeros that follow them: 0x1000 + 0x3000 reaches
  // 0x4000, and the last 0x800 bytes complete 0x4800. The final two checks look at both sides of
  // that 0x4000 border.
  o.basic_blocks = {{0x1000, 0x3000}, {0x800, 0}};
  const std::vector<uint8_t> file = testkit::WriteXex(o, pe);
  ParsedImage image = ParseXex(file.data(), file.size());
  ASSERT_EQ(image.bytes.size(), 0x4800u);
  EXPECT_TRUE(image.bytes == pe);
  EXPECT_EQ(image.bytes[0x3FFF], 0);
  EXPECT_EQ(image.bytes[0x4000], 0x22);
}

TEST(XexParse, BaseFromSecurityRecordAndNoEntry) {
  XexOptions o;
  o.image_base = 0x88000000;
  // With no base in the optional headers, the load address of the security record is the one left
  // to use.
  o.base_in_header = false;
  const std::vector<uint8_t> file = testkit::WriteXex(o, testkit::MakePeImage(o.image_size));
  ParsedImage image = ParseXex(file.data(), file.size());
  ASSERT_FALSE(image.empty());
  EXPECT_EQ(image.base, 0x88000000u);
  EXPECT_EQ(image.entry, 0u);
}

TEST(XexParse, OptionalHeaderBaseWinsOverSecurityRecord) {
  XexOptions o;
  o.image_base = 0x82000000;
  // The two addresses differ, so the result tells which of them was taken.
  o.security_load_address = 0x90000000;
  const std::vector<uint8_t> file = testkit::WriteXex(o, testkit::MakePeImage(o.image_size));
  EXPECT_EQ(ParseXex(file.data(), file.size()).base, 0x82000000u);
}

// --- refused files -------------------------------------------------------

size_t OptionalValueAt(const std::vector<uint8_t>& file, uint32_t key) {
  // The result is the position of the value field, not the value; the key itself lies 4 bytes
  // before it. A missing key marks the test as failed but doesn't stop it, and 0 is returned.
  uint32_t value;
  size_t at = 0;
  if (!FindXexOptionalHeader(file.data(), file.size(), key, &value, &at)) ADD_FAILURE() << "no key";
  return at;
}
uint32_t Field(const std::vector<uint8_t>& f, size_t at) { return LoadBE32(f.data() + at); }
// The value of this optional header is a file offset, so one more read leads to the record. These
// helpers read the file as it is at the time of the call: a damage step has to ask for an offset
// before it overwrites the field that holds it.
size_t FormatInfo(const std::vector<uint8_t>& f) { return Field(f, OptionalValueAt(f, 0x3FF)); }
size_t Security(const std::vector<uint8_t>& f) { return Field(f, 16); }
size_t DataStart(const std::vector<uint8_t>& f) { return Field(f, 8); }

struct BadFile {
  const char* name;
  XexCompression compression;
  // Changes a well-formed file in place and may also shorten it.
  std::function<void(std::vector<uint8_t>&)> damage;
};

// GoogleTest finds this by argument lookup and prints the case name where it would otherwise dump
// the bytes of the struct.
void PrintTo(const BadFile& b, std::ostream* os) { *os << b.name; }

class XexRefused : public testing::TestWithParam<BadFile> {};

TEST_P(XexRefused, GivesAnEmptyImage) {
  std::vector<uint8_t> file =
      testkit::WriteXex(SampleOptions(GetParam().compression), SampleImage());
  // The untouched file has to parse first; otherwise a refusal below could come from the sample
  // and not from the damage.
  ASSERT_FALSE(ParseXex(file.data(), file.size()).empty());
  GetParam().damage(file);
  ParsedImage image = ParseImage(file.data(), file.size());
  EXPECT_TRUE(image.empty());
  // No expected base and size are passed here, and then a refused file leaves these fields at zero
  // too. With an expectation they can hold the file's own values, as a later test checks.
  EXPECT_EQ(image.base, 0u);
  EXPECT_EQ(image.size, 0u);
  EXPECT_EQ(image.entry, 0u);
}

// Each row names the compression its file is written with, since a damaged field has a meaning
// only in that form. The offsets follow the header layout: in the format info record the type is
// at 6 and the compression's own data starts at 8; for LZX that is the window size, with the first
// block's size at 12 and its digest at 16.
const BadFile kBadFiles[] = {
    {"TruncatedInFixedHeader", XexCompression::kPlain, [](auto& f) { f.resize(20); }},
    {"TruncatedInOptionalHeaders", XexCompression::kPlain, [](auto& f) { f.resize(30); }},
    {"TruncatedInImageData", XexCompression::kPlain,
     [](auto& f) { f.resize(DataStart(f) + 0x8000); }},
    {"TruncatedInBasicData", XexCompression::kBasic, [](auto& f) { f.resize(f.size() - 1); }},
    {"TruncatedInLzxChain", XexCompression::kLzx, [](auto& f) { f.resize(f.size() - 1); }},
    {"HugeOptionalHeaderCount", XexCompression::kPlain,
     [](auto& f) {
       StoreBE32(f.data() + 20, 0xFFFFFFFF);
       // Overwrites the key of the first entry, so a search for the key that stood there can't
       // stop early and goes on toward the false count.
       StoreBE32(f.data() + 24, 0x12345678);
     }},
    {"NoFileFormatInfo", XexCompression::kPlain,
     [](auto& f) { StoreBE32(f.data() + OptionalValueAt(f, 0x3FF) - 4, 0x7777); }},
    {"FormatInfoPastEnd", XexCompression::kPlain,
     [](auto& f) { StoreBE32(f.data() + OptionalValueAt(f, 0x3FF), 0xFFFFFFF0); }},
    {"HeaderSizePastEnd", XexCompression::kPlain,
     [](auto& f) { StoreBE32(f.data() + 8, 0xFFFFFFFF); }},
    {"SecurityRecordPastEnd", XexCompression::kPlain,
     [](auto& f) { StoreBE32(f.data() + 16, static_cast<uint32_t>(f.size() - 0x100)); }},
    {"ZeroImageSize", XexCompression::kPlain,
     [](auto& f) { StoreBE32(f.data() + Security(f) + 4, 0); }},
    {"OversizedPlainImage", XexCompression::kPlain,
     [](auto& f) { StoreBE32(f.data() + Security(f) + 4, 0x10001); }},
    {"HugeImageSize", XexCompression::kBasic,
     [](auto& f) { StoreBE32(f.data() + Security(f) + 4, 0xFFFFFFFF); }},
    {"UnknownCompression", XexCompression::kPlain,
     [](auto& f) { StoreBE16(f.data() + FormatInfo(f) + 6, 3); }},
    {"BasicBlocksLargerThanImage", XexCompression::kBasic,
     [](auto& f) { StoreBE32(f.data() + Security(f) + 4, 0x8000); }},
    {"BasicDataPastEnd", XexCompression::kBasic,
     [](auto& f) { StoreBE32(f.data() + FormatInfo(f) + 8, 0x7FFFFFFF); }},
    {"BasicBlockTablePastEnd", XexCompression::kBasic,
     [](auto& f) { StoreBE32(f.data() + FormatInfo(f), 0xFFFFFFF8); }},
    {"LzxByteChanged", XexCompression::kLzx, [](auto& f) { f[DataStart(f) + 40] ^= 0x01; }},
    {"LzxLaterBlockChanged", XexCompression::kLzx, [](auto& f) { f[f.size() - 100] ^= 0x80; }},
    {"LzxDigestChanged", XexCompression::kLzx, [](auto& f) { f[FormatInfo(f) + 16] ^= 0x01; }},
    {"LzxBlockSizePastEnd", XexCompression::kLzx,
     [](auto& f) { StoreBE32(f.data() + FormatInfo(f) + 12, 0x7FFFFFFF); }},
    {"LzxBlockSmallerThanDescriptor", XexCompression::kLzx,
     [](auto& f) { StoreBE32(f.data() + FormatInfo(f) + 12, 10); }},
    {"LzxNoWindow", XexCompression::kLzx,
     [](auto& f) { StoreBE32(f.data() + FormatInfo(f) + 8, 0); }},
    {"LzxWindowTooSmall", XexCompression::kLzx,
     [](auto& f) { StoreBE32(f.data() + FormatInfo(f) + 8, 0x1000); }},
    {"LzxStreamShorterThanImage", XexCompression::kLzx,
     [](auto& f) { StoreBE32(f.data() + Security(f) + 4, 0x20000); }},
    {"ImportRecordOutsideSections", XexCompression::kPlain,
     [](auto& f) {
       // The record has 12 fixed bytes, then the name table, whose size is at 4, then a 40-byte
       // library header followed by its record addresses. The first address is therefore at rec +
       // 12 + names + 40.
       size_t rec = Field(f, OptionalValueAt(f, 0x103FF));
       size_t names = Field(f, rec + 4);
       // Offset 0x10 lies inside the image but below the section at 0x1000, so no section holds
       // it.
       StoreBE32(f.data() + rec + 12 + names + 40, kBase + 0x10);
     }},
    {"ImportRecordPastImage", XexCompression::kPlain,
     [](auto& f) {
       size_t rec = Field(f, OptionalValueAt(f, 0x103FF));
       size_t names = Field(f, rec + 4);
       // A 4-byte record at 0xFFFE would end at 0x10002, two bytes past the image.
       StoreBE32(f.data() + rec + 12 + names + 40, kBase + 0xFFFE);
     }},
    {"ImportCountPastEnd", XexCompression::kPlain,
     [](auto& f) {
       size_t rec = Field(f, OptionalValueAt(f, 0x103FF));
       size_t names = Field(f, rec + 4);
       // The 16-bit record count is the last field of the 40-byte library header. At 0xFFFF it
       // claims 0x3FFFC bytes of addresses.
       StoreBE16(f.data() + rec + 12 + names + 38, 0xFFFF);
       f.resize(DataStart(f) + 0x10000);
       // Ends the file 200 bytes after the start of the import record, far too early for the
       // claimed address list.
       f.erase(f.begin() + rec + 200, f.end());
     }},
    {"ImportNameTablePastEnd", XexCompression::kPlain,
     [](auto& f) { StoreBE32(f.data() + Field(f, OptionalValueAt(f, 0x103FF)) + 4, 0xFFFFFF00); }},
    {"ImportNameUnterminated", XexCompression::kPlain,
     [](auto& f) { StoreBE32(f.data() + Field(f, OptionalValueAt(f, 0x103FF)) + 8, 5); }},
    {"PeHeaderPointerOutside", XexCompression::kPlain,
     [](auto& f) { f[DataStart(f) + 60 + 3] = 0x7F; }},
    {"PeSectionCountOutside", XexCompression::kPlain,
     [](auto& f) { f[DataStart(f) + 0x80 + 7] = 0xFF; }},
};

// The case names become part of the test names, so each must be unique and made of letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(BadFiles, XexRefused, testing::ValuesIn(kBadFiles),
                         [](const auto& info) { return std::string(info.param.name); });

// A chain block whose first chunk size is 0 ends the walk like a zero
// descriptor: what its own descriptor says about a next block is not read.
TEST(XexParse, LzxBlockWithoutChunksEndsTheChain) {
  XexOptions o = SampleOptions(XexCompression::kLzx);
  // Two chunks of 0x8000 bytes cover the image, well under the eight allowed in a block.
  o.lzx_chunk_size = 0x8000;
  o.lzx_chunks_per_block = 8;  // one chain block
  std::vector<uint8_t> file = testkit::WriteXex(o, SampleImage());
  const size_t first = DataStart(file);
  const size_t info = FormatInfo(file);
  ASSERT_EQ(LoadBE32(file.data() + first), 0u);  // the only block: no next one
  const size_t first_size = LoadBE32(file.data() + info + 12);

  for (bool good_digest : {true, false}) {
    std::vector<uint8_t> f = file;
    // The smallest block for this purpose: a 24-byte descriptor (4 of size, 20 of digest) and a
    // 2-byte chunk size of 0.
    std::vector<uint8_t> last(26, 0);
    StoreBE32(last.data(), 0x7FFFFFFF);  // a next block that doesn't exist
    const auto last_digest = sha1::SHA1::Of(last.data(), last.size());
    // The descriptor at the front of the first block now announces the added block, with its size
    // and then its digest.
    StoreBE32(f.data() + first, static_cast<uint32_t>(last.size()));
    std::memcpy(f.data() + first + 4, last_digest.data(), 20);
    // Even a block that brings no data must match its digest, so this one changed bit has to make
    // the whole file fail.
    if (!good_digest) f[first + 4] ^= 1;
    // A block is looked for directly behind the one before it, hence the end of the file.
    f.insert(f.end(), last.begin(), last.end());
    // Must come after the edits above, because this digest covers the descriptor they changed. It
    // is correct in both passes, which leaves the added block's digest as the only cause of a
    // refusal.
    const auto first_digest = sha1::SHA1::Of(f.data() + first, first_size);
    std::memcpy(f.data() + info + 16, first_digest.data(), 20);
    ParsedImage image = ParseXex(f.data(), f.size());
    EXPECT_EQ(image.empty(), !good_digest);
    if (good_digest) EXPECT_TRUE(image.bytes == ExpectedImage());
  }
}

TEST(ParseImage, UnknownMagicIsEmpty) {
  const uint8_t junk[64] = {'M', 'Z'};
  EXPECT_TRUE(ParseImage(junk, sizeof junk).empty());
  // Two bytes are fewer than the magic needs, so the length has to be tested before the bytes are
  // compared.
  EXPECT_TRUE(ParseImage(junk, 2).empty());
}

TEST(ParseElf, WholeFileAtTheFirstLoadableSegment) {
  const std::vector<uint8_t> file = testkit::MakeElf(5 * 1024 * 1024, 0x88000000, 0x88001000);
  ParsedImage image = ParseImage(file.data(), file.size());
  // For ELF the image is the whole file, headers included, and no sections are recorded.
  EXPECT_EQ(image.bytes.size(), 5u * 1024 * 1024);
  EXPECT_EQ(image.size, 5u * 1024 * 1024);
  EXPECT_EQ(image.base, 0x88000000u);
  EXPECT_EQ(image.entry, 0x88001000u);
  EXPECT_TRUE(image.sections.empty());
}

TEST(ParseElf, ProgramHeadersOutsideTheFileGiveBaseZero) {
  std::vector<uint8_t> file = testkit::MakeElf(0x1000, 0x88000000, 0);
  // Offset 28 of an ELF32 header holds the file offset of the program headers; this value points
  // far outside the 0x1000-byte file.
  StoreBE32(file.data() + 28, 0xFFFFFFF0);
  EXPECT_EQ(ParseElf(file.data(), file.size()).base, 0u);
  // An ELF32 header takes 52 bytes, so 40 cut it short.
  EXPECT_TRUE(ParseElf(file.data(), 40).empty());
}

// A file that declares a huge image must be refused before the image buffer
// is made: against the module's expected size, and for LZX against what its
// chain can decode to (both were allocations of gigabytes).
TEST(XexParse, DeclaredSizeIsCheckedBeforeTheImageIsMade) {
  struct Case {
    const char* name;
    XexCompression compression;
    bool expected;  // parse with the module's base and size
  };
  // The first two cases rely on the module's size for the refusal. The third passes no
  // expectation, so only the length of the chain can show that the declared size is out of reach.
  const Case cases[] = {{"BasicWithoutBlocks", XexCompression::kBasic, true},
                        {"LzxAgainstModule", XexCompression::kLzx, true},
                        {"LzxChainTooShort", XexCompression::kLzx, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> file = testkit::WriteXex(SampleOptions(c.compression), SampleImage());
    const ParsedImage good = ParseXex(file.data(), file.size());
    ASSERT_FALSE(good.empty());
    // The word struct is needed: the function ExpectedImage above hides the type of the same name
    // in this namespace.
    const struct ExpectedImage module{good.base, good.size};
    EXPECT_FALSE(ParseXex(file.data(), file.size(), &module).empty());
    // The base 0x82000000 plus this size is 0xF2000000, still below 4 GB, so the guest space limit
    // alone would let it pass.
    StoreBE32(file.data() + Security(file) + 4, 0x70000000);  // fits the guest space
    if (c.compression == XexCompression::kBasic) {
      // A record size of 8 covers only the fixed part. With no block list there are no block sizes
      // that could contradict the declared image size.
      StoreBE32(file.data() + FormatInfo(file), 8);  // no blocks
    }
    const ParsedImage refused = ParseXex(file.data(), file.size(), c.expected ? &module : nullptr);
    EXPECT_TRUE(refused.empty());
    if (c.expected) {  // the file's own values, for the loader's message
      EXPECT_EQ(refused.size, 0x70000000u);
      EXPECT_EQ(refused.base, good.base);
    }
  }
}

TEST(ParseElf, ImageMustFitTheGuestSpaceAndTheModule) {
  // 0xFFFF0000 + 0x20000 passes the 4 GB end of the guest space. The 0x10000-byte file below ends
  // exactly on it and is accepted.
  const std::vector<uint8_t> file = testkit::MakeElf(0x20000, 0xFFFF0000, 0);
  EXPECT_TRUE(ParseElf(file.data(), file.size()).empty());
  const std::vector<uint8_t> fits = testkit::MakeElf(0x10000, 0xFFFF0000, 0);
  EXPECT_FALSE(ParseElf(fits.data(), fits.size()).empty());
  // The module expects 0x20000 bytes and the file has 0x10000: a smaller image is refused just
  // like a larger one.
  const struct ExpectedImage other{0xFFFF0000, 0x20000};
  const ParsedImage refused = ParseElf(fits.data(), fits.size(), &other);
  EXPECT_TRUE(refused.empty());
  EXPECT_EQ(refused.size, 0x10000u);
}

// The decoder only makes windows of a power of two: any other size was
// decoded with a smaller window, and reference data bigger than that window
// was written in front of it.
TEST(LzxBufferDecompress, OnlyPowerOfTwoWindowsFrom32KTo2M) {
  const std::vector<uint8_t> data(0x1000, 0x42);
  const std::vector<uint8_t> stream = testkit::LzxStoredStream(data);
  std::vector<uint8_t> out(data.size());
  const std::vector<uint8_t> ref(0x10000, 0x33);
  // One power of two below the range, one size between two powers, one power above the range, and
  // one byte more than the smallest valid window.
  for (uint32_t window : {0x4000u, 0x18000u, 0x400000u, 0x8001u}) {
    SCOPED_TRACE(window);
    EXPECT_NE(LzxBufferDecompress(stream.data(), stream.size(), out.data(), out.size(), window,
                                  ref.data(), ref.size()),
              0);
    // Repeated without reference data, so that the window size alone has to cause the failure.
    EXPECT_NE(LzxBufferDecompress(stream.data(), stream.size(), out.data(), out.size(), window,
                                  nullptr, 0),
              0);
  }
  for (uint32_t window : {0x8000u, 0x10000u, 0x200000u}) {
    SCOPED_TRACE(window);
    // Clears the bytes of the pass before, which would otherwise satisfy the comparison even if
    // nothing were written.
    out.assign(out.size(), 0);
    // The reference data is 0x10000 bytes: too much for the 0x8000 window, which goes without, and
    // exactly as much as the 0x10000 window can hold.
    EXPECT_EQ(LzxBufferDecompress(stream.data(), stream.size(), out.data(), out.size(), window,
                                  window >= ref.size() ? ref.data() : nullptr,
                                  window >= ref.size() ? ref.size() : 0),
              0);
    EXPECT_TRUE(out == data);
  }
}

TEST(LzxBufferDecompress, DecodesStoredBlocksAndRefusesBadInput) {
  // The odd length is more than three times 32 KB (98304), so the data spans several 32 KB frames
  // and ends in a short one.
  std::vector<uint8_t> data(100001);
  // Mixing in i >> 8 makes neighbouring 256-byte stretches differ, so data copied to a wrong place
  // is noticed.
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i ^ (i >> 8));
  const std::vector<uint8_t> stream = testkit::LzxStoredStream(data);
  std::vector<uint8_t> out(data.size());
  EXPECT_EQ(LzxBufferDecompress(stream.data(), stream.size(), out.data(), out.size(), 0x20000,
                                nullptr, 0),
            0);
  EXPECT_TRUE(out == data);
  EXPECT_NE(
      LzxBufferDecompress(stream.data(), stream.size(), out.data(), out.size(), 0, nullptr, 0), 0);
  // A block header that claims a type that doesn't exist.
  std::vector<uint8_t> bad = stream;
  // LZX reads 16-bit little-endian words from the top bit down. The bytes FF 7F form 0x7FFF: one 0
  // bit, then the three type bits 111, which is type 7, while only 1 to 3 exist.
  bad[1] = 0x7F;
  bad[0] = 0xFF;
  EXPECT_NE(
      LzxBufferDecompress(bad.data(), bad.size(), out.data(), out.size(), 0x20000, nullptr, 0), 0);
  // Reference data larger than the window.
  std::vector<uint8_t> ref(0x40000);
  EXPECT_NE(LzxBufferDecompress(stream.data(), stream.size(), out.data(), out.size(), 0x20000,
                                ref.data(), ref.size()),
            0);
}

}  // namespace
