#include "launcher/shell/build/build_run.h"

#include <system_error>

#include "launcher/shell/build/build_host.h"
#include "launcher/shell/build/build_run_folders.h"
#include "launcher/shell/build/build_run_tool.h"
#include "launcher/shell/build/kit_reader.h"
#include "launcher/shell/build/kit_unpack.h"
#include "runtime/log/text_convert.h"

namespace {

// Unpacks the whole kit into kit_folder; the build's error, empty when the
// unpacking completed or was stopped.
std::string Unpack(const BuildHost& queue, const std::filesystem::path& kit_folder, bool* complete) {
  *complete = false;
  KitReader reader;
  if (!reader.Open(queue.base_folder() / L"kit.pak", queue.payload_offset())) return kBuildKitDamaged;
  switch (UnpackKit(reader, kit_folder, queue.stop_flag())) {
    case UnpackResult::kComplete:
      *complete = true;
      return {};
    case UnpackResult::kStopped:
      return {};
    case UnpackResult::kDamaged:
      return kBuildKitDamaged;
    case UnpackResult::kWriteFailed:
      return kBuildWriteFailed;
  }
  return kBuildKitDamaged;
}

}  // namespace

void BuildGame(BuildHost& queue, const std::string& game_id) {
  queue.SetBuildStatus(game_id, true, 0, "Getting ready", {});
  const std::filesystem::path base = queue.base_folder();
  const std::filesystem::path kit_folder = base / L"kit.part";
  const std::filesystem::path game_folder = base / std::filesystem::path(Utf8ToWide(game_id));

  std::string error;
  bool succeeded = false;
  // A kit folder left from an earlier run that can't be cleared is not
  // reused: a link left inside it could lead the unpacking elsewhere.
  RemoveTreeWithRetries(kit_folder);
  std::error_code ec;
  const bool cleared = !std::filesystem::exists(kit_folder, ec) && !ec;
  if (cleared) std::filesystem::create_directories(kit_folder, ec);
  if (!cleared || !std::filesystem::is_directory(kit_folder, ec)) {
    error = kBuildWriteFailed;
  } else {
    bool unpacked = false;
    error = Unpack(queue, kit_folder, &unpacked);
    if (unpacked && !queue.stop_flag().load()) {
      const ToolOutcome tool =
          RunBuildTool(queue, game_id, kit_folder / L"tovarin.exe", kit_folder, game_folder);
      if (!tool.started) {
        error = "The game couldn't be built: Windows didn't start tovarin.exe (error " +
                std::to_string(tool.start_error) + ").";
      } else {
        error = tool.error;
        // An error line without a text still means the build failed.
        if (error.empty() && tool.error_line) error = kBuildFailed;
        if (error.empty() && tool.exit_code != 0) {
          error = "Building the game stopped (code " + std::to_string(tool.exit_code) + ").";
        }
        // A tool that reports success without leaving current code would
        // otherwise be built again on every start.
        const std::optional<std::string> kit_id = queue.KitId(game_id);
        if (error.empty() && !queue.stop_flag().load() && kit_id && BuiltKitId(game_folder) != *kit_id) {
          error = kBuildNoCode;
        }
        succeeded = error.empty();
      }
    }
  }

  RemoveTreeWithRetries(kit_folder);
  if (queue.stop_flag().load()) {
    RemoveTree(game_folder / L"code.part");
    return;
  }
  queue.SetBuildStatus(game_id, false, succeeded ? 1.0f : 0.0f, {}, error);
  if (succeeded) queue.AddBuiltGame(game_id);
}
