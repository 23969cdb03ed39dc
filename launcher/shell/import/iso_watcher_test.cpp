// The watcher: the drop folder, scans on start and on request, chosen images,
// the messages for images that can't be used, and the order of requests.
#include <gmock/gmock.h>

#include "launcher/addons/discs/identify_disc.h"
#include "launcher/shell/test_support/iso_watcher_fixture.h"

namespace {

using testkit::ReadWholeFile;
using testkit::XdvdfsWriter;

// Spelled out here instead of shared with the watcher, so that a change to the text the user reads
// has to be made on purpose in both places.
const char kReadMe[] =
    "Put your own ISO of VOSK Zevezira 12 and of Dravik KRL 12 (Xbox 360) in this folder and start\r\n"
    "Galvoran. It finds them by itself, whatever their names are, and copies the game's files.\r\n"
    "Afterwards you can take the ISOs out again. The launcher never changes them.\r\n";

TEST_F(IsoWatcherTest, StartMakesTheDropFolderAndKeepsAnEditedReadMe) {
  StartAndScan();
  ASSERT_EQ(ReadWholeFile(DropFolder() / L"READ ME.txt"), kReadMe);
  testkit::WriteWholeFile(DropFolder() / L"READ ME.txt", "my notes");
  // A new watcher is needed because Start takes effect once per object. The assignment destroys
  // the old one, which stops its thread.
  watcher_ = std::make_unique<IsoWatcher>(&FakeAddonsDisc);
  StartAndScan();
  EXPECT_EQ(ReadWholeFile(DropFolder() / L"READ ME.txt"), "my notes");
}

TEST_F(IsoWatcherTest, ScanFindsIsoFilesOnlyInCapitalsToo) {
  // Neither a folder named like an image nor another extension is taken.
  std::filesystem::create_directories(DropFolder() / L"folder.iso");
  WriteGame(DropFolder() / L"a.iso.bak", testkit::kTitleOtherGame);
  WriteGame(DropFolder() / L"b.ISO", testkit::kTitleOtherGame);
  // Without a wanted game the scan would be dropped before it looked at the folder, and no message
  // would appear.
  watcher_->SetWanted("vosk12", true);
  StartAndScan();
  EXPECT_EQ(watcher_->Message(),
            "b.ISO can't be used: it is another game than VOSK Zevezira 12 or Dravik KRL 12.");
}

// One image that must be refused. The name serves both as the image's file name and as the test's
// name, so it may hold only ASCII letters, digits and underscores.
struct Unusable {
  const char* name;
  std::function<void(XdvdfsWriter&)> image;
  std::string message;  // after "<file> can't be used: "; empty: no message at all
};

class UnusableImageTest : public IsoWatcherTest, public ::testing::WithParamInterface<Unusable> {};

TEST_P(UnusableImageTest, GivesItsMessageAndCopiesNothing) {
  const Unusable& c = GetParam();
  // Widens character by character, which is right for ASCII names only.
  const std::wstring file = std::wstring(c.name, c.name + strlen(c.name)) + L".iso";
  XdvdfsWriter writer;
  c.image(writer);
  Write(writer, DropFolder() / file);
  watcher_->SetWanted("vosk12", true);
  watcher_->SetWanted("dravik12", true);
  StartAndScan();
  if (c.message.empty()) {
    EXPECT_EQ(watcher_->Message(), "");
  } else {
    EXPECT_EQ(watcher_->Message(), std::string(c.name) + ".iso can't be used: " + c.message);
  }
  // Not even the game's outer folder may exist: a refused image has to be turned away before
  // anything is made for it.
  for (const wchar_t* id : {L"vosk12", L"dravik12"}) {
    EXPECT_FALSE(std::filesystem::exists(Base() / id));
  }
  // The reason for a refusal belongs in the general message, not on a game's card.
  EXPECT_EQ(watcher_->Status("vosk12").text, "");
  EXPECT_FALSE(watcher_->TakeImported());
}

// Puts any bytes in place of the executable, so a case can vary default.xex alone; the second file
// only makes the disc hold more than that.
void WithXex(XdvdfsWriter& writer, std::string xex) {
  writer.AddFile("default.xex", std::move(xex));
  writer.AddFile("readme.txt", "x");
}

INSTANTIATE_TEST_SUITE_P(
    EachKind, UnusableImageTest,
    ::testing::Values(
        Unusable{"other_game", [](XdvdfsWriter& w) { AddGameFiles(w, testkit::kTitleOtherGame); },
                 "it is another game than VOSK Zevezira 12 or Dravik KRL 12."},
        Unusable{"no_game", [](XdvdfsWriter& w) { WithXex(w, "not an executable"); },
                 "it has no Xbox 360 game on it."},
        // A title update changes default.xex but keeps the title id.
        Unusable{"title_update",
                 [](XdvdfsWriter& w) { WithXex(w, testkit::MakeTitleXex(testkit::kTitleGameA, 512)); },
                 "it is another version of VOSK Zevezira 12 than the one this launcher works "
                 "with (the original disc, without a title update)."},
        Unusable{"title_update_b",
                 [](XdvdfsWriter& w) { WithXex(w, testkit::MakeTitleXex(testkit::kTitleGameB, 4096)); },
                 "it is another version of Dravik KRL 12 than the one this launcher works with "
                 "(the original disc, without a title update)."},
        Unusable{"still_copying",
                 [](XdvdfsWriter& w) {
                   AddGameFiles(w);
                   // The listing now claims 2,147,483,647 bytes for a short text file, far past
                   // the end of this small image, just as when the end of a disc has not been
                   // written yet.
                   w.SetListedSize("readme.txt", 0x7FFFFFFF);
                 },
                 "it isn't complete (still being copied?)."},
        Unusable{"not_a_disc", [](XdvdfsWriter& w) {
                   AddGameFiles(w);
                   // An XDVDFS volume descriptor lies at sector 32, byte 65,536, so an image of
                   // 4096 bytes ends long before it and cannot be recognised as a disc.
                   w.SetImageSize(4096);
                 },
                 "it isn't an Xbox 360 disc image."},
        Unusable{"addons_vosk13", [](XdvdfsWriter& w) { AddGameFiles(w, testkit::kTitleGameA13); },
                 ""}),
    [](const auto& info) { return std::string(info.param.name); });

// With the launcher's own Addons test, the Addons discs in the drop folder
// (also one cut short) bring no message and nothing is copied.
TEST_F(IsoWatcherTest, AddonsDiscsInTheDropFolderBringNoMessage) {
  watcher_ = std::make_unique<IsoWatcher>(&addons::IsAddonsDisc);
  XdvdfsWriter vosk13;
  AddGameFiles(vosk13, testkit::kTitleGameA13);
  vosk13.AddFile("zz/stadiums.bin", std::string(8192, 's'));
  vosk13.ShortenImage(4096);
  Write(vosk13, DropFolder() / L"vosk13.iso");
  XdvdfsWriter dravik09;
  AddGameFiles(dravik09, testkit::kTitleGameB09);
  Write(dravik09, DropFolder() / L"dravik09.iso");
  // Both games are wanted, so the scan really runs and the silence comes from the discs, not from
  // a dropped scan.
  watcher_->SetWanted("vosk12", true);
  watcher_->SetWanted("dravik12", true);
  StartAndScan();
  EXPECT_EQ(watcher_->Message(), "");
  EXPECT_FALSE(std::filesystem::exists(PartFolder(L"vosk12")));
  EXPECT_FALSE(std::filesystem::exists(PartFolder(L"dravik12")));
  EXPECT_FALSE(watcher_->TakeImported());
}

TEST_F(IsoWatcherTest, ChosenImageOfAGameSetUpAlreadySaysSoAndScanStaysSilent) {
  const auto image = WriteGame(folder_.path() / L"mine.iso");
  // Only the other game is wanted. That makes the chosen image's game count as set up, and it also
  // keeps the later Rescan from being dropped for want of any wish.
  watcher_->SetWanted("dravik12", true);
  StartAndScan();
  Handle([&] { watcher_->ImportChosen(image); });
  EXPECT_EQ(watcher_->Message(), "VOSK Zevezira 12 is set up already.");
  EXPECT_FALSE(std::filesystem::exists(Base() / L"vosk12"));

  // The same image in the drop folder: skipped without a word (the message
  // of a usable image clears the last one).
  std::filesystem::copy_file(image, DropFolder() / L"mine.iso");
  // A scan passes chosen as false, unlike ImportChosen. This is what separates the silent skip
  // here from the answer given above.
  Handle([&] { watcher_->Rescan(); });
  EXPECT_EQ(watcher_->Message(), "");
  EXPECT_FALSE(std::filesystem::exists(Base() / L"vosk12"));
}

TEST_F(IsoWatcherTest, AWantedGameWithAGameFolderIsNotCopiedAgain) {
  // The folder is left empty on purpose: its mere existence counts as the game being there, and
  // any file found in it afterwards would have come from the import.
  std::filesystem::create_directories(GameFolder(L"vosk12"));
  WriteGame(DropFolder() / L"a.iso");
  watcher_->SetWanted("vosk12", true);
  StartAndScan();
  EXPECT_TRUE(std::filesystem::is_empty(GameFolder(L"vosk12")));
  EXPECT_FALSE(std::filesystem::exists(PartFolder(L"vosk12")));
  EXPECT_EQ(watcher_->Message(), "");
  // A finished import leaves 1.0, so 0 shows that the image was skipped and not copied with
  // success.
  EXPECT_EQ(watcher_->Status("vosk12").progress, 0.0f);
  EXPECT_FALSE(watcher_->TakeImported());
}

TEST_F(IsoWatcherTest, FocusRescanPicksUpANewImage) {
  watcher_->SetWanted("vosk12", true);
  StartAndScan();
  EXPECT_FALSE(watcher_->TakeImported());
  WriteGame(DropFolder() / L"later.iso");
  Handle([&] { watcher_->Rescan(); });
  // The import also ends the wish for the game, which the rest of this test relies on.
  EXPECT_EQ(watcher_->TakeImported(), "vosk12");
  EXPECT_TRUE(std::filesystem::exists(GameFolder(L"vosk12") / L"default.xex"));
  // Nothing is wanted any more: a rescan is not even asked for.
  const int before = watcher_->Handled();
  watcher_->Rescan();
  // That nothing happens cannot be waited for, so the worker gets a fixed time in which a wrongly
  // accepted rescan would raise the counter.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(watcher_->Handled(), before);
}

TEST_F(IsoWatcherTest, TwoImagesOfOneGameImportTheFirstInOrder) {
  // The second sorts later and is skipped once the game is no longer wanted.
  XdvdfsWriter first;
  AddGameFiles(first);
  first.AddFile("which.txt", "first");
  XdvdfsWriter second;
  AddGameFiles(second);
  second.AddFile("which.txt", "second");
  // Written before a.iso, so that the order of creation is the opposite of the order by name, and
  // only sorting makes a.iso the first.
  Write(second, DropFolder() / L"b.iso");
  Write(first, DropFolder() / L"a.iso");
  watcher_->SetWanted("vosk12", true);
  StartAndScan();
  EXPECT_EQ(ReadWholeFile(GameFolder(L"vosk12") / L"which.txt"), "first");
  EXPECT_EQ(watcher_->TakeImported(), "vosk12");
  // A second import would have left another id in the list.
  EXPECT_FALSE(watcher_->TakeImported());
}

TEST_F(IsoWatcherTest, NothingWantedDropsTheScan) {
  // An image of another game would bring a message if it were looked at, so the empty message
  // below shows that it was not.
  WriteGame(DropFolder() / L"a.iso", testkit::kTitleOtherGame);
  StartAndScan();
  EXPECT_EQ(watcher_->Message(), "");
  EXPECT_FALSE(watcher_->Busy());
}

// An addons test that fails the way an out-of-memory read would.
bool ThrowingAddonsDisc(const std::filesystem::path&) { throw std::bad_alloc(); }

TEST_F(IsoWatcherTest, AnUnexpectedFailureIsReportedAndTheWatcherGoesOn) {
  watcher_ = std::make_unique<IsoWatcher>(&ThrowingAddonsDisc);
  watcher_->SetWanted("vosk12", true);
  // The drop folder holds no images yet, so this scan passes without calling the throwing
  // function.
  StartAndScan();
  const auto junk = folder_.path() / L"junk.iso";
  // Not a disc, so the Addons test is asked about it and throws. No game is marked busy at that
  // point, so ImportCaught reports through the message and not on a card.
  testkit::WriteWholeFile(junk, std::string(4096, 'x'));
  Handle([&] { watcher_->ImportChosen(junk); });
  EXPECT_EQ(watcher_->Message(), "junk.iso can't be used: it couldn't be read.");
  // The thread still takes the next image.
  const auto image = WriteGame(folder_.path() / L"good.iso");
  // The throwing function is still in place, so this import succeeds only because a usable image
  // of a wanted game never gets as far as the Addons test.
  Handle([&] { watcher_->ImportChosen(image); });
  EXPECT_EQ(watcher_->TakeImported(), "vosk12");
}

}  // namespace
