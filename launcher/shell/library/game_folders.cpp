#include "launcher/shell/library/game_folders.h"

#include <system_error>
#include <vector>

#include "launcher/service/update/self_update.h"
#include "launcher/shell/build/build_queue.h"
#include "runtime/log/text_convert.h"

namespace {

namespace fs = std::filesystem;

// Paths that can't be queried count as absent.
bool Exists(const fs::path& p) {
  std::error_code ec;
  return !p.empty() && fs::exists(p, ec) && !ec;
}

bool IsDirectory(const fs::path& p) {
  std::error_code ec;
  return fs::is_directory(p, ec) && !ec;
}

// The development tree two levels above the launcher is only looked at by a
// development copy (one without version.txt, the same test the updater
// makes). An installed launcher, say in C:\Program Files\Galvoran, would
// otherwise run a vosk12.exe that anybody placed in C:\VOSK12Recomp.
bool IsDevelopmentCopy(const fs::path& base) { return ReadVersion(base) == "dev"; }

}  // namespace

void RefreshGame(GameEntry& entry, const fs::path& base) {
  entry.exe_path.clear();
  entry.game_folder.clear();
  const fs::path game_id(Utf8ToWide(entry.game_id));
  const fs::path host(Utf8ToWide(entry.host_exe));
  const fs::path parent = base.parent_path();

  std::vector<fs::path> candidates = {base / game_id, parent / game_id};
  if (IsDevelopmentCopy(base)) candidates.push_back(parent.parent_path() / Utf8ToWide(entry.dev_folder));
  for (const fs::path& c : candidates) {
    if (!IsDirectory(c / L"game")) continue;
    for (const fs::path& program : {c / host, c / L"out" / host}) {
      if (Exists(program)) {
        entry.exe_path = program;
        entry.game_folder = c;
        break;
      }
    }
    if (!entry.exe_path.empty()) break;
  }

  if (entry.exe_path.empty()) {
    if (entry.host_beside_launcher) {
      entry.exe_path = base / host;
      for (const fs::path& folder : {base, parent}) {
        if (IsDirectory(folder / L"game")) {
          entry.game_folder = folder;
          break;
        }
      }
    } else if (Exists(base / host)) {
      entry.exe_path = base / host;
    }
  }

  entry.not_ready = true;
  if (entry.game_folder.empty() && IsDirectory(base / game_id / L"game")) {
    entry.game_folder = base / game_id;
  }
  entry.needs_iso = entry.game_folder.empty();
  const bool host_there = Exists(entry.exe_path);
  entry.needs_build = !entry.needs_iso && host_there && NeedsBuild(entry.game_id, entry.game_folder);

  if (entry.needs_iso) {
    entry.status = "Choose it, or use \"ISOs GO HERE\"";
  } else if (host_there && entry.needs_build) {
    entry.status = "Not built yet.";
    QueueBuild(entry.game_id);
  } else if (host_there) {
    entry.status = "Ready";
    entry.not_ready = false;
  } else {
    entry.status = "Files ready. The game isn't out yet.";
  }
}
