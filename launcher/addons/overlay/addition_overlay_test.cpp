// Overlays as written, and as the host program reads them: the head and its
// alignment, the extended table (replacement in place, appended entries and
// tags, sorting), the refusals and the failures of the move.
#include "launcher/addons/overlay/addition_overlay.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>

#include "launcher/addons/archive/byte_routines.h"
#include "launcher/addons/archive/test_support/failure_text.h"
#include "launcher/addons/overlay/test_support/host_view.h"
#include "tests/support/bgfa_writer.h"
#include "tests/support/run_program.h"

namespace {

namespace fs = std::filesystem;
using testkit::BgfaEntry;
using testkit::BgfaPlan;
using testkit::FailureText;
using testkit::ReadWholeFile;
using testkit::WriteWholeFile;

// Both sides of one write. The host view needs the base next to the overlay, since the overlay
// doesn't repeat the base's payloads.
struct Written {
  std::string base;
  std::string overlay;
  std::map<std::string, uint64_t> offsets;
};

// Three entries under one tag, with fields four bytes wide so that additions fit. The tests that
// need a narrow, sorted or doubled archive change their own copy.
BgfaPlan ThreeFiles() {
  BgfaPlan plan;
  plan.tags = {"TEXT"};
  plan.offset_width = 4;
  plan.stored_width = 4;
  plan.extra_width = 4;
  plan.name_length = 16;
  plan.entries = {BgfaEntry{.name = "ALPHA.TXT", .payload = "alpha bytes"},
                  BgfaEntry{.name = "BETA.TXT", .payload = "beta bytes"},
                  BgfaEntry{.name = "GAMMA.TXT", .payload = std::string(3000, 'g')}};
  return plan;
}

// The last argument, false, asks for no packing, so the payload goes in as given.
addons::NewEntry Stored(const std::string& name, const std::string& bytes, const std::string& tag = "TEXT") {
  return addons::MakeEntry(bytes, name, tag, false);
}

uint64_t Number(const std::string& bytes, uint64_t at, unsigned width) {
  return addons::ReadNumber(bytes, at, width);
}

class Overlay : public ::testing::Test {
 protected:
  fs::path base_file() const { return temp_.path() / "qkl_test.big"; }
  fs::path overlay_file() const { return temp_.path() / "addons" / "qkl_test.add"; }

  // The base archive, lengthened with 'x' bytes to `size` when that is given.
  std::string Base(const BgfaPlan& plan, uint64_t size = 0) {
    std::string base = testkit::BgfaArchive(plan);
    if (size) {
      // A `size` below the archive's own would make resize cut off real bytes. The 'x' bytes
      // belong to no entry; they let a test choose the base's end to the byte.
      EXPECT_LE(base.size(), size);
      base.resize(size, 'x');
    }
    WriteWholeFile(base_file(), base);
    fs::create_directories(overlay_file().parent_path());
    return base;
  }

  // `base` must be the bytes that Base() has already put in base_file(): WriteAddition reads the
  // file, and the argument is just kept for the host view.
  Written Write(const std::string& base, const std::vector<addons::NewEntry>& entries) {
    Written w;
    w.base = base;
    addons::WriteAddition(overlay_file(), base_file(), entries, w.offsets);
    w.overlay = ReadWholeFile(overlay_file());
    return w;
  }

  // The extended archive as the host reads it, parsed by the Addons reader.
  addons::Archive Extended(const Written& w) {
    // A refusal is recorded as a failure and an empty source parsed instead, so that the empty
    // optional is never read.
    std::optional<testkit::HostView> view = testkit::HostExtendedArchive(w.base, w.overlay);
    if (!view) ADD_FAILURE() << "the host refuses the overlay";
    return addons::Archive(addons::BytesSource(view ? view->combined : std::string()));
  }

  testkit::TempFolder temp_;
};

// 4096 is already a multiple of 2048 and stays; 4097 is rounded up to 3 * 2048 = 6144, which
// leaves a gap of 2047 bytes after the base.
TEST_F(Overlay, HeadAlignmentAndBandsForBasesOf4096And4097Bytes) {
  struct Case {
    uint64_t base_size;
    uint64_t aligned;
  };
  for (const Case c : {Case{4096, 4096}, Case{4097, 6144}}) {
    SCOPED_TRACE(c.base_size);
    const std::string base = Base(ThreeFiles(), c.base_size);
    // 2500 bytes take two blocks of 2048, so the payload after them starts at 4096 in the area.
    // The lower-case name below finds BETA.TXT, as keys don't depend on letter case.
    const addons::NewEntry fresh = Stored("NEW\\ONE.TXT", std::string(2500, 'n'));
    const addons::NewEntry beta = Stored("beta.txt", "new beta");
    const Written w = Write(base, {fresh, beta});

    // The head is 88 bytes: the signature, the base's length at 8, that length rounded up at 16,
    // and from 24 a 64-byte archive header. The area after it is filled up to whole blocks.
    EXPECT_EQ(w.overlay.substr(0, 8), "VOSKADD1");
    EXPECT_EQ(Number(w.overlay, 8, 8), c.base_size);
    EXPECT_EQ(Number(w.overlay, 16, 8), c.aligned);
    EXPECT_GT(w.overlay.size(), 88u);
    EXPECT_EQ((w.overlay.size() - 88) % 2048, 0u);
    // The head's header: patched numbers, every other byte the base's.
    const std::string header = w.overlay.substr(24, 64);
    EXPECT_EQ(Number(header, 8, 4), 5u);
    EXPECT_EQ(Number(header, 12, 4), 4u);
    const uint64_t table_at = Number(header, 16, 8);
    EXPECT_GE(table_at, c.aligned);
    EXPECT_EQ((table_at - c.aligned) % 2048, 0u);
    EXPECT_EQ(Number(header, 40, 4), 1u);
    // The list passes over bytes 8 to 31 and 40 to 43, where the changed numbers lie.
    for (size_t i : {0, 1, 2, 3, 4, 5, 6, 7, 32, 33, 34, 35, 36, 37, 38, 39, 44, 45, 48, 63}) {
      EXPECT_EQ(header[i], base[i]) << "header byte " << i;
    }
    // Offsets: where the payloads are, on multiples of 2048.
    ASSERT_EQ(w.offsets.size(), 2u);
    EXPECT_EQ(w.offsets.at(fresh.key), c.aligned);
    EXPECT_EQ(w.offsets.at(beta.key), c.aligned + 4096);
    EXPECT_EQ(w.overlay.substr(88 + 4096, 8), "new beta");

    std::optional<testkit::HostView> view = testkit::HostExtendedArchive(w.base, w.overlay);
    ASSERT_TRUE(view);
    // The host's archive is the base, zeros up to the rounded length, then the overlay without its
    // head. The head's 64-byte header stands in for the base's first 64 bytes.
    EXPECT_EQ(view->combined.size(), c.aligned + w.overlay.size() - 88);
    EXPECT_EQ(view->combined.substr(0, 64), header);
    EXPECT_EQ(view->combined.substr(64, c.base_size - 64), base.substr(64));
    EXPECT_EQ(view->combined.substr(c.base_size, c.aligned - c.base_size),
              std::string(c.aligned - c.base_size, '\0'));

    const addons::Archive extended(addons::BytesSource(view->combined));
    // Three entries and one new one. BETA.TXT keeps its place in the table although its payload
    // now lies behind that of NEW\ONE.TXT.
    ASSERT_EQ(extended.entries.size(), 4u);
    EXPECT_EQ(addons::UnpackEntry(extended, extended.entries[0]), "alpha bytes");
    EXPECT_EQ(extended.entries[1].offset, c.aligned + 4096);
    EXPECT_EQ(addons::UnpackEntry(extended, extended.entries[1]), "new beta");
    EXPECT_EQ(addons::UnpackEntry(extended, extended.entries[2]), std::string(3000, 'g'));
    EXPECT_EQ(extended.entries[3].name, "NEW\\ONE.TXT");
    EXPECT_EQ(addons::UnpackEntry(extended, extended.entries[3]), std::string(2500, 'n'));
    // The old payload is still in the base part, unreferenced.
    EXPECT_NE(view->combined.find("beta bytes"), std::string::npos);
  }
}

TEST_F(Overlay, NoNewEntriesRewritesTheBaseTableAtTheStartOfTheArea) {
  const std::string base = Base(ThreeFiles(), 5000);
  const Written w = Write(base, {});
  EXPECT_TRUE(w.offsets.empty());
  // 5000 rounds up to 6144. With no payloads the table starts the area and fits one block, so the
  // file is 88 + 2048 bytes.
  EXPECT_EQ(w.overlay.size(), 88u + 2048);
  EXPECT_EQ(Number(w.overlay, 24 + 16, 8), 6144u);
  const addons::Archive original(addons::BytesSource(base));
  const addons::Archive extended = Extended(w);
  ASSERT_EQ(extended.entries.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(extended.entries[i].key, original.entries[i].key);
    EXPECT_EQ(extended.entries[i].offset, original.entries[i].offset);
    EXPECT_EQ(addons::UnpackEntry(extended, extended.entries[i]),
              addons::UnpackEntry(original, original.entries[i]));
  }
  // The table written into the area is the base's own.
  EXPECT_EQ(w.overlay.substr(88, size_t(Number(base, 24, 8))),
            base.substr(size_t(Number(base, 16, 8)), size_t(Number(base, 24, 8))));
}

TEST_F(Overlay, ReplacementIsInPlaceAndHitsTheLastBaseEntryOfAKey) {
  BgfaPlan plan = ThreeFiles();
  // A second entry under the key of ALPHA.TXT, with other bytes, so that the checks can tell which
  // of the two was replaced.
  plan.entries.push_back(BgfaEntry{.name = "ALPHA-TWO", .key = testkit::BgfaKey("ALPHA.TXT"),
                                   .payload = "second alpha"});
  const std::string base = Base(plan);
  // Two additions share one key: the later one wins, in the table and in `offsets`. It takes the
  // last base entry of that key, index 3, with name and payload, and leaves index 0 alone.
  const Written w = Write(base, {Stored("alpha.txt", "first new"), Stored("ALPHA.TXT", "second new"),
                                 Stored("GAMMA.TXT", "new gamma", "PICT")});
  const addons::Archive extended = Extended(w);
  ASSERT_EQ(extended.entries.size(), 4u);  // the count stays
  EXPECT_EQ(addons::UnpackEntry(extended, extended.entries[0]), "alpha bytes");
  EXPECT_EQ(addons::UnpackEntry(extended, extended.entries[1]), "beta bytes");
  EXPECT_EQ(extended.entries[2].tag, "PICT");
  EXPECT_EQ(extended.entries[2].name, "GAMMA.TXT");
  EXPECT_EQ(addons::UnpackEntry(extended, extended.entries[2]), "new gamma");
  EXPECT_EQ(extended.entries[3].name, "ALPHA.TXT");
  EXPECT_EQ(addons::UnpackEntry(extended, extended.entries[3]), "second new");
  EXPECT_EQ(w.offsets.at(addons::KeyOf("ALPHA.TXT")), extended.entries[3].offset);
  // A tag new to the base joins the end of the list.
  EXPECT_EQ(extended.tags, (std::vector<std::string>{"TEXT", "PICT"}));
}

TEST_F(Overlay, ASortedBaseIsSortedAgainStably) {
  BgfaPlan plan = ThreeFiles();
  // The plan says sorted, so its entries are put in key order here, the eight key bytes read as
  // one number.
  plan.sorted = 1;
  std::sort(plan.entries.begin(), plan.entries.end(), [](const BgfaEntry& a, const BgfaEntry& b) {
    return Number(testkit::BgfaKey(a.name), 0, 8) < Number(testkit::BgfaKey(b.name), 0, 8);
  });
  const std::string base = Base(plan);
  std::vector<addons::NewEntry> entries;
  for (const char* name : {"ZULU", "YANKEE", "XRAY", "WHISKEY", "BETA.TXT"}) {
    entries.push_back(Stored(name, std::string("new ") + name));
  }
  const Written w = Write(base, entries);
  const addons::Archive extended = Extended(w);
  // Three base entries and four new names; BETA.TXT replaces, so it isn't counted again.
  ASSERT_EQ(extended.entries.size(), 7u);
  for (size_t i = 1; i < extended.entries.size(); ++i) {
    EXPECT_LT(Number(extended.entries[i - 1].key, 0, 8), Number(extended.entries[i].key, 0, 8));
  }
  for (const addons::Entry& entry : extended.entries) {
    // Where an entry lands depends on its key, so payloads are looked up by name: each must have
    // moved together with its table row.
    const std::map<std::string, std::string> expected = {
        {"ALPHA.TXT", "alpha bytes"}, {"BETA.TXT", "new BETA.TXT"}, {"XRAY", "new XRAY"}};
    const auto want = expected.find(entry.name);
    if (want != expected.end()) {
      EXPECT_EQ(addons::UnpackEntry(extended, entry), want->second);
    }
  }
}

TEST_F(Overlay, TheHostIgnoresTheOverlayOnceTheBaseChangesSize) {
  const std::string base = Base(ThreeFiles());
  const Written w = Write(base, {Stored("NEW", "new")});
  EXPECT_TRUE(testkit::HostExtendedArchive(base, w.overlay));
  // The head records the base's length, so one byte more is enough for the host to go without the
  // overlay. 87 bytes is one short of a whole head.
  EXPECT_FALSE(testkit::HostExtendedArchive(base + "x", w.overlay));
  EXPECT_FALSE(testkit::HostExtendedArchive(base, w.overlay.substr(0, 87)));
}

TEST_F(Overlay, WidthsThatCantHoldTheAdditionsAreRefusedBeforeWriting) {
  struct Case {
    const char* what;
    void (*change)(BgfaPlan&);
    addons::NewEntry entry;
  };
  // Each case narrows one field of the base. Shift 12 counts offsets in steps of 4096, too coarse
  // for payloads on multiples of 2048; one byte of stored size ends at 255, and the entry has 256;
  // PICT would be the second tag, and an index of width 0 can't tell it from TEXT.
  const Case cases[] = {
      {"shift 12", [](BgfaPlan& p) { p.shift = 12; }, Stored("NEW", "new")},
      {"offset width 1", [](BgfaPlan& p) { p.offset_width = 1; }, Stored("NEW", "new")},
      {"offset width 2, shift 0, past 64 KiB", [](BgfaPlan& p) { p.offset_width = 2; },
       Stored("NEW", std::string(70000, 'b'))},
      {"stored width 1", [](BgfaPlan& p) { p.stored_width = 1; }, Stored("NEW", std::string(256, 's'))},
      {"extra width 0", [](BgfaPlan& p) { p.extra_width = 0; },
       addons::MakeEntry(std::string(4000, 'z'), "NEW", "TEXT", true)},
      {"tag-index width 0", [](BgfaPlan& p) { p.tag_index_width = 0; }, Stored("NEW", "new", "PICT")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BgfaPlan plan = ThreeFiles();
    c.change(plan);
    if (plan.shift) {
      for (BgfaEntry& e : plan.entries) e.offset.reset();
    }
    Base(plan);
    // An earlier overlay must come through untouched: the refusal comes while planning, before a
    // side file is made or `offsets` filled.
    WriteWholeFile(overlay_file(), "the old overlay");
    std::map<std::string, uint64_t> offsets;
    EXPECT_EQ(FailureText([&] { addons::WriteAddition(overlay_file(), base_file(), {c.entry}, offsets); }),
              "an archive can't hold the additions");
    EXPECT_EQ(ReadWholeFile(overlay_file()), "the old overlay");
    EXPECT_FALSE(fs::exists(addons::SideFile(overlay_file())));
    EXPECT_TRUE(offsets.empty());
  }
  // The same base with room enough is written.
  BgfaPlan plan = ThreeFiles();
  plan.offset_width = 3;
  // Two bytes of stored size reach 65535, exactly the payload's length, so this is the largest
  // entry such a base takes.
  plan.stored_width = 2;
  Base(plan);
  std::map<std::string, uint64_t> offsets;
  EXPECT_EQ(FailureText([&] {
              addons::WriteAddition(overlay_file(), base_file(), {Stored("NEW", std::string(65535, 'b'))},
                                    offsets);
            }),
            "");
}

TEST_F(Overlay, AMissingBaseWritesNothing) {
  // The folder exists here, so the base is the one thing missing. It is read before the side file
  // is opened, which is why neither file appears; the message names the file without its folder.
  fs::create_directories(overlay_file().parent_path());
  std::map<std::string, uint64_t> offsets;
  EXPECT_EQ(FailureText([&] { addons::WriteAddition(overlay_file(), base_file(), {}, offsets); }),
            "a file can't be read: qkl_test.big");
  EXPECT_FALSE(fs::exists(overlay_file()));
  EXPECT_FALSE(fs::exists(addons::SideFile(overlay_file())));
}

TEST_F(Overlay, ATargetHeldOpenKeepsTheOldOverlay) {
  const std::string base = Base(ThreeFiles());
  WriteWholeFile(overlay_file(), "the old overlay");
  // The game holds its overlay open, sharing read and write but not delete.
  HANDLE held = CreateFileW(overlay_file().c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                            nullptr, OPEN_EXISTING, 0, nullptr);
  // Without the handle the target would be free to replace and the checks would show nothing, so
  // the test stops here.
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  std::map<std::string, uint64_t> offsets;
  const std::string failure =
      FailureText([&] { addons::WriteAddition(overlay_file(), base_file(), {Stored("NEW", "new")}, offsets); });
  CloseHandle(held);
  // The move fails after the side file was written; the side file is removed, and `offsets` is
  // filled in only after the move, so it stays empty.
  EXPECT_EQ(failure, "an addition couldn't be put in place (is the game running?)");
  EXPECT_EQ(ReadWholeFile(overlay_file()), "the old overlay");
  EXPECT_FALSE(fs::exists(addons::SideFile(overlay_file())));
  EXPECT_TRUE(offsets.empty());

  // Once the game lets go the next write replaces it.
  const Written w = Write(base, {Stored("NEW", "new")});
  EXPECT_EQ(w.overlay.substr(0, 8), "VOSKADD1");
  EXPECT_EQ(w.offsets.size(), 1u);
}

}  // namespace
