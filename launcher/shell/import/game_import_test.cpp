// The copy of a disc into the game's folder: byte-identical files, the room
// check, failures and stops that leave no half-made game behind, and the
// removal of an old game.part that never follows a link, and a move into
// place that keeps failing.
#include <gmock/gmock.h>

#include "launcher/shell/folders/file_tools.h"
#include "launcher/shell/import/game_import_table.h"
#include "launcher/shell/test_support/iso_watcher_fixture.h"
#include "launcher/shell/disc/xbox_image.h"
#include "runtime/log/text_convert.h"

namespace {

using testkit::ReadWholeFile;
using testkit::XdvdfsWriter;

std::string ReadImageFile(iso::XboxImage& image, const iso::File& file) {
  std::vector<uint8_t> bytes;
  EXPECT_TRUE(image.ReadAt(file.offset, bytes, file.size));
  return std::string(bytes.begin(), bytes.end());
}

// Two disc names, "É" and "é" before `rest`, in the code page disc names are
// read in: distinct on the disc, one name for Windows. False for a code page
// without them.
bool NamesDifferingInCaseBeyondAscii(const std::string& rest, std::string* upper, std::string* lower) {
  if (GetACP() == CP_UTF8) {
    *upper = "\xC3\x89" + rest, *lower = "\xC3\xA9" + rest;
  } else if (GetACP() == 1252) {
    *upper = "\xC9" + rest, *lower = "\xE9" + rest;
  } else {
    return false;
  }
  return true;
}

TEST_F(IsoWatcherTest, DroppedImageOfGameABecomesItsGameFolderByteForByte) {
  const auto image_path = WriteGame(DropFolder() / L"whatever name.iso");
  watcher_->SetWanted("vosk12", true);
  watcher_->SetWanted("dravik12", true);
  StartAndScan();

  EXPECT_EQ(watcher_->TakeImported(), "vosk12");
  EXPECT_FALSE(watcher_->TakeImported());
  const ImportStatus status = watcher_->Status("vosk12");
  EXPECT_FALSE(status.busy);
  EXPECT_EQ(status.progress, 1.0f);
  EXPECT_EQ(status.text, "");
  EXPECT_EQ(watcher_->Message(), "");
  EXPECT_FALSE(std::filesystem::exists(PartFolder(L"vosk12")));

  iso::XboxImage image;
  std::string error;
  ASSERT_TRUE(image.Open(image_path, error)) << error;
  ASSERT_EQ(image.files.size(), 5u);
  size_t copied = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(GameFolder(L"vosk12"))) {
    if (entry.is_regular_file()) ++copied;
  }
  EXPECT_EQ(copied, image.files.size());
  for (const iso::File& file : image.files) {
    const auto copy = GameFolder(L"vosk12") / std::filesystem::path(file.path).make_preferred();
    EXPECT_TRUE(ReadWholeFile(copy) == ReadImageFile(image, file)) << file.path;
  }
  // Game B is still wanted; the image itself is unchanged.
  Handle([&] { watcher_->Rescan(); });
  EXPECT_FALSE(watcher_->TakeImported());
}

TEST_F(IsoWatcherTest, ChosenImageOfGameBIsImported) {
  const auto image = WriteGame(folder_.path() / L"b.iso", testkit::kTitleGameB);
  watcher_->SetWanted("dravik12", true);
  StartAndScan();
  Handle([&] { watcher_->ImportChosen(image); });
  EXPECT_EQ(watcher_->TakeImported(), "dravik12");
  EXPECT_EQ(ReadWholeFile(GameFolder(L"dravik12") / L"readme.txt"), "the disc's own text");
}

TEST_F(IsoWatcherTest, NotEnoughRoomWhenTheListingNeedsMoreThanTheDisk) {
  // Many listed files share one sparse 4 GB range of the image, so the
  // listing totals more than the drive holds without using any space.
  std::filesystem::create_directories(Base());
  uint64_t available = 0;
  ASSERT_TRUE(AvailableSpace(Base(), &available));
  const uint64_t each = 0xFFFFF000;
  const uint64_t count = available / each + 1;
  XdvdfsWriter writer;
  writer.AddDefaultXex(testkit::kTitleGameA);
  writer.AddSizedFile("big/0.bin", each, testkit::Fill::kHole);
  writer.PlaceAtSector("big/0.bin", 1000);
  for (uint64_t i = 1; i < count; ++i) {
    const std::string path = "big/" + std::to_string(i) + ".bin";
    writer.AddSizedFile(path, each, testkit::Fill::kHole);
    writer.PlaceAtSector(path, 1000);
  }
  Write(writer, DropFolder() / L"huge.iso");
  watcher_->SetWanted("vosk12", true);
  StartAndScan();

  const uint64_t total = count * each + 256;
  const ImportStatus status = watcher_->Status("vosk12");
  EXPECT_FALSE(status.busy);
  EXPECT_EQ(status.progress, 0.0f);
  EXPECT_EQ(status.text, "Not enough room: " + std::to_string((total >> 30) + 1) + " GB are needed.");
  EXPECT_FALSE(std::filesystem::exists(PartFolder(L"vosk12")));
  EXPECT_FALSE(std::filesystem::exists(GameFolder(L"vosk12")));
  EXPECT_FALSE(watcher_->TakeImported());
}

TEST_F(IsoWatcherTest, StopDuringTheCopyLeavesNoGameAndTheGameWanted) {
  // The file is as big as the drive allows, so the copy is still running
  // when the stop comes; the room check must not refuse it.
  std::filesystem::create_directories(Base());
  uint64_t available = 0;
  ASSERT_TRUE(AvailableSpace(Base(), &available));
  const uint64_t size = std::min<uint64_t>(0xFFFFF000, available / 3) & ~uint64_t{0xFFF};
  if (size < (uint64_t{256} << 20)) GTEST_SKIP() << "only " << available << " bytes free";
  XdvdfsWriter writer;
  writer.AddDefaultXex(testkit::kTitleGameA);
  writer.AddSizedFile("huge.bin", size, testkit::Fill::kHole);
  Write(writer, DropFolder() / L"a.iso");
  watcher_->SetWanted("vosk12", true);
  watcher_->Start(Base());
  ASSERT_TRUE(WaitFor([&] {
    const ImportStatus now = watcher_->Status("vosk12");
    return now.progress > 0 || !now.text.empty();
  }));
  ASSERT_EQ(watcher_->Status("vosk12").text, "");
  watcher_->Stop();
  const ImportStatus status = watcher_->Status("vosk12");
  EXPECT_FALSE(status.busy);
  EXPECT_EQ(status.progress, 0.0f);
  EXPECT_EQ(status.text, "");
  EXPECT_FALSE(std::filesystem::exists(PartFolder(L"vosk12")));
  EXPECT_FALSE(std::filesystem::exists(GameFolder(L"vosk12")));
  EXPECT_FALSE(watcher_->TakeImported());
}

TEST_F(IsoWatcherTest, AFailedWriteLeavesNoGameFolderAndNoPart) {
  // A file and a folder whose names differ only in the case of a letter
  // beyond ASCII: distinct on the disc, one name for Windows, so the file in
  // the folder cannot be written.
  std::string upper, lower;
  if (!NamesDifferingInCaseBeyondAscii("data", &upper, &lower)) {
    GTEST_SKIP() << "code page " << GetACP();
  }
  XdvdfsWriter writer;
  AddGameFiles(writer);
  writer.AddFile(upper, "a file");
  writer.AddFile(lower + "/inner.bin", "in a folder");
  Write(writer, DropFolder() / L"a.iso");
  watcher_->SetWanted("vosk12", true);
  StartAndScan();
  const ImportStatus status = watcher_->Status("vosk12");
  EXPECT_FALSE(status.busy);
  EXPECT_EQ(status.progress, 0.0f);
  EXPECT_EQ(status.text, "A file couldn't be written. Is the drive full?") << watcher_->Message();
  EXPECT_FALSE(std::filesystem::exists(PartFolder(L"vosk12")));
  EXPECT_FALSE(std::filesystem::exists(GameFolder(L"vosk12")));
  EXPECT_FALSE(watcher_->TakeImported());
}

TEST_F(IsoWatcherTest, TwoFilesWithOneWindowsNameFailInsteadOfOverwritingEachOther) {
  // Two files whose names differ only in the case of a letter beyond ASCII:
  // the second must not silently replace the first in the game folder.
  std::string upper, lower;
  if (!NamesDifferingInCaseBeyondAscii("data.bin", &upper, &lower)) {
    GTEST_SKIP() << "code page " << GetACP();
  }
  XdvdfsWriter writer;
  AddGameFiles(writer);
  writer.AddFile(upper, "the first file");
  writer.AddFile(lower, "the second file");
  Write(writer, DropFolder() / L"a.iso");
  watcher_->SetWanted("vosk12", true);
  StartAndScan();
  EXPECT_EQ(watcher_->Status("vosk12").text, "A file couldn't be written. Is the drive full?")
      << watcher_->Message();
  EXPECT_FALSE(std::filesystem::exists(PartFolder(L"vosk12")));
  EXPECT_FALSE(std::filesystem::exists(GameFolder(L"vosk12")));
  EXPECT_FALSE(watcher_->TakeImported());
}

TEST_F(IsoWatcherTest, AnOldPartThatCannotBeClearedIsNotMixedIntoTheGame) {
  // A file of an earlier attempt held open by another program stays; the
  // import must not copy around it and move the mixture into place.
  std::filesystem::create_directories(PartFolder(L"vosk12"));
  const auto stale = PartFolder(L"vosk12") / L"stale.bin";
  testkit::WriteWholeFile(stale, "old");
  HANDLE held = CreateFileW(stale.wstring().c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  WriteGame(DropFolder() / L"a.iso");
  watcher_->SetWanted("vosk12", true);
  StartAndScan();
  CloseHandle(held);
  const ImportStatus status = watcher_->Status("vosk12");
  EXPECT_FALSE(status.busy);
  EXPECT_EQ(status.text,
            "Couldn't make the folder " + WideToUtf8((Base() / L"vosk12").wstring()));
  EXPECT_FALSE(std::filesystem::exists(GameFolder(L"vosk12")));
  EXPECT_FALSE(watcher_->TakeImported());
}

TEST_F(IsoWatcherTest, AnOldPartThatIsALinkIsRemovedWithoutTouchingItsTarget) {
  const auto outside = folder_.path() / L"precious";
  std::filesystem::create_directories(outside);
  testkit::WriteWholeFile(outside / L"keep.txt", "mine");
  std::filesystem::create_directories(Base() / L"vosk12");
  if (!CreateSymbolicLinkW(PartFolder(L"vosk12").wstring().c_str(), outside.wstring().c_str(),
                           SYMBOLIC_LINK_FLAG_DIRECTORY)) {
    GTEST_SKIP() << "no directory links here";
  }
  WriteGame(DropFolder() / L"a.iso");
  watcher_->SetWanted("vosk12", true);
  StartAndScan();
  EXPECT_EQ(ReadWholeFile(outside / L"keep.txt"), "mine");
  EXPECT_EQ(watcher_->TakeImported(), "vosk12");
  EXPECT_EQ(ReadWholeFile(GameFolder(L"vosk12") / L"readme.txt"), "the disc's own text");
}

TEST(GameImportTable, TheTestImagesCarryTheConfiguredDigests) {
  // The build's digests default to those of the tests' synthetic default.xex.
  for (const auto& [id, title_id] :
       {std::pair<std::string, uint32_t>{"vosk12", testkit::kTitleGameA},
        {"dravik12", testkit::kTitleGameB}}) {
    const std::string xex = testkit::MakeTitleXex(title_id);
    std::string digest;
    ASSERT_TRUE(Sha256Hex(std::vector<uint8_t>(xex.begin(), xex.end()), &digest));
    EXPECT_EQ(digest, ExpectedXexDigest(id)) << id;
    ASSERT_NE(FindImportGame(title_id), nullptr);
    EXPECT_EQ(FindImportGame(title_id)->id, id);
  }
  EXPECT_EQ(FindImportGame(testkit::kTitleGameA13), nullptr);
}

TEST(GameImportFiles, Sha256OfKnownTexts) {
  std::string hex;
  ASSERT_TRUE(Sha256Hex({'a', 'b', 'c'}, &hex));
  EXPECT_EQ(hex, "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  ASSERT_TRUE(Sha256Hex({}, &hex));
  EXPECT_EQ(hex, "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
}

TEST(GameImportFiles, InsideFolderIsDecidedOnTheWholePath) {
  const std::filesystem::path part = L"C:\\base\\vosk12\\game.part";
  EXPECT_TRUE(IsInsideFolder(part, part / L"a" / L"b.bin"));
  EXPECT_FALSE(IsInsideFolder(part, part));
  EXPECT_FALSE(IsInsideFolder(part, part / L".." / L"game" / L"x"));
  EXPECT_FALSE(IsInsideFolder(part, L"C:\\base\\vosk12\\game.partx\\y"));
  EXPECT_FALSE(IsInsideFolder(part, L"D:\\other"));
}

TEST_F(IsoWatcherTest, APartHeldOpenUntilTheRetriesEndFailsTheMove) {
  XdvdfsWriter writer;
  writer.AddDefaultXex(testkit::kTitleGameA);
  writer.AddSizedFile("huge.bin", 0x10000000, testkit::Fill::kHole);
  Write(writer, DropFolder() / L"a.iso");
  watcher_->SetWanted("vosk12", true);
  watcher_->SetRenameRetry(20, 5);
  watcher_->Start(Base());
  ASSERT_TRUE(WaitFor([&] { return watcher_->Status("vosk12").progress > 0; }));
  // A program with the folder open (and without letting it be deleted).
  HANDLE held = CreateFileW(PartFolder(L"vosk12").wstring().c_str(), GENERIC_READ,
                            FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                            FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  ASSERT_TRUE(WaitFor([&] { return !watcher_->Status("vosk12").busy; }));
  CloseHandle(held);
  const ImportStatus status = watcher_->Status("vosk12");
  if (status.progress == 1.0f) GTEST_SKIP() << "this file system moves folders that are open";
  EXPECT_EQ(status.text, "The files couldn't be moved into place.");
  EXPECT_FALSE(std::filesystem::exists(GameFolder(L"vosk12")));
  EXPECT_FALSE(std::filesystem::exists(PartFolder(L"vosk12") / L"huge.bin"));
  EXPECT_FALSE(watcher_->TakeImported());
}

}  // namespace
