/*
 * Runs KitMemberNameAllowed over a table of names, one test for each row. Close pairs mark where a
 * rule begins: 300 letters pass and 301 fail, "lpt9" is refused and "com10" is not, "CON" is
 * refused and "console.txt" is not.
 */
#include "launcher/shell/build/kit_member_name.h"

#include <gtest/gtest.h>

namespace {

struct NameCase {
  std::string name;
  bool allowed;
};

class KitMemberName : public testing::TestWithParam<NameCase> {};

TEST_P(KitMemberName, FollowsTheNameRules) {
  // The name is printed on failure because the generated tests are told apart only by their index.
  EXPECT_EQ(KitMemberNameAllowed(GetParam().name), GetParam().allowed) << GetParam().name;
}

// The row with a zero byte passes its length, 3, since a plain literal would be cut to "a".
INSTANTIATE_TEST_SUITE_P(
    Names, KitMemberName,
    testing::Values(NameCase{"tovarin.exe", true}, NameCase{"vosk12/version.txt", true},
                    NameCase{"include/sub dir/a.b.h", true}, NameCase{"a", true}, NameCase{"..", false},
                    NameCase{"a..b", false}, NameCase{"dir/x..y/z", false}, NameCase{"/abs", false},
                    NameCase{"c:x", false}, NameCase{"a\\b", false}, NameCase{std::string("a\0b", 3), false},
                    NameCase{"", false}, NameCase{std::string(300, 'n'), true},
                    NameCase{std::string(301, 'n'), false}, NameCase{"a//b", false}, NameCase{"dir/", false},
                    NameCase{"CON", false}, NameCase{"sub/nul.txt", false}, NameCase{"Com1.log", false},
                    NameCase{"lpt9", false}, NameCase{"console.txt", true}, NameCase{"com10", true},
                    NameCase{"name.", false}, NameCase{"dir /x", false}, NameCase{"a?b", false},
                    NameCase{"tab\tname", false}, NameCase{"aux .txt", false},
                    NameCase{"dir/nul  .c", false}));

}  // namespace
