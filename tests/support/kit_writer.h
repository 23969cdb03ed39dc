// Writes kit.pak fixtures: the "GVKIT001" header with its game table, and a
// payload of members (u32 name length, name, u64 size, bytes; a zero length
// ends it) compressed as one zstd stream.
#pragma once
#include <filesystem>
#include <string>
#include <vector>

namespace testkit {

struct KitGame {
  std::string game_id;  // at most 16 bytes, padded with zero bytes
  std::string kit_id;   // 16 bytes as written; shorter ones padded with zero bytes
};

struct KitMember {
  std::string name;
  std::string data;
};

std::string MakeKitHeader(const std::vector<KitGame>& games);
// The uncompressed payload: the members and the zero end mark.
std::string MakeKitPayload(const std::vector<KitMember>& members);
std::string CompressKitPayload(const std::string& payload, int level = 3);
std::string MakeKitPak(const std::vector<KitGame>& games, const std::vector<KitMember>& members);

// Every file below folder as a member named by its relative path with "/",
// in name order.
std::vector<KitMember> KitMembersOfFolder(const std::filesystem::path& folder);

// The stand-in kit the build assembles: build/standin_kit/folder (tovarin.exe
// and a folder per game with game_code.dll and version.txt) and kit.pak.
std::filesystem::path StandinKitFolder();
std::filesystem::path StandinKitPak();
extern const char kStandinKitIdA[];  // vosk12
extern const char kStandinKitIdB[];  // dravik12

}  // namespace testkit
