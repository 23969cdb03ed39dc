// disc_tool IMAGE EXPECTED_FOLDER: writes a disc image of game A and, as
// plain files under EXPECTED_FOLDER, the files the import must make of it.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>

#include "tests/support/run_program.h"
#include "tests/support/title_xex.h"
#include "tests/support/xdvdfs_writer.h"

int wmain(int argc, wchar_t** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: disc_tool IMAGE EXPECTED_FOLDER\n");
    return 2;
  }
  try {
    const std::string xex = testkit::MakeTitleXex(testkit::kTitleGameA);
    // 9,437,261 bytes: the odd 77 at the end make the file stop inside a 2048-byte disc sector, so
    // a copy that rounds sizes shows up.
    std::string big(9 * 1024 * 1024 + 77, '\0');
    // The content depends on the position, so a block copied twice or to the wrong place differs
    // from the expected file.
    for (size_t i = 0; i < big.size(); ++i) big[i] = char(testkit::PatternByte(i));
    const std::pair<std::string, std::string> files[] = {
        {"default.xex", xex}, {"readme.txt", "on the disc"}, {"media/intro.bik", big},
        {"media/en/empty.bin", ""}};
    testkit::XdvdfsWriter writer;
    const std::filesystem::path expected = argv[2];
    for (const auto& [path, bytes] : files) {
      // The same bytes go to the image and to the plain file, so the expected folder never depends
      // on reading an image back.
      writer.AddFile(path, bytes);
      const auto plain = expected / std::filesystem::path(path).make_preferred();
      std::filesystem::create_directories(plain.parent_path());
      testkit::WriteWholeFile(plain, bytes);
    }
    writer.Write(argv[1]);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "disc_tool: %s\n", e.what());
    return 1;
  }
  return 0;
}
