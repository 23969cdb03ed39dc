/*
 * Holds one table of file names against the shared Windows rule and the disc, package and kit
 * checks, which all have to give the same answer.
 */
#include "services/profile_format/windows_file_name.h"

#include <gtest/gtest.h>

#include <string>

#include "launcher/shell/build/kit_member_name.h"
#include "launcher/shell/disc/xbox_image.h"
#include "services/profile_format/package_name.h"

namespace {

// Names are raw bytes: \xB9, \xB2 and \xB3 are the Latin-1 superscripts 1, 2 and 3, refused as
// port digits after COM or LPT, while \xB9 alone is allowed.
struct NameCase {
  std::string name;
  bool allowed;
};

// Names the three users once judged differently: the disc rule let the
// console names, port 0 and the superscript ports through, the kit rule the
// superscript ports and DEL.
const NameCase kNames[] = {
    {"default.xex", true},    {"a b.c", true},         {"COM10", true},
    {"CONIN", true},          {"con1", true},          {"\xB9", true},
    {"COM\xB4", true},        {"", false},             {".", false},
    {"..", false},            {"name.", false},        {"name ", false},
    {"a\x7F", false},         {"a\x1F", false},        {"a:b", false},
    {"a*b", false},           {"a\\b", false},         {"a/b", false},
    {"CON", false},           {"nul.txt", false},      {"Aux .x", false},
    {"CONIN$", false},        {"conout$.log", false},  {"COM0", false},
    {"lpt0.bin", false},      {"COM\xB9", false},      {"lpt\xB2", false},
    {"Com\xB3 .a", false},    {"LPT9", false},         {"prn.", false},
};

TEST(WindowsFileName, OneRuleForDiscEntriesKitMembersAndPackages) {
  for (const NameCase& c : kNames) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(IsWindowsFileName(c.name), c.allowed);
    EXPECT_EQ(iso::IsAllowedEntryName(c.name), c.allowed);
    EXPECT_EQ(IsValidPackageName(c.name), c.allowed);
    // In a kit name a slash separates folders, so "a/b" can't be expected to fail there as it does
    // for a single file name.
    if (c.name.find('/') == std::string::npos && c.name != "..") {
      EXPECT_EQ(KitMemberNameAllowed(c.name), c.allowed);
      // The last part is judged by itself: "folder/CON" is refused like "CON", and so is "folder/"
      // with nothing after it.
      EXPECT_EQ(KitMemberNameAllowed("folder/" + c.name), c.allowed);
    }
  }
}

}  // namespace
