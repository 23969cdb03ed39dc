// The Addons worker: the wait, one queued image per loop, the installed
// game's check before each loop, the scan of "ISOs GO HERE" once the queue
// is empty, pause, stop, and the folder listing of the scan.
#include "launcher/addons/addons.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <stdexcept>

#include "launcher/addons/archive/addons_error.h"
#include "launcher/addons/disc_use/builders.h"
#include "launcher/addons/disc_use/logo_keys.h"
#include "launcher/addons/disc_use/test_support/status_log.h"
#include "launcher/addons/image_scan.h"
#include "launcher/shell/test_support/scoped_env.h"
#include "tests/support/addons_discs.h"
#include "tests/support/run_program.h"
#include "tests/support/wait_until.h"

namespace {

namespace fs = std::filesystem;
using testkit::ReadWholeFile;
using testkit::StatusLog;
using testkit::WaitUntil;
using testkit::WriteWholeFile;
using Lines = std::vector<std::string>;

const Lines kCheck = {"0 0.5", "0 1.0"};

Lines Join(std::initializer_list<Lines> parts) {
  Lines out;
  for (const Lines& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

class Worker : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = addons::TheBuilders();
    // The base build records its calls and writes nothing, so the installed
    // game's additions stay missing and every loop checks them again.
    addons::TheBuilders().make_additions = [this](const addons::Archive* fe2ig, const addons::Archive*) {
      if (fe2ig) ++vosk13_builds_;
    };
    fs::create_directories(isos());
    testkit::WriteInstalledArchives(game());
  }
  void TearDown() override {
    addons::Stop();
    addons::SetPaused(false);
    addons::TheBuilders() = saved_;
    testkit::UseAddonsFolders({}, {});
  }

  fs::path base() const { return temp_.path() / "base"; }
  fs::path isos() const { return base() / "ISOs GO HERE"; }
  fs::path game() const { return temp_.path() / "game"; }
  fs::path dir() const { return game() / "userdata" / "addons"; }
  std::string log() const { return fs::exists(dir() / "addons.log") ? ReadWholeFile(dir() / "addons.log") : ""; }

  fs::path Dravik09(const fs::path& path) {
    testkit::XdvdfsWriter writer;
    testkit::AddDravik09Files(writer, {addons::KrlTeamLogosKey(), addons::CreateTeamLogosKey()});
    writer.Write(path);
    return path;
  }
  fs::path Vosk13(const fs::path& path) {
    testkit::XdvdfsWriter writer;
    testkit::AddVosk13Files(writer);
    writer.Write(path);
    return path;
  }
  fs::path Vosk07(const fs::path& path) {
    WriteWholeFile(path, testkit::IsoImage(testkit::Vosk07Plan()));
    return path;
  }
  bool Has(const StatusLog& status, size_t count) const {
    return WaitUntil([&] { return status.lines().size() >= count; }, 60000);
  }

  testkit::TempFolder temp_;
  ScopedEnv no_override_{L"LAUNCHER_ADDONS", std::nullopt};
  addons::Builders saved_;
  std::atomic<int> vosk13_builds_{0};
};

TEST_F(Worker, WithoutAGameFolderNothingHappens) {
  StatusLog status;
  Dravik09(isos() / "krl09.iso");
  addons::Start(base(), {});
  addons::UseIso(isos() / "krl09.iso");
  addons::Rescan();
  addons::Stop();  // the worker has only waited
  EXPECT_TRUE(status.lines().empty());
  EXPECT_FALSE(fs::exists(dir()));
}

TEST_F(Worker, PausedStartsNothingARunningJobFinishesUnpausingResumes) {
  StatusLog status([](int kind, const addons::Disc& row) {
    if (kind == 3 && row.busy) addons::SetPaused(true);  // while the image is used
  });
  const fs::path krl = Dravik09(temp_.path() / "krl09.iso");
  const fs::path ps2 = Vosk07(temp_.path() / "vosk07.iso");

  addons::SetPaused(true);
  addons::Start(base(), game());
  addons::UseIso(krl);
  addons::Stop();
  EXPECT_TRUE(status.lines().empty());

  // Paused during the first image: it finishes, the second waits.
  addons::Start(base(), game());
  addons::UseIso(krl);
  addons::UseIso(ps2);
  addons::SetPaused(false);
  ASSERT_TRUE(Has(status, 4));
  addons::Stop();
  EXPECT_EQ(status.lines(), Join({kCheck, {"3 0.1", "3 1.0"}}));
  EXPECT_TRUE(fs::exists(dir() / "logos09.bin"));

  // Un-pausing wakes the worker with what is queued.
  status.clear();
  addons::Start(base(), game());
  addons::UseIso(ps2);
  addons::SetPaused(false);
  ASSERT_TRUE(Has(status, 4));
  EXPECT_EQ(status.lines(), Join({kCheck, {"2 0.1", "2 1.0"}}));
}

// Three queued images, one per loop and each after the installed game's
// check; the pending rescan runs in the loop of the last one, after it.
TEST_F(Worker, QueuedImagesOnePerLoopThenTheScan) {
  StatusLog status;
  const fs::path krl = Dravik09(temp_.path() / "krl09.iso");
  const fs::path ps2 = Vosk07(temp_.path() / "vosk07.iso");
  Vosk13(isos() / "vosk13.iso");
  addons::Start(base(), {});
  addons::UseIso(krl);
  addons::UseIso(ps2);
  addons::UseIso(krl);  // given again: used again
  addons::SetGameDir(game());
  ASSERT_TRUE(Has(status, 15));
  addons::Stop();
  EXPECT_EQ(status.lines(), Join({kCheck, {"3 0.1", "3 1.0"}, kCheck, {"2 0.1", "2 1.0"}, kCheck,
                                  {"3 0.1", "3 1.0"}, {"1 0.1", "1 0.3", "1 1.0"}}));
  EXPECT_EQ(vosk13_builds_, 1);
  const std::vector<addons::Disc> discs = addons::Discs();
  EXPECT_FALSE(discs[0].made);
  EXPECT_TRUE(discs[2].made);
  EXPECT_TRUE(discs[3].made);
}

TEST_F(Worker, OnlyAnotherGameFolderAsksForAScan) {
  StatusLog status;
  Dravik09(isos() / "krl09.iso");
  addons::SetPaused(true);
  addons::Start(base(), game());
  auto rescan = [] {
    addons::State& state = addons::TheState();
    std::lock_guard<std::mutex> lock(state.mutex);
    return state.rescan;
  };
  {
    addons::State& state = addons::TheState();
    std::lock_guard<std::mutex> lock(state.mutex);
    state.rescan = false;
  }
  addons::SetGameDir(game());
  EXPECT_FALSE(rescan());
  addons::SetGameDir(temp_.path() / "other");
  EXPECT_TRUE(rescan());
  addons::SetGameDir(game());
  addons::SetPaused(false);
  ASSERT_TRUE(Has(status, 4));
  EXPECT_EQ(status.lines(), Join({kCheck, {"3 0.1", "3 1.0"}}));
}

// Stop during a scan: the current image finishes, the rest are skipped. On
// the worker thread itself Stop refuses to wait.
TEST_F(Worker, StopDuringAScan) {
  Dravik09(isos() / "1-krl09.iso");
  Vosk07(isos() / "2-vosk07.iso");
  Vosk13(isos() / "3-vosk13.iso");
  std::atomic<bool> reached{false};
  std::atomic<bool> refused{false};
  StatusLog status([&](int kind, const addons::Disc& row) {
    if (kind != 3 || !row.busy) return;
    try {
      addons::Stop();
    } catch (const std::logic_error&) {
      refused = true;
    }
    reached = true;
    addons::State& state = addons::TheState();
    while (true) {
      {
        std::lock_guard<std::mutex> lock(state.mutex);
        if (state.stop) break;
      }
      Sleep(5);
    }
  });
  addons::Start(base(), game());
  ASSERT_TRUE(WaitUntil([&] { return reached.load(); }, 60000));
  addons::Stop();
  EXPECT_TRUE(refused);
  EXPECT_EQ(status.lines(), Join({kCheck, {"3 0.1", "3 1.0"}}));
  EXPECT_TRUE(fs::exists(dir() / "logos09.bin"));
  EXPECT_FALSE(fs::exists(dir() / "logos07.bin"));
}

// A rescan passes over discs whose additions are made; the same image given
// by the user is used again.
TEST_F(Worker, ARescanSkipsMadeDiscsADropUsesThemAgain) {
  StatusLog status;
  const fs::path krl = Dravik09(isos() / "krl09.iso");
  Vosk07(isos() / "vosk07.iso");
  addons::Start(base(), game());
  ASSERT_TRUE(Has(status, 6));
  EXPECT_EQ(status.lines(), Join({kCheck, {"3 0.1", "3 1.0"}, {"2 0.1", "2 1.0"}}));
  fs::remove(dir() / "logos07.bin");
  status.clear();
  // Both asked for before the worker looks again: one loop takes them.
  addons::SetPaused(true);
  addons::Rescan();
  addons::UseIso(krl);
  addons::SetPaused(false);
  ASSERT_TRUE(Has(status, 6));
  addons::Stop();
  EXPECT_EQ(status.lines(), Join({kCheck, {"3 0.1", "3 1.0"}, {"2 0.1", "2 1.0"}}));
}

// With the VOSK 13 additions made, the check makes only logos12.bin, from
// the installed qkl_fe2ig.AST, and leaves an existing one alone even while
// previews.txt is missing.
TEST_F(Worker, WithVosk13MadeOnlyTheSchoolLogos) {
  StatusLog status;
  WriteWholeFile(dir() / "stadiums.txt", "stadiums");
  WriteWholeFile(dir() / "off" / "plainfield.xpr", "field");
  std::atomic<int> logo_builds{0};
  addons::TheBuilders().make_additions = [](const addons::Archive*, const addons::Archive*) {
    ADD_FAILURE() << "the overlays would lose the stadiums";
  };
  addons::TheBuilders().make_school_logos = [&](const addons::Archive& installed) {
    ++logo_builds;
    EXPECT_NE(addons::FindEntry(installed, "ion\\vosk\\art\\logos"), nullptr);
    return std::string("LG12\0\0\0\0", 8);
  };
  WriteWholeFile(temp_.path() / "notes.iso", "no disc");
  addons::Start(base(), game());
  ASSERT_TRUE(Has(status, 2));
  EXPECT_EQ(ReadWholeFile(dir() / "logos12.bin"), std::string("LG12\0\0\0\0", 8));
  addons::UseIso(temp_.path() / "notes.iso");
  ASSERT_TRUE(WaitUntil([] { return !addons::Message().empty(); }, 60000));
  addons::Stop();
  EXPECT_EQ(status.lines(), kCheck);
  EXPECT_EQ(logo_builds, 1);
  EXPECT_FALSE(addons::Discs()[0].made);  // previews.txt returns with the VOSK 13 disc
}

// A failing check: the row-0 sentence, a line in addons.log, and the worker
// goes on with its work.
TEST_F(Worker, AFailingCheckIsReportedAndTheWorkGoesOn) {
  StatusLog status;
  fs::remove(game() / "game" / "qkl_interface.AST");
  // As the base build does: both installed archives are opened first.
  addons::TheBuilders().make_additions = [this](const addons::Archive*, const addons::Archive*) {
    addons::Archive a(addons::OpenFile(game() / "game" / "qkl_fe2ig.AST"));
    addons::Archive b(addons::OpenFile(game() / "game" / "qkl_interface.AST"));
  };
  Dravik09(isos() / "krl09.iso");
  addons::Start(base(), game());
  ASSERT_TRUE(Has(status, 4));
  addons::Stop();
  EXPECT_EQ(status.lines(), (Lines{"0 0.5", "0 0.0 Couldn't make them: a file can't be read: qkl_interface.AST.",
                                   "3 0.1", "3 1.0"}));
  EXPECT_EQ(log(), "VOSK Zevezira 12: Couldn't make them: a file can't be read: qkl_interface.AST.\n");
  EXPECT_EQ(addons::Discs()[0].progress, 0.0f);
}

// Whatever the check throws becomes the row-0 sentence; the thread lives on.
TEST_F(Worker, AnyExceptionOfTheCheckBecomesASentence) {
  StatusLog status;
  addons::TheBuilders().make_additions = [](const addons::Archive*, const addons::Archive*) {
    throw std::bad_alloc();
  };
  Dravik09(isos() / "krl09.iso");
  addons::Start(base(), game());
  ASSERT_TRUE(Has(status, 4));
  addons::Stop();
  EXPECT_EQ(status.lines(),
            (Lines{"0 0.5", "0 0.0 Couldn't make them: there isn't enough memory.", "3 0.1", "3 1.0"}));
}

// On a full drive the school logos aren't written and no side file stays.
// GV_FULL_DRIVE names a 1 MiB tmpfs mounted for this test alone.
TEST_F(Worker, FullDriveSchoolLogos) {
  const char* drive = std::getenv("GV_FULL_DRIVE");
  if (!drive || !fs::exists(fs::path(drive) / "mounted")) GTEST_SKIP() << "no full-drive tmpfs mounted";
  const fs::path addons_dir = fs::path(drive) / "addons";
  fs::create_directories(addons_dir);
  ScopedEnv over(L"LAUNCHER_ADDONS", addons_dir.wstring());
  WriteWholeFile(addons_dir / "stadiums.txt", "stadiums");
  WriteWholeFile(addons_dir / "plainfield.xpr", "field");
  addons::TheBuilders().make_school_logos = [](const addons::Archive&) { return std::string(3 << 20, 'L'); };
  StatusLog status;
  addons::Start(base(), game());
  ASSERT_TRUE(Has(status, 2));
  addons::Stop();
  EXPECT_EQ(status.lines(),
            (Lines{"0 0.5", "0 0.0 Couldn't make them: an addition couldn't be written (is the drive full?)."}));
  EXPECT_FALSE(fs::exists(addons_dir / "logos12.bin"));
  EXPECT_FALSE(fs::exists(addons_dir / "logos12.bin.tmp"));
  fs::remove_all(addons_dir);
}

TEST(ImageScan, PlainIsoFilesInPathOrder) {
  testkit::TempFolder temp;
  const fs::path folder = temp.path() / "ISOs GO HERE";
  fs::create_directories(folder / "x.iso");
  for (const char* name : {"b.ISO", "a.iso", "C.iso", "e.isO", "notes.txt", "d.iso.txt", "iso"}) {
    WriteWholeFile(folder / name, name);
  }
  std::vector<std::string> expected = {"C.iso", "a.iso", "b.ISO", "e.isO"};
  // A link is left out even when its name ends in ".iso" (where this system
  // can make one).
  if (CreateSymbolicLinkW((folder / "link.iso").c_str(), (folder / "a.iso").c_str(), 0)) {
    EXPECT_TRUE(GetFileAttributesW((folder / "link.iso").c_str()) & FILE_ATTRIBUTE_REPARSE_POINT);
  }
  std::vector<std::string> names;
  for (const fs::path& image : addons::ScannedImages(folder)) {
    EXPECT_EQ(image.parent_path(), folder);
    names.push_back(image.filename().string());
  }
  EXPECT_EQ(names, expected);
  EXPECT_TRUE(addons::ScannedImages(temp.path() / "missing").empty());
}

}  // namespace
