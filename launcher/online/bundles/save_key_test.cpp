/*
 * Runs a table of keys through IsValidSaveKey, with rows for the title id, the type, the
 * separators and the name. The trace prints the key, so a failure points to its row.
 */
#include "launcher/online/bundles/save_key.h"

#include <gtest/gtest.h>

namespace {

TEST(SaveKey, Rules) {
  // The prefix is 18 bytes, one less than the shortest valid key, so it also serves as the row
  // without a name. With 64 more bytes the name is at its limit; with 65 it is over.
  const std::string p = "5A55094E/00000001/";
  struct Case {
    std::string key;
    bool valid;
  } cases[] = {
      {p + "career", true},
      {"5A550937/00000003/Profile Data", true},
      {"5a55094e/00000001/career", false},  // lower-case title id
      {"5A55094G/00000001/career", false},
      {"5A55094E/00000002/career", false},
      {"5A55094E/0000001/career", false},
      {"5A55094E-00000001/career", false},
      {p + std::string(64, 'n'), true},
      {p + std::string(65, 'n'), false},
      {p + ".", false},
      {p + "..", false},
      {p + "career.", false},
      {p + "career ", false},
      {p + "career.hlc", false},
      {p + "career.mlist", false},
      {p + "career.HLC", true},
      {p + "career.MLIST", true},
      {p, false},  // 18 bytes: no name
      {p + "NUL", false},
      {p + "com1.sav", false},
      {p + "a/b", false},
      {p + "a\\b", false},
      {p + "a:b", false},
      {p + "a\x1f" "b", false},
      {p + "caf\xC3\xA9", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(IsValidSaveKey(c.key), c.valid);
  }
}

}  // namespace
