// The Addons manager: extra data for game A made from other discs the user
// owns, by one worker thread. Every call returns at once, except Stop. The
// read-outs and switching are those of state/addons_state.h.
#pragma once
#include <filesystem>
#include <string>
#include <vector>

#include "launcher/addons/discs/identify_disc.h"
#include "launcher/addons/state/addons_state.h"

namespace addons {

// Keeps both folders (the game folder may be empty), fills the disc table
// with made from what exists, sets rescan and starts the worker. The
// launcher calls it once; while the worker runs a second call does nothing,
// after Stop it starts afresh (queue, stop and message cleared; paused is
// kept, so a paused worker starts idle).
void Start(const std::filesystem::path& base_folder, const std::filesystem::path& game_folder);
// Sets stop, wakes the worker and waits until it has ended (a job in
// progress finishes first). On the worker thread itself the wait is refused
// with std::logic_error (stop stays set, so the worker ends after its job).
void Stop();
// A different folder (path comparison) is kept, sets rescan and wakes the
// worker; the current one does nothing.
void SetGameDir(const std::filesystem::path& game_folder);
// While paused the worker starts nothing new.
void SetPaused(bool paused);
void Rescan();
// Queues a disc image the user handed over (processed as explicit).
void UseIso(const std::filesystem::path& image);

// The worker thread's body.
void Worker();

}  // namespace addons
