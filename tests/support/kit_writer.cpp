/*
 * Puts a pak together from an uncompressed header and a payload that is serialized first and then
 * compressed as a whole. Each stage is a function of its own, so a test can change the bytes
 * between two stages. Members can be given directly or collected from a folder on disk.
 */
#include "tests/support/kit_writer.h"

#include <zstd.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "tests/support/run_program.h"

namespace testkit {

const char kStandinKitIdA[] = "5a17c0de0000000a";
const char kStandinKitIdB[] = "5a17c0de0000000b";

namespace {

std::string Padded(const std::string& text, size_t size) {
  // Longer text is cut, and text of exactly the full size gets no zero byte after it.
  std::string out = text.substr(0, size);
  out.resize(size, '\0');
  return out;
}

// Copies the value's bytes as they lie in memory, which gives little-endian because the host is.
std::string LE32(uint32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); }
std::string LE64(uint64_t v) { return std::string(reinterpret_cast<const char*>(&v), 8); }

}  // namespace

std::string MakeKitHeader(const std::vector<KitGame>& games) {
  // The count follows the 8-byte mark and each game adds 32 bytes, so two games make a header of
  // 76 bytes.
  std::string out = "GVKIT001" + LE32(static_cast<uint32_t>(games.size()));
  for (const KitGame& g : games) out += Padded(g.game_id, 16) + Padded(g.kit_id, 16);
  return out;
}

std::string MakeKitPayload(const std::vector<KitMember>& members) {
  std::string out;
  for (const KitMember& m : members) {
    // A member with an empty name would write a zero length, which marks the end of the payload.
    out += LE32(static_cast<uint32_t>(m.name.size())) + m.name + LE64(m.data.size()) + m.data;
  }
  return out + LE32(0);
}

std::string CompressKitPayload(const std::string& payload, int level) {
  // Sized for the worst case, so compression can't run out of room; the string is cut to the real
  // length afterwards.
  std::string packed(ZSTD_compressBound(payload.size()), '\0');
  const size_t n = ZSTD_compress(packed.data(), packed.size(), payload.data(), payload.size(), level);
  if (ZSTD_isError(n)) throw std::runtime_error(std::string("zstd: ") + ZSTD_getErrorName(n));
  packed.resize(n);
  return packed;
}

std::string MakeKitPak(const std::vector<KitGame>& games, const std::vector<KitMember>& members) {
  return MakeKitHeader(games) + CompressKitPayload(MakeKitPayload(members));
}

std::vector<KitMember> KitMembersOfFolder(const std::filesystem::path& folder) {
  std::vector<KitMember> members;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    if (!entry.is_regular_file()) continue;
    std::string name;
    for (const std::filesystem::path& part : std::filesystem::relative(entry.path(), folder)) {
      if (!name.empty()) name += '/';
      const std::wstring w = part.wstring();
      // The kit's own names are ASCII; anything else would be packed under
      // a mangled name.
      for (wchar_t c : w) {
        if (c >= 0x80) throw std::runtime_error("a file name in the kit folder is not plain ASCII");
        name += static_cast<char>(c);
      }
    }
    members.push_back({name, ReadWholeFile(entry.path())});
  }
  // Directory iteration has no fixed order; sorting makes the same folder give the same payload.
  std::sort(members.begin(), members.end(),
            [](const KitMember& a, const KitMember& b) { return a.name < b.name; });
  return members;
}

std::filesystem::path StandinKitFolder() { return TestProgramFolder().parent_path() / L"standin_kit" / L"folder"; }
std::filesystem::path StandinKitPak() { return TestProgramFolder().parent_path() / L"standin_kit" / L"kit.pak"; }

}  // namespace testkit
