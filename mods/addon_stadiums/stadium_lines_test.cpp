// The lines of stadiums.txt into stadiums and their update texts.
#include "mods/addon_stadiums/stadium_lines.h"

#include <gtest/gtest.h>

namespace {

using mods::ParseStadiumLines;

TEST(StadiumLines, StadiumLinesNamesAndIds) {
  const auto list = ParseStadiumLines(
      "i DIUS 300\n"            // before any stadium: ignored
      "stadium 12 Big Old Bowl\n"
      "stadium 13\n"
      "stadium 14   \n"
      "stadium\t15\tTabbed  Name \n"
      "stadium x Nameless\n"   // no number: a field line with no blank at 1, skipped
      "stadium 4294967296 Too Big\n");
  ASSERT_EQ(list.size(), 4u);
  EXPECT_EQ(list[0].id, 12u);
  EXPECT_EQ(list[0].name, "Big Old Bowl");
  EXPECT_EQ(list[1].id, 13u);
  EXPECT_EQ(list[1].name, "");
  EXPECT_EQ(list[2].name, "");
  EXPECT_EQ(list[3].id, 15u);
  EXPECT_EQ(list[3].name, "Tabbed  Name ");
  for (const auto& s : list) {
    EXPECT_EQ(s.picture, 242u);
    EXPECT_TRUE(s.fields.empty());
  }
}

TEST(StadiumLines, FieldTypesPlacesAndValues) {
  const auto list = ParseStadiumLines(
      "stadium 7 Field House\n"
      "s EMAN Home of the Owls\n"
      "f TLAT 12.75\n"
      "i YTAC 41000\n"
      "b LOOB 1\n"
      "i DIUS 310\n"
      "f XXXX not a number\n");
  ASSERT_EQ(list.size(), 1u);
  const auto& s = list[0];
  EXPECT_EQ(s.picture, 310u);
  ASSERT_EQ(s.fields.size(), 6u);
  const struct {
    char type;
    const char* query;
    const char* text;
    double number;
  } want[] = {
      {'s', "update 'DATS' set 'EMAN' = \x88 where 'DIGS' = \x85\n", "Home of the Owls", 0},
      {'f', "update 'DATS' set 'TLAT' = \x86 where 'DIGS' = \x85\n", "", 12.75},
      {'i', "update 'DATS' set 'YTAC' = \x85 where 'DIGS' = \x85\n", "", 41000},
      {'b', "update 'DATS' set 'LOOB' = \x85 where 'DIGS' = \x85\n", "", 1},
      {'i', "update 'DATS' set 'DIUS' = \x85 where 'DIGS' = \x85\n", "", 310},
      {'f', "update 'DATS' set 'XXXX' = \x86 where 'DIGS' = \x85\n", "", 0},
  };
  for (size_t i = 0; i < 6; ++i) {
    EXPECT_EQ(s.fields[i].type, want[i].type) << i;
    EXPECT_EQ(s.fields[i].query, want[i].query) << i;
    EXPECT_EQ(s.fields[i].text, want[i].text) << i;
    EXPECT_EQ(s.fields[i].number, want[i].number) << i;
  }
}

TEST(StadiumLines, MalformedAndUnsafeLinesAreSkipped) {
  const auto list = ParseStadiumLines(
      "stadium 3 Skips\n"
      "sXDIUS 5\n"         // no blank at 1
      "s DIUSx5\n"         // no blank at 6
      "i DIUS \n"          // 7 characters
      "i DI'S 5\n"         // a quote would end the tag's quoting
      "i DI\x82S 5\n"      // an argument place of the query language
      "i DI\tS 5\n"        // a control byte
      "i DI\xC3S 5\n"      // outside 32 .. 126
      "i DIUS 9\n"         // 8 characters: taken
      "s EMAN  \n"         // a text of one blank
      "f TLAT 1.5\r\n");   // nothing but the line feed is removed
  ASSERT_EQ(list.size(), 1u);
  ASSERT_EQ(list[0].fields.size(), 3u);
  EXPECT_EQ(list[0].picture, 9u);
  EXPECT_EQ(list[0].fields[0].query, "update 'DATS' set 'DIUS' = \x85 where 'DIGS' = \x85\n");
  EXPECT_EQ(list[0].fields[1].text, " ");
  EXPECT_EQ(list[0].fields[2].number, 1.5);
  EXPECT_TRUE(ParseStadiumLines("").empty());
  EXPECT_TRUE(ParseStadiumLines("s EMAN no stadium yet\n\n\n").empty());
}

}  // namespace
