// The Addons worker: one loop per piece of work. Each loop takes at most one
// queued image and, once the queue has run empty, a pending rescan; before
// either it checks the installed game's own additions and refreshes the
// made flags. Images are read and additions written outside the lock.
#include <exception>
#include <optional>

#include "launcher/addons/addons.h"
#include "launcher/addons/disc_use/use_disc.h"
#include "launcher/addons/image_scan.h"
#include "launcher/addons/installed_additions.h"
#include "launcher/addons/state/catalogue.h"

namespace addons {
namespace {

struct LoopWork {
  bool stop = false;
  std::optional<std::filesystem::path> image;  // this loop's explicit image
  bool scan = false;
  std::filesystem::path game;  // the game folder for this loop
  std::filesystem::path base;
};

LoopWork TakeWork() {
  State& state = TheState();
  std::unique_lock<std::mutex> lock(state.mutex);
  state.wake.wait(lock, [&] {
    return state.stop || ((state.rescan || !state.queue.empty()) && !state.paused && !state.game.empty());
  });
  LoopWork work;
  if (state.stop) {
    work.stop = true;
    return work;
  }
  if (!state.queue.empty()) {
    work.image = state.queue.front();
    state.queue.pop_front();
  }
  if (state.rescan && state.queue.empty()) {
    state.rescan = false;
    work.scan = true;
  }
  work.game = state.game;
  work.base = state.base;
  return work;
}

void RefreshMade(const std::filesystem::path& game) {
  State& state = TheState();
  std::lock_guard<std::mutex> lock(state.mutex);
  if (state.discs.size() != size_t(kDiscKindCount)) state.discs = FreshDiscs();
  for (int kind = 0; kind < kDiscKindCount; ++kind) state.discs[size_t(kind)].made = IsMadeIn(game, kind);
}

bool StopSet() {
  State& state = TheState();
  std::lock_guard<std::mutex> lock(state.mutex);
  return state.stop;
}

// One image; what fails before it is identified (no memory left) only
// skips it.
void UseImage(const std::filesystem::path& image, bool explicit_image) {
  try {
    UseDisc(image, explicit_image);
  } catch (...) {
  }
}

void Scan(const std::filesystem::path& base) {
  std::vector<std::filesystem::path> images;
  try {
    images = ScannedImages(base / "ISOs GO HERE");
  } catch (...) {
    return;
  }
  for (const std::filesystem::path& image : images) {
    if (StopSet()) return;
    UseImage(image, false);
  }
}

}  // namespace

void Worker() {
  for (;;) {
    LoopWork work;
    try {
      work = TakeWork();
    } catch (...) {
      // Taking work copies paths; without memory for that the loop waits again.
      continue;
    }
    if (work.stop) return;
    MakeInstalledAdditions(work.game);
    try {
      RefreshMade(work.game);
    } catch (...) {
    }
    if (work.image) UseImage(*work.image, true);
    if (work.scan) Scan(work.base);
  }
}

}  // namespace addons
