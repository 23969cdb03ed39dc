#include "services/fs/guest_paths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "runtime/memory/guest_bytes.h"
#include "runtime/memory/guest_memory.h"
#include "runtime/startup_steps.h"
#include "runtime/test_support/console_capture.h"
#include "runtime/test_support/import_call.h"
#include "runtime/log/text_convert.h"
#include "tests/support/run_program.h"

namespace {

namespace fs = std::filesystem;

class GuestPaths : public testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(temp_.path() / L"disc");
    InitFileSystem(WideToUtf8((temp_.path() / L"disc").wstring()),
                   WideToUtf8((temp_.path() / L"userdata").wstring()));
  }
  static std::wstring Disc(const std::wstring& rest) { return DiscRoot() + rest; }
  static std::wstring User(const std::wstring& rest) { return UserDataRoot() + rest; }

  testkit::TempFolder temp_;
};

enum class Where { kDisc, kUser };
struct PathCase {
  const char* guest;
  Where where;
  const wchar_t* rest;  // appended to the root
};
void PrintTo(const PathCase& c, std::ostream* os) { *os << c.guest; }

class DeviceTable : public GuestPaths, public testing::WithParamInterface<PathCase> {};

TEST_P(DeviceTable, MapsUnderItsRoot) {
  const PathCase& c = GetParam();
  TranslatedPath t = TranslatePath(c.guest);
  if (c.where == Where::kDisc) {
    EXPECT_EQ(t.host_path, Disc(c.rest));
    EXPECT_TRUE(t.on_disc);
    EXPECT_FALSE(t.in_user_data);
  } else {
    EXPECT_EQ(t.host_path, User(c.rest));
    EXPECT_TRUE(t.in_user_data);
    EXPECT_FALSE(t.on_disc);
  }
  EXPECT_EQ(HostPath(c.guest), t.host_path);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, DeviceTable,
    testing::Values(PathCase{"\\??\\game:\\a\\B.txt", Where::kDisc, L"/a/B.txt"},
                    PathCase{"GAME:\\a\\B.txt", Where::kDisc, L"/a/B.txt"},
                    PathCase{"game:", Where::kDisc, L""}, PathCase{"game:\\", Where::kDisc, L""},
                    PathCase{"game:foo", Where::kDisc, L"/foo"},
                    PathCase{"d:\\x", Where::kDisc, L"/x"},
                    PathCase{"DVD:\\x\\y", Where::kDisc, L"/x/y"},
                    PathCase{"\\Device\\Cdrom0\\x", Where::kDisc, L"/x"},
                    PathCase{"\\Device\\Cdrom0", Where::kDisc, L""},
                    PathCase{"cache:\\x", Where::kUser, L"/cache/x"},
                    PathCase{"hdd:\\s.dat", Where::kUser, L"/hdd/s.dat"},
                    PathCase{"\\Device\\Harddisk0\\Cache0\\x", Where::kUser, L"/cache/x"},
                    PathCase{"\\Device\\Harddisk0\\Cache1\\x", Where::kUser, L"/cache/x"},
                    PathCase{"\\Device\\Harddisk0\\Partition1\\s.dat", Where::kUser, L"/hdd/s.dat"},
                    PathCase{"\\Device\\Harddisk0\\SystemPartition\\y", Where::kUser, L"/system/y"},
                    PathCase{"update:\\z", Where::kUser, L"/update/z"},
                    PathCase{"game:\\console.txt", Where::kDisc, L"/console.txt"},
                    PathCase{"game:\\com10\\lpt0", Where::kDisc, L"/com10/lpt0"},
                    PathCase{"game:\\\xC3\xA9t\xC3\xA9", Where::kDisc, L"/\u00E9t\u00E9"}));

TEST_F(GuestPaths, UserDataFoldersAreCreatedOnTranslation) {
  EXPECT_FALSE(fs::exists(UserDataRoot() + L"/cache"));
  TranslatePath("cache:\\x");
  EXPECT_TRUE(fs::is_directory(UserDataRoot() + L"/cache"));
  TranslatePath("\\Device\\Harddisk0\\SystemPartition");
  EXPECT_TRUE(fs::is_directory(UserDataRoot() + L"/system"));
  TranslatePath("game:\\x");
  EXPECT_FALSE(fs::exists(DiscRoot() + L"/x"));
}

class RefusedPath : public GuestPaths, public testing::WithParamInterface<const char*> {};

TEST_P(RefusedPath, GivesTheFailedResult) {
  TranslatedPath t = TranslatePath(GetParam());
  EXPECT_TRUE(t.host_path.empty());
  EXPECT_FALSE(t.on_disc);
  EXPECT_FALSE(t.in_user_data);
}

INSTANTIATE_TEST_SUITE_P(DotsAndDevices, RefusedPath,
                         testing::Values("game:\\data\\..\\x", "game:\\a..b", "hdd:\\..",
                                         "game:..\\x", "game:\\CON", "game:\\dir\\nul.txt",
                                         "hdd:\\COM1", "hdd:\\x\\lpt9.dat", "cache:\\AUX",
                                         "game:\\prn \\x", "game:\\Con.", "update:\\con:stream",
                                         "game:\\conout$", "game:/nul", "game:\\COM\xC2\xB9",
                                         "hdd:\\x\\lpt\xC2\xB3.dat"));

TEST_F(GuestPaths, UnknownDeviceIsLoggedOncePerKey) {
  // Device names no other test uses: each is logged once per process.
  ConsoleCapture log;
  EXPECT_TRUE(TranslatePath("qpaths:\\x").host_path.empty());
  EXPECT_TRUE(TranslatePath("QPATHS:\\other").host_path.empty());
  EXPECT_TRUE(TranslatePath("\\Device\\Cdrom01\\x").host_path.empty());
  EXPECT_TRUE(TranslatePath("\\device\\harddisk1\\y").host_path.empty());
  const std::string text = log.Text();
  EXPECT_NE(text.find("fs: unknown device in path \"qpaths:\\x\""), std::string::npos) << text;
  EXPECT_EQ(text.find("other"), std::string::npos) << text;
  EXPECT_NE(text.find("fs: unknown device in path \"\\Device\\Cdrom01\\x\""), std::string::npos)
      << text;
  EXPECT_EQ(text.find("harddisk1"), std::string::npos) << text;
}

TEST_F(GuestPaths, DotsAreRefusedWithoutALogLine) {
  ConsoleCapture log;
  EXPECT_TRUE(TranslatePath("game:\\data\\..\\x").host_path.empty());
  EXPECT_EQ(log.Text(), "");
}

TEST_F(GuestPaths, LinksResolveBeforeTheDeviceTable) {
  CreateGuestLink("foo:", "\\Device\\Harddisk0\\Partition1");
  EXPECT_EQ(HostPath("FOO:\\save.dat"), User(L"/hdd/save.dat"));
  // The first link in creation order wins, not the longest.
  CreateGuestLink("pre:\\sub", "hdd:");
  CreateGuestLink("pre:", "game:");
  EXPECT_EQ(HostPath("pre:\\sub\\x"), User(L"/hdd/x"));
  EXPECT_EQ(HostPath("pre:\\other"), Disc(L"/other"));
  for (const char* n : {"foo:", "pre:\\sub", "pre:"}) DeleteGuestLink(n);
  EXPECT_TRUE(HostPath("FOO:\\save.dat").empty());
}

TEST_F(GuestPaths, LinkChainsStopAfterFourSubstitutions) {
  CreateGuestLink("l1:", "l2:");
  CreateGuestLink("l2:", "l3:");
  CreateGuestLink("l3:", "l4:");
  CreateGuestLink("l4:", "l5:");
  CreateGuestLink("l5:", "game:");
  EXPECT_EQ(HostPath("l2:\\f"), Disc(L"/f"));  // four substitutions
  EXPECT_TRUE(HostPath("l1:\\f").empty());     // would need five
  CreateGuestLink("c1:", "c2:");
  CreateGuestLink("c2:", "c1:");
  EXPECT_TRUE(HostPath("c1:\\f").empty());
  for (const char* n : {"l1:", "l2:", "l3:", "l4:", "l5:", "c1:", "c2:"}) DeleteGuestLink(n);
}

TEST_F(GuestPaths, ALinkOfTheSameNormalisedNameReplacesTheOld) {
  CreateGuestLink("\\??\\Rep:\\\\", "game:\\\\");
  EXPECT_EQ(HostPath("rep:\\a"), Disc(L"/a"));
  CreateGuestLink("REP:", "hdd:");
  EXPECT_EQ(HostPath("rep:\\a"), User(L"/hdd/a"));
  DeleteGuestLink("\\??\\rep:\\");
  EXPECT_TRUE(HostPath("rep:\\a").empty());
  DeleteGuestLink("never-made:");  // no error
}

TEST_F(GuestPaths, ContentDrivesComeBeforeTheDeviceTable) {
  const std::wstring package = (temp_.path() / L"content" / L"pkg").wstring();
  ASSERT_TRUE(MountContent("Save", package));
  EXPECT_TRUE(fs::is_directory(package));
  TranslatedPath t = TranslatePath("save:\\profile");
  EXPECT_EQ(t.host_path, package + L"/profile");
  EXPECT_TRUE(t.in_user_data);
  EXPECT_FALSE(t.on_disc);
  EXPECT_EQ(HostPath("SAVE:"), package);
  EXPECT_TRUE(HostPath("save:\\a\\..\\b").empty());
  EXPECT_TRUE(HostPath("save:\\nul").empty());

  const std::wstring shadow = (temp_.path() / L"content" / L"game").wstring();
  ASSERT_TRUE(MountContent("GAME", shadow));
  EXPECT_EQ(HostPath("game:\\x"), shadow + L"/x");
  EXPECT_TRUE(UnmountContent("game"));
  EXPECT_FALSE(UnmountContent("game"));
  EXPECT_EQ(HostPath("game:\\x"), Disc(L"/x"));
  EXPECT_TRUE(UnmountContent("save"));
}

TEST_F(GuestPaths, FolderThatCantBeCreatedGivesTheFailedResult) {
  testkit::WriteWholeFile(temp_.path() / L"plain_file", "x");
  InitFileSystem(WideToUtf8((temp_.path() / L"disc").wstring()),
                 WideToUtf8((temp_.path() / L"plain_file" / L"userdata").wstring()));
  ConsoleCapture log;
  TranslatedPath t = TranslatePath("hdd:\\save.dat");
  EXPECT_TRUE(t.host_path.empty());
  EXPECT_FALSE(t.in_user_data);
  TranslatePath("hdd:\\again.dat");
  const std::string text = log.Text();
  EXPECT_NE(text.find("fs: can't create folder "), std::string::npos) << text;
  EXPECT_EQ(text.find("fs: can't create folder "), text.rfind("fs: can't create folder ")) << text;
  EXPECT_FALSE(MountContent("blocked", (temp_.path() / L"plain_file" / L"pkg").wstring()));
  EXPECT_TRUE(HostPath("blocked:\\x").empty());
}

TEST_F(GuestPaths, InitLogsAbsoluteRootsAndAddonPaths) {
  ConsoleCapture log;
  InitFileSystem("game", "userdata");
  const fs::path cwd = fs::current_path();
  EXPECT_EQ(DiscRoot(), (cwd / L"game").wstring());
  EXPECT_EQ(UserDataRoot(), (cwd / L"userdata").wstring());
  EXPECT_NE(log.Text().find("fs: disc = " + WideToUtf8(DiscRoot()) +
                            ", user data = " + WideToUtf8(UserDataRoot())),
            std::string::npos);
  EXPECT_EQ(AddonFilePath("pack.bin"), fs::path(UserDataRoot()) / L"addons" / L"pack.bin");
}

// The link imports read the guest's STRING records {u16 length, u16 max, u32 buffer}.
uint32_t GuestString(const std::string& text) {
  const uint32_t buffer = RuntimeHeapAlloc(static_cast<uint32_t>(text.size()) + 1);
  std::memcpy(GuestToHost(buffer), text.data(), text.size());
  const uint32_t record = RuntimeHeapAlloc(8);
  StoreBE16(GuestToHost(record), static_cast<uint16_t>(text.size()));
  StoreBE16(GuestToHost(record) + 2, static_cast<uint16_t>(text.size() + 1));
  StoreBE32(GuestToHost(record) + 4, buffer);
  return record;
}

TEST_F(GuestPaths, LinkImports) {
  ASSERT_TRUE(ReserveGuestMemory());
  ConsoleCapture log;
  auto ctx = CallImport("ObCreateSymbolicLink", {GuestString("\\??\\Imp:\\"),
                                                 GuestString("\\Device\\Harddisk0\\Partition1\\")});
  EXPECT_EQ(ctx->r3, 0u);
  EXPECT_NE(log.Text().find("fs: link \"\\??\\Imp:\\\" -> \"\\Device\\Harddisk0\\Partition1\""),
            std::string::npos)
      << log.Text();
  EXPECT_EQ(HostPath("imp:\\s"), User(L"/hdd/s"));
  ctx = CallImport("ObDeleteSymbolicLink", {GuestString("IMP:")});
  EXPECT_EQ(ctx->r3, 0u);
  EXPECT_TRUE(HostPath("imp:\\s").empty());
  // An unreadable record is an empty name; the import still succeeds.
  EXPECT_EQ(CallImport("ObDeleteSymbolicLink", {0x10})->r3, 0u);
}

}  // namespace
