// Archives written to a stream: the same bytes BuildArchive returns (for
// layouts of every kind and for payloads held, named in an archive or in a
// file), a failing stream, and sources that can't be read.
#include "launcher/addons/archive/archive_stream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <sstream>
#include <streambuf>

#include "launcher/addons/archive/test_support/build_fixtures.h"
#include "launcher/addons/archive/test_support/failure_text.h"
#include "tests/support/bgfa_writer.h"
#include "tests/support/run_program.h"

using testkit::BgfaArchive;
using testkit::BgfaEntry;
using testkit::BgfaPlan;
using testkit::FailureText;
using testkit::Keyed;
using testkit::Parse;
using testkit::Plain;
using testkit::Stored;

namespace {

// Bytes without a short period (a 64-bit congruential sequence), so a
// payload written from the wrong place of its source shows.
std::string Pattern(size_t size, uint64_t seed) {
  // Different seeds give different bytes, so payloads made with different seeds can't be mistaken
  // for each other.
  std::string bytes(size, '\0');
  uint64_t x = seed;
  for (size_t i = 0; i < size; ++i) {
    x = x * 6364136223846793005ull + 1442695040888963407ull;
    // The top byte is taken because the low bits of such a sequence repeat soon: the lowest byte
    // comes round again after 256 steps. The arithmetic wraps at 2^64, which is the modulus.
    bytes[i] = char(x >> 56);
  }
  return bytes;
}

// Compares what is written with the bytes expected, as it comes, without
// keeping it.
class MatchingBuffer : public std::streambuf {
 public:
  // Only a reference is kept, so the expected string must outlive the buffer.
  explicit MatchingBuffer(const std::string& expected) : expected_(expected) {}
  uint64_t count() const { return count_; }
  // The first position where the written bytes differ, or none.
  std::optional<uint64_t> mismatch() const { return mismatch_; }

 protected:
  // No put area is ever set, so bytes written in bulk arrive here and single characters arrive in
  // overflow. Both end in Take, which keeps one running count.
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    for (std::streamsize i = 0; i < n; ++i) Take(s[i]);
    return n;
  }
  int_type overflow(int_type c) override {
    // An eof argument carries no character and must not be counted. not_eof then turns it into a
    // value that means success.
    if (!traits_type::eq_int_type(c, traits_type::eof())) Take(traits_type::to_char_type(c));
    return traits_type::not_eof(c);
  }

 private:
  void Take(char c) {
    // The length is tested before the index, so a byte beyond the expected end counts as a
    // mismatch instead of reading outside the string. Output that stops too early leaves no
    // mismatch, so a caller has to compare count() as well.
    if (!mismatch_ && (count_ >= expected_.size() || expected_[size_t(count_)] != c)) mismatch_ = count_;
    ++count_;
  }
  const std::string& expected_;
  uint64_t count_ = 0;
  std::optional<uint64_t> mismatch_;
};

// Takes `limit` bytes, then refuses every write; counts the writes tried
// after the first one it cut short.
class FailingBuffer : public std::streambuf {
 public:
  explicit FailingBuffer(uint64_t limit) : limit_(limit) {}
  uint64_t taken() const { return taken_; }
  int tried_after_failing() const { return tried_after_failing_; }

 protected:
  // Returning less than n is what makes std::ostream::write set badbit. With a limit of 10, a
  // first write of 64 bytes takes 10 and returns 10.
  std::streamsize xsputn(const char*, std::streamsize n) override {
    if (failed_) ++tried_after_failing_;
    // taken_ never passes limit_, so the subtraction can't wrap. Once the limit is reached it
    // gives 0 and nothing more is taken.
    const std::streamsize n_taken = std::streamsize(std::min<uint64_t>(limit_ - taken_, uint64_t(n)));
    taken_ += uint64_t(n_taken);
    if (n_taken < n) failed_ = true;
    return n_taken;
  }
  int_type overflow(int_type c) override {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    // The null pointer is harmless because xsputn ignores its first argument and works from the
    // length alone.
    return xsputn(nullptr, 1) == 1 ? c : traits_type::eof();
  }

 private:
  uint64_t limit_;
  uint64_t taken_ = 0;
  bool failed_ = false;
  int tried_after_failing_ = 0;
};

// A template archive, the entries to build from it (made fresh for each
// form, as both reorder them), and what the case shows.
struct Case {
  const char* what;
  std::function<addons::Archive()> templ;
  std::function<std::vector<addons::NewEntry>()> entries;
};

// A file archive and a library nested in it, read by the cases below.
class WrittenArchives : public ::testing::Test {
 protected:
  void SetUp() override {
    // The inner archive has to be complete before the outer plan is filled, because its bytes
    // become the payload of lib.big. Its size widths are raised from the one byte Plain gives,
    // which ends at 255, while pic01.dds unpacks to 700 bytes.
    BgfaPlan inner = Plain(4);
    inner.stored_width = inner.extra_width = 2;
    inner.entries = {BgfaEntry{.name = "pic01.dds", .payload = std::string(700, 'p'), .zlib = true},
                     BgfaEntry{.name = "pic02.dds", .payload = "tiny"}};
    // Size widths of 4 leave room for big.bin, whose 3145728 bytes need three. That length is
    // exactly three chunks of the writer's copy loop, and it is a Pattern so that chunks swapped
    // or read twice would show.
    BgfaPlan outer = Plain(11);
    outer.sorted = 1;
    outer.stored_width = outer.extra_width = 4;
    outer.entries = {BgfaEntry{.name = "readme.txt", .payload = std::string(5000, 'r'), .zlib = true},
                     BgfaEntry{.name = "lib.big", .payload = BgfaArchive(inner)},
                     BgfaEntry{.name = "big.bin", .payload = Pattern(3 << 20, 7)}};
    testkit::WriteWholeFile(folder_.path() / "outer.big", BgfaArchive(outer));
    // Five chunks and three bytes, so the last read of this file is a short one.
    testkit::WriteWholeFile(folder_.path() / "loose.bin", Pattern((5 << 20) + 3, 9));
  }

  // Opens the file anew at each call, so the archives of different calls don't share a stream.
  addons::Archive Outer() const { return addons::Archive(addons::OpenFile(folder_.path() / "outer.big")); }

  testkit::TempFolder folder_;
};

// BuildArchive is the reference: each case runs both forms on equal entries and compares bytes,
// keys and offsets. The result is then parsed again, which would also show a table that doesn't
// lead to its payloads.
TEST_F(WrittenArchives, TheStreamGetsTheBytesBuildArchiveReturns) {
  // Both helpers return a function that makes the template, not the template itself, so that an
  // archive is built only when its case runs. The settings are captured by value because the
  // helper's own arguments are gone by then.
  const auto plain = [](uint8_t shift) { return [shift] { return Parse(BgfaArchive(Plain(shift))); }; };
  const auto with = [](std::function<void(BgfaPlan&)> change) {
    return [change] {
      BgfaPlan plan = Plain();
      change(plan);
      return Parse(BgfaArchive(plan));
    };
  };
  const Case cases[] = {
      {"shift 11 aligns every payload", plain(11),
       [] {
         // With shift 11 payloads start at multiples of 2048. The ones of 3000 and 2 bytes end
         // between two multiples and need padding before the next, while one of 2048 bytes ends
         // exactly on a multiple.
         return std::vector<addons::NewEntry>{Stored("a", std::string(3000, 'a')), Stored("b", "bb"),
                                              Stored("c", std::string(2048, 'c'))};
       }},
      {"shift 0 without names", with([](BgfaPlan& p) { p.name_length = 0; }),
       [] { return std::vector<addons::NewEntry>{Stored("a", "first"), Stored("b", "second")}; }},
      {"sorted, equal keys in input order", with([](BgfaPlan& p) { p.sorted = 1; }),
       [] {
         // 0x0100 and 0xFF change places depending on how keys are compared: as numbers 0xFF is
         // smaller, but as little-endian bytes 00 01 comes before FF 00. The three entries under
         // key 5 must come out as first, second, third.
         return std::vector<addons::NewEntry>{Keyed(0x0100, "p"), Keyed(0xFF, "q"), Keyed(5, "first"),
                                              Keyed(5, "second"), Keyed(~uint64_t(0), "r"), Keyed(5, "third")};
       }},
      {"new tags, index width 0 becoming 1", with([](BgfaPlan& p) { p.tag_index_width = 0; }),
       [] {
         return std::vector<addons::NewEntry>{Stored("a", "1", "PICT"), Stored("b", "2"), Stored("c", "3", "SOND")};
       }},
      {"257 tags at index width 1", plain(0),
       [] {
         std::vector<addons::NewEntry> many;
         for (int i = 0; i < 257; ++i) {
           // The two middle characters hold i in base 256, which makes every tag distinct: 255
           // gives bytes FF 00 and 256 gives 00 01. A one-byte index has 256 values, so 257 tags
           // are the first count it can't number.
           many.push_back(Stored("e" + std::to_string(i), "x", std::string("T") + char(i & 0xFF) + char(i >> 8) + "Z"));
         }
         return many;
       }},
      {"size widths grown, names cut, packed entries", with([](BgfaPlan& p) { p.name_length = 4; }),
       [] {
         // 256 is the smallest size that one byte can't hold, so the template's size width of 1
         // has to grow. The empty entry adds a payload of no bytes, for which Put makes no write.
         return std::vector<addons::NewEntry>{Stored("longname", std::string(256, 's')),
                                              addons::MakeEntry(std::string(5000, 'k'), "packed", "TEXT", true),
                                              Stored("empty", "")};
       }},
      {"header bytes of the template kept",
       with([](BgfaPlan& p) {
         // Values that are easy to tell from defaults, so a header byte that isn't carried over
         // from the template changes the result.
         p.shift = 5;
         p.byte39 = 0xC3;
         for (int i = 0; i < 16; ++i) p.reserved[i] = uint8_t(0xA0 + i);
         p.table_offset = 200;
         p.entries = {BgfaEntry{.name = "old", .payload = "old"}};
       }),
       [] { return std::vector<addons::NewEntry>{Stored("a", "1"), Stored("b", "2")}; }},
      {"no entries", plain(11), [] { return std::vector<addons::NewEntry>{}; }},
      {"stored ranges of a file archive, its nested library and a whole file, mixed with made entries",
       [this] { return Outer(); },
       [this] {
         // The archives are local, but the entries stay readable after the return: a Source shares
         // ownership of its file. The nested ranges show whether the window's start is added,
         // since their offsets count from the start of lib.big and not of outer.big.
         const addons::Archive outer = Outer();
         const addons::Entry* lib = addons::FindEntry(outer, "lib.big");
         const addons::Archive nested = outer.Part(lib->offset, lib->stored_size);
         std::vector<addons::NewEntry> entries;
         for (const addons::Entry& e : outer.entries) entries.push_back(addons::StoredRange(outer, e));
         for (const addons::Entry& e : nested.entries) entries.push_back(addons::StoredRange(nested, e));
         entries.push_back(Stored("added.txt", "added"));
         entries.push_back(addons::SourceEntry(addons::OpenFile(folder_.path() / "loose.bin"), "loose.bin", "DATA"));
         entries.push_back(addons::SourceEntry(addons::BytesSource(Pattern(100, 3)), "bytes.bin", "DATA"));
         return entries;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const addons::Archive templ = c.templ();
    std::vector<addons::NewEntry> built_entries = c.entries();
    const std::string built = addons::BuildArchive(built_entries, templ);
    std::vector<addons::NewEntry> written_entries = c.entries();
    std::ostringstream out;
    ASSERT_TRUE(addons::WriteArchive(written_entries, templ, out));
    const std::string written = out.str();
    EXPECT_EQ(written.size(), built.size());
    // Compared as a bool, because EXPECT_EQ would print both strings on a mismatch and some of
    // them are megabytes of binary.
    EXPECT_TRUE(written == built);
    ASSERT_EQ(written_entries.size(), built_entries.size());
    const addons::Archive back = Parse(written);
    ASSERT_EQ(back.entries.size(), written_entries.size());
    for (size_t i = 0; i < written_entries.size(); ++i) {
      EXPECT_EQ(written_entries[i].key, built_entries[i].key) << i;
      EXPECT_EQ(written_entries[i].offset, built_entries[i].offset) << i;
      EXPECT_EQ(back.entries[i].offset, written_entries[i].offset) << i;
      const addons::NewEntry& e = written_entries[i];
      // An entry keeps its stored bytes either in a Source range or in payload. Both are compared
      // in stored form, so a packed entry isn't unpacked here.
      const std::string stored = e.stored_in ? addons::ReadRange(*e.stored_in, e.stored_at, e.stored_size) : e.payload;
      EXPECT_TRUE(addons::ReadRange(back.source, back.entries[i].offset, back.entries[i].stored_size) == stored) << i;
    }
  }
}

// Offset width 2 with shift 11 counts up to 2^27 bytes: an aligned end there
// grows the width to 3 and the table by two bytes. The big payload comes
// from a Source, read in many chunks.
TEST_F(WrittenArchives, AGrownOffsetWidthIsWrittenAsBuilt) {
  BgfaPlan plan = Plain(11);
  plan.offset_width = 2;
  plan.name_length = 0;
  const addons::Archive templ = Parse(BgfaArchive(plan));
  // The first payload takes the block at 2048 and this one starts at 4096, so it ends at 2^27 -
  // 2047. Aligned up that is 2^27, or 65536 units of 2048, one more than two bytes can count. One
  // byte less would end on 2^27 - 2048, unit 65535, and still fit.
  const uint64_t big = (uint64_t(1) << 27) - 4096 - 2048 + 1;
  const addons::Source payload = addons::BytesSource(Pattern(size_t(big), 5));
  std::vector<addons::NewEntry> entries = {Stored("a", "x"), addons::SourceEntry(payload, "b", "TEXT")};
  const std::string built = addons::BuildArchive(entries, templ);
  // Makes sure the growth really happened; without it the comparison below would pass on an
  // ordinary layout.
  ASSERT_EQ(uint8_t(built[35]), 3);
  // The archive is about 128 MB, so the output is compared as it passes and no second copy is
  // held.
  MatchingBuffer matching(built);
  std::ostream out(&matching);
  ASSERT_TRUE(addons::WriteArchive(entries, templ, out));
  EXPECT_EQ(matching.count(), built.size());
  EXPECT_EQ(matching.mismatch(), std::nullopt);
  EXPECT_EQ(entries[1].offset, 4096u);
}

TEST_F(WrittenArchives, AFailingStreamStopsTheWriting) {
  const addons::Archive outer = Outer();
  // The limit of 10 cuts the head itself. Even the largest is too small for the whole archive,
  // since big.bin alone has 3 << 20 bytes and the head comes on top.
  for (const uint64_t limit : {uint64_t(10), uint64_t(3000), uint64_t(1) << 20, uint64_t(3) << 20}) {
    SCOPED_TRACE(limit);
    std::vector<addons::NewEntry> entries;
    for (const addons::Entry& e : outer.entries) entries.push_back(addons::StoredRange(outer, e));
    entries.push_back(Stored("tail", std::string(4096, 't')));
    FailingBuffer failing(limit);
    std::ostream out(&failing);
    EXPECT_FALSE(addons::WriteArchive(entries, outer, out));
    EXPECT_TRUE(out.fail());
    EXPECT_EQ(failing.taken(), limit);
    // A short write leaves the stream bad, and std::ostream::write doesn't reach the buffer of a
    // bad stream. A count above 0 would mean that the error state had been cleared and writing
    // resumed.
    EXPECT_EQ(failing.tried_after_failing(), 0);
  }
}

TEST_F(WrittenArchives, SourcesThatCantBeReadFail) {
  const addons::Archive outer = Outer();
  // A range outside its source fails before anything is written, as
  // BuildArchive fails.
  std::vector<addons::NewEntry> past = {Stored("a", "1"), addons::StoredRange(outer, outer.entries[0])};
  // The entry starts after the head of outer.big, so a size equal to the whole file runs past its
  // end by the entry's own offset.
  past[1].stored_size = outer.source.length;
  std::ostringstream out;
  const std::string failure = FailureText([&] { (void)addons::WriteArchive(past, outer, out); });
  EXPECT_NE(failure.find("a read past the end ("), std::string::npos) << failure;
  EXPECT_EQ(failure, FailureText([&] { addons::BuildArchive(past, outer); }));
  // The valid entry stands first, yet neither it nor the head may be written.
  EXPECT_TRUE(out.str().empty());

  // A file that can't be read any more when its turn comes.
  std::vector<addons::NewEntry> closed = {Stored("a", "1"),
                                          addons::SourceEntry(addons::OpenFile(folder_.path() / "loose.bin"), "b", "DATA")};
  // Closes the stream that the entry's Source shares. The range check still passes, as it needs
  // only the window's stored length, so the failure comes at the first read, after the head and
  // the payload of "a".
  closed[1].stored_in->file->close();
  std::ostringstream partial;
  EXPECT_EQ(FailureText([&] { (void)addons::WriteArchive(closed, outer, partial); }), "it couldn't be read");
}

// The name is stored in upper case, while the key equals that of the lower-case spelling. The
// payload stays empty because the bytes remain in the Source, and stored_size is its full length
// of 7.
TEST(SourceEntry, NamesItsWholeSource) {
  const addons::NewEntry entry = addons::SourceEntry(addons::BytesSource("payload"), "art\\Logo.dds", "PICT");
  EXPECT_EQ(entry.flags, 0x10);
  EXPECT_EQ(entry.tag, "PICT");
  EXPECT_EQ(entry.name, "ART\\LOGO.DDS");
  EXPECT_EQ(entry.key, addons::KeyOf("art\\logo.dds"));
  EXPECT_TRUE(entry.payload.empty());
  EXPECT_EQ(entry.stored_size, 7u);
  EXPECT_EQ(entry.stored_at, 0u);
  EXPECT_EQ(entry.extra_size, 0u);
  ASSERT_TRUE(entry.stored_in.has_value());
  EXPECT_EQ(addons::ReadRange(*entry.stored_in, 0, 7), "payload");
}

}  // namespace
