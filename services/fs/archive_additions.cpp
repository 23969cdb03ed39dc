/*
 * Decides which addition, if any, belongs to a disc archive, and owns the result. LookupAddition
 * filters by stem, then answers from a cache under AdditionMutex, and only the first request for a
 * path reaches LoadAddition. That opens the .add file, has OpenAddition match it to the disc size,
 * and attaches the previews listed for the stem.
 */
#include "services/fs/archive_additions.h"

#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>

#include "runtime/log/log.h"
#include "runtime/image/module_loader.h"
#include "runtime/memory/srw_lock.h"
#include "runtime/log/text_convert.h"
#include "services/fs/addition_reads.h"
#include "services/fs/guest_paths.h"
#include "services/fs/host_file.h"
#include "services/fs/preview_patch.h"

namespace {

SrwMutex AdditionMutex;
// The map is allocated once and not destroyed at exit. Callers must hold AdditionMutex.
std::map<std::wstring, ArchiveAddition*>& AdditionCache() {
  static auto* cache = new std::map<std::wstring, ArchiveAddition*>;
  return *cache;
}

std::wstring Lower(std::wstring text) {
  if (!text.empty()) CharLowerBuffW(text.data(), static_cast<DWORD>(text.size()));
  return text;
}

// The lower-case file name without its last extension: "game/QKL_fe.AST" gives "qkl_fe".
std::wstring StemOf(const std::wstring& path) {
  const size_t slash = path.find_last_of(L"/\\");
  std::wstring name = slash == std::wstring::npos ? path : path.substr(slash + 1);
  const size_t dot = name.find_last_of(L'.');
  if (dot != std::wstring::npos) name.resize(dot);
  return Lower(name);
}

ArchiveAddition* LoadAddition(const std::wstring& archive, const std::wstring& stem) {
  // Read once, at the first load; later changes to the variable have no effect.
  static const bool no_addons = std::getenv("VOSK_NOADDONS") != nullptr;
  if (no_addons) return nullptr;
  const std::wstring add_path = UserDataRoot() + L"/addons/" + stem + L".add";
  std::unique_ptr<HostFile> file = HostFile::Open(add_path);
  if (!file) return nullptr;
  uint64_t add_size = 0;
  WIN32_FILE_ATTRIBUTE_DATA disc{};
  std::unique_ptr<ArchiveAddition> addition;
  if (file->Size(&add_size) &&
      GetFileAttributesExW(archive.c_str(), GetFileExInfoStandard, &disc)) {
    const uint64_t disc_size = (static_cast<uint64_t>(disc.nFileSizeHigh) << 32) | disc.nFileSizeLow;
    addition = OpenAddition(std::move(file), add_size, disc_size);
  }
  if (!addition) {
    Log("fs: additions %ls don't belong to this archive, not used", add_path.c_str());
    return nullptr;
  }
  const std::vector<uint8_t> text = ReadWholeFile(UserDataRoot() + L"/addons/previews.txt");
  SetAdditionPreviews(
      *addition, std::string_view(reinterpret_cast<const char*>(text.data()), text.size()),
      WideToUtf8(stem), [&](const Preview& p) {
        Log("fs: preview %u of %ls doesn't match the additions, not used", p.picture_id,
            stem.c_str());
      });
  // The shift rounds down, so a payload under 1 MB is logged as 0 MB.
  Log("fs: additions to %ls: %llu MB, %zu previews", stem.c_str(),
      static_cast<unsigned long long>((addition->combined_size - addition->head.aligned_base) >> 20),
      addition->previews.size());
  return addition.release();
}

}  // namespace

ArchiveAddition* LookupAddition(const std::wstring& archive_host_path) {
  const std::wstring stem = StemOf(archive_host_path);
  if (stem.size() < 4 || stem.compare(0, 4, L"qkl_") != 0) return nullptr;
  // Held through the load, so two threads opening the same archive can't load it twice.
  std::lock_guard<SrwMutex> hold(AdditionMutex);
  const std::wstring key = Lower(archive_host_path);
  auto found = AdditionCache().find(key);
  if (found != AdditionCache().end()) return found->second;
  // The entry exists as null before loading and stays null if the addition is refused, which later
  // calls return without touching the disk.
  ArchiveAddition*& entry = AdditionCache()[key];
  entry = LoadAddition(archive_host_path, stem);
  return entry;
}

void ReleaseAdditionsForTests() {
  std::lock_guard<SrwMutex> hold(AdditionMutex);
  for (auto& [key, addition] : AdditionCache()) {
    // Pointers handed out by LookupAddition dangle from here on.
    delete addition;  // closes its file
  }
  AdditionCache().clear();
}
