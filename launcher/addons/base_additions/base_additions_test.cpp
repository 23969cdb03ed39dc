// The base additions from an installed game: both overlays with the preview
// placeholders where previews.txt says, logos12.bin, and nothing written
// when something is missing or damaged.
#include "launcher/addons/base_additions/base_additions.h"

#include <gtest/gtest.h>

#include <sstream>

#include "launcher/addons/addons.h"
#include "launcher/addons/archive/byte_routines.h"
#include "launcher/addons/archive/test_support/failure_text.h"
#include "launcher/addons/pictures/blank_xpr.h"
#include "launcher/addons/pictures/picture_library.h"
#include "launcher/addons/pictures/school_logos.h"
#include "launcher/shell/test_support/scoped_env.h"
#include "tests/support/addition_writer.h"
#include "tests/support/installed_game.h"
#include "tests/support/run_program.h"

namespace {

namespace fs = std::filesystem;
using testkit::FailureText;
using testkit::ReadWholeFile;

struct PreviewLine {
  std::string stem;
  uint32_t id = 0;
  uint64_t offset = 0, length = 0, datalen = 0;
};

std::vector<PreviewLine> Lines(const std::string& text) {
  std::vector<PreviewLine> lines;
  std::istringstream in(text);
  // One variable serves every line. Reading stops at the first field that doesn't parse, and the
  // partly filled line isn't added, so malformed text shows up as a wrong number of lines.
  PreviewLine l;
  while (in >> l.stem >> l.id >> l.offset >> l.length >> l.datalen) lines.push_back(l);
  return lines;
}

// The archive as the host shows it: the overlay's header over the base,
// zeros up to the aligned base, then the overlay's payload.
std::string Combined(const std::string& base, const std::string& overlay) {
  // The first 88 bytes of an overlay aren't payload: the aligned size of the base is an eight-byte
  // number at 16, and the 64-byte header follows at 24.
  const uint64_t aligned = addons::ReadNumber(overlay, 16, 8);
  std::string out = base;
  // Replaces 64 bytes by 64, so everything behind the header keeps its offset.
  out.replace(0, 64, overlay, 24, 64);
  // Has to come before the append: the overlay's payload must begin exactly at the aligned size
  // for its offsets to hold.
  out.resize(size_t(aligned), '\0');
  return out + overlay.substr(88);
}

class BaseAdditions : public ::testing::Test {
 protected:
  // The game folder is set for the whole process, so TearDown clears it again before another test
  // runs.
  void SetUp() override { addons::SetGameDir(game()); }
  void TearDown() override { addons::SetGameDir({}); }
  fs::path game() const { return temp_.path() / "game A"; }
  fs::path dir() const { return game() / "userdata" / "addons"; }
  std::string Read(const char* stem, const char* ext) const {
    // The extension decides the folder: installed .AST archives are under game, everything else is
    // in the addons folder.
    return ReadWholeFile((ext == std::string(".AST") ? game() / "game" : dir()) /
                         (std::string(stem) + ext));
  }

  // Every line's range of the combined archive is a placeholder stream of
  // the blank picture; the placeholders are in the overlay's teamlogos.
  void CheckPreviews() {
    const std::string text = ReadWholeFile(dir() / "previews.txt");
    const std::vector<PreviewLine> lines = Lines(text);
    // Eight placeholders in each of two archives.
    ASSERT_EQ(lines.size(), 16u) << text;
    size_t feeds = 0;
    // Lines treats a line feed like a space, so the feeds are counted separately to show that each
    // record has its own line.
    for (char c : text) feeds += c == '\n';
    EXPECT_EQ(feeds, 16u);
    EXPECT_EQ(text.back(), '\n');
    // The unpacked stream is expected to be the picture followed by 65536 zero bytes.
    std::string want = addons::BlankXpr();
    want.append(65536, '\0');
    for (size_t i = 0; i < lines.size(); ++i) {
      const PreviewLine& l = lines[i];
      // The lines come in the order the overlays are written, each archive with its ids ascending:
      // line index 11 is qkl_interface with id 903.
      const char* stem = i < 8 ? "qkl_fe2ig" : "qkl_interface";
      EXPECT_EQ(l.stem, stem);
      EXPECT_EQ(l.id, 900 + i % 8);
      EXPECT_EQ(l.datalen, 1048672u);
      const std::string combined = Combined(Read(stem, ".AST"), Read(stem, ".add"));
      // Checked first because substr would silently shorten a range that runs past the end.
      ASSERT_LE(l.offset + l.length, combined.size());
      std::vector<uint8_t> unpacked;
      const std::string range = combined.substr(size_t(l.offset), size_t(l.length));
      ASSERT_TRUE(testkit::InflateZlib(std::vector<uint8_t>(range.begin(), range.end()), unpacked))
          << stem << " " << l.id;
      EXPECT_TRUE(std::string(unpacked.begin(), unpacked.end()) == want) << stem << " " << l.id;
    }
  }

  testkit::TempFolder temp_;
  ScopedEnv no_override_{L"LAUNCHER_ADDONS", std::nullopt};
};

TEST_F(BaseAdditions, OverlaysPreviewsAndLogosFromTheInstalledGame) {
  testkit::WriteInstalledGame(game());
  ASSERT_EQ(FailureText([] { addons::MakeAdditions(); }), "");
  CheckPreviews();
  const addons::Archive fe2ig(addons::OpenFile(game() / "game" / "qkl_fe2ig.AST"));
  EXPECT_EQ(ReadWholeFile(dir() / "logos12.bin"), addons::MakeSchoolLogos(fe2ig));
  // The overlay's teamlogos library is the installed one with the eight
  // placeholders added; the other entries are the installed ones.
  for (const char* stem : {"qkl_fe2ig", "qkl_interface"}) {
    // Parsing the combined bytes shows that the overlay's header and table work together with the
    // base's payloads.
    const addons::Archive combined(addons::BytesSource(Combined(Read(stem, ".AST"), Read(stem, ".add"))));
    // Still three entries, so the new library took the place of the old one and wasn't added
    // beside it.
    ASSERT_EQ(combined.entries.size(), 3u) << stem;
    const addons::Entry* logos =
        addons::FindEntry(combined, addons::PictureLibraryName("teamlogos"));
    ASSERT_NE(logos, nullptr);
    const addons::Archive lib = combined.Part(logos->offset, logos->stored_size);
    EXPECT_EQ(lib.entries.size(), 206u + 1 + 8);
    // An entry the build didn't touch must still unpack to its installed text, which shows that
    // its offset survived the new header.
    const addons::Entry* text = addons::FindEntry(combined, std::string("ion\\vosk\\") + stem + ".txt");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(addons::UnpackEntry(combined, *text), std::string("the ") + stem + " archive");
  }
  EXPECT_FALSE(fs::exists(dir() / "off"));
}

TEST_F(BaseAdditions, ASecondBuildReplacesOverlaysAndPreviewsTogether) {
  testkit::WriteInstalledGame(game());
  ASSERT_EQ(FailureText([] { addons::MakeAdditions(); }), "");
  const std::string first = ReadWholeFile(dir() / "previews.txt");
  // Another installed game: fewer logos move every placeholder.
  testkit::InstalledGamePlan fewer;
  // A smaller library puts the placeholders at other offsets, so a previews.txt left from the
  // first build wouldn't match the second overlays.
  fewer.logo_count = 120;
  testkit::WriteInstalledGame(game(), fewer);
  ASSERT_EQ(FailureText([] { addons::MakeAdditions(); }), "");
  EXPECT_NE(ReadWholeFile(dir() / "previews.txt"), first);
  // Reads the overlays and the text again, so it passes only when both come from the second build.
  CheckPreviews();
}

TEST_F(BaseAdditions, SwitchedOffFilesAreRewrittenInOff) {
  testkit::WriteInstalledGame(game());
  // The presence of a file in off is what marks it as switched off; its old content must be
  // replaced.
  testkit::WriteWholeFile(dir() / "off" / "logos12.bin", "old");
  testkit::WriteWholeFile(dir() / "off" / "previews.txt", "old");
  ASSERT_EQ(FailureText([] { addons::MakeAdditions(); }), "");
  EXPECT_FALSE(fs::exists(dir() / "logos12.bin"));
  EXPECT_FALSE(fs::exists(dir() / "previews.txt"));
  EXPECT_EQ(Lines(ReadWholeFile(dir() / "off" / "previews.txt")).size(), 16u);
  EXPECT_EQ(ReadWholeFile(dir() / "off" / "logos12.bin").substr(0, 4), "LG12");
  // The overlays have no copy in off and are written to the addons folder as usual.
  EXPECT_TRUE(fs::exists(dir() / "qkl_fe2ig.add"));
}

TEST_F(BaseAdditions, NothingIsWrittenWhenSomethingIsMissingOrDamaged) {
  struct Case {
    const char* what;
    testkit::InstalledGamePlan plan;
    bool remove_interface;
    const char* failure;  // the message's start
  };
  // Each plan breaks a different stage: opening the second archive, rebuilding its library and
  // making the logos. The last is the latest failure before the first write.
  testkit::InstalledGamePlan no_logos;
  no_logos.interface_teamlogos = false;
  testkit::InstalledGamePlan damaged;
  damaged.damaged_logo = true;
  const Case cases[] = {
      {"no qkl_interface.AST", {}, true, "a file can't be read: qkl_interface.AST"},
      {"no teamlogos in qkl_interface.AST", no_logos, false,
       "a file is missing: ion\\vosk\\art\\common\\swappables\\teamlogos"},
      {"a damaged logo", damaged, false, "a file couldn't be unpacked ("},
  };
  for (const Case& c : cases) {
    // Starts every case from an empty game folder, so an addons folder found afterwards can only
    // come from this build.
    fs::remove_all(game());
    testkit::WriteInstalledGame(game(), c.plan);
    if (c.remove_interface) fs::remove(game() / "game" / "qkl_interface.AST");
    const std::string failure = FailureText([] { addons::MakeAdditions(); });
    // rfind with position 0 matches only at the start, which leaves the rest of the message free
    // to vary.
    EXPECT_EQ(failure.rfind(c.failure, 0), 0u) << c.what << ": " << failure;
    // Not even the folder may exist, as it is created only after all the parts have been made.
    EXPECT_FALSE(fs::exists(dir())) << c.what;
  }
}

TEST_F(BaseAdditions, Vosk13DataIsRefusedBeforeAnyWrite) {
  testkit::WriteInstalledGame(game());
  const addons::Archive fe2ig(addons::OpenFile(game() / "game" / "qkl_fe2ig.AST"));
  // Any non-null archive is refused before it is read, so an installed one can stand for both
  // arguments.
  EXPECT_NE(FailureText([&] { addons::MakeAdditions(&fe2ig, &fe2ig); }), "");
  EXPECT_FALSE(fs::exists(dir()));
}

}  // namespace
