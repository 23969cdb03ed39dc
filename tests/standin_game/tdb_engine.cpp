/*
 * Reads a small SQL-like statement from guest memory and runs it on tables held there as
 * big-endian structures. Query splits the text at single blanks, parses the words into lists of
 * outputs, assignments and conditions, and draws arguments in text order as placeholders come up.
 * Rows are touched only after the whole statement has parsed, so a malformed one changes nothing.
 * Each query leaves one line in one of two mutex-guarded logs, which a test drains through
 * StandinTdbRecord.
 */
#include "tests/standin_game/tdb_engine.h"

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "mods/tdb/tdb_layout.h"
#include "runtime/memory/guest_bytes.h"
#include "tests/standin_game/standin_layout.h"
#include "tests/support/tdb_builder.h"

namespace standin {
namespace {

std::mutex g_record_mutex;
std::string g_errors;  // one line each
std::string g_ran;

void Record(std::string& to, const std::string& line) {
  std::lock_guard<std::mutex> lock(g_record_mutex);
  to += line;
  to += '\n';
}

// True when the whole guest range is committed and neither no-access nor guarded. A range may span
// regions with different protection, so each pass asks about the region holding p, then jumps to
// that region's end. Size 0 asks nothing and gives true.
bool Committed(const uint8_t* base, uint32_t guest, uint32_t size) {
  const uint8_t* p = base + guest;
  const uint8_t* end = p + size;
  while (p < end) {
    MEMORY_BASIC_INFORMATION info;
    if (VirtualQuery(p, &info, sizeof(info)) == 0 || info.State != MEM_COMMIT ||
        (info.Protect & (PAGE_NOACCESS | PAGE_GUARD)) != 0)
      return false;
    p = static_cast<const uint8_t*>(info.BaseAddress) + info.RegionSize;
  }
  return true;
}

uint32_t Word(const uint8_t* base, uint32_t guest) { return LoadBE32(base + guest); }

// The directory is a count followed by 4-byte database addresses, so entry 2 sits at offset 12.
// Empty slots are skipped, and 0 means not found, also when the directory itself isn't committed.
uint32_t DatabaseByName(const uint8_t* base, uint32_t name) {
  if (!Committed(base, kTdbDirectoryAddress, 4)) return 0;
  const uint32_t count = Word(base, kTdbDirectoryAddress);
  for (uint32_t i = 0; i < count && i < kTdbDirectoryMax; ++i) {
    const uint32_t db = Word(base, kTdbDirectoryAddress + 4 + 4 * i);
    if (db != 0 && Word(base, db + tdb::kDatabaseName) == name) return db;
  }
  return 0;
}

// Follows the chain of tables from the database. The step limit ends the walk even if the chain
// loops back on itself; 0 means no such tag.
uint32_t TableIn(const uint8_t* base, uint32_t db, uint32_t tag) {
  for (uint32_t t = Word(base, db + tdb::kDatabaseFirstTable), n = 0; t != 0 && n < 100000;
       t = Word(base, t + tdb::kTableNext), ++n)
    if (Word(base, t + tdb::kTableTag) == tag) return t;
  return 0;
}

// argument is the value itself for a comparison or assignment, but a guest address for an output
// or for kind 0x88. A count(*) output sets count and leaves field_tag 0.
struct Place {  // one "F = B" or "F into B"
  uint32_t field_tag;
  bool count = false;
  uint8_t kind;
  uint32_t argument;
};

class Query {
 public:
  Query(PPCContext& ctx, uint8_t* base) : ctx_(ctx), base_(base) {}

  bool Run() {
    text_address_ = static_cast<uint32_t>(ctx_.r6);
    if (!ReadText()) return false;
    std::string verb = Next();
    uint32_t use_tag = 0;
    bool use = false;
    if (verb == "use") {
      if (Next() != "\x8D") return Fail("use without \\x8D");
      use = true;
      use_tag = Argument();
      verb = Next();
    }
    uint32_t table_tag = 0;
    std::vector<Place> outputs, sets, conditions;
    if (verb == "select") {
      for (;;) {
        Place p{};
        const std::string f = Next();
        if (f == "count(*)") p.count = true;
        else if (!Field(f, &p.field_tag)) return false;
        if (Next() != "into") return Fail("select without into");
        if (!ArgumentByte(&p)) return false;
        outputs.push_back(p);
        const std::string joint = Next();
        if (joint == "from") break;
        if (joint != "and") return Fail("select list not joined by and");
      }
      if (!Tag(Next(), &table_tag)) return false;
      if (!Where(&conditions, true)) return false;
    } else if (verb == "update") {
      if (!Tag(Next(), &table_tag)) return false;
      if (Next() != "set") return Fail("update without set");
      // Assignments stops in front of "where" without consuming it, because Where expects to read
      // that word itself. An update without conditions is refused.
      if (!Assignments(&sets, true)) return false;
      if (!Where(&conditions, false)) return false;
    } else if (verb == "insert") {
      if (Next() != "into") return Fail("insert without into");
      if (!Tag(Next(), &table_tag)) return false;
      if (Next() != "set") return Fail("insert without set");
      if (!Assignments(&sets, false)) return false;
    } else if (verb == "delete") {
      if (Next() != "from") return Fail("delete without from");
      if (!Tag(Next(), &table_tag)) return false;
      if (Next() != "where") return Fail("delete without where");
      if (!Conditions(&conditions)) return false;
    } else {
      return Fail("unknown statement '" + verb + "'");
    }
    if (pos_ != tokens_.size()) return Fail("words after the statement");
    if (!ended_with_line_feed_) return Fail("no line feed at the end");

    // A database address in r4 wins over "use". With neither an address nor a nonzero tag, db
    // stays 0 and the first database in directory order that has the table is taken.
    uint32_t db = static_cast<uint32_t>(ctx_.r4);
    if (db == 0 && use && use_tag != 0) db = DatabaseByName(base_, use_tag);
    if (db == 0 && use && use_tag != 0) return Fail("no database " + Printed(use_tag));
    uint32_t table = 0;
    if (db != 0) {
      table = TableIn(base_, db, table_tag);
    } else {
      const uint32_t count = Committed(base_, kTdbDirectoryAddress, 4) ? Word(base_, kTdbDirectoryAddress) : 0;
      for (uint32_t i = 0; i < count && table == 0; ++i)
        table = TableIn(base_, Word(base_, kTdbDirectoryAddress + 4 + 4 * i), table_tag);
    }
    if (table == 0) return Fail("no table " + Printed(table_tag));
    return Execute(verb, table, outputs, sets, conditions);
  }

  const std::string& error() const { return error_; }
  const std::string& quoted() const { return quoted_; }
  uint32_t rows() const { return rows_; }

 private:
  bool Fail(const std::string& why) {
    error_ = why;
    return false;
  }
  static std::string Printed(uint32_t tag) {
    std::string s;
    for (int i = 3; i >= 0; --i) s += static_cast<char>((tag >> (8 * i)) & 0xFF);
    return "'" + s + "'";
  }

  bool ReadText() {
    std::string text;
    for (uint32_t a = text_address_;; ++a) {
      if (text.size() > 4096 || !Committed(base_, a, 1)) return Fail("query text not readable");
      const char c = static_cast<char>(base_[a]);
      if (c == 0) break;
      text += c;
    }
    // Made before the split so that a statement that fails to parse still shows in the log.
    // Placeholder bytes and the line feed become '%'.
    for (char c : text) quoted_ += (static_cast<unsigned char>(c) < 32 || static_cast<unsigned char>(c) > 126) ? '%' : c;
    ended_with_line_feed_ = !text.empty() && text.back() == '\n';
    if (ended_with_line_feed_) text.pop_back();
    size_t start = 0;
    // i runs one past the text so the last word is stored too. A leading, trailing or doubled
    // blank, and an empty text, give i == start and fail, so no stored word is empty.
    for (size_t i = 0; i <= text.size(); ++i) {
      if (i == text.size() || text[i] == ' ') {
        if (i == start) return Fail("blank where a word belongs");
        tokens_.push_back(text.substr(start, i - start));
        start = i + 1;
      }
    }
    return true;
  }
  // An empty string means the words ran out. It equals no keyword, so a statement cut short falls
  // into the same Fail as a wrong word.
  std::string Next() { return pos_ < tokens_.size() ? tokens_[pos_++] : std::string(); }
  bool AtEnd() const { return pos_ == tokens_.size(); }

  // Arguments 0 to 3 come from r7 to r10. Later ones have 8-byte big-endian slots from r1 + 0x50,
  // and a 32-bit value is the low half, hence 0x54: argument 5 is at r1 + 0x5C.
  uint32_t ArgumentAt(uint32_t k, bool* ok) {
    *ok = true;
    if (k < 4) return static_cast<uint32_t>(GuestRegister(ctx_, 7 + static_cast<int>(k)));
    const uint32_t at = static_cast<uint32_t>(ctx_.r1) + 0x54 + 8 * (k - 4);
    if (!Committed(base_, at, 4)) {
      *ok = false;
      return 0;
    }
    return Word(base_, at);
  }
  // Returns 0 for an unreadable slot and keeps the first error, so a caller must test error_ and
  // not the value.
  uint32_t Argument() {
    bool ok;
    const uint32_t v = ArgumentAt(next_argument_++, &ok);
    if (!ok && error_.empty()) error_ = "stack argument not readable";
    return v;
  }
  // Shares the counter with Argument and reads all 64 bits of one slot, so argument 4 is the 8
  // bytes at r1 + 0x50.
  uint64_t WideArgument() {
    const uint32_t k = next_argument_++;
    if (k < 4) return GuestRegister(ctx_, 7 + static_cast<int>(k));
    const uint32_t at = static_cast<uint32_t>(ctx_.r1) + 0x50 + 8 * (k - 4);
    if (!Committed(base_, at, 8)) {
      if (error_.empty()) error_ = "stack argument not readable";
      return 0;
    }
    return LoadBE64(base_ + at);
  }
  bool Tag(const std::string& t, uint32_t* tag) {
    if (t.size() != 6 || t.front() != '\'' || t.back() != '\'') return Fail("not a quoted tag: '" + t + "'");
    *tag = tdb::Tag({t[1], t[2], t[3], t[4], 0});
    return true;
  }
  // A placeholder field takes its argument before the value byte does: "\x8D = \x82" uses one
  // argument for the tag and the next for the value.
  bool Field(const std::string& t, uint32_t* tag) {
    if (t == "\x8D") {
      *tag = Argument();
      return error_.empty();
    }
    return Tag(t, tag);
  }
  bool ArgumentByte(Place* p) {
    const std::string b = Next();
    if (b.size() != 1) return Fail("not an argument byte: '" + b + "'");
    p->kind = static_cast<uint8_t>(b[0]);
    // 0x82 and 0x85 are treated alike, as a 32-bit word. 0x83 keeps only the low byte, 0x86 reads
    // a double, and 0x88 is the address of a string.
    if (p->kind != 0x82 && p->kind != 0x83 && p->kind != 0x85 && p->kind != 0x86 && p->kind != 0x88)
      return Fail("argument byte not handled");
    if (p->kind == 0x86) {
      // A double's bit pattern fills the argument; an integer field gets it truncated.
      const uint64_t bits = WideArgument();
      double d;
      std::memcpy(&d, &bits, sizeof d);
      // The range test comes first because converting an out-of-range double is undefined. 3.9
      // gives 3; negative values, NaN and 4294967296 or more give 0.
      p->argument = d >= 0 && d < 4294967296.0 ? static_cast<uint32_t>(d) : 0;
      return error_.empty();
    }
    p->argument = Argument();
    return error_.empty();
  }
  bool Assignment(Place* p) {
    if (!Field(Next(), &p->field_tag)) return false;
    if (Next() != "=") return Fail("no = in an assignment");
    return ArgumentByte(p);
  }
  // F = B {and F = B}, up to "where" (when allowed) or the end.
  bool Assignments(std::vector<Place>* out, bool where_may_follow) {
    for (;;) {
      Place p{};
      if (!Assignment(&p)) return false;
      out->push_back(p);
      if (AtEnd()) return true;
      const std::string joint = tokens_[pos_];
      if (joint == "where" && where_may_follow) return true;
      ++pos_;
      if (joint != "and") return Fail("assignments not joined by and");
    }
  }
  bool Conditions(std::vector<Place>* out) {
    for (;;) {
      Place p{};
      if (!Assignment(&p)) return false;
      out->push_back(p);
      if (AtEnd()) return true;
      if (Next() != "and") return Fail("conditions not joined by and");
    }
  }
  bool Where(std::vector<Place>* out, bool optional) {
    if (AtEnd() && optional) return true;
    if (Next() != "where") return Fail("no where");
    return Conditions(out);
  }

  struct FieldAt {
    uint32_t offset, width;
  };
  bool FindField(uint32_t table, uint32_t tag, FieldAt* f) {
    const uint32_t n = base_[table + tdb::kTableFieldCount];
    for (uint32_t i = 0; i < n; ++i) {
      const uint32_t d = table + tdb::kTableFields + i * tdb::kFieldSize;
      if (Word(base_, d + tdb::kFieldTag) == tag) {
        *f = {Word(base_, d + tdb::kFieldBitOffset), Word(base_, d + tdb::kFieldWidth)};
        return true;
      }
    }
    return Fail("no field " + Printed(tag));
  }

  // False means either no match or a missing field, and error_ tells the two apart, so Execute
  // looks at it after each row. An empty condition list matches every row.
  bool Matches(uint8_t* row, uint32_t table, const std::vector<Place>& conditions) {
    for (const Place& c : conditions) {
      FieldAt f;
      if (!FindField(table, c.field_tag, &f)) return false;
      if (c.kind == 0x88) {
        if (!Committed(base_, c.argument, 1)) return false;
        const char* want = reinterpret_cast<const char*>(base_ + c.argument);
        const char* have = reinterpret_cast<const char*>(row + f.offset / 8);
        // A string that fills its field has no zero byte, so the comparison stops at the field's
        // width: 88 bits compare at most 11 bytes.
        if (std::strncmp(want, have, f.width / 8) != 0) return false;
      } else {
        const uint32_t want = c.kind == 0x83 ? (c.argument & 0xFF) : c.argument;
        if (testkit::GetRowBitsBitByBit(row, f.offset, f.width > 32 ? 32 : f.width) != want) return false;
      }
    }
    return true;
  }
  bool Store(uint8_t* row, uint32_t table, const Place& p) {
    FieldAt f;
    if (!FindField(table, p.field_tag, &f)) return false;
    if (p.kind == 0x88) {
      if (!Committed(base_, p.argument, 1)) return Fail("string argument not committed");
      const uint32_t bytes = f.width / 8;
      uint8_t* at = row + f.offset / 8;
      // Clearing first keeps the tail of a longer old string from surviving: "AB" over "WXYZ" in a
      // 32-bit field leaves 41 42 00 00.
      std::memset(at, 0, bytes);
      for (uint32_t i = 0; i < bytes && Committed(base_, p.argument + i, 1) && base_[p.argument + i]; ++i)
        at[i] = base_[p.argument + i];
      return true;
    }
    testkit::PutRowBitsBitByBit(row, f.offset, f.width > 32 ? 32 : f.width, p.kind == 0x83 ? (p.argument & 0xFF) : p.argument);
    return true;
  }
  bool Output(uint8_t* row, uint32_t table, const Place& p, uint32_t count) {
    // A string's length isn't known until its field is found, so only its first byte is checked
    // here and the full buffer further down.
    const uint32_t size = p.kind == 0x83 ? 1 : p.kind == 0x88 ? 1 : 4;
    if (!Committed(base_, p.argument, size)) return Fail("output address not committed");
    if (p.count) {
      StoreBE32(base_ + p.argument, count);
      return true;
    }
    FieldAt f;
    if (!FindField(table, p.field_tag, &f)) return false;
    if (p.kind == 0x88) {
      const uint32_t bytes = f.width / 8;
      if (!Committed(base_, p.argument, bytes + 1)) return Fail("output address not committed");
      std::memcpy(base_ + p.argument, row + f.offset / 8, bytes);
      base_[p.argument + bytes] = 0;
      return true;
    }
    const uint32_t v = testkit::GetRowBitsBitByBit(row, f.offset, f.width > 32 ? 32 : f.width);
    if (p.kind == 0x83) base_[p.argument] = static_cast<uint8_t>(v);
    else StoreBE32(base_ + p.argument, v);
    return true;
  }

  bool Execute(const std::string& verb, uint32_t table, const std::vector<Place>& outputs,
               const std::vector<Place>& sets, const std::vector<Place>& conditions) {
    // Rows lie back to back, and the first in_use of them are live; insert appends at that end and
    // delete closes gaps to keep it so.
    uint8_t* rows = base_ + Word(base_, table + tdb::kTableRowBuffer);
    const uint32_t row_size = Word(base_, table + tdb::kTableRowSize);
    uint32_t in_use = LoadBE16(base_ + table + tdb::kTableRowsInUse);
    const uint32_t allocated = LoadBE16(base_ + table + tdb::kTableAllocatedRows);
    if (verb == "insert") {
      if (in_use >= allocated) return Fail("table full");
      uint8_t* row = rows + in_use * row_size;
      // A slot past the live rows can hold bytes of a deleted row, so fields that the statement
      // doesn't set must be zeroed.
      std::memset(row, 0, row_size);
      for (const Place& p : sets)
        if (!Store(row, table, p)) return false;
      // The count rises last, so if a Store fails the half-filled slot stays outside the live
      // rows.
      StoreBE16(base_ + table + tdb::kTableRowsInUse, static_cast<uint16_t>(in_use + 1));
      rows_ = 1;
      return true;
    }
    std::vector<uint32_t> hits;
    for (uint32_t i = 0; i < in_use; ++i) {
      if (Matches(rows + i * row_size, table, conditions)) hits.push_back(i);
      if (!error_.empty()) return false;
    }
    rows_ = static_cast<uint32_t>(hits.size());
    if (verb == "select") {
      // A count of 0 must still be written, so a select that begins with count(*) goes on without
      // a hit.
      const bool counting = !outputs.empty() && outputs[0].count;
      if (hits.empty() && !counting) return true;  // outputs keep their presets
      uint8_t* row = hits.empty() ? nullptr : rows + hits[0] * row_size;
      for (const Place& p : outputs)
        if (!Output(row, table, p, rows_)) return false;
      return true;
    }
    if (verb == "update") {
      for (uint32_t i : hits)
        for (const Place& p : sets)
          if (!Store(rows + i * row_size, table, p)) return false;
      return true;
    }
    // delete: later rows move down over the deleted ones.
    uint32_t kept = 0;
    // h walks the hits, which are in rising order, alongside i. With 5 rows and hits 1 and 3, row
    // 2 moves to 1 and row 4 to 2, leaving kept at 3 and the order unchanged.
    for (uint32_t i = 0, h = 0; i < in_use; ++i) {
      if (h < hits.size() && hits[h] == i) {
        ++h;
        continue;
      }
      if (kept != i) std::memmove(rows + kept * row_size, rows + i * row_size, row_size);
      ++kept;
    }
    StoreBE16(base_ + table + tdb::kTableRowsInUse, static_cast<uint16_t>(kept));
    return true;
  }

  PPCContext& ctx_;
  uint8_t* base_;
  uint32_t text_address_ = 0;
  std::vector<std::string> tokens_;
  size_t pos_ = 0;
  uint32_t next_argument_ = 0;
  bool ended_with_line_feed_ = false;
  std::string quoted_;
  std::string error_;
  uint32_t rows_ = 0;
};

}  // namespace

void TdbDatabaseBody(PPCContext& ctx, uint8_t* base) {
  ctx.r3 = DatabaseByName(base, static_cast<uint32_t>(ctx.r3));
}

void TdbTableBody(PPCContext& ctx, uint8_t* base) {
  const uint32_t db = DatabaseByName(base, static_cast<uint32_t>(ctx.r3));
  ctx.r3 = db ? TableIn(base, db, static_cast<uint32_t>(ctx.r4)) : 0;
}

void TdbQueryBody(PPCContext& ctx, uint8_t* base) {
  Query q(ctx, base);
  const bool ok = q.Run();
  char line[600];
  if (ok) {
    std::snprintf(line, sizeof(line), "'%s' -> %u rows", q.quoted().c_str(), q.rows());
    Record(g_ran, line);
    std::fprintf(stderr, "stand-in tdb: ran %s\n", line);
  } else {
    std::snprintf(line, sizeof(line), "'%s': %s", q.quoted().c_str(), q.error().c_str());
    Record(g_errors, line);
    std::fprintf(stderr, "stand-in tdb: error %s\n", line);
  }
  ctx.r3 = ok ? kTdbQueryOk : kTdbQueryFailed;
}

void UseTdbEngine(bool on) {
  SetBodyOverride(53, on ? &TdbDatabaseBody : nullptr);
  SetBodyOverride(57, on ? &TdbTableBody : nullptr);
  SetBodyOverride(61, on ? &TdbQueryBody : nullptr);
}

}  // namespace standin

extern "C" __declspec(dllexport) void StandinUseTdbEngine(int on) { standin::UseTdbEngine(on != 0); }
extern "C" __declspec(dllexport) void StandinSetBody(int n, PPCFunc* fn) { standin::SetBodyOverride(n, fn); }

// What the engine ran and its errors since the last call, one line each
// (copied into out, cut to out_size - 1 bytes); both are cleared.
extern "C" __declspec(dllexport) size_t StandinTdbRecord(int errors, char* out, size_t out_size) {
  std::lock_guard<std::mutex> lock(standin::g_record_mutex);
  std::string& from = errors ? standin::g_errors : standin::g_ran;
  // out_size has to be at least 1 for the ending zero. With 10 bytes recorded and out_size 8, 7
  // are returned and the clear drops the other 3.
  const size_t n = from.size() < out_size ? from.size() : out_size - 1;
  std::memcpy(out, from.data(), n);
  out[n] = 0;
  from.clear();
  return n;
}
