// Crowd chunks from the VOSK 13 layout to game A's.
#include "launcher/addons/stadiums/crowd_data.h"

#include <gtest/gtest.h>

#include "launcher/addons/archive/byte_routines.h"
#include "launcher/addons/archive/test_support/failure_text.h"
#include "tests/support/resource_writer.h"

namespace {

using testkit::CrowdBody;
using testkit::CrowdItem;
using testkit::CrowdRecord;
using testkit::FailureText;
using testkit::RsfChunk;
using testkit::RsfFile;

// The first word is exact as a single, the second needs 32 bits where a single holds 24, so the
// pair covers exact and rounded conversion.
CrowdRecord TwoItems() {
  CrowdRecord r;
  r.head = std::string(60, 'H');
  r.items = {{7, std::string(56, 'a')}, {0xFFFFFFFF, std::string(56, 'b')}};
  return r;
}

TEST(CrowdData, OneRecordOfTwoItemsGrowsTo216BodyBytes) {
  const RsfChunk before{"TEXT", 5, "before chunk"};
  const RsfChunk after{"ANIM", 9, "after chunk!"};
  const RsfChunk crowd{"CRWD", 0x40000, CrowdBody({TwoItems()}, 0x40000, 12)};
  // Count 4, head 64, two items of 60 and the closing 4 make 192; the 12 extra bytes are the zeros
  // allowed after the records.
  ASSERT_EQ(crowd.body.size(), 192u + 12);
  const std::string in = RsfFile({before, crowd, after});
  const std::string out = addons::ConvertCrowd(in);

  // The file head, the first chunk's head and its 12 body bytes put the crowd chunk at 44.
  const size_t at = 16 + 16 + before.body.size();
  EXPECT_EQ(out.substr(0, at), in.substr(0, at));
  // 16 for the head plus 216 of body is 232, rounded up to 240, which leaves the 8 zeros checked
  // below.
  const std::string chunk = out.substr(at, 240);
  EXPECT_EQ(chunk.substr(0, 4), "CRWD");
  EXPECT_EQ(addons::ReadBigEndian(chunk, 4), 0x30000u);
  EXPECT_EQ(addons::ReadBigEndian(chunk, 8), 240u);
  EXPECT_EQ(addons::ReadBigEndian(chunk, 12), 16u);
  const std::string body = CrowdBody({TwoItems()}, 0x30000);
  ASSERT_EQ(body.size(), 216u);
  EXPECT_EQ(chunk.substr(16, 216), body);
  EXPECT_EQ(chunk.substr(232), std::string(8, '\0'));
  // W = 7 as a single, the indexes 0 and 1, W = 2^32 - 1 rounded to 2^32.
  EXPECT_EQ(addons::ReadBigEndian(chunk, 16 + 4 + 64 + 4), 0x40E00000u);
  // Within an item the word is at 0, the single at 4, the 56 copied bytes at 8, the zero at 64 and
  // the index at 68.
  EXPECT_EQ(addons::ReadBigEndian(chunk, 16 + 4 + 64 + 68), 0u);
  EXPECT_EQ(addons::ReadBigEndian(chunk, 16 + 4 + 64 + 72 + 4), 0x4F800000u);
  EXPECT_EQ(addons::ReadBigEndian(chunk, 16 + 4 + 64 + 72 + 68), 1u);
  // The chunk grew from 220 to 240 bytes, so the rest of the file is compared from different
  // offsets.
  EXPECT_EQ(out.substr(at + 240), in.substr(at + 16 + crowd.body.size()));
}

TEST(CrowdData, WhatIsLeftAlone) {
  // The crowd chunk already has the target version, so the file comes back before its body is
  // looked at.
  const std::string old_crowd =
      RsfFile({{"ANIM", 0x99, "x"}, {"CRWD", 0x30000, CrowdBody({TwoItems()}, 0x30000)}});
  const std::string cases[] = {
      "",
      std::string("RSF\0", 4) + std::string(27, 'x'),  // fewer than 32 bytes
      RsfFile({{"TEXT", 0x40000, "no crowd here"}}),
      old_crowd,
      // A size below 16 ends the scan: the crowd chunk after it is never seen.
      RsfFile({{"TEXT", 1, "", 8}, {"CRWD", 0x40000, CrowdBody({TwoItems()}, 0x40000)}}),
  };
  for (const std::string& in : cases) EXPECT_EQ(addons::ConvertCrowd(in), in);
}

TEST(CrowdData, TheLastCrowdChunkDecides) {
  // Only the last one is converted; the first stays as it was.
  const RsfChunk first{"CRWD", 0x40000, CrowdBody({TwoItems()}, 0x40000)};
  // Without records the body is just the 4-byte count, and 4 + 31 rounded down to a multiple of 16
  // gives 32.
  const RsfChunk last{"CRWD", 0x40000, CrowdBody({}, 0x40000)};
  const std::string in = RsfFile({first, last});
  const std::string out = addons::ConvertCrowd(in);
  const size_t at = 16 + 16 + first.body.size();
  EXPECT_EQ(out.substr(0, at), in.substr(0, at));
  // Record count 0: a chunk of 32 bytes, the count and 12 zeros.
  ASSERT_EQ(out.size(), at + 32);
  // The explicit length 16 is needed because the literal holds NUL bytes, the first right after
  // "CRWD".
  EXPECT_EQ(out.substr(at), std::string("CRWD\0\x03\0\0\0\0\0\x20\0\0\0\x10", 16) + std::string(16, '\0'));
  // An old last chunk leaves a new first one alone.
  EXPECT_EQ(addons::ConvertCrowd(RsfFile({first, {"CRWD", 0x30000, "x"}})),
            RsfFile({first, {"CRWD", 0x30000, "x"}}));
  // The first chunk's known version doesn't help: the last one alone is checked.
  EXPECT_EQ(FailureText([&] { addons::ConvertCrowd(RsfFile({{"CRWD", 0x30000, "x"}, {"CRWD", 0x50000, "x"}})); }),
            "unknown crowd version");
}

TEST(CrowdData, DamagedChunks) {
  CrowdRecord bad_end = TwoItems();
  bad_end.terminator = 1;
  const std::string two = CrowdBody({TwoItems()}, 0x40000);
  // In the trailing-bytes case the three zeros would pass and the `z` is what fails. The last case
  // has a chunk of 20 bytes: its count of 5 sends the first item count to be read to 20 + 60 = 80,
  // hence the numbers in the message.
  const struct {
    const char* what;
    std::string file;
    std::string message;
  } cases[] = {
      {"another version", RsfFile({{"CRWD", 0x40001, two}}), "unknown crowd version"},
      {"past the end", RsfFile({{"CRWD", 0x40000, two, uint32_t(16 + two.size() + 1)}}),
       "it is damaged"},
      {"a terminator not 0", RsfFile({{"CRWD", 0x40000, CrowdBody({bad_end}, 0x40000)}}),
       "unknown crowd data"},
      {"bytes after the records", RsfFile({{"CRWD", 0x40000, two + std::string(3, '\0') + "z"}}),
       "unknown crowd data"},
      // The second item's word is read, then its 56 bytes are missing.
      {"an item cut short", RsfFile({{"CRWD", 0x40000, two.substr(0, 4 + 64 + 60 + 30)}}),
       "unknown crowd data"},
      {"a count past the chunk", RsfFile({{"CRWD", 0x40000, std::string("\0\0\0\x05", 4)}}),
       "a big-endian number past the end (80 of 20)"},
  };
  for (const auto& c : cases) EXPECT_EQ(FailureText([&] { addons::ConvertCrowd(c.file); }), c.message) << c.what;
}

}  // namespace
