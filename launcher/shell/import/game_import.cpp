// Identifying one disc image and copying its files into the game's folder.
// Runs on the watcher thread only.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <system_error>
#include <thread>

#include "launcher/shell/folders/file_tools.h"
#include "launcher/shell/import/game_import_table.h"
#include "launcher/shell/import/iso_watcher.h"
#include "launcher/shell/disc/xbox_image.h"
#include "runtime/log/text_convert.h"

namespace {

constexpr uint64_t kChunk = 0x800000;          // one 8 MiB buffer for the whole import
constexpr uint64_t kSpareRoom = 0x1F400000;    // 500 MiB kept free beyond the files
const char kReadFailed[] = "The ISO couldn't be read to the end.";
const char kWriteFailed[] = "A file couldn't be written. Is the drive full?";
const char kMoveFailed[] = "The files couldn't be moved into place.";

// The destination of a listed file inside part, or an empty path when the
// listed path would not stay there (every component is checked again).
std::filesystem::path Destination(const std::filesystem::path& part, const std::string& listed) {
  std::filesystem::path destination = part;
  size_t start = 0;
  while (true) {
    const size_t slash = listed.find('/', start);
    const std::string name = listed.substr(start, slash - start);
    if (!iso::IsAllowedEntryName(name)) return {};
    destination /= AnsiToWide(name);
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  return IsInsideFolder(part, destination) ? destination : std::filesystem::path();
}

// Writes all of `size` bytes; false on any failure.
bool WriteAll(HANDLE file, const uint8_t* data, uint64_t size) {
  while (size > 0) {
    DWORD written = 0;
    const DWORD n = DWORD(std::min<uint64_t>(size, 0x40000000));
    if (!WriteFile(file, data, n, &written, nullptr) || written == 0) return false;
    data += written;
    size -= written;
  }
  return true;
}

float Progress(uint64_t copied, uint64_t total) {
  return total == 0 ? 1.0f : float(double(copied) / double(total));
}

}  // namespace

std::string IsoWatcher::CopyFiles(iso::XboxImage& image, const std::filesystem::path& part,
                                  const std::string& game_id, uint64_t total) {
  std::vector<uint8_t> buffer(kChunk);
  uint64_t copied = 0;
  std::string error;
  for (const iso::File& file : image.files) {
    const std::filesystem::path destination = Destination(part, file.path);
    if (destination.empty()) return kWriteFailed;
    std::error_code ec;
    std::filesystem::create_directories(destination.parent_path(), ec);
    // A new file, never through a link: game.part was made empty by this
    // import, so a file that is there already is a second disc name that
    // Windows takes for the same one (letters beyond ASCII differing only in
    // case), and the copy fails rather than keep only one of them.
    HANDLE out = CreateFileW(destination.wstring().c_str(), GENERIC_WRITE, 0, nullptr,
                             CREATE_NEW, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT,
                             nullptr);
    if (out == INVALID_HANDLE_VALUE) return kWriteFailed;
    bool write_ok = true;
    image.stream.clear();
    image.stream.seekg(std::streamoff(file.offset));
    uint64_t remaining = file.size;
    while (remaining > 0 && error.empty() && !stop_) {
      const uint64_t n = std::min(kChunk, remaining);
      image.stream.read(reinterpret_cast<char*>(buffer.data()), std::streamsize(n));
      if (!image.stream || uint64_t(image.stream.gcount()) != n) {
        error = kReadFailed;
      } else if (!WriteAll(out, buffer.data(), n)) {
        write_ok = false;
        error = kWriteFailed;
      }
      copied += n;
      SetImportStatus(game_id, true, Progress(copied, total), "");
      remaining -= n;
    }
    // An empty file still counts as one step of the copy.
    if (file.size == 0) SetImportStatus(game_id, true, Progress(copied, total), "");
    if (!CloseHandle(out)) write_ok = false;
    if (error.empty() && !write_ok) error = kWriteFailed;
    if (!error.empty() || stop_) break;
  }
  return error;
}

void IsoWatcher::ImportGameIso(const std::filesystem::path& image_path, bool chosen) {
  const std::string name = WideToUtf8(image_path.filename().wstring());
  std::string reason;
  const ImportGame* game = nullptr;
  iso::XboxImage image;
  {
    std::vector<uint8_t> xex;
    if (!image.Open(image_path, reason)) {
      // reason from the reader
    } else if (const uint32_t title_id = image.TitleId(&xex); title_id == 0) {
      reason = "it has no Xbox 360 game on it";
    } else if (!(game = FindImportGame(title_id))) {
      reason = "it is another game than VOSK Zevezira 12 or Dravik KRL 12";
    } else {
      std::string digest;
      if (!Sha256Hex(xex, &digest) || digest != ExpectedXexDigest(game->id)) {
        reason = std::string("it is another version of ") + game->title +
                 " than the one this launcher works with (the original disc, without a title "
                 "update)";
        game = nullptr;
      }
    }
  }
  if (!game) {
    if (is_addons_disc_ && is_addons_disc_(image_path)) return;
    SetMessage(name + " can't be used: " + reason + ".");
    return;
  }

  const std::string id = game->id;
  std::filesystem::path folder;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    message_.clear();
    if (!wanted_.count(id)) {
      if (chosen) message_ = std::string(game->title) + " is set up already.";
      return;
    }
    folder = base_folder_ / id;
  }
  const std::filesystem::path part = folder / L"game.part";
  const std::filesystem::path final_folder = folder / L"game";
  std::error_code ec;
  if (std::filesystem::exists(final_folder, ec) || ec) return;

  uint64_t total = 0;
  for (const iso::File& file : image.files) total += file.size;
  SetImportStatus(id, true, 0, "");

  // What an earlier attempt left must go first: files that cannot be removed
  // would otherwise end up in the game folder with the disc's.
  const bool cleared = RemoveTreeNoFollow(part);
  if (cleared) std::filesystem::create_directories(part, ec);
  if (!cleared || ec || !std::filesystem::is_directory(part, ec)) {
    SetImportStatus(id, false, 0, "Couldn't make the folder " + WideToUtf8(folder.wstring()));
    return;
  }
  uint64_t available = 0;
  if (AvailableSpace(part, &available) && available < total + kSpareRoom) {
    RemoveTreeNoFollow(part);
    SetImportStatus(id, false, 0,
                    "Not enough room: " + std::to_string(total / (uint64_t(1) << 30) + 1) +
                        " GB are needed.");
    return;
  }

  std::string error = CopyFiles(image, part, id, total);
  image.stream.close();
  if (error.empty() && !stop_) {
    bool moved = false;
    for (int attempt = 0; attempt < rename_tries_ && !moved; ++attempt) {
      if (attempt > 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(rename_delay_ms_));
      }
      moved = MoveFileExW(part.wstring().c_str(), final_folder.wstring().c_str(), 0) != 0;
      if (!moved && stop_) break;
    }
    if (!moved) error = kMoveFailed;
  }
  if (error.empty() && !stop_) {
    SetImportStatus(id, false, 1, "");
    std::lock_guard<std::mutex> lock(mutex_);
    wanted_.erase(id);
    imported_.push_back(id);
    return;
  }
  RemoveTreeNoFollow(part);
  SetImportStatus(id, false, 0, error);
}
