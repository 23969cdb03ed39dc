// stadiums.txt and the stadium-select pictures from a VOSK 13 database.
#include "launcher/addons/stadiums/stadium_table.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <set>

#include "launcher/addons/archive/test_support/failure_text.h"
#include "launcher/addons/stadiums/tdb_table.h"
#include "launcher/addons/state/catalogue.h"
#include "tests/support/bgfa_writer.h"
#include "tests/support/run_program.h"
#include "tests/support/tdb_file_writer.h"

namespace {

using addons::Archive;
using addons::BytesSource;
using testkit::FailureText;
using testkit::TdbFileCell;
using testkit::TdbFileColumn;
using testkit::TdbFileTable;

// The second half of every picture key. The array also holds a closing zero byte, so its users
// pass the length 4.
const char kSuffix[] = "\x77\x66\x55\x44";

// The stadiums' table's columns: texts, numbers of every kind, a real.
std::vector<TdbFileColumn> Columns() {
  // Each column gives its name, type, first bit and width in bits. The columns lie end to end and
  // stop at bit 228, within the 256 bits of a 32-byte row.
  return {{"AATS", 0, 0, 64},   {"DILF", 1, 64, 64},  {"DIUS", 3, 128, 16}, {"DIGS", 3, 144, 16},
          {"DYCS", 2, 160, 8},  {"SZFL", 4, 168, 32}, {"CAPC", 5, 200, 20}, {"FLAG", 2, 220, 4},
          {"UNSG", 3, 224, 4}};
}

// The ids run from 100 to 142: each fits in one byte, which gives every stadium a different
// picture in PictureOf, and none meets the new ids 271 and 272.
uint32_t DiscId(size_t i) { return 100 + 3 * uint32_t(i); }

// One real per stadium, by table index. Indexes 6 and 7 hold the two zeros, which the text leaves
// out; the others spread over signs and magnitudes.
const float kReals[15] = {5.0f, 0.5f,   0.1f, 1e20f,     3e-5f,   -2.0f,  0.0f, -0.0f,
                          1.25f, 100.0f, 1e-7f, 123456.7f, 7.0f,   0.3f,   2.5e10f};

// The cells stand in the order of Columns(). DYCS holds i - 7 cut to eight bits: index 0 gives
// 0xF9, read back as -7, and index 7 gives 0. FLAG is all ones in row 0 and at most 7 elsewhere,
// so only row 0 reads as negative.
std::vector<TdbFileCell> Row(const std::string& code, size_t i) {
  return {{code},
          {"OLD" + code},
          {"", DiscId(i)},
          {"", 200 + i},
          {"", uint64_t(int64_t(i) - 7) & 0xFF},
          {"", testkit::SingleBits(kReals[i])},
          {"", i * 1000},
          {"", i == 0 ? 0xF : i % 8},
          {"", i == 0 ? 0xF : i}};
}

// The catalogue's fifteen stadiums (in table order by index i), a row of an
// unknown code, and an earlier row of HSNEMD that the later one replaces.
TdbFileTable Stadiums() {
  TdbFileTable t;
  t.row_size = 32;
  t.columns = Columns();
  std::vector<TdbFileCell> stale = Row("HSNEMD", 1);
  // Cell 6 is CAPC. All other rows hold multiples of 1000 there, so a 999 in the text could only
  // come from this row.
  stale[6].bits = 999;
  t.rows.push_back(stale);
  for (size_t i = 0; i < addons::StadiumNames.size(); ++i) {
    t.rows.push_back(Row(addons::StadiumNames[i].code, i));
  }
  // This row repeats the values of index 3 under a code the catalogue doesn't have, so only the
  // code can keep it out of the text.
  t.rows.push_back(Row("XXXXXX", 3));
  return t;
}

// Another table stands first, so the stadiums' table has to be found by its tag and not by its
// place.
std::string Database(const TdbFileTable& stadiums) {
  testkit::TdbFilePlan plan;
  TdbFileTable other;
  other.tag = "SMAT";
  other.row_size = 4;
  other.columns = {{"ABCD", 3, 0, 32}};
  other.rows = {{{"", 5}}};
  plan.tables = {other, stadiums};
  return testkit::TdbFile(plan);
}

// The database entry gets a key but no name and stands second, so neither a search by name nor
// taking the first entry would find it. Passing another `key` makes it impossible to find.
Archive Boot(const std::string& database, const std::string& key = testkit::kTestDatabaseKey) {
  testkit::BgfaPlan plan;
  testkit::BgfaEntry other;
  other.name = "something.else";
  other.payload = "x";
  testkit::BgfaEntry db;
  db.key = key;
  db.payload = database;
  db.zlib = true;
  plan.entries = {other, db};
  return Archive(BytesSource(testkit::BgfaArchive(plan)));
}

std::string PictureOf(uint32_t disc_id) { return std::string(300, char(disc_id)) + "pic"; }

// The stadium-select library with a picture for every disc id but the ones
// left out.
Archive Frontend(std::set<uint32_t> left_out = {}, bool empty = false, bool library = true) {
  // The practice fields get pictures too, so their absence from the result shows that they were
  // skipped and not merely lacking.
  testkit::BgfaPlan lib;
  if (!empty) {
    for (size_t i = 0; i < 15; ++i) {
      if (left_out.count(DiscId(i))) continue;
      testkit::BgfaEntry e;
      e.key = std::string(4, '\0') + std::string(kSuffix, 4);
      // Writes the id with its lowest byte first, as MakeStadiumTable builds the key it looks for:
      // 133 becomes 85 00 00 00 before the suffix.
      for (int b = 0; b < 4; ++b) e.key[size_t(b)] = char((DiscId(i) >> (8 * b)) & 0xFF);
      e.payload = PictureOf(DiscId(i));
      e.zlib = true;
      lib.entries.push_back(e);
    }
  }
  testkit::BgfaPlan outer;
  testkit::BgfaEntry e;
  // With `library` false the same content stands under another name, so the lookup by name is what
  // fails.
  e.name = library ? "ion\\vosk\\art\\common\\swappables\\stadiumselect" : "other";
  e.payload = testkit::BgfaArchive(lib);
  outer.entries = {e};
  return Archive(BytesSource(testkit::BgfaArchive(outer)));
}

// Cuts out one stadium's lines, from `head` up to the next "stadium ". The search goes on one
// character after the start so that it doesn't find the head itself, and the capital in a name
// such as "FAU Stadium" doesn't end the block. An unknown head gives an empty text.
std::string Block(const std::string& text, const std::string& head) {
  const size_t at = text.find(head);
  if (at == std::string::npos) return "";
  const size_t end = text.find("stadium ", at + 1);
  return text.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

// The whole text is compared, so a change of order, number format or line end shows up here even
// if the narrower tests still pass.
TEST(StadiumTable, MatchesTheGoldenFile) {
  std::vector<addons::StadiumPicture> pictures;
  const std::string text = addons::MakeStadiumTable(Boot(Database(Stadiums())), Frontend(), pictures);
  EXPECT_EQ(text, testkit::ReadWholeFile("stadiums_golden.txt"));
  EXPECT_EQ(text.find('\r'), std::string::npos);
}

TEST(StadiumTable, NewIdsCodesAndPictures) {
  std::vector<addons::StadiumPicture> pictures = {{1, "kept"}};
  const std::string text = addons::MakeStadiumTable(Boot(Database(Stadiums())), Frontend(), pictures);
  // Row 11 has 211 in DIGS and 133 in DIUS; the new id 271 takes the place of both, in the heading
  // and in the DIUS line.
  const std::string fau = Block(text, "stadium 271 FAU Stadium\n");
  // An unknown heading would give an empty block, in which the check for an absent DIGS passes by
  // itself, so the test stops here first.
  ASSERT_NE(fau, "");
  EXPECT_NE(fau.find("\nb DILF FAUNEW\n"), std::string::npos);
  EXPECT_NE(fau.find("\ns AATS FAUNEW\n"), std::string::npos);
  EXPECT_NE(fau.find("\ni DIUS 271\n"), std::string::npos);
  EXPECT_EQ(fau.find("DIGS"), std::string::npos);
  EXPECT_NE(Block(text, "stadium 272 Apogee Stadium\n").find("\nb DILF NTXNEW\n"), std::string::npos);
  // The list keeps what it held and grows by 13: no practice fields, the
  // new stadiums under their new ids, found by the disc's own ids.
  ASSERT_EQ(pictures.size(), 14u);
  EXPECT_EQ(pictures[0].bytes, "kept");
  std::map<uint32_t, std::string> got;
  for (size_t i = 1; i < pictures.size(); ++i) got[pictures[i].id] = pictures[i].bytes;
  // A map counts an id once, so 13 also proves that no two pictures share an id.
  EXPECT_EQ(got.size(), 13u);
  // The picture is filed in the library under the disc's id, 100 + 3 * 11 = 133, and listed under
  // 271.
  EXPECT_EQ(got.at(271), PictureOf(DiscId(11)));  // FAUXXX
  EXPECT_EQ(got.at(272), PictureOf(DiscId(12)));  // NTEXAS
  EXPECT_EQ(got.at(DiscId(0)), PictureOf(DiscId(0)));
  EXPECT_FALSE(got.count(DiscId(13)) || got.count(DiscId(14)));  // PRACOF, PRACDF
  // The later of two rows of one code is written; an unknown code is not.
  EXPECT_NE(Block(text, "stadium 201 ").find("\nf CAPC 1000\n"), std::string::npos);
  EXPECT_EQ(text.find("CAPC 999\n"), std::string::npos);
  EXPECT_EQ(text.find("XXXXXX"), std::string::npos);
}

TEST(StadiumTable, CellsOfEveryKind) {
  std::vector<addons::StadiumPicture> pictures;
  const std::string text = addons::MakeStadiumTable(Boot(Database(Stadiums())), Frontend(), pictures);
  // Row 0, whose heading number 200 comes from DIGS.
  const std::string first = Block(text, "stadium 200 ");
  // A 4-bit field of ones: -1 signed, 15 unsigned; type 5 with the letter f
  // and no ".0"; DYCS written as DIYC, signed.
  EXPECT_NE(first.find("\ni FLAG -1\n"), std::string::npos) << first;
  EXPECT_NE(first.find("\ni UNSG 15\n"), std::string::npos) << first;
  EXPECT_NE(first.find("\ni DIYC -7\n"), std::string::npos) << first;
  EXPECT_EQ(first.find("DYCS"), std::string::npos);
  EXPECT_EQ(first.find("CAPC"), std::string::npos);  // 0 is left out
  // This line also proves that block 207 exists, which the checks for absent lines in it rely on.
  EXPECT_NE(Block(text, "stadium 207 ").find("\nf CAPC 7000\n"), std::string::npos);
  EXPECT_EQ(Block(text, "stadium 207 ").find("DIYC"), std::string::npos);  // 0
  // Reals of 0.0 and -0.0 are left out.
  EXPECT_EQ(Block(text, "stadium 206 ").find("SZFL"), std::string::npos);
  EXPECT_EQ(Block(text, "stadium 207 ").find("SZFL"), std::string::npos);
  EXPECT_NE(Block(text, "stadium 205 ").find("\nf SZFL -2.0\n"), std::string::npos);
}

// Signed columns of 63 and 64 bits: the widest sign extension and a value
// standing as read.
TEST(StadiumsTable, SignedColumnsUpTo64Bits) {
  TdbFileTable t;
  t.row_size = 16;
  // The 63, 64 and 1 bits fill the 16 bytes exactly. S64 starts at the last bit of the eighth
  // byte, so its value has to be put together across byte borders.
  t.columns = {{"S63", 2, 0, 63}, {"S64", 2, 63, 64}, {"U1", 3, 127, 1}};
  // In S63 only the top bit is set, which as a sign stands for -2^62. S64 is all ones, hence -1
  // with no bits left to extend.
  t.rows = {{{"", uint64_t(1) << 62}, {"", ~uint64_t(0)}, {"", 1}}};
  testkit::TdbFilePlan plan;
  plan.tables = {t};
  const addons::TdbTable table = addons::ReadStadiumsTable(testkit::TdbFile(plan));
  ASSERT_EQ(table.rows.size(), 1u);
  EXPECT_EQ(addons::Cell(table.rows[0], "S63").integer, -(int64_t(1) << 62));
  EXPECT_EQ(addons::Cell(table.rows[0], "S64").integer, -1);
  EXPECT_EQ(addons::Cell(table.rows[0], "U1").integer, 1);
  EXPECT_EQ(addons::Cell(table.rows[0], "NONE").integer, 0);
}

TEST(StadiumTable, Failures) {
  struct Case {
    const char* what;
    std::function<std::string()> run;
    std::string message;
  };
  // The returned function keeps its own copies of both archives, because the arguments in the
  // table below are temporaries and the call runs only in the loop at the end.
  auto make = [](const Archive& boot, const Archive& fe) {
    return [boot, fe] {
      std::vector<addons::StadiumPicture> pictures;
      return FailureText([&] { addons::MakeStadiumTable(boot, fe, pictures); });
    };
  };
  TdbFileTable no_rows = Stadiums();
  no_rows.rows.clear();
  TdbFileTable past_row = Stadiums();
  // Bits 250 to 256 are asked for, while a 32-byte row ends at bit 255.
  past_row.columns.push_back({"WIDE", 3, 250, 7});
  // The same bad column without rows isn't reported as damage, so the run gets as far as the first
  // stadium of the catalogue and misses that one.
  TdbFileTable past_row_empty = past_row;
  past_row_empty.rows.clear();
  TdbFileTable too_wide = Stadiums();
  // Twelve bytes are 96 bits, so the 65-bit column fits the row and its width alone is the reason
  // for the failure.
  too_wide.row_size = 12;
  too_wide.columns = {{"AATS", 0, 0, 64}, {"HUGE", 3, 0, 65}};
  TdbFileTable missing_one = Stadiums();
  missing_one.rows.erase(missing_one.rows.begin() + 4);  // HSMWSM: index 3, after the stale row
  TdbFileTable more_rows = Stadiums();
  // Only 17 rows are written: the fifteen stadiums, the earlier HSNEMD and the unknown code.
  more_rows.claimed_rows = 40;
  testkit::TdbFilePlan none;
  testkit::TdbFilePlan others;
  TdbFileTable smat;
  smat.tag = "SMAT";
  others.tables = {smat, smat};
  testkit::TdbFilePlan cut;
  cut.tables = {Stadiums()};
  cut.cut_to = 24 + 8 + 20;  // inside the table head
  testkit::TdbFilePlan lying;  // three tables claimed, one listed
  lying.tables = {smat};
  lying.claimed_tables = 3;
  std::string short_names = testkit::TdbFile({{Stadiums()}});
  // Counts 24 + 8 bytes before the table, 40 for its head and 16 for each of two columns, then
  // keeps ten bytes of the third.
  short_names.resize(24 + 8 + 40 + 16 * 2 + 10);  // the third column's name cut
  const Case cases[] = {
      {"no database", make(Boot(Database(Stadiums()), "notthekey"), Frontend()),
       "the database is missing"},
      {"an empty archive", make(Archive(BytesSource(testkit::BgfaArchive({}))), Frontend()),
       "the database is missing"},
      {"no tables", make(Boot(testkit::TdbFile(none)), Frontend()), "the stadiums' table is missing"},
      {"other tables", make(Boot(testkit::TdbFile(others)), Frontend()),
       "the stadiums' table is missing"},
      {"more tables claimed than listed", make(Boot(testkit::TdbFile(lying)), Frontend()),
       "the stadiums' table is missing"},
      {"no rows", make(Boot(Database(no_rows)), Frontend()), "a stadium is missing: HSNESM"},
      {"one stadium absent", make(Boot(Database(missing_one)), Frontend()),
       "a stadium is missing: HSMWSM"},
      {"a column past the row", make(Boot(Database(past_row)), Frontend()),
       "the stadiums' table is damaged"},
      {"a column past the row of no rows", make(Boot(Database(past_row_empty)), Frontend()),
       "a stadium is missing: HSNESM"},
      {"a number wider than 64 bits", make(Boot(Database(too_wide)), Frontend()),
       "the stadiums' table is damaged"},
      {"a table cut in its head", make(Boot(testkit::TdbFile(cut)), Frontend()), "it is damaged"},
      {"a column name cut", make(Boot(short_names), Frontend()), "it is damaged"},
      {"rows past the data", make(Boot(Database(more_rows)), Frontend()), "it is damaged"},
      {"no stadium-select library", make(Boot(Database(Stadiums())), Frontend({}, false, false)),
       "a file is missing: ion\\vosk\\art\\common\\swappables\\stadiumselect"},
      {"an empty library", make(Boot(Database(Stadiums())), Frontend({}, true)),
       "a picture library is empty"},
      {"a picture absent", make(Boot(Database(Stadiums())), Frontend({DiscId(11)})),
       "a stadium's picture is missing"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.run(), c.message) << c.what;
  // A failure leaves the picture list as it was.
  std::vector<addons::StadiumPicture> pictures = {{5, "five"}};
  // FAUXXX is the twelfth stadium, so eleven pictures have been collected when this fails, and
  // none of them may reach the list.
  FailureText([&] {
    addons::MakeStadiumTable(Boot(Database(Stadiums())), Frontend({DiscId(11)}), pictures);
  });
  EXPECT_EQ(pictures.size(), 1u);
}

}  // namespace
