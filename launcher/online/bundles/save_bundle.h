// Save bundles ("GVS1"): a save folder's files, metadata and thumbnail as
// one byte string, built so that the same save gives the same bytes on any PC.
#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

constexpr uint64_t kMaxBundleContent = 0x4000000;  // 64 MiB

struct BundleFile {
  std::string path;  // UTF-8, "/" separators
  std::string data;
};

struct SaveBundleParts {
  std::string meta;       // as carried: no "creator=" lines, no CRs, "\n" after each line
  std::string thumbnail;
  std::vector<BundleFile> files;  // in ascending byte order of the path
};

// The metadata file's lines without "creator=" lines and carriage returns,
// each ending in "\n".
std::string BundleMetaText(const std::string& meta_file);
// "GVS1", the metadata, the thumbnail, then path and data of each file (the
// files sorted here).
std::string MakeSaveBundle(SaveBundleParts parts);
// The parts of a bundle, or nothing for a bad magic, a cut-short field, no
// file, a path component that Windows wouldn't keep as it is, or two paths
// equal but for ASCII case.
std::optional<SaveBundleParts> ParseSaveBundle(const std::string& bundle);

// Why BuildSaveBundle gave what it gave.
enum class BundleOutcome { Built, NoFiles, TooBig, Unreadable };
// The save's bundle; empty when the save has no file, holds more than 64 MiB
// (metadata and thumbnail counted) or a file of it can't be read (the
// reason in *outcome when given).
std::string BuildSaveBundle(uint64_t xuid, const std::string& key, BundleOutcome* outcome = nullptr);
struct PackedSaveBundle {
  std::string bundle;  // as BuildSaveBundle gives it
  std::string packed;  // its zstd frame (content size in the header); empty without a bundle or when compression failed
};
// BuildSaveBundle with the bundle compressed at zstd `level` while its files
// are read (on the calling thread; the compression on another one), so the
// reading costs little beyond the compression. files_read (when given) is
// called on the calling thread as soon as the files are read, bundle or
// not, while the compression may still run: a lock that only the reading
// needs can be dropped there.
PackedSaveBundle BuildPackedSaveBundle(uint64_t xuid, const std::string& key, int level,
                                       const std::function<void()>& files_read = {},
                                       BundleOutcome* outcome = nullptr);
// Puts the bundle's save in place of the local one (the old one goes to the
// backups); false, with the save as it was, when anything fails or a game is
// running.
bool InstallSaveBundle(uint64_t xuid, const std::string& key, const std::string& bundle, int64_t unix_ms);
// Moves the save and its side files into a new folder of "cloud_backups";
// true also when there is no such save.
bool BackUpSave(uint64_t xuid, const std::string& key);
// Tests: the folder and file moves of the installation and backups go
// through move (nullptr puts back the system's).
void SetSaveMoveForTest(bool (*move)(const std::filesystem::path& from, const std::filesystem::path& to));
