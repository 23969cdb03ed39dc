/*
 * Tests the checking and unpacking of shader archives on small files built in memory. Good files
 * come from MakeShaderArchive or HeaderOnly; bad ones are made from these by patching fields or by
 * adding, dropping or replacing bytes. Check runs only the checks of the file, while Unpack runs
 * them first and unpacks the frame if they pass. Two parameterized suites send lists of bad files
 * through these helpers, one suite through each, and expect a refusal.
 */
#include "runtime/binding/shader_archive.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "tests/support/shader_archive_writer.h"

namespace {
using testkit::MakeShaderArchive;

// The views point into bytes, so a caller that reads through them must keep the string alive.
// Callers that want only the verdict leave views out.
bool Check(const std::string& bytes, ShaderArchive* views = nullptr) {
  ShaderArchive v;
  return CheckShaderArchive(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(),
                            views ? views : &v);
}

// The three numbers are written as given, true or not, so a case can claim entries or a frame that
// the 32 bytes don't hold.
std::string HeaderOnly(uint64_t count, uint64_t packed, uint64_t unpacked) {
  std::string h(32, '\0');
  std::memcpy(h.data(), "GVSHADE1", 8);
  testkit::PatchLE64(h, 8, count);
  testkit::PatchLE64(h, 16, packed);
  testkit::PatchLE64(h, 24, unpacked);
  return h;
}

TEST(ShaderArchive, ThirtyTwoBytesWithoutEntriesIsValid) {
  ShaderArchive v;
  // The temporary string is gone after this statement, so only the counts may be read from v, not
  // what its pointers lead to.
  ASSERT_TRUE(Check(HeaderOnly(0, 0, 0), &v));
  EXPECT_EQ(v.entry_count, 0u);
  EXPECT_EQ(v.packed_size, 0u);
}

TEST(ShaderArchive, WriterOutputIsValidAndTheViewsPointIntoIt) {
  // The keys are handed over in descending order and must come out ascending: "first!" becomes
  // entry 0, and "second" starts behind its 6 bytes, 12 in all.
  const std::string bytes = MakeShaderArchive({{0x20, "second"}, {0x10, "first!"}});
  ShaderArchive v;
  ASSERT_TRUE(Check(bytes, &v));
  EXPECT_EQ(v.entry_count, 2u);
  EXPECT_EQ(v.unpacked_size, 12u);
  EXPECT_EQ(v.entries[0].key, 0x10u);
  EXPECT_EQ(v.entries[1].offset, 6u);
  // The frame follows the header and two entries, 32 + 2 * 32 = 96, and takes the rest of the
  // file.
  EXPECT_EQ(reinterpret_cast<const char*>(v.packed), bytes.data() + 32 + 64);
  EXPECT_EQ(v.packed_size, bytes.size() - 96);
}

struct Broken {
  const char* what;
  std::string bytes;
};

// Works on a copy, so shared constants such as kTwo stay intact and calls can be nested to patch
// two fields.
std::string Patched32(std::string bytes, size_t at, uint32_t v) {
  testkit::PatchLE32(bytes, at, v);
  return bytes;
}
std::string Patched64(std::string bytes, size_t at, uint64_t v) {
  testkit::PatchLE64(bytes, at, v);
  return bytes;
}

class BrokenShaderArchive : public ::testing::TestWithParam<Broken> {};

TEST_P(BrokenShaderArchive, IsRefused) { EXPECT_FALSE(Check(GetParam().bytes)) << GetParam().what; }

// Entry 0 has offset 0 and size 4, entry 1 offset 4 and size 4, and the unpacked size is 8. The
// patched cases below start from these numbers.
const std::string kTwo = MakeShaderArchive({{1, "abcd"}, {2, "efgh"}});

// Entry 1 with size 5 ends at 4 + 5 = 9, past the 8 bytes. 0xFFFFFFFF + 2 would be 1 in 32-bit
// arithmetic and look inside the data, so the end must be computed in 64 bits.
INSTANTIATE_TEST_SUITE_P(
    Cases, BrokenShaderArchive,
    ::testing::Values(
        Broken{"shorter than a header", std::string("GVSHADE1", 8)},
        Broken{"one byte longer than its parts", HeaderOnly(0, 0, 0) + std::string(1, '\0')},
        Broken{"one byte shorter than its parts", kTwo.substr(0, kTwo.size() - 1)},
        Broken{"wrong magic", "GVSHADE2" + kTwo.substr(8)},
        Broken{"too many entries", Patched64(HeaderOnly(0, 0, 0), 8, 100001)},
        Broken{"unpacked size above 1 GB", Patched64(HeaderOnly(0, 0, 0), 24, 0x40000001)},
        // 32 + 0 + packed would wrap around to the file size 32.
        Broken{"packed size that wraps the sum", Patched64(HeaderOnly(0, 0, 0), 16, ~0ull - 31)},
        Broken{"entry one byte past the unpacked data",
               Patched32(kTwo, testkit::ShaderEntrySizeField(1), 5)},
        Broken{"entry whose offset and size overflow 32 bits",
               Patched32(Patched32(kTwo, testkit::ShaderEntryOffsetField(0), 0xFFFFFFFF),
                         testkit::ShaderEntrySizeField(0), 2)}));

TEST(ShaderArchive, EntryEndingExactlyAtTheUnpackedSizeIsAccepted) {
  // The last entry covers bytes 4..7 of 8; make the first reach the end too.
  EXPECT_TRUE(Check(Patched32(kTwo, testkit::ShaderEntrySizeField(0), 8)));
  // 4 is the size already stored, so this is the unchanged archive, ending at 4 + 4 = 8.
  EXPECT_TRUE(Check(Patched32(kTwo, testkit::ShaderEntrySizeField(1), 4)));
  // An empty entry may sit right at the end: 8 + 0 = 8 covers no byte.
  EXPECT_TRUE(Check(Patched32(Patched32(kTwo, testkit::ShaderEntryOffsetField(0), 8),
                              testkit::ShaderEntrySizeField(0), 0)));
}

// Unpacking: the frame gives exactly the header's unpacked size, whether it
// records its own size or not; a refused archive leaves nothing allocated.
std::vector<uint8_t> Unpack(const std::string& bytes, bool* ok) {
  ShaderArchive v;
  std::vector<uint8_t> out;
  *ok = Check(bytes, &v) && UnpackShaderArchive(v, out);
  // Capacity rather than size, because a cleared vector has size 0 but can still hold its buffer.
  if (!*ok) EXPECT_EQ(out.capacity(), 0u);
  return out;
}

TEST(ShaderArchive, UnpacksTheCodeOfEveryEntryWithOrWithoutARecordedSize) {
  const std::string code(300000, 'x');  // more than one streaming piece
  for (bool content_size : {true, false}) {
    bool ok = false;
    const std::vector<uint8_t> out =
        Unpack(MakeShaderArchive({{1, "abcd"}, {2, code}}, content_size), &ok);
    ASSERT_TRUE(ok) << content_size;
    ASSERT_EQ(out.size(), 4 + code.size());
    EXPECT_EQ(std::string(out.begin(), out.begin() + 4), "abcd");
    EXPECT_EQ(out.back(), 'x');
  }
  bool ok = false;
  // An empty result could also mean a refusal, so ok has to tell the two apart.
  EXPECT_TRUE(Unpack(HeaderOnly(0, 0, 0), &ok).empty());
  EXPECT_TRUE(ok);  // no frame and nothing to unpack
}

struct BrokenFrame {
  const char* what;
  std::string bytes;
};
class BrokenShaderFrame : public ::testing::TestWithParam<BrokenFrame> {};

TEST_P(BrokenShaderFrame, IsRefusedWithNothingKept) {
  // Starts as true so that false can only come from Unpack, which also checks that no buffer was
  // kept.
  bool ok = true;
  Unpack(GetParam().bytes, &ok);
  EXPECT_FALSE(ok) << GetParam().what;
}

std::string WithUnpacked(std::string bytes, uint64_t size) {
  return Patched64(std::move(bytes), testkit::kShaderArchiveUnpackedField, size);
}
// Drops the last cut bytes and lowers the packed size to match, so the file's length still adds up
// and the damage is in the frame. The 32 + 64 is the header and two entries, so this fits only
// archives with two entries.
std::string CutFrame(const std::string& bytes, size_t cut) {
  return Patched64(bytes.substr(0, bytes.size() - cut), testkit::kShaderArchivePackedField,
                   bytes.size() - cut - 32 - 64);
}
const std::string kSized = MakeShaderArchive({{1, "abcd"}, {2, "efgh"}});
const std::string kUnsized = MakeShaderArchive({{1, "abcd"}, {2, "efgh"}}, false);

// In the last case the sizes add up, 32 + 0 + 4 = 36 bytes, so only the content of the packed
// bytes is wrong.
INSTANTIATE_TEST_SUITE_P(
    Cases, BrokenShaderFrame,
    ::testing::Values(
        // Would allocate 1 GB for an 8-byte frame if the header were trusted.
        BrokenFrame{"recorded size below the header's 1 GB", WithUnpacked(kSized, 0x40000000)},
        BrokenFrame{"recorded size above the header's", WithUnpacked(kSized, 7)},
        BrokenFrame{"unrecorded size above the header's", WithUnpacked(kUnsized, 7)},
        BrokenFrame{"unrecorded size below the header's 1 GB", WithUnpacked(kUnsized, 0x40000000)},
        BrokenFrame{"unrecorded frame cut short", CutFrame(kUnsized, 3)},
        BrokenFrame{"recorded frame cut short", CutFrame(kSized, 3)},
        BrokenFrame{"no frame but something to unpack", WithUnpacked(HeaderOnly(0, 0, 0), 1)},
        BrokenFrame{"not a frame", HeaderOnly(0, 4, 4) + "abcd"}));

}  // namespace
