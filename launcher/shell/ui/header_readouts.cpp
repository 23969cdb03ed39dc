/*
 * Connects the header to the launcher's services. ReadHeaderReadouts copies their present state
 * into plain values, so a whole frame is drawn from one set even if a service changes meanwhile.
 * RealHeaderServices gives the calls that the buttons and popups make, wrapped as function
 * objects.
 */
#include "launcher/shell/ui/header_readouts.h"

#include <SDL.h>

#include "launcher/addons/addons.h"
#include "launcher/online/account.h"
#include "launcher/online/cloud_saves.h"
#include "launcher/service/reports.h"
#include "launcher/shell/library/game_end.h"
#include "launcher/shell/ui/cover_pictures.h"

HeaderReadouts ReadHeaderReadouts() {
  HeaderReadouts r;
  r.ticks = SDL_GetTicks64();
  // Not a plain flag: the header shows 1 as online, 0 as offline and anything else as still
  // checking.
  r.relay_reachable = RelayReachable();
  r.update_state = CurrentUpdateState();
  r.update_message = UpdateMessage();
  r.update_progress = UpdateProgress();
  r.cloud_status = CloudStatusText();
  r.cloud_problem = CloudHasProblem();
  r.signed_in = IsSignedIn();
  // Signed out, the name stays empty; the test uses the copied flag, so the copy can't hold a name
  // with signed_in false.
  if (r.signed_in) r.username = AccountUsername();
  return r;
}

const HeaderServices& RealHeaderServices() {
  static const HeaderServices services{
      [] { return CountPendingReports(); },
      [](const std::filesystem::path& base) { StartUpdateCheck(base); },
      [] { StartUpdateDownload(); },
      [](std::string* error) { return InstallUpdate(error); },
      [](int value) { SetAutoSendReports(value); },
      [](const Settings& settings) { SaveSettings(settings); },
      [] { addons::Rescan(); },
      [](const GameEntry& game) { return CrashLogText(game); },
      [](const std::string& kind, const std::string& title, const std::filesystem::path& exe,
         const std::filesystem::path& folder, uint32_t code, const std::string& text, const std::string& log) {
        return WriteReport(kind, title, exe, folder, code, text, log);
      },
      [] { WakeReportSender(); },
      [](void* owner) { return ChooseCoverPicture(owner); },
      [](const std::filesystem::path& base, std::string* error) { return UndoUpdate(base, error); },
  };
  return services;
}
