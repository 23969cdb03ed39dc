// Builder-made tables of a high-school career for the logo and week tests:
// the career database 'ELAC' (schools 'MTSH', games 'GPSH', team uniform
// rows 'INUT') and a database 'TSNI' of uniform styles ('INUT' by 'DIFU'),
// whose tag the game keeps at 0x832A86EC, and the game's teams 'MAET' (no
// rows). Header-only: the tests of the school rooms of mods/ share it.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "mods/tdb/tdb_layout.h"
#include "runtime/memory/guest_bytes.h"
#include "runtime/memory/guest_memory.h"
#include "tests/standin_game/standin_layout.h"
#include "tests/support/tdb_builder.h"

namespace testkit {

// Packs the first four characters, the first in the top byte: "MTSH" gives 0x4D545348. The string
// needs at least four characters; the casts to uint8_t keep a negative char from spilling into the
// higher bytes.
inline uint32_t TagOf(const std::string& t) {
  return uint32_t(uint8_t(t[0])) << 24 | uint32_t(uint8_t(t[1])) << 16 | uint32_t(uint8_t(t[2])) << 8 | uint8_t(t[3]);
}

// The order counts: AddStyle puts values[i] into field i of this list. Both 'INUT' tables have
// these fields, each 32 bits wide.
inline const std::vector<std::string>& HelmetFields() {
  static const std::vector<std::string> f = {"BOHC", "FOHC", "COHC", "CNOH", "ACPC", "CCPC", "TOHC", "EOHC"};
  return f;
}
inline const std::vector<std::string>& HelmetLogoFields() {
  static const std::vector<std::string> f = {"OLOH", "TLOH", "OLTH", "TLTH"};
  return f;
}
// B, A and C of each shoulder place, in that order per place.
inline const std::vector<std::string>& ShoulderFields() {
  static const std::vector<std::string> f = {"BLOJ", "ALOJ", "CLOJ", "BLTJ", "ALTJ", "CLTJ",
                                             "BLRJ", "ALRJ", "CLRJ", "BLFJ", "ALFJ", "CLFJ"};
  return f;
}

// A guest address, not a tag: Build stores the styles database's tag there.
constexpr uint32_t kStylesDatabaseWord = 0x832A86EC;

// Build comes first, as the other methods go through the builder it makes. The row counts follow
// the rows in use of their tables, and a new row goes at the old count.
struct SchoolTables {
  std::unique_ptr<TdbBuilder> builder;
  uint32_t career_db = 0, styles_db = 0;
  uint32_t schools = 0, games = 0, uniforms = 0, styles = 0, teams = 0;
  uint16_t game_rows = 0, uniform_rows = 0, style_rows = 0;

  // Sixteen schools 0..15 (row i is school i), no games, no uniform rows.
  void Build() {
    // The tables are written straight into guest memory, so that must be reserved before Build
    // runs.
    builder = std::make_unique<TdbBuilder>(GuestBase(), standin::kTdbRegionAddress, standin::kTdbRegionSize);
    career_db = builder->AddDatabase(tdb::Tag("ELAC"));
    std::vector<TdbFieldShape> school_fields;
    uint32_t bit = 0;
    // Lays fields end to end, with `bit` as the running offset: ITSH takes bits 0 to 7, KNRT
    // starts at 8 and CTSH at 40. `bit` must go back to 0 before each new table.
    auto add = [&](std::vector<TdbFieldShape>& to, const char* tag, uint32_t width) {
      to.push_back({TagOf(tag), bit, width});
      bit += width;
    };
    for (auto [tag, width] : std::vector<std::pair<const char*, uint32_t>>{
             {"ITSH", 8}, {"KNRT", 32}, {"CTSH", 240}, {"CNMT", 160}, {"G2BT", 8}, {"B2BT", 8}, {"PTSH", 8},
             {"STSH", 8}, {"UTSH", 8}, {"XTSH", 8}, {"DIGT", 16}, {"RCBT", 8}, {"GCBT", 8}, {"BCBT", 8},
             {"R2BT", 8}, {"DIGS", 16}}) {
      add(school_fields, tag, width);
    }
    // The row size is rounded up to whole bytes; these fields add up to 552 bits, so 69 bytes.
    schools = builder->AddTable(career_db, {tdb::Tag("MTSH"), (bit + 7) / 8, 16, 16, 0, school_fields});
    for (uint32_t s = 0; s < 16; ++s) {
      builder->SetField(schools, s, tdb::Tag("ITSH"), s);
      // Gives each school a team number distinct from its own number: school 3 has team 903. A
      // uniform row for it is then AddUniform(903, 3).
      builder->SetField(schools, s, tdb::Tag("DIGT"), 900 + s);
    }
    bit = 0;
    std::vector<TdbFieldShape> game_fields;
    add(game_fields, "IPSH", 8);
    add(game_fields, "HPSH", 8);
    add(game_fields, "APSH", 8);
    // The three fields take 24 bits of a 4-byte row, so the last byte belongs to no field.
    games = builder->AddTable(career_db, {tdb::Tag("GPSH"), 4, 32, 0, 0, game_fields});
    bit = 0;
    std::vector<TdbFieldShape> uniform_fields;
    add(uniform_fields, "DIGT", 16);
    add(uniform_fields, "OCUT", 8);
    add(uniform_fields, "AADP", 32);
    for (const std::string& f : HelmetFields()) add(uniform_fields, f.c_str(), 32);
    for (const std::string& f : HelmetLogoFields()) add(uniform_fields, f.c_str(), 8);
    for (const std::string& f : ShoulderFields()) add(uniform_fields, f.c_str(), 8);
    // 56 bits of keys and logo word, 256 of helmet, 32 of helmet logos and 96 of shoulders make
    // 440 bits, a row of 55 bytes.
    uniforms = builder->AddTable(career_db, {tdb::Tag("INUT"), (bit + 7) / 8, 16, 0, 0, uniform_fields});

    bit = 0;
    std::vector<TdbFieldShape> team_fields;
    add(team_fields, "LGLT", 16);
    add(team_fields, "ANDT", 256);
    teams = builder->AddTable(career_db, {tdb::Tag("MAET"), (bit + 7) / 8, 4, 0, 0, team_fields});

    styles_db = builder->AddDatabase(tdb::Tag("TSNI"));
    bit = 0;
    std::vector<TdbFieldShape> style_fields;
    add(style_fields, "DIFU", 8);
    for (const std::string& f : HelmetFields()) add(style_fields, f.c_str(), 32);
    // The same tag as the career's uniform table but in the other database, so the two are told
    // apart by the values in `uniforms` and `styles`.
    styles = builder->AddTable(styles_db, {tdb::Tag("INUT"), (bit + 7) / 8, 40, 0, 0, style_fields});
    // Lets Build run again on the same object, with rows counted from 0.
    game_rows = uniform_rows = style_rows = 0;
    // Commits the page around the word: the mask gives 0x832A8000, and the four bytes at 0x6EC lie
    // well inside its 0x1000 bytes.
    CommitGuestMemory(kStylesDatabaseWord & ~0xFFFu, 0x1000);
    StoreBE32(GuestToHost(kStylesDatabaseWord), tdb::Tag("TSNI"));
  }

  void Set(uint32_t school, const char* field, uint32_t value) { builder->SetField(schools, school, TagOf(field), value); }
  void SetText(uint32_t school, const char* field, const std::string& text) {
    builder->SetText(schools, school, TagOf(field), text);
  }
  void Schedule(uint32_t game, uint32_t home, uint32_t away) {
    // The count goes up before the fields are set, so the new row is already in use; the first
    // game gets count 1 and row 0.
    builder->SetRowsInUse(games, ++game_rows);
    builder->SetField(games, game_rows - 1u, tdb::Tag("IPSH"), game);
    builder->SetField(games, game_rows - 1u, tdb::Tag("HPSH"), home);
    builder->SetField(games, game_rows - 1u, tdb::Tag("APSH"), away);
  }
  void ClearGames() {
    // The next Schedule starts at row 0 again and writes all three fields there.
    game_rows = 0;
    builder->SetRowsInUse(games, 0);
  }
  // A uniform row of the team for school `school`; answers its row number.
  uint32_t AddUniform(uint32_t team, uint32_t school, uint32_t logo_word = 0) {
    // Sets only the keys and the logo word; the helmet, helmet logo and shoulder fields are left
    // to SetUniform, which takes the row number returned here.
    builder->SetRowsInUse(uniforms, ++uniform_rows);
    const uint32_t row = uniform_rows - 1u;
    builder->SetField(uniforms, row, tdb::Tag("DIGT"), team);
    builder->SetField(uniforms, row, tdb::Tag("OCUT"), school);
    builder->SetField(uniforms, row, tdb::Tag("AADP"), logo_word);
    return row;
  }
  uint32_t Uniform(uint32_t row, const std::string& field) const { return builder->GetField(uniforms, row, TagOf(field)); }
  void SetUniform(uint32_t row, const std::string& field, uint32_t v) { builder->SetField(uniforms, row, TagOf(field), v); }
  // Uniform style `style` with helmet field i = values[i].
  void AddStyle(uint32_t style, const std::vector<uint32_t>& values) {
    builder->SetRowsInUse(styles, ++style_rows);
    builder->SetField(styles, style_rows - 1u, tdb::Tag("DIFU"), style);
    // Takes at most eight values, one per helmet field; with fewer, the remaining fields aren't
    // written.
    for (size_t i = 0; i < values.size(); ++i) builder->SetField(styles, style_rows - 1u, TagOf(HelmetFields()[i]), values[i]);
  }
};

}  // namespace testkit
