// Whole archives written to a file: the bytes BuildArchive makes, an old
// file replaced, and failures that keep the old file and leave no side file.
#include "launcher/addons/overlay/archive_file.h"

#include <gtest/gtest.h>

#include "launcher/addons/archive/test_support/failure_text.h"
#include "launcher/addons/overlay/side_file.h"
#include "tests/support/bgfa_writer.h"
#include "tests/support/run_program.h"

namespace {

namespace fs = std::filesystem;
using testkit::FailureText;
using testkit::ReadWholeFile;
using testkit::WriteWholeFile;

// The source archive on disk pairs a small zlib entry with a large plain one, so a rebuild has to
// carry over both compressed and uncompressed payloads.
class ArchiveFile : public ::testing::Test {
 protected:
  void SetUp() override {
    testkit::BgfaPlan plan;
    plan.shift = 11;
    plan.sorted = 1;
    plan.entries = {testkit::BgfaEntry{.name = "readme.txt", .payload = std::string(5000, 'r'), .zlib = true},
                    testkit::BgfaEntry{.name = "big.bin", .payload = std::string((2 << 20) + 5, 'b')}};
    WriteWholeFile(source_path(), testkit::BgfaArchive(plan));
  }
  fs::path source_path() const { return temp_.path() / "source.big"; }
  fs::path target() const { return temp_.path() / "rebuilt.big"; }

  // The source archive's entries named in place, with one made entry.
  static std::vector<addons::NewEntry> Entries(const addons::Archive& archive) {
    std::vector<addons::NewEntry> entries;
    // These entries refer to ranges of the archive's own file, so the archive has to stay open
    // until the list has been written.
    for (const addons::Entry& e : archive.entries) entries.push_back(addons::StoredRange(archive, e));
    entries.push_back(addons::MakeEntry("added", "added.txt", "TEXT", false));
    return entries;
  }

  testkit::TempFolder temp_;
};

TEST_F(ArchiveFile, WritesWhatBuildArchiveBuildsOverAnOldFile) {
  WriteWholeFile(target(), "an old file, longer than nothing");
  std::string built;
  {
    const addons::Archive source(addons::OpenFile(source_path()));
    std::vector<addons::NewEntry> for_memory = Entries(source);
    built = addons::BuildArchive(for_memory, source);
    // WriteArchiveFile takes its list by non-const reference, so each writer gets a fresh list and
    // neither depends on what the other did to its own.
    std::vector<addons::NewEntry> for_file = Entries(source);
    EXPECT_EQ(FailureText([&] { addons::WriteArchiveFile(target(), for_file, source); }), "");
  }
  // Comparing inside EXPECT_TRUE keeps a mismatch from printing two strings of over 2 MiB each.
  EXPECT_TRUE(ReadWholeFile(target()) == built);
  EXPECT_FALSE(fs::exists(addons::SideFile(target())));
  const addons::Archive back(addons::OpenFile(target()));
  // Unpacking from the written file shows that the table's offsets and sizes lead to the right
  // payloads, which equal bytes alone wouldn't prove if both builders were wrong.
  EXPECT_EQ(addons::UnpackEntry(back, *addons::FindEntry(back, "readme.txt")), std::string(5000, 'r'));
  EXPECT_EQ(addons::UnpackEntry(back, *addons::FindEntry(back, "big.bin")).size(), (2u << 20) + 5);
  EXPECT_EQ(addons::UnpackEntry(back, *addons::FindEntry(back, "added.txt")), "added");
}

TEST_F(ArchiveFile, ASourceThatFailsKeepsTheOldFile) {
  WriteWholeFile(target(), "old");
  const addons::Archive source(addons::OpenFile(source_path()));
  std::vector<addons::NewEntry> entries = Entries(source);
  entries.push_back(addons::SourceEntry(addons::OpenFile(source_path()), "copy.big", "TEXT"));
  // The last entry has its own opening of the source, so closing it breaks that entry while the
  // earlier ones stay readable. The failure is raised inside the write callback and passes through
  // WriteThroughSideFile with its own text, not the full-drive one.
  entries.back().stored_in->file->close();
  EXPECT_EQ(FailureText([&] { addons::WriteArchiveFile(target(), entries, source); }), "it couldn't be read");
  EXPECT_EQ(ReadWholeFile(target()), "old");
  EXPECT_FALSE(fs::exists(addons::SideFile(target())));
}

// The archive being read can't be replaced while it is open: the move
// fails and the archive stays whole.
TEST_F(ArchiveFile, TheFileReadFromStaysWhole) {
  const std::string before = ReadWholeFile(source_path());
  const addons::Archive source(addons::OpenFile(source_path()));
  std::vector<addons::NewEntry> entries = Entries(source);
  // Source and target are the same path. The side file beside it is completed first, reading from
  // the open archive, and then the move is refused.
  EXPECT_EQ(FailureText([&] { addons::WriteArchiveFile(source_path(), entries, source); }),
            "an addition couldn't be put in place");
  EXPECT_TRUE(ReadWholeFile(source_path()) == before);
  EXPECT_FALSE(fs::exists(addons::SideFile(source_path())));
}

}  // namespace
