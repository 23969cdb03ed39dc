/*
 * Builds the test archives in memory, from the inside out. Small payloads (texts, a crowd
 * container, a grass texture) fill a BGFA plan, BgfaArchive turns the plan into bytes, and those
 * bytes become the payload of an entry in the outer plan. Stadiums are known by their index in one
 * code list; the select library's keys and the boot database's rows both take their ids from
 * Vosk13StadiumId, so the two agree. Payloads depend on the code and name alone, so a test can
 * call the same public functions again to get the bytes it should find.
 */
#include "tests/support/stadium_archives.h"

#include <vector>

#include "tests/support/bgfa_writer.h"
#include "tests/support/resource_writer.h"
#include "tests/support/tdb_file_writer.h"

namespace testkit {

// Eight key bytes and the literal's terminator fill the array. None of the eight is zero, so
// assigning the array to an entry's key as a C string keeps them all.
const char kTestStadiumLibraryKey[9] = "\xe4\x02\x7b\x9d\x16\xc3\x5a\x8f";

namespace {

// The fifteen stadiums' codes on the VOSK 13 disc, in the launcher's order.
const char* const kCodes[15] = {"UTSAXX", "TEXAST", "MASSAC", "HSMWSM", "HSMWMD", "HSSWSM", "HSSEMD", "HSNESM",
                                "HSNEMD", "HSNWSM", "HSNWMD", "PRACOF", "PRACDF", "FAUXXX", "NTEXAS"};
const char* const kWeathers[6] = {"clear", "partlyCloudy", "overcast", "overcastRain", "overcastSnow", "overcastFog"};
const char kSelectSuffix[] = "\x31\x32\x33\x34";
// Long enough for every text to compress.
const std::string kPad = "\n<!-- " + std::string(300, '~') + " -->\n";

std::string Shadow(const std::string& values) {
  return "<Param name=\"StadiumShadowBoundingBox__X__Y__Z\" value=\"" + values + "\"/>\n";
}

// The padding is part of the payload for stored entries too, so what is read back is text + kPad
// and not text alone.
BgfaEntry Text(const std::string& name, const std::string& text, bool zlib = true) {
  BgfaEntry e;
  e.name = name;
  e.payload = text + kPad;
  e.zlib = zlib;
  return e;
}

// The mixed-case spelling of a code: "HsMwMd".
std::string Mixed(const std::string& code) {
  std::string out = code;
  // Lowers the letters at odd positions, so TEXAST becomes TeXaSt. The arithmetic holds for
  // capital letters only, which is all that kCodes contains.
  for (size_t i = 1; i < out.size(); i += 2) out[i] = char(out[i] - 'A' + 'a');
  return out;
}

std::string Lower(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  }
  return text;
}

// The stadium package: the crowd container named by the code (in mixed
// case), a 3-byte "RSF" entry as code_field, another text. The field
// package: a text named by the code, a stored code_field text, the grass
// texture, another text.
std::string Package(const std::string& code, bool field, bool grass, uint64_t filler) {
  BgfaPlan plan;
  // Entries refer to these tags by position: tag_index 1 is XPR2 and 2 is TEXT, so the order must
  // not change.
  plan.tags = {"RSF ", "XPR2", "TEXT"};
  plan.name_length = 32;
  BgfaEntry named;
  named.name = Mixed(code);
  if (field) {
    named = Text(Mixed(code), PackageText(code, code));
    // Text returns a whole new entry, so the tag index has to be set after the assignment.
    named.tag_index = 2;
  } else {
    named.payload = CrowdContainer(code);
    named.zlib = code != "HSNESM";  // one stored crowd container
  }
  plan.entries.push_back(named);
  BgfaEntry with_field;
  if (field) {
    with_field = Text(code + "_field", PackageText(code, code + "_FIELD"), false);
    with_field.tag_index = 2;
  } else {
    with_field.name = code + "_field";
    with_field.payload = "RSF";  // too short to be a crowd container
  }
  plan.entries.push_back(with_field);
  if (field && grass) {
    BgfaEntry g;
    g.name = Lower(code) + "FIELD_GRASS";
    g.tag_index = 1;
    g.payload = GrassTexture(code);
    g.zlib = true;
    plan.entries.push_back(g);
  }
  // The last argument makes the goalposts text of a field package compressed and the seats text of
  // a stadium package stored.
  BgfaEntry other = Text(code + (field ? "_goalposts" : "_seats"), PackageText(code, "other"), field);
  other.tag_index = 2;
  plan.entries.push_back(other);
  if (filler > 0) {
    BgfaEntry bulk;
    bulk.name = code + (field ? "_turf_mesh" : "_bowl_mesh");
    bulk.tag_index = 1;
    bulk.payload.resize(size_t(filler));
    // The resize zero-fills the payload; this marks the start of each 4096-byte block with the low
    // byte of its number (offset 8192 gets 2), so neighbouring blocks differ.
    for (size_t i = 0; i < bulk.payload.size(); i += 4096) bulk.payload[i] = char(i >> 12);
    plan.entries.push_back(std::move(bulk));
  }
  return BgfaArchive(plan);
}

std::string Vosk13Library() {
  BgfaPlan plan;
  plan.tags = {"SETT"};
  // The loop copies each code into a std::string, so the comparisons below compare characters and
  // not pointers.
  for (const std::string code : kCodes) {
    if (code == "UTSAXX") {
      plan.entries.push_back(Text(code + "_dome", "<Dome/>"));
      continue;
    }
    for (const char* w : kWeathers) {
      if (code == "HSNWMD" && std::string(w) == "overcastSnow") continue;
      // The shadow parameter stands twice in each text with different values, so a reader that
      // stops at the first sees 1 2 3 and misses 4 0 5. In all the library has 84 entries: 13
      // stadiums with six weathers, one with five, and the dome.
      plan.entries.push_back(Text(code + "_" + w, std::string("<Parent name=\"largeStadium\"/>\n") +
                                                      Shadow("1 2 3") + Shadow("4 0 5")));
    }
  }
  return BgfaArchive(plan);
}

std::string SelectLibrary() {
  BgfaPlan plan;
  plan.tags = {"XPR2"};
  for (size_t i = 0; i < 15; ++i) {
    BgfaEntry e;
    const uint32_t id = Vosk13StadiumId(i);
    // The id goes in lowest byte first: 150 gives 96 00 00 00. Bytes are pushed singly because the
    // zeros would end a C string.
    for (int b = 0; b < 4; ++b) e.key.push_back(char((id >> (8 * b)) & 0xFF));
    // The explicit length leaves out the literal's terminator, so the key is eight bytes long.
    e.key += std::string(kSelectSuffix, 4);
    e.payload = std::string(400, char(id)) + "select picture";
    e.zlib = true;
    plan.entries.push_back(e);
  }
  return BgfaArchive(plan);
}

}  // namespace

// Ids run from 150 to 164 for the fifteen codes; the index is not checked.
uint32_t Vosk13StadiumId(size_t index) { return 150 + uint32_t(index); }

std::string GrassTexture(const std::string& code) { return "XPR2" + std::string(200, 'g') + code; }

std::string CrowdContainer(const std::string& code) {
  CrowdRecord record;
  record.head = std::string(60, 'H');
  // The second item's number is the code's first letter, 85 for UTSAXX, so containers differ in
  // binary data as well as in text.
  record.items = {{7, std::string(56, 'a')}, {uint32_t(code[0]), std::string(56, 'b')}};
  return RsfFile({{"TEXT", 5, "crowd of " + code + " " + Lower(code) + "field_x"},
                  {"CRWD", 0x40000, CrowdBody({record}, 0x40000)}});
}

std::string PackageText(const std::string& code, const std::string& name) {
  // For TEXAST the text holds texastfield_grass, TEXASTfield_lines, TeXaStFIELD_paint and a bare
  // TEXASTfield, so a search for the code and "field" meets several spellings.
  return name + ": " + Lower(code) + "field_grass, " + code + "field_lines and " + Mixed(code) +
         "FIELD_paint stay apart from " + code + "field";
}

std::string Vosk13Fe2igArchive(const Vosk13Plan& plan) {
  BgfaPlan outer;
  outer.tags = {"BGFA"};
  outer.name_length = 64;
  for (const std::string code : kCodes) {
    for (const char* suffix : {"stadium_big", "_field_big"}) {
      const std::string name = code + suffix;
      if (plan.left_out.count(name)) continue;
      BgfaEntry e;
      e.name = name;
      // The suffix's first character tells a field package from a stadium package. Clearing
      // plan.grass takes the texture from HSMWMD alone.
      e.payload = Package(code, suffix[0] == '_', plan.grass || code != "HSMWMD", plan.filler);
      outer.entries.push_back(std::move(e));
    }
  }
  BgfaEntry library;
  library.name = "ion\\vosk\\stadiums\\lighting";
  library.key = kTestStadiumLibraryKey;
  library.payload = Vosk13Library();
  outer.entries.push_back(std::move(library));
  BgfaEntry select;
  select.name = "ion\\vosk\\art\\common\\swappables\\stadiumselect";
  select.payload = SelectLibrary();
  outer.entries.push_back(std::move(select));
  return BgfaArchive(outer);
}

std::string Vosk13BootArchive() {
  TdbFileTable t;
  // Twelve bytes are the 64 + 16 + 16 bits of the columns below. A cell is a text and a number;
  // the column's type decides which one is written.
  t.row_size = 12;
  t.columns = {{"AATS", 0, 0, 64}, {"DIUS", 3, 64, 16}, {"CAPC", 3, 80, 16}};
  for (size_t i = 0; i < 15; ++i) {
    t.rows.push_back({{kCodes[i]}, {"", Vosk13StadiumId(i)}, {"", 1000 + i}});
  }
  TdbFilePlan database;
  database.tables = {t};
  BgfaPlan plan;
  BgfaEntry db;
  db.key = kTestDatabaseKey;
  db.payload = TdbFile(database);
  db.zlib = true;
  plan.entries = {db};
  return BgfaArchive(plan);
}

std::string InstalledStadiumLibrary() {
  BgfaPlan plan;
  plan.tags = {"SETT"};
  for (const char* w : kWeathers) {
    plan.entries.push_back(Text(std::string("HSSTAD_") + w, std::string("<Stadium code=\"HSSTAD\" weather=\"") + w +
                                                                "\">\n<Parent name = \"smallStadium\"/>\n" +
                                                                Shadow("1 1 1")));
  }
  plan.entries.push_back(Text("ALAMOX_dome", "<Dome code=\"ALAMOX\" file=\"alamox_dome.rx2\"/>"));
  // Vosk13Library has an entry of this name too, with a different text, so combining the two
  // libraries meets a clash.
  plan.entries.push_back(Text("TEXAST_clear", "game A's own stadium"));
  return BgfaArchive(plan);
}

}  // namespace testkit
