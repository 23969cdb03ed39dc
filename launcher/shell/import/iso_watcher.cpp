/*
 * Callers leave requests under the mutex (a chosen image, a rescan, a stop) and wake the worker,
 * which sits in Run. Run takes what is pending, handles the chosen image first and then lets Scan
 * go through the drop folder; both paths reach ImportGameIso through ImportCaught. Results travel
 * back through the status map, the message and the list of imported games, which callers poll.
 * Start works once per object, and Stop is final.
 */
#include "launcher/shell/import/iso_watcher.h"

#include <windows.h>

#include <algorithm>
#include <fstream>
#include <system_error>

#include "launcher/shell/folders/file_tools.h"
#include "runtime/log/text_convert.h"

namespace {

const wchar_t kDropFolder[] = L"ISOs GO HERE";
const wchar_t kReadMe[] = L"READ ME.txt";
const char kReadMeText[] =
    "Put your own ISO of VOSK Zevezira 12 and of Dravik KRL 12 (Xbox 360) in this folder and "
    "start\r\n"
    "Galvoran. It finds them by itself, whatever their names are, and copies the game's files.\r\n"
    "Afterwards you can take the ISOs out again. The launcher never changes them.\r\n";

void MakeDropFolder(const std::filesystem::path& base_folder) {
  const std::filesystem::path folder = base_folder / kDropFolder;
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  // An error is ignored when the folder is there all the same. Otherwise there is no READ ME, and
  // a scan lists no images.
  if (ec && !std::filesystem::is_directory(folder, ec)) return;
  const std::filesystem::path read_me = folder / kReadMe;
  std::error_code state;
  // An existing READ ME stays as it is, with any changes the user made.
  if (std::filesystem::exists(read_me, state) && !state) return;
  // Written under a side name and moved into place, so that a full drive
  // never leaves a cut-off READ ME that is then kept for good. A failure to
  // write it is of no further consequence.
  std::filesystem::path side = read_me;
  side += L".tmp";
  {
    std::ofstream out(side, std::ios::binary | std::ios::trunc);
    out << kReadMeText;
    // Closed before the move, because closing flushes the last bytes, so a failed write shows in
    // the stream's state, and because Windows would refuse to rename the file while it is open
    // here.
    out.close();
    // Without the replace flag the move fails if a READ ME has appeared meanwhile, and the side
    // file is then removed below.
    if (out && MoveFileExW(side.c_str(), read_me.c_str(), 0)) return;
  }
  std::filesystem::remove(side, state);
}

// The images lying directly in the drop folder, in ordinal order.
std::vector<std::filesystem::path> ListImages(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> images;
  std::error_code ec;
  std::filesystem::directory_iterator it(folder, ec);
  // An error while listing ends the loop but keeps the images found so far.
  for (; !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
    std::error_code type_error;
    if (!it->is_regular_file(type_error) || type_error) continue;
    std::wstring extension = it->path().extension().wstring();
    // Only A to Z are lowered, so the result does not depend on the locale: ".ISO" becomes ".iso".
    for (wchar_t& c : extension) {
      if (c >= L'A' && c <= L'Z') c = wchar_t(c - L'A' + L'a');
    }
    if (extension == L".iso") images.push_back(it->path());
  }
  // The directory's own order is not fixed; sorting decides which of two images of one game comes
  // first. The comparison is by code unit, so "B.iso" comes before "a.iso".
  std::sort(images.begin(), images.end(),
            [](const auto& a, const auto& b) { return a.native() < b.native(); });
  return images;
}

}  // namespace

IsoWatcher::IsoWatcher(AddonsDiscTest is_addons_disc) : is_addons_disc_(is_addons_disc) {}

IsoWatcher::~IsoWatcher() { Stop(); }

void IsoWatcher::SetWanted(const std::string& game_id, bool wanted) {
  // Does not wake the worker: a newly wanted game is looked for at the next scan or chosen image.
  std::lock_guard<std::mutex> lock(mutex_);
  if (wanted) {
    wanted_.insert(game_id);
  } else {
    wanted_.erase(game_id);
  }
}

void IsoWatcher::Start(const std::filesystem::path& base_folder) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // A second call does nothing, and neither does one after Stop, since stop_ is never reset.
    if (thread_.joinable() || stop_) return;
    base_folder_ = base_folder;
    rescan_ = true;
  }
  // Made before the thread starts, so that the first scan finds the folder.
  MakeDropFolder(base_folder);
  thread_ = std::thread([this] { Run(); });
}

void IsoWatcher::Stop() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Set under the mutex although it is atomic: otherwise the worker could test its wait
    // condition, miss the change and the notification, and sleep on while the join below waits for
    // it.
    stop_ = true;
  }
  wake_.notify_one();
  if (thread_.joinable()) thread_.join();
}

void IsoWatcher::Rescan() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // A rescan asked for during an import is dropped, not queued.
    if (busy_ || wanted_.empty()) return;
    rescan_ = true;
  }
  wake_.notify_one();
}

void IsoWatcher::ImportChosen(const std::filesystem::path& image) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Accepted while the worker is busy, too. There is one slot, so a later choice replaces one
    // not yet taken.
    chosen_ = image;
  }
  wake_.notify_one();
}

std::optional<std::string> IsoWatcher::TakeImported() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (imported_.empty()) return std::nullopt;
  // Each import is handed out once, the latest first.
  std::string id = imported_.back();
  imported_.pop_back();
  return id;
}

std::string IsoWatcher::Message() {
  std::lock_guard<std::mutex> lock(mutex_);
  return message_;
}

ImportStatus IsoWatcher::Status(const std::string& game_id) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = status_.find(game_id);
  return it == status_.end() ? ImportStatus{} : it->second;
}

bool IsoWatcher::Busy() {
  std::lock_guard<std::mutex> lock(mutex_);
  return busy_;
}

int IsoWatcher::Handled() {
  std::lock_guard<std::mutex> lock(mutex_);
  return handled_;
}

void IsoWatcher::SetImportStatus(const std::string& game_id, bool busy, float progress,
                                 const std::string& text) {
  std::lock_guard<std::mutex> lock(mutex_);
  status_[game_id] = ImportStatus{busy, progress, text};
}

void IsoWatcher::SetMessage(const std::string& text) {
  std::lock_guard<std::mutex> lock(mutex_);
  message_ = text;
}

void IsoWatcher::Run() {
  while (!stop_) {
    std::filesystem::path chosen;
    bool scan = false;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      busy_ = false;
      // The condition is tested before sleeping, so a request made while the worker was busy is
      // taken at once.
      wake_.wait(lock, [this] { return stop_ || rescan_ || !chosen_.empty(); });
      if (stop_) return;
      chosen.swap(chosen_);
      scan = rescan_;
      rescan_ = false;
      busy_ = true;
      // A scan with nothing wanted is dropped but still counted, so that a caller waiting on
      // Handled goes on. A chosen image is handled even then, because the user expects an answer.
      if (wanted_.empty() && chosen.empty()) {
        ++handled_;
        continue;
      }
    }
    if (!chosen.empty()) ImportCaught(chosen, true);
    if (scan) Scan();
    std::lock_guard<std::mutex> lock(mutex_);
    // Counts rounds: a chosen image and a scan taken together add one.
    ++handled_;
  }
}

void IsoWatcher::Scan() {
  std::filesystem::path folder;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    folder = base_folder_ / kDropFolder;
  }
  for (const std::filesystem::path& image : ListImages(folder)) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      // Checked again before each image, because an import may have met the last wish or a stop
      // may have come.
      if (stop_ || wanted_.empty()) return;
    }
    ImportCaught(image, false);
  }
}

void IsoWatcher::ImportCaught(const std::filesystem::path& image, bool chosen) {
  try {
    ImportGameIso(image, chosen);
    return;
  } catch (const std::exception&) {
  }
  // Only one import runs at a time, so a game still marked busy is this
  // image's: its unfinished copy goes and its card shows the failure.
  std::vector<std::string> busy_games;
  std::filesystem::path base;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    base = base_folder_;
    for (const auto& [id, status] : status_) {
      // The ids are only collected here; SetImportStatus locks the same mutex, which is not
      // recursive, so calling it inside this block would deadlock.
      if (status.busy) busy_games.push_back(id);
    }
  }
  for (const std::string& id : busy_games) {
    RemoveTreeNoFollow(base / std::filesystem::path(Utf8ToWide(id)) / L"game.part");
    SetImportStatus(id, false, 0, "The game's files couldn't be copied.");
  }
  // No game was marked busy, so the failure belongs to no card and the message names the image
  // instead.
  if (busy_games.empty()) {
    SetMessage(WideToUtf8(image.filename().wstring()) + " can't be used: it couldn't be read.");
  }
}
