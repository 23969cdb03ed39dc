// logos07.bin as the launcher's Addons write it from a TERF logo library
// (addons::ReadTerfLogos), read back by the game host's reader.
#include <gtest/gtest.h>

#include <fstream>

#include "launcher/addons/ps2_logos/terf_logos.h"
#include "mods/addon_logos/logo_files.h"
#include "tests/support/run_program.h"
#include "tests/support/terf_writer.h"

namespace {

std::string Packed(uint32_t seed) {
  std::string p(8192, 0);
  // Runs of 64 equal bytes, with the product cut to its low byte: seed 204 starts with 204 * 17 =
  // 3468, stored as 0x8C, and seed 205 with 0x9D, so the two logos differ.
  for (size_t i = 0; i < p.size(); ++i) p[i] = static_cast<char>((i / 64 + seed) * 0x11);
  return p;
}

TEST(LauncherLogos07, TheHostReadsWhatTheLauncherWrites) {
  testkit::TerfLibrary library;
  std::array<uint8_t, 64> palettes[2];
  for (uint32_t i = 0; i < 206; ++i) {
    testkit::TerfEntry e;
    // The entries before 204 stay without a logo, so the ids checked below must come from the
    // position in the library and not from a count of logos.
    if (i >= 204) {
      testkit::LogoEntry logo;
      logo.pixel_stream = testkit::EncodePixelStream(Packed(i), true);
      for (int k = 0; k < 64; ++k) logo.palette[k] = static_cast<uint8_t>(k * 3 + i);
      palettes[i - 204] = logo.palette;
      e.stored = testkit::LogoEntryBytes(logo);
    }
    library.entries.push_back(e);
  }
  const std::string bytes = addons::ReadTerfLogos(testkit::TerfFile(library));
  testkit::TempFolder t;
  const auto file = t.path() / "logos07.bin";
  {
    // The inner scope closes the file, and so flushes it, before the reader opens it.
    std::ofstream out(file, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  const std::vector<mods::Logos07Record> records = mods::LoadLogos07RecordsFrom(file);
  ASSERT_EQ(records.size(), 2u);
  for (uint32_t i = 0; i < 2; ++i) {
    EXPECT_EQ(records[i].id, 204 + i);
    const std::string expected = testkit::ExpectedLogoRecord(Packed(204 + i), palettes[i]);
    // The loop below indexes the record by expected's size, so a wrong size has to stop the test
    // here.
    ASSERT_EQ(expected.size(), mods::kLogos07RecordBytes);
    // Looks for the first differing byte so that a failure can name it; reaching the full size
    // means a match.
    size_t first = 0;
    while (first < expected.size() && records[i].bytes[first] == static_cast<uint8_t>(expected[first])) ++first;
    EXPECT_EQ(first, expected.size()) << "record " << i << " differs first at byte " << first;
  }
}

}  // namespace
