/*
 * Checks the text helpers on fixed input, then runs the real probes once on the machine at hand.
 * For the real run it checks the kinds and order of lines and that no user or computer name slips
 * in. If the GV_EXPECT_ variables are set, it goes on to compare values with what Linux reported.
 */
#include "launcher/service/pc_description.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "launcher/service/pc_description_text.h"
#include "tests/support/run_program.h"

namespace {

TEST(PcDescriptionText, Pieces) {
  std::string name;
  EXPECT_TRUE(PrettyNameOf("PRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"", &name));
  EXPECT_EQ(name, "Debian GNU/Linux 12 (bookworm)");
  // Quotes inside the name go too, not just a pair around it.
  EXPECT_TRUE(PrettyNameOf("PRETTY_NAME=Arch \"Rolling\" Linux", &name));
  EXPECT_EQ(name, "Arch Rolling Linux");
  // An empty name still counts as found, so true doesn't promise any text.
  EXPECT_TRUE(PrettyNameOf("PRETTY_NAME=", &name));
  EXPECT_EQ(name, "");
  EXPECT_FALSE(PrettyNameOf("NAME=\"Debian GNU/Linux\"", &name));
  // The key must stand at the very start of the line.
  EXPECT_FALSE(PrettyNameOf(" PRETTY_NAME=x", &name));

  EXPECT_EQ(TrimBlanks("      Intel(R) Core(TM) i7 CPU   "), "Intel(R) Core(TM) i7 CPU");
  EXPECT_EQ(TrimBlanks("   "), "");
  EXPECT_EQ(DriverVersionText((31ull << 48) | (15ull << 32) | (21ull << 16) | 6750), "31.15.21.6750");
  EXPECT_EQ(DriverVersionText(~0ull), "65535.65535.65535.65535");
  // Half a GiB is added before truncating: 15.8 becomes 16.3 and gives 16, while 15.4 becomes 15.9
  // and gives 15.
  EXPECT_EQ(RoundedGiB(static_cast<uint64_t>(15.8 * (1ull << 30))), 16u);
  EXPECT_EQ(RoundedGiB(static_cast<uint64_t>(15.4 * (1ull << 30))), 15u);
  EXPECT_EQ(RoundedGiB(0), 0u);
  EXPECT_EQ(LinuxComputerLine("LENOVO", "20XW"), "computer: LENOVO 20XW\n");
  EXPECT_EQ(LinuxComputerLine("", "20XW"), "computer: 20XW\n");
  EXPECT_EQ(LinuxComputerLine("LENOVO", ""), "");
}

std::string Lower(std::string text) {
  // Taken as unsigned char because tolower is undefined for negative values, which bytes above 127
  // are where char is signed.
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

// The rest of the line that starts with prefix, or "(none)".
std::string LineAfter(const std::vector<std::string>& lines, const std::string& prefix) {
  for (const std::string& line : lines) {
    // rfind from position 0 can match at the start alone, so this is a prefix test.
    if (line.rfind(prefix, 0) == 0) return line.substr(prefix.size());
  }
  return "(none)";
}

// Under Wine, against what the Linux side reads (pc_description_test.sh
// passes it in; without it only the form is checked).
TEST(PcDescription, UnderWine) {
  const std::string text = DescribePc();
  ASSERT_FALSE(text.empty());
  ASSERT_EQ(text.back(), '\n');
  const std::vector<std::string> lines = testkit::SplitLines(text);
  // In the order DescribePc writes them; the position in this list is a line's kind.
  static const char* const kOrder[] = {"windows version: ", "wine: ", "linux: ",  "computer: ",
                                       "processor: ",       "memory: ", "graphics: ", "screen: "};
  size_t last = 0;
  for (const std::string& line : lines) {
    // One past the last kind stands for "no prefix matched" and fails the assertion below.
    size_t kind = std::size(kOrder);
    for (size_t k = 0; k < std::size(kOrder); ++k) {
      if (line.rfind(kOrder[k], 0) == 0) kind = k;
    }
    ASSERT_LT(kind, std::size(kOrder)) << "unexpected line: " << line;
    // Equal is allowed since several graphics lines may follow each other; a kind may also be
    // missing.
    EXPECT_GE(kind, last) << text;
    last = kind;
  }
  EXPECT_EQ(lines[0].rfind("windows version: ", 0), 0u);
  EXPECT_NE(LineAfter(lines, "processor: ").find(" threads"), std::string::npos) << text;
  EXPECT_NE(LineAfter(lines, "memory: "), "(none)") << text;

  for (const char* variable : {"USERNAME", "COMPUTERNAME", "GV_EXPECT_USER", "GV_EXPECT_HOST"}) {
    const std::string value = Env(variable);
    // Values of one or two letters are passed over, as they could occur in the text by chance.
    if (value.size() >= 3) EXPECT_EQ(Lower(text).find(Lower(value)), std::string::npos) << variable << "\n" << text;
  }

  if (Env("GV_EXPECT_WINE").empty()) return;
  // The expected value may go on after the version, so it only has to begin with it.
  EXPECT_EQ(Env("GV_EXPECT_WINE").rfind("wine-" + LineAfter(lines, "wine: "), 0), 0u) << text;
  EXPECT_EQ(LineAfter(lines, "linux: "), Env("GV_EXPECT_LINUX")) << text;
  EXPECT_EQ(LineAfter(lines, "processor: "), Env("GV_EXPECT_CPU") + ", " + Env("GV_EXPECT_THREADS") + " threads")
      << text;
  // Given in units of 1024 bytes and rounded by the same helper as the report's line.
  const uint64_t kib = std::strtoull(Env("GV_EXPECT_MEM_KB").c_str(), nullptr, 10);
  EXPECT_EQ(LineAfter(lines, "memory: "), std::to_string(RoundedGiB(kib * 1024)) + " GB") << text;
  EXPECT_EQ(LineAfter(lines, "computer: "), Env("GV_EXPECT_COMPUTER")) << text;
}

}  // namespace
