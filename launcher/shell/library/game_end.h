// What the launcher makes of a game's end: "Ready" after exit code 0; a
// crash report and the crash status after any other code.
#pragma once
#include <cstdint>
#include <filesystem>

#include "launcher/shell/library/game_entry.h"

// The report's log text: the end of the host's log (200 lines) and, when the
// game folder holds vkd3d.log, a marker line and the end of that (60 lines).
std::string CrashLogText(const GameEntry& entry);
// Sets the record's status for the exit code; for a crash writes the report,
// keeps a copy of the host's log, refreshes *pending_reports and wakes the
// sender. A record that isn't ready keeps its status after exit code 0 (a
// faked end must not make a game without its files look playable).
void JudgeGameEnd(GameEntry& entry, uint32_t exit_code, int* pending_reports);
