// What the header row shows of the services, copied once per frame, and
// what it asks of them. The frame draws from the copy, so tests hand in
// scripted copies and scripted services.
#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "launcher/service/update/self_update.h"
#include "launcher/shell/library/game_entry.h"
#include "launcher/shell/settings/settings.h"

struct HeaderReadouts {
  uint64_t ticks = 0;       // SDL ticks of this frame
  int relay_reachable = -1;  // RelayReachable
  UpdateState update_state = UpdateState::Current;
  std::string update_message;
  float update_progress = 0;
  std::string cloud_status;
  bool cloud_problem = false;
  bool signed_in = false;
  std::string username;
};

// The calls the header row and its small popups make.
struct HeaderServices {
  std::function<int()> count_pending_reports;
  std::function<void(const std::filesystem::path&)> start_update_check;
  std::function<void()> start_update_download;
  std::function<bool(std::string*)> install_update;
  std::function<void(int)> set_auto_send_reports;
  std::function<void(const Settings&)> save_settings;
  std::function<void()> rescan_addons;
  // The problem report screen: the log text of a game, the report writer
  // (kind, title, host program, game folder, exit code, text, log text; the
  // path it wrote) and the sender's wake-up.
  std::function<std::string(const GameEntry&)> game_log_text;
  std::function<std::filesystem::path(const std::string&, const std::string&, const std::filesystem::path&,
                                      const std::filesystem::path&, uint32_t, const std::string&,
                                      const std::string&)>
      write_report;
  std::function<void()> wake_report_sender;
};

// The services' state now.
HeaderReadouts ReadHeaderReadouts();
// The real services.
const HeaderServices& RealHeaderServices();
