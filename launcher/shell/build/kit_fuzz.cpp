// kit.pak as the build reads it: the header, the member stream and the
// unpack into a fresh folder. Input = one mode byte, then either the whole
// kit file (mode even) or a header followed by an uncompressed payload that
// the target compresses first (mode odd), so that mutations reach the
// members and not only the zstd framing. Whatever the unpack writes must
// stay inside the kit folder.
#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>

#include "launcher/shell/build/kit_header.h"
#include "launcher/shell/build/kit_reader.h"
#include "launcher/shell/build/kit_unpack.h"
#include "launcher/shell/folders/inside_folder.h"
#include "tests/support/fuzz_input.h"
#include "tests/support/kit_writer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  namespace fs = std::filesystem;
  testkit::FuzzInput in(data, size);
  const uint32_t mode = in.U8();
  const std::vector<uint8_t> rest = in.Rest();
  std::string bytes(rest.begin(), rest.end());
  if (mode & 1) {
    const size_t head = KitHeaderSize(bytes);
    if (head == 0 || head > bytes.size()) return 0;
    bytes = bytes.substr(0, head) + testkit::CompressKitPayload(bytes.substr(head), 1);
  }
  KitHeader header;
  if (!ParseKitHeader(bytes.substr(0, KitHeaderSize(bytes)), &header)) return 0;

  static const fs::path scratch = testkit::FuzzScratch("kit_fuzz");
  const fs::path kit_file = scratch / "kit.pak";
  const fs::path folder = scratch / "out" / "kit";
  std::error_code ec;
  fs::remove_all(scratch / "out", ec);
  fs::create_directories(folder, ec);
  {
    std::ofstream out(kit_file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  KitReader reader;
  if (reader.Open(kit_file, header.payload_offset)) {
    std::atomic<bool> stop{false};
    try {
      UnpackKit(reader, folder, stop);
    } catch (const std::filesystem::filesystem_error&) {
      // Here a wide path outside ASCII can't become a file name (libstdc++
      // converts it in the "C" locale); on Windows wide paths are the names.
    }
  }
  for (const auto& entry : fs::recursive_directory_iterator(scratch / "out", ec)) {
    if (entry.path() != folder && !IsInsideFolder(folder, entry.path())) __builtin_trap();
  }
  return 0;
}
