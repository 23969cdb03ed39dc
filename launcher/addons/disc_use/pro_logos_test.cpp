// The Dravik KRL 09 logo libraries and logos09.bin, against archives of the
// test writer.
#include "launcher/addons/disc_use/pro_logos.h"

#include <gtest/gtest.h>

#include "launcher/addons/archive/test_support/failure_text.h"
#include "launcher/addons/disc_use/logo_keys.h"
#include "tests/support/bgfa_writer.h"

namespace {

using testkit::BgfaEntry;
using testkit::BgfaPlan;
using testkit::FailureText;

std::string U32(uint32_t value) {
  std::string out;
  for (int i = 0; i < 4; ++i) out.push_back(char(uint8_t(value >> (8 * i))));
  return out;
}

// A picture entry: the number in the first 4 key bytes, then a suffix.
BgfaEntry Picture(uint32_t number, std::string picture, bool zlib) {
  BgfaEntry entry;
  entry.name = "logo" + std::to_string(number);
  entry.key = U32(number) + "PICT";
  entry.payload = std::move(picture);
  entry.zlib = zlib;
  return entry;
}

std::string Library(const std::vector<BgfaEntry>& pictures) {
  BgfaPlan plan;
  plan.entries = pictures;
  return testkit::BgfaArchive(plan);
}

// An outer archive holding `library` under `key` among other entries.
addons::Archive Outer(const std::string& key, const std::string& library) {
  BgfaPlan plan;
  BgfaEntry before;
  before.name = "ion\\other\\file";
  before.payload = "other";
  plan.entries.push_back(before);
  if (!library.empty()) {
    BgfaEntry nested;
    nested.name = "library";
    nested.key = key;
    nested.payload = library;
    plan.entries.push_back(nested);
  }
  return addons::Archive(addons::BytesSource(testkit::BgfaArchive(plan)));
}

std::string Pict(int seed, size_t size = 300) {
  std::string out(size, '\0');
  for (size_t i = 0; i < size; ++i) out[i] = char(seed * 17 + int(i) * 3);
  return out;
}

std::vector<addons::ProLogo> Records(const std::string& teams, const std::string& created) {
  return addons::ProLogoRecords(Outer(addons::KrlTeamLogosKey(), teams),
                                Outer(addons::CreateTeamLogosKey(), created), addons::KrlTeamLogosKey(),
                                addons::CreateTeamLogosKey());
}

TEST(ProLogos, TeamLogosByNumberInTableOrder) {
  // Numbers 0 to 32, not in order, one compressed; 32 is left out; a number
  // that occurs twice gives two records.
  std::vector<BgfaEntry> teams;
  for (uint32_t t : {5u, 0u, 31u, 32u, 7u, 5u}) teams.push_back(Picture(t, Pict(int(t)) + char(teams.size()), t == 7));
  for (uint32_t t = 1; t < 31; ++t) {
    if (t != 5 && t != 7) teams.push_back(Picture(t, Pict(int(t)), false));
  }
  const std::vector<addons::ProLogo> records = Records(Library(teams), "");
  ASSERT_EQ(records.size(), 33u);  // 32 numbers, 5 twice, 32 left out
  std::vector<uint32_t> ids;
  for (const addons::ProLogo& r : records) {
    ids.push_back(r.id);
    EXPECT_EQ(r.kind, addons::kKrlTeamLogo);
  }
  EXPECT_EQ(std::vector<uint32_t>(ids.begin(), ids.begin() + 5), (std::vector<uint32_t>{329, 324, 355, 331, 329}));
  EXPECT_EQ(*std::min_element(ids.begin(), ids.end()), 324u);
  EXPECT_EQ(*std::max_element(ids.begin(), ids.end()), 355u);
  EXPECT_EQ(records[0].picture, Pict(5) + char(0));
  EXPECT_EQ(records[3].picture, Pict(7) + char(4));  // unpacked
  EXPECT_EQ(records[4].picture, Pict(5) + char(5));
}

TEST(ProLogos, CreateTeamPicturesDistinctInFirstAppearanceOrder) {
  // Ten pictures of which three repeat earlier ones (one as a compressed
  // copy, one of the same length but other bytes is no repeat).
  std::vector<BgfaEntry> created;
  const int seeds[10] = {1, 2, 1, 3, 4, 2, 5, 6, 4, 7};
  for (int i = 0; i < 10; ++i) created.push_back(Picture(uint32_t(900 + i), Pict(seeds[i]), i == 5));
  const std::vector<addons::ProLogo> records = Records("", Library(created));
  ASSERT_EQ(records.size(), 7u);
  const int kept[7] = {1, 2, 3, 4, 5, 6, 7};
  for (size_t i = 0; i < records.size(); ++i) {
    EXPECT_EQ(records[i].id, 356 + i);
    EXPECT_EQ(records[i].kind, addons::kCreateTeamLogo);
    EXPECT_EQ(records[i].picture, Pict(kept[i]));
  }
}

TEST(ProLogos, EitherLibraryAloneOrNeither) {
  const std::string teams = Library({Picture(3, "team three", false)});
  const std::string created = Library({Picture(0, "created", false)});
  // Without the team library, the create-a-team pictures alone.
  std::vector<addons::ProLogo> records = Records("", created);
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].id, 356u);
  records = Records(teams, "");
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].id, 327u);
  // Libraries under other keys aren't found; an empty library gives nothing.
  EXPECT_EQ(FailureText([&] {
              addons::ProLogoRecords(Outer("otherkey", teams), Outer("otherkey", created),
                                     addons::KrlTeamLogosKey(), addons::CreateTeamLogosKey());
            }),
            "its logos weren't found");
  EXPECT_EQ(FailureText([&] { Records(Library({}), Library({})); }), "its logos weren't found");
  // A library that isn't an archive fails with the reader's message.
  EXPECT_EQ(FailureText([&] { Records(std::string(64, 'x'), created); }), "an archive isn't what was expected");
}

TEST(ProLogos, Logos09Layout) {
  const std::vector<addons::ProLogo> records = {{324, 0, "abc"}, {356, 1, ""}, {357, 1, "zz"}};
  const std::string bytes = addons::Logos09Bytes(records);
  EXPECT_EQ(bytes, std::string("LG09") + U32(3) + U32(324) + U32(0) + U32(3) + "abc" + U32(356) + U32(1) +
                       U32(0) + U32(357) + U32(1) + U32(2) + "zz");
  EXPECT_EQ(addons::Logos09Bytes({}), std::string("LG09") + U32(0));
}

}  // namespace
