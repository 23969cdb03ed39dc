// The local profile, console identity, sign-in, profile settings and the
// content imports, each run in content_scenario.exe with a fresh shared
// folder (its own LOCALAPPDATA).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/run_program.h"

namespace {

// Runs content_scenario.exe as a separate process and hands its output back as lines. Each test
// has its own temporary folder as LOCALAPPDATA, and repeated runs within one test share it, which
// lets a test check what a later process makes of an earlier one's files.
class ContentScenario : public ::testing::Test {
 protected:
  // The program's output lines (carriage returns removed).
  std::vector<std::string> Run(std::vector<std::wstring> steps,
                               const std::map<std::wstring, std::wstring>& extra_env = {}) {
    testkit::ProgramOptions options;
    options.args = std::move(steps);
    options.working_folder = local_.path();
    options.set_env[L"LOCALAPPDATA"] = local_.path().wstring();
    for (const auto& [name, value] : extra_env) options.set_env[name] = value;
    // Variables the test does not set are removed, so values from the shell that runs the tests
    // cannot switch on online mode or sign-in. One that the test sets to an empty text counts as
    // given and is not removed.
    for (const wchar_t* name : {L"VOSK_ONLINE", L"VOSK_ONLINE_NAME", L"VOSK_TULSK_HOST"}) {
      if (!extra_env.count(name)) options.remove_env.push_back(name);
    }
    if (!extra_env.count(L"VOSK_AUTOSIGNIN")) options.remove_env.push_back(L"VOSK_AUTOSIGNIN");
    const testkit::ProgramResult result =
        testkit::RunProgram(testkit::BuildBinFolder() / L"content_scenario.exe", options);
    EXPECT_TRUE(result.started);
    EXPECT_EQ(result.exit_code, 0u) << result.output;
    output_ = result.output;
    std::vector<std::string> lines;
    for (std::string line : testkit::SplitLines(result.output)) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines.push_back(line);
    }
    return lines;
  }

  // The lines that are not log lines (those start with "[").
  static std::vector<std::string> Results(const std::vector<std::string>& lines) {
    std::vector<std::string> out;
    for (const std::string& line : lines) {
      if (!line.empty() && line[0] != '[') out.push_back(line);
    }
    return out;
  }

  // True when a log line's text after its first "] " is exactly the message; a longer line that
  // merely contains it does not count.
  bool Logged(const std::vector<std::string>& lines, const std::string& message) {
    for (const std::string& line : lines) {
      const size_t end = line.find("] ");
      if (end != std::string::npos && line.compare(end + 2, std::string::npos, message) == 0) {
        return true;
      }
    }
    return false;
  }

  std::filesystem::path Shared() const { return local_.path() / L"OstrelShared"; }

  testkit::TempFolder local_;
  std::string output_;
};

// The rest of the first line that starts with the prefix. A missing line gives "<missing>", so a
// comparison fails with a readable text, and a caller's substr(0, n) still works on it.
std::string Value(const std::vector<std::string>& results, const std::string& prefix) {
  for (const std::string& line : results) {
    if (line.compare(0, prefix.size(), prefix) == 0) return line.substr(prefix.size());
  }
  return "<missing>";
}

TEST_F(ContentScenario, NewProfileIsWrittenThenReusedBySecondProcess) {
  const std::string xuid = Value(Results(Run({L"profile"})), "profile: ");
  // 16 digits, a space and "Player" make 23 characters. The check must stop the test on failure,
  // because the folder name below is built from the 16 digits.
  ASSERT_EQ(xuid.size(), std::string("E000123456789ABC Player").size()) << output_;
  EXPECT_EQ(xuid.substr(0, 4), "E000");
  const std::string hex = xuid.substr(0, 16);
  const std::filesystem::path file =
      Shared() / L"profiles" / std::wstring(hex.begin(), hex.end()) / L"profile.ini";
  EXPECT_EQ(testkit::ReadWholeFile(file),
            "# Local profile shared by recompiled Xbox 360 games. The gamertag may be edited (15 "
            "characters).\r\nxuid=" + hex + "\r\ngamertag=Player\r\n");
  // The second process must find the file and print the same id; the single entry under profiles
  // shows that it made no second profile.
  EXPECT_EQ(Value(Results(Run({L"profile"})), "profile: "), xuid);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Shared() / L"profiles"),
                          std::filesystem::directory_iterator()),
            1);
}

TEST_F(ContentScenario, MalformedConsoleIniIsRewritten) {
  std::filesystem::create_directories(Shared());
  // The seeded id has nine digits, one fewer than the ten the program prints for a console.
  testkit::WriteWholeFile(Shared() / L"console.ini",
                          "console_id=123456789\nsigning_key=00112233445566778899AABBCCDDEEFF\n");
  const std::string id = Value(Results(Run({L"console"})), "console: ");
  ASSERT_EQ(id.size(), 10u) << output_;
  const std::string text = testkit::ReadWholeFile(Shared() / L"console.ini");
  const std::string head =
      "# The fake console every recompiled game shares, so data one signs verifies in "
      "another.\r\n# Changing or deleting this invalidates signed saves.\r\nconsole_id=" +
      id + "\r\nsigning_key=";
  // The key's value is not compared, only its length: the head, 32 characters and the final CR LF.
  ASSERT_EQ(text.size(), head.size() + 32 + 2) << text;
  EXPECT_EQ(text.compare(0, head.size(), head), 0) << text;
  EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
  EXPECT_EQ(Value(Results(Run({L"console"})), "console: "), id);  // valid now: kept
}

TEST_F(ContentScenario, SignInThroughTheSignInScreen) {
  const std::vector<std::string> lines = Run({L"profile", L"signin"});
  const std::string xuid = Value(Results(lines), "profile: ").substr(0, 16);
  // The sign-in screen is run twice in one process. Both times it sends 9/1 and 9/0, but 10/1
  // comes only the first time, when the user goes from signed out to signed in. User 1 is not
  // touched and still answers 1317.
  const std::vector<std::string> expected = {
      "profile: " + xuid + " Player", "state before: 0", "xuid before: 1317",
      "notify: 9/1", "notify: 10/1", "notify: 9/0", "signin ui: 0",
      "notify: 9/1", "notify: 9/0", "signin ui: 0", "state after: 1",
      "xuid after: 0 " + xuid, "xuid user 1: 1317", "name: 0 Player"};
  EXPECT_EQ(Results(lines), expected) << output_;
  EXPECT_TRUE(Logged(lines, "user: sign-in UI requested (panes 3, flags 00000010); 'Player' "
                            "signs in on user 0"));
  EXPECT_TRUE(Logged(lines, "user: sign-in UI requested (panes 3, flags 00000010); 'Player' was "
                            "already signed in on user 0"));
}

TEST_F(ContentScenario, AutoSignInWithAnEmptyValue) {
  const std::vector<std::string> results =
      Results(Run({L"signin"}, {{L"VOSK_AUTOSIGNIN", L""}}));
  // No sign-in screen has run yet at this point. With the variable given, the state is already 1
  // and the id query answers 0, where the test above sees 0 and 1317.
  EXPECT_EQ(Value(results, "state before: "), "1") << output_;
  EXPECT_EQ(Value(results, "xuid before: "), "0");
}

TEST_F(ContentScenario, ProfileSettingsSizes) {
  // A buffer of 169 is one short: the answer is 122 with the needed size and no settings. At
  // exactly 170 both settings arrive.
  const std::vector<std::string> expected = {
      "settings 169: 122 needed 170 count 0 first 00000000/0 second 00000000 type 0 value 0",
      "settings 170: 0 needed 170 count 2 first 1004000E/100 second 40520001 type 4 value 0",
      "settings 33 ids: 87"};
  EXPECT_EQ(Results(Run({L"settings"}, {{L"VOSK_AUTOSIGNIN", L"1"}})), expected) << output_;
}

TEST_F(ContentScenario, CreateOpenCloseAndDelete) {
  const std::vector<std::string> lines = Run({L"content"});
  // The steps share one process and build on what earlier ones left, so their order matters.
  // Creating the same package twice answers 183; in overlapped mode the call itself answers 997
  // and the 183 arrives in the record. The refused names cover dots, a slash, the empty name, a
  // device name, a trailing dot and a control character. While the package is held open, delete
  // and create always both fail; the later delete succeeds, and one more answers 2.
  const std::vector<std::string> expected = {
      "create new: 0 disposition 1",
      "create new again: 183 disposition DEAD",
      "open existing: 0 disposition 2",
      "open missing: 2",
      "bad name '.': 1627",
      "bad name '..': 1627",
      "bad name 'a/b': 1627",
      "bad name '': 1627",
      "bad name 'CON': 1627",
      "bad name 'abc.': 1627",
      "bad name 'tab\there': 1627",
      "overlapped mode 1: 997 record 183",
      "overlapped mode 4: 997 record 0",
      "close: 0",
      "close again: 1627",
      "create always: 0 disposition 1 file gone",
      "held open: yes",
      "delete while held: 1627 meta kept",
      "create always while held: 1627 disposition DEAD",
      "delete: 0",
      "delete again: 2",
      "folder: gone"};
  EXPECT_EQ(Results(lines), expected) << output_;
  EXPECT_TRUE(Logged(lines, "content: create 'Save01' as save: (type 00000001, mode 1) -> "
                            "created"));
  EXPECT_TRUE(Logged(lines, "content: create 'Save01' as save: (type 00000001, mode 1) -> "
                            "failed"));
  EXPECT_TRUE(Logged(lines, "content: bad package name 'a/b'"));
  EXPECT_TRUE(Logged(lines, "content: delete 'Save01' -> failed"));
  EXPECT_TRUE(Logged(lines, "content: create 'Save01' as save: (type 00000001, mode 2) -> "
                            "failed"));
  EXPECT_TRUE(Logged(lines, "content: delete 'Save01' -> deleted"));
  EXPECT_TRUE(Logged(lines, "content: delete 'Save01' -> not found"));
}

TEST_F(ContentScenario, EnumerationCountsAndTheEnd) {
  const std::vector<std::string> lines = Run({L"profile", L"enumerate"});
  const std::vector<std::string> results = Results(lines);
  const std::string xuid = Value(results, "profile: ").substr(0, 16);
  EXPECT_EQ(Value(results, "create enumerator: "), "0 size 308") << output_;
  // One entry needs 308 bytes, so a buffer of 307 gets 18 and no entry.
  EXPECT_EQ(Value(results, "enumerate 307: "), "18 count 0 name ");
  std::vector<std::string> names;
  for (const std::string& line : results) {
    // The prefix is 30 characters long, so substr(30) leaves the name. The closing call does not
    // match, since it prints 18 in place of 0.
    if (line.rfind("enumerate 308: 0 count 1 name ", 0) == 0) names.push_back(line.substr(30));
  }
  ASSERT_EQ(names.size(), 3u) << output_;
  EXPECT_EQ(names[2], "Shared");  // the user's own packages come first
  // Past the last package the call answers 18 with no entry, and the name printed is still the one
  // from the call before.
  EXPECT_EQ(std::count(results.begin(), results.end(), "enumerate 308: 18 count 0 name Shared"),
            1);
  EXPECT_EQ(Value(results, "user 1: "), "0 count 1 name Shared");
  EXPECT_EQ(Value(results, "unknown message: "), "80070057");
  EXPECT_TRUE(Logged(lines, "content: message 1234 isn't known"));

  // Packages lie under content, then the owner's id, 00000000 and the content type; the metadata
  // repeats the type and the owner. The shared package has 16 zeros in place of a profile's id.
  const std::wstring wxuid(xuid.begin(), xuid.end());
  const std::filesystem::path own =
      Shared() / L"content" / wxuid / L"00000000" / L"00000001";
  EXPECT_EQ(testkit::ReadWholeFile(own / L"SlotA.meta.ini"),
            "display_name=Slot A\r\ncontent_type=00000001\r\ncreator=" + xuid + "\r\n");
  EXPECT_TRUE(std::filesystem::is_directory(own / L"SlotB"));
  EXPECT_EQ(testkit::ReadWholeFile(Shared() / L"content" / L"0000000000000000" / L"00000000" /
                                   L"00000001" / L"Shared.meta.ini"),
            "display_name=Shared\r\ncontent_type=00000001\r\ncreator=0000000000000000\r\n");
}

TEST_F(ContentScenario, TruncateCreatorThumbnailAndDevices) {
  const std::vector<std::string> lines = Run({L"profile", L"packages"});
  const std::vector<std::string> results = Results(lines);
  const std::string xuid = Value(results, "profile: ").substr(0, 16);
  // A truncating open removes the file inside but keeps the metadata with the first name, while
  // opening a package that has no metadata writes it with the second name.
  const std::vector<std::string> expected = {
      "profile: " + xuid + " Player",
      "drive: mapped",
      "truncate: 0 disposition 2 file gone",
      "meta after truncate: First name",
      "open without meta: 0 disposition 2",
      "meta after open: Second name",
      "creator user 0: 1 " + xuid,
      "creator user 2: 1 0000000000000000",
      "creator missing: 102",
      "thumbnail: 0",
      "thumbnail size 0: 0",
      "thumbnail missing: 2",
      "thumbnail bad name: 2",
      "delete keeps thumbnail: 0 kept",
      "device 1: 0 total 500000000 free 400000000 name He",
      "device 2: 1167"};
  EXPECT_EQ(results, expected) << output_;
  EXPECT_TRUE(Logged(lines, "content: create 'Keep' as keep: (type 00000001, mode 5) -> opened"));
  const std::wstring wxuid(xuid.begin(), xuid.end());
  const std::filesystem::path type_folder =
      Shared() / L"content" / wxuid / L"00000000" / L"00000001";
  // The thumbnail outlives its deleted package and has no .new file beside it; the metadata file
  // goes with the package.
  EXPECT_EQ(testkit::ReadWholeFile(type_folder / L"Keep.thumbnail.png"), "PNGDATA");
  EXPECT_FALSE(std::filesystem::exists(type_folder / L"Keep.thumbnail.png.new"));
  EXPECT_FALSE(std::filesystem::exists(type_folder / L"Keep.meta.ini"));
  EXPECT_FALSE(std::filesystem::exists(Shared() / L"content" / L"0000000000000000" /
                                       L"00000000" / L"00000001" / L"Common.thumbnail.png"));
}

TEST_F(ContentScenario, AggregateEnumeratorThroughTheMessage) {
  const std::vector<std::string> results = Results(Run({L"profile", L"aggregate"}));
  const std::string xuid = Value(results, "profile: ").substr(0, 16);
  // The first message hands over the one package. The second has none left: it writes 0 entries,
  // and the name and id printed are still those of the first. For an unknown handle the call
  // answers 997 and the failure shows only in the record, as 1627.
  const std::vector<std::string> expected = {
      "profile: " + xuid + " Player",
      "private: 0 app FE message 2000E handle same",
      "message: 0 written 1 name Common xuid " + xuid,
      "message: 80070012 written 0 name Common xuid " + xuid,
      "system enumerator: 18 count 0 first bytes 0.0.0.0",
      "unknown handle: 997 record 1627"};
  EXPECT_EQ(results, expected) << output_;
}

TEST_F(ContentScenario, OnlineModeUsesTheHashedNameAndTheServerRecord) {
  const std::map<std::wstring, std::wstring> online = {{L"VOSK_AUTOSIGNIN", L"1"},
                                                       {L"VOSK_ONLINE", L"1"},
                                                       {L"VOSK_ONLINE_NAME", L"TwentyCharacterName!"},
                                                       {L"VOSK_TULSK_HOST", L"10.1.2.3"}};
  const std::vector<std::string> results = Results(Run({L"signin", L"aggregate"}, online));
  EXPECT_EQ(Value(results, "state before: "), "2") << output_;
  const std::string xuid = Value(results, "xuid after: 0 ");
  // An online id starts with 0009, where a local profile's starts with E000.
  EXPECT_EQ(xuid.substr(0, 4), "0009");
  // The 20-character name is cut to its first 15: 6 for "Twenty" and 9 for "Character".
  EXPECT_EQ(Value(results, "name: "), "0 TwentyCharacter");
  // The record starts with the host's address as four bytes; offline the same query answers 18
  // with no entry.
  EXPECT_EQ(Value(results, "system enumerator: "), "0 count 1 first bytes 10.1.2.3");
  std::map<std::wstring, std::wstring> lower = online;
  // Only the letter case differs and the same id must come out, so the hash may not depend on
  // case.
  lower[L"VOSK_ONLINE_NAME"] = L"twentycharactername!";
  EXPECT_EQ(Value(Results(Run({L"signin"}, lower)), "xuid after: 0 "), xuid);
}

}  // namespace

