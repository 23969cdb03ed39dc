/*
 * Tests bundles from byte layout to installation, on real files in a temporary folder that
 * LAUNCHER_DATA points into. Expected bundles are put together by Field and Le32 rather than by
 * the code under test. The SaveBundles fixture makes an old save with known bytes, so that a test
 * can show it untouched, replaced or put back. The plain tests at the end cover bounded file
 * reads, display texts and the length checks of single fields.
 */
#include "launcher/online/bundles/save_bundle.h"

#include <windows.h>

#include <gtest/gtest.h>
#include <zstd.h>

#include "launcher/online/bundles/bundle_fields.h"
#include "launcher/online/bundles/save_places.h"
#include "launcher/online/cloud/cloud_worker_state.h"
#include "launcher/online/cloud_saves.h"
#include "launcher/online/file_bytes.h"
#include "launcher/online/relay/test_support/test_relay.h"
#include "services/profile_format/package_meta.h"
#include "tests/support/run_program.h"

namespace fs = std::filesystem;

namespace {

// Its 16 hex digits are also the name of the profile's content folder and the creator line that
// the tests expect.
constexpr uint64_t kXuid = 0xE000012345678901ULL;
const std::string kKey = "5A55094E/00000001/career";

// Low byte first: 100 gives the bytes 64 00 00 00 in hex.
std::string Le32(uint32_t n) {
  std::string s;
  for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>((n >> (8 * i)) & 0xFF));
  return s;
}
// A length and the bytes, spelled out here so that a mistake in AppendField can't hide in the
// expected value.
std::string Field(const std::string& bytes) { return Le32(static_cast<uint32_t>(bytes.size())) + bytes; }

void Put(const fs::path& file, const std::string& bytes) {
  fs::create_directories(file.parent_path());
  WriteFileBytes(file, bytes);
}

class SaveBundles : public ::testing::Test {
 protected:
  // The move function is shared by the whole process, so a test's replacement would otherwise stay
  // for the tests after it.
  void TearDown() override { SetSaveMoveForTest(nullptr); }
  fs::path Save(const std::string& key = kKey) const { return SaveFolderPath(kXuid, key); }
  // A save with one file in it and both side files.
  void MakeOldSave() const {
    Put(Save() / L"old.sav", "old");
    // The carriage returns and the creator line are there on purpose: ExpectOldSave compares exact
    // bytes, so a side file that was rewritten instead of moved would show.
    Put(MetaFilePath(Save()), "display_name=Old\r\ncreator=E000012345678901\r\n");
    Put(ThumbnailFilePath(Save()), "old png");
  }
  void ExpectOldSave() const {
    EXPECT_EQ(ReadFileBytes(Save() / L"old.sav"), "old");
    EXPECT_EQ(ReadFileBytes(MetaFilePath(Save())), "display_name=Old\r\ncreator=E000012345678901\r\n");
    EXPECT_EQ(ReadFileBytes(ThumbnailFilePath(Save())), "old png");
  }
  std::vector<std::wstring> Backups() const {
    std::vector<std::wstring> names;
    std::error_code ec;
    // With the error code given, a missing backup folder yields an empty list instead of an
    // exception.
    for (const auto& e : fs::directory_iterator(temp_.path() / L"launcher" / L"cloud_backups", ec)) {
      names.push_back(e.path().filename().wstring());
    }
    // The order of a directory listing is not fixed.
    std::sort(names.begin(), names.end());
    return names;
  }

  // Declared before env_, whose initializer uses its path; members are initialized in the order of
  // declaration.
  testkit::TempFolder temp_;
  testrelay::ScopedEnv env_{L"LAUNCHER_DATA", (temp_.path() / L"launcher").c_str()};
};

TEST_F(SaveBundles, SaveFolderIsInTheSharedContentTree) {
  // The content tree lies beside the launcher's data folder, not inside it.
  EXPECT_EQ(Save(), temp_.path() / L"content" / L"E000012345678901" / L"5A55094E" / L"00000001" / L"career");
}

TEST_F(SaveBundles, OneFileInASubfolder) {
  Put(Save() / L"Data" / L"career.sav", "12345");
  // Metadata and thumbnail keep their length fields when empty. The whole is 40 bytes: 4 for the
  // magic, 4 and 4 for the empty fields, 4 + 15 for the path and 4 + 5 for the data.
  EXPECT_EQ(BuildSaveBundle(kXuid, kKey), "GVS1" + Field("") + Field("") + Field("Data/career.sav") + Field("12345"));
}

TEST_F(SaveBundles, FilesInByteOrderAndMetadataWithoutCreator) {
  // Created in an order other than the bundle's, so the expected result depends on the sorting.
  Put(Save() / L"b", "B");
  Put(Save() / L"a.txt", "A");
  // Sorts after "a.txt", because '.' (0x2E) is lower than '/' (0x2F); comparing folder by folder
  // would put it first.
  Put(Save() / L"a" / L"z", "Z");
  Put(MetaFilePath(Save()), "display_name=Career\r\ncontent_type=00000001\r\ncreator=E000012345678901\r\n");
  Put(ThumbnailFilePath(Save()), "png");
  const std::string meta = "display_name=Career\ncontent_type=00000001\n";
  EXPECT_EQ(BuildSaveBundle(kXuid, kKey), "GVS1" + Field(meta) + Field("png") + Field("a.txt") + Field("A") +
                                              Field("a/z") + Field("Z") + Field("b") + Field("B"));

  // Another PC's copy: another creator, bare line feeds: the same bytes.
  const std::string other = "5A55094E/00000001/copy";
  Put(Save(other) / L"b", "B");
  Put(Save(other) / L"a.txt", "A");
  Put(Save(other) / L"a" / L"z", "Z");
  Put(MetaFilePath(Save(other)), "display_name=Career\ncreator=0000000000000001\ncontent_type=00000001\n");
  Put(ThumbnailFilePath(Save(other)), "png");
  // The key differs too, which shows that it leaves no trace in the bytes.
  EXPECT_EQ(BuildSaveBundle(kXuid, other), BuildSaveBundle(kXuid, kKey));
}

TEST_F(SaveBundles, NothingToSend) {
  EXPECT_EQ(BuildSaveBundle(kXuid, kKey), "");  // no folder
  // A subfolder alone doesn't count as content.
  fs::create_directories(Save() / L"empty");
  EXPECT_EQ(BuildSaveBundle(kXuid, kKey), "");  // no file
  // A file that can't be read makes no bundle.
  Put(Save() / L"locked.sav", "data");
  // Share mode 0 makes other opens of the file fail until the handle is closed.
  HANDLE locked = CreateFileW((Save() / L"locked.sav").c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                              OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(locked, INVALID_HANDLE_VALUE);
  EXPECT_EQ(BuildSaveBundle(kXuid, kKey), "");
  CloseHandle(locked);
  // The same save builds once the lock is gone, so the lock was what stopped it.
  EXPECT_NE(BuildSaveBundle(kXuid, kKey), "");
}

TEST_F(SaveBundles, SixtyFourMebibytesAtMost) {
  // Exactly at the limit, which still passes: only a larger total is refused.
  Put(Save() / L"big.sav", std::string(kMaxBundleContent, 'x'));
  // 12 for the magic and two empty fields, 8 for the file's two lengths, 7 for "big.sav". These
  // bytes don't count toward the limit.
  EXPECT_EQ(BuildSaveBundle(kXuid, kKey).size(), 12 + 8 + 7 + kMaxBundleContent);
  Put(Save() / L"one.sav", "1");
  EXPECT_EQ(BuildSaveBundle(kXuid, kKey), "");
  // The metadata counts too.
  fs::remove(Save() / L"one.sav");
  // Becomes "x\n" in the bundle, 2 bytes over the limit.
  Put(MetaFilePath(Save()), "x");
  EXPECT_EQ(BuildSaveBundle(kXuid, kKey), "");
}

TEST_F(SaveBundles, PackedWhileReadIsTheOneShotFrameOfTheSameBundle) {
  // Many files over several zstd blocks, so the compression runs beside the
  // reads: the upload's body is the bundle's level-9 frame as the one-shot
  // call gives it, with the content size a downloader needs.
  std::string text;
  // The multiplication scatters the numbers (0, 919, 838, ...), so the text is not one short
  // pattern repeated.
  for (int i = 0; text.size() < 3000; ++i) text += "line " + std::to_string(i * 7919 % 1000) + "\n";
  for (int i = 0; i < 300; ++i) {
    // The leading number makes each file different, so data put under the wrong path would change
    // the bundle.
    Put(Save() / (L"slot" + std::to_wstring(i % 7)) / (L"part" + std::to_wstring(i) + L".dat"),
        std::to_string(i) + text);
  }
  Put(MetaFilePath(Save()), "display_name=Big\r\ncreator=E000012345678901\r\n");
  Put(ThumbnailFilePath(Save()), "png");
  const std::string bundle = BuildSaveBundle(kXuid, kKey);
  // 300 files of at least 3000 bytes each; guards the test's own premise that there is enough data
  // for several blocks.
  ASSERT_GT(bundle.size(), 900000u);
  int read_calls = 0;
  // Starts at a value other than the expected one, so an outcome that was never set would fail the
  // test.
  BundleOutcome outcome = BundleOutcome::Unreadable;
  const PackedSaveBundle packed = BuildPackedSaveBundle(kXuid, kKey, 9, [&] { ++read_calls; }, &outcome);
  EXPECT_EQ(read_calls, 1);
  EXPECT_EQ(outcome, BundleOutcome::Built);
  EXPECT_EQ(packed.bundle, bundle);
  std::string frame(ZSTD_compressBound(bundle.size()), '\0');
  // The reference frame comes from the plain zstd call at the same level, and the comparison is
  // byte for byte.
  frame.resize(ZSTD_compress(frame.data(), frame.size(), bundle.data(), bundle.size(), 9));
  EXPECT_EQ(packed.packed, frame);
  EXPECT_EQ(ZSTD_getFrameContentSize(packed.packed.data(), packed.packed.size()), bundle.size());
  // A small save too (compressed after the reads).
  const std::string small = "5A55094E/00000001/small";
  Put(Save(small) / L"a.sav", "12345");
  // Leaves out the callback and the outcome, so the defaults are run as well.
  const PackedSaveBundle little = BuildPackedSaveBundle(kXuid, small, 9);
  EXPECT_EQ(little.bundle, BuildSaveBundle(kXuid, small));
  frame.assign(ZSTD_compressBound(little.bundle.size()), '\0');
  frame.resize(ZSTD_compress(frame.data(), frame.size(), little.bundle.data(), little.bundle.size(), 9));
  EXPECT_EQ(little.packed, frame);
}

TEST_F(SaveBundles, NoPackedBundleWhereNoBundleIsMade) {
  // Each case: the outcome BuildSaveBundle gives, nothing packed, and the
  // reading reported done once (a caller's lock is dropped there).
  auto expect_none = [&](BundleOutcome why) {
    int read_calls = 0;
    // Starts at Built, which none of these cases expects, so an outcome left unset is noticed.
    BundleOutcome outcome = BundleOutcome::Built;
    const PackedSaveBundle packed = BuildPackedSaveBundle(kXuid, kKey, 9, [&] { ++read_calls; }, &outcome);
    EXPECT_EQ(read_calls, 1);
    EXPECT_EQ(outcome, why);
    EXPECT_EQ(packed.bundle, "");
    EXPECT_EQ(packed.packed, "");
  };
  // A missing folder can't be listed, which is told apart from a folder without files.
  expect_none(BundleOutcome::Unreadable);  // no folder
  fs::create_directories(Save() / L"empty");
  expect_none(BundleOutcome::NoFiles);
  // A big save whose last file (in bundle order) is locked: the compression
  // has started on the files before it.
  for (int i = 0; i < 40; ++i) Put(Save() / (L"f" + std::to_wstring(100 + i)), std::string(30000, 'a' + i % 26));
  // Sorts after "f100" to "f139", so 40 files, 1.2 million bytes together, are read before this
  // one fails.
  Put(Save() / L"z.sav", "data");
  HANDLE locked =
      CreateFileW((Save() / L"z.sav").c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(locked, INVALID_HANDLE_VALUE);
  // The listing still finds the locked file; it is the later opening that fails, with a packer
  // already at work that has to be stopped.
  expect_none(BundleOutcome::Unreadable);
  CloseHandle(locked);
  // At the limit by itself, so the files already there push the total over it. The sizes are added
  // up from the listing, before the contents of a listed file are read.
  Put(Save() / L"big.sav", std::string(kMaxBundleContent, 'x'));
  expect_none(BundleOutcome::TooBig);
}

TEST_F(SaveBundles, BadBundlesChangeNothing) {
  // A valid start, so a case built on it fails for the file part that follows.
  const std::string head = "GVS1" + Field("display_name=New\n") + Field("");
  // A well-formed pair of fields, which leaves the path as the only thing to refuse.
  auto file = [](const std::string& path) { return Field(path) + Field("data"); };
  struct Case {
    const char* what;
    std::string bundle;
  } cases[] = {
      {"bad magic", "GVS2" + Field("") + Field("") + file("a")},
      {"too short", "GVS"},
      {"no files", head},
      {"no thumbnail field", "GVS1" + Field("")},
      {"dot-dot", head + file("../evil")},
      {"dot-dot inside", head + file("a/../../evil")},
      {"empty component", head + file("a//b")},
      {"leading slash", head + file("/a")},
      {"drive colon", head + file("C:/evil")},
      {"backslash", head + file("a\\b")},
      {"device name", head + file("data/NUL.txt")},
      {"trailing dot", head + file("a.")},
      {"case twins", head + file("Career.sav") + file("career.SAV")},
      {"length past the end", head + Field("a") + Le32(100) + "short"},
      {"path length past the end", head + Le32(50) + "a"},
      {"good file then a bad one", head + file("ok.sav") + file("..")},
      {"component of 65 bytes", head + file(std::string(65, 'c'))},
  };
  // Made once for all cases: a bundle that changed something would also fail the cases after it.
  MakeOldSave();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(InstallSaveBundle(kXuid, kKey, c.bundle, 1600000000000));
    ExpectOldSave();
    // Where the paths with ".." or a drive could have landed, had they been joined to a folder
    // unchecked.
    EXPECT_FALSE(fs::exists(temp_.path() / L"evil"));
    EXPECT_FALSE(fs::exists(temp_.path() / L"launcher" / L"evil"));
  }
  // Refusal comes before the old save is moved, so not even a backup is made.
  EXPECT_TRUE(Backups().empty());
}

TEST_F(SaveBundles, InstallReplacesTheSaveAndKeepsTheOldOne) {
  MakeOldSave();
  const int64_t when = 1600000000123;  // 2020-09-13
  // Carries another profile's creator line, which must not reach the disk, and a file "top" with
  // no data, which must still be created.
  const std::string bundle = "GVS1" + Field("display_name=New\ncontent_type=00000001\ncreator=0000000000000009\n") +
                             Field("new png") + Field("Data/career.sav") + Field("new data") + Field("top") +
                             Field("");
  ASSERT_TRUE(InstallSaveBundle(kXuid, kKey, bundle, when));
  // The folder is swapped as a whole, not merged: a file that the bundle lacks is gone.
  EXPECT_FALSE(fs::exists(Save() / L"old.sav"));
  EXPECT_EQ(ReadFileBytes(Save() / L"Data" / L"career.sav"), "new data");
  EXPECT_EQ(ReadFileBytes(Save() / L"top"), "");
  // The creator line now names the local profile and comes last, with a bare line feed like the
  // carried lines.
  EXPECT_EQ(ReadFileBytes(MetaFilePath(Save())),
            "display_name=New\ncontent_type=00000001\ncreator=E000012345678901\n");
  EXPECT_EQ(ReadFileBytes(ThumbnailFilePath(Save())), "new png");
  EXPECT_EQ(SaveNewestTime(kXuid, kKey), when);
  // The old copy, side files included, is in the backups under its key.
  std::vector<std::wstring> backups = Backups();
  ASSERT_EQ(backups.size(), 1u);
  // 8 digits of date, 6 of time, 3 of counter and 2 dashes.
  EXPECT_EQ(backups[0].size(), 19u);
  const fs::path kept = temp_.path() / L"launcher" / L"cloud_backups" / backups[0] / L"5A55094E" / L"00000001" /
                        L"career";
  EXPECT_EQ(ReadFileBytes(kept / L"old.sav"), "old");
  // Byte for byte the old text, as the side files are moved and not written again.
  EXPECT_EQ(ReadFileBytes(MetaFilePath(kept)), "display_name=Old\r\ncreator=E000012345678901\r\n");
  EXPECT_EQ(ReadFileBytes(ThumbnailFilePath(kept)), "old png");
  // Built again, the save gives the bundle it came from, less the creator line.
  std::optional<SaveBundleParts> parts = ParseSaveBundle(BuildSaveBundle(kXuid, kKey));
  ASSERT_TRUE(parts);
  EXPECT_EQ(parts->meta, "display_name=New\ncontent_type=00000001\n");
  ASSERT_EQ(parts->files.size(), 2u);
  // Upper case sorts first by byte value: 'D' is 0x44, 't' is 0x74.
  EXPECT_EQ(parts->files[0].path, "Data/career.sav");
}

TEST_F(SaveBundles, NothingMovesWhileAGameRuns) {
  MakeOldSave();
  // The hold is what makes InstallSaveBundle give up after staging; it is released below so that
  // it doesn't reach other tests.
  CloudHold();
  // The bundle itself is good, so only the hold can be the reason for the refusal.
  EXPECT_FALSE(InstallSaveBundle(kXuid, kKey, "GVS1" + Field("") + Field("") + Field("a") + Field("b"), 0));
  CloudRelease();
  ExpectOldSave();
  EXPECT_TRUE(Backups().empty());
}

// Fails just the move of the staged folder. The backup before it and the way back after it have
// other source names and go through.
bool RefuseMovesFromIncoming(const fs::path& from, const fs::path& to) {
  if (from.filename() == L"cloud_incoming") return false;
  return MoveFileExW(from.c_str(), to.c_str(), 0) != 0;
}

TEST_F(SaveBundles, FailedFinalMovePutsTheSaveBack) {
  MakeOldSave();
  SetSaveMoveForTest(&RefuseMovesFromIncoming);
  EXPECT_FALSE(InstallSaveBundle(kXuid, kKey, "GVS1" + Field("") + Field("") + Field("a") + Field("b"), 0));
  // The side files are checked too: they went to the backup with the save and have to return with
  // it.
  ExpectOldSave();
}

TEST_F(SaveBundles, TwentyBackupsOfEarlierRunsAtMost) {
  const fs::path backups = temp_.path() / L"launcher" / L"cloud_backups";
  // Names from 2020 sort before those this run makes, so these folders count as the oldest.
  for (int i = 0; i < 20; ++i) {
    wchar_t name[32];
    swprintf(name, 32, L"20200101-000000-%03d", i);
    fs::create_directories(backups / name / L"5A55094E");
  }
  const std::string bundle = "GVS1" + Field("") + Field("") + Field("a") + Field("b");
  MakeOldSave();
  ASSERT_TRUE(InstallSaveBundle(kXuid, kKey, bundle, 0));
  std::vector<std::wstring> names = Backups();
  // 20 old folders and the new one make 21, so one is removed.
  ASSERT_EQ(names.size(), 20u);
  EXPECT_EQ(names[0], L"20200101-000000-001");  // the oldest went
  // More backups of this run than the bound: all of this run's stay.
  for (int i = 0; i < 21; ++i) {
    // Needed each time round, since the backup before it moved the save away.
    MakeOldSave();
    ASSERT_TRUE(BackUpSave(kXuid, kKey));
  }
  names = Backups();
  // One from the installation and 21 from the loop. The 20 older folders went one by one, then the
  // count was free to pass the bound.
  EXPECT_EQ(names.size(), 22u);
  EXPECT_EQ(names[0].compare(0, 8, L"20200101"), 1) << "the earlier run's folders are gone";
  // The last round of the loop moved the save away, so none is left to back up.
  EXPECT_TRUE(BackUpSave(kXuid, kKey));  // no save: nothing to do
}

TEST(FileBytes, AppendFileBytesReadsAtMostTheListedSize) {
  // The bundle's files are read straight into it, each bounded by its listed
  // size: a shorter file gives what it holds, a longer one nothing.
  testkit::TempFolder temp;
  const fs::path file = temp.path() / L"f.dat";
  Put(file, "12345");
  struct Case {
    uint64_t most;
    bool ok;
    std::string after;
  } cases[] = {{5, true, "head12345"}, {9, true, "head12345"}, {4, false, "head"}, {0, false, "head"}};
  for (const Case& c : cases) {
    std::string data = "head";
    EXPECT_EQ(AppendFileBytes(file, c.most, &data), c.ok) << c.most;
    EXPECT_EQ(data, c.after) << c.most;
  }
  // An empty file fits a limit of 0, unlike the 5-byte file above.
  Put(file, "");
  std::string data = "head";
  EXPECT_TRUE(AppendFileBytes(file, 0, &data));
  EXPECT_EQ(data, "head");
  // A file that can't be opened leaves the string alone as well.
  EXPECT_FALSE(AppendFileBytes(temp.path() / L"missing", 5, &data));
  EXPECT_EQ(data, "head");
}

TEST(SaveTexts, DisplayNameAndTime) {
  const std::string a = "5A55094E/00000001/career";
  // Without metadata the last component of the key serves as the name.
  EXPECT_EQ(DisplayNameFrom(a, ""), "VOSK Zevezira 12: career");
  EXPECT_EQ(DisplayNameFrom(a, "display_name=Dynasty\r\n"), "VOSK Zevezira 12: Dynasty");
  EXPECT_EQ(DisplayNameFrom(a, "display_name=A\r\n"), "VOSK Zevezira 12: A");    // 15 bytes with the CR
  EXPECT_EQ(DisplayNameFrom(a, "display_name=A\n"), "VOSK Zevezira 12: career");  // 14 bytes: passed over
  // When the line occurs twice, the later one wins.
  EXPECT_EQ(DisplayNameFrom(a, "display_name=One\ndisplay_name=Two\n"), "VOSK Zevezira 12: Two");
  EXPECT_EQ(DisplayNameFrom("5A550937/00000003/p", "display_name=Franchise"), "Dravik KRL 12: Franchise");
  // A first component that isn't recognized gives the name without a prefix.
  EXPECT_EQ(DisplayNameFrom("12345678/00000001/p", ""), "p");
  // Minutes only: second 0 and second 59 of one minute read the same.
  const int64_t minute = 1600000020000;  // a whole minute
  EXPECT_EQ(SaveTimeText(minute), SaveTimeText(minute + 59999));
  EXPECT_NE(SaveTimeText(minute), SaveTimeText(minute + 60000));
  EXPECT_EQ(SaveTimeText(minute).size(), 16u);
}

TEST(BundleFields, LengthsAreChecked) {
  std::string b;
  AppendField(b, "abc");
  AppendField(b, "");
  // The size is given because the text holds zero bytes, at which a plain literal would end: 4 + 3
  // for "abc" and 4 for the empty field.
  EXPECT_EQ(b, std::string("\x03\0\0\0abc\0\0\0\0", 11));
  size_t at = 0;
  std::string f;
  ASSERT_TRUE(ReadField(b, &at, &f));
  EXPECT_EQ(f, "abc");
  ASSERT_TRUE(ReadField(b, &at, &f));
  EXPECT_EQ(f, "");
  // Both fields are used up, so not even a length is left to read.
  EXPECT_FALSE(ReadField(b, &at, &f));
  // Announces 5 bytes where 3 follow.
  const std::string cut = std::string("\x05\0\0\0abc", 7);
  at = 0;
  EXPECT_FALSE(ReadField(cut, &at, &f));
  // A failed read leaves the position where it was.
  EXPECT_EQ(at, 0u);
  // The largest length 32 bits can hold, with no data behind it: adding it to the position must
  // not wrap round and pass the check.
  const std::string huge = std::string("\xff\xff\xff\xff", 4);
  EXPECT_FALSE(ReadField(huge, &at, &f));
}

}  // namespace
