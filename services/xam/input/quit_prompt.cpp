/*
 * Joins the one prompt machine of the process to the devices' clock, the overlay picture and the
 * process exit. The menu signal and pad states go in with the current tick. The machine is given
 * QuitNow as its way to end the program.
 */
#include "services/xam/input/quit_prompt.h"

#include <vector>

#include "runtime/log/log.h"
#include "runtime/log/process_exit.h"
#include "services/fs/transfers_in_progress.h"
#include "services/xam/input/input_devices.h"
#include "services/xam/input/quit_prompt_machine.h"
#include "services/xam/input/quit_prompt_picture.h"

namespace {

// How long quitting waits for file transfers (a save being written) to end.
constexpr uint32_t kTransferWaitMs = 3000;

void QuitNow() { QuitToLauncher(); }

QuitPromptMachine& Machine() {
  // Never deleted, so the machine outlives static destruction.
  static QuitPromptMachine* machine = new QuitPromptMachine(&QuitNow);
  return *machine;
}

}  // namespace

void QuitPromptMainMenuSeen() { Machine().MainMenuSeen(Devices().TickMs()); }

bool QuitPromptIsOpen() { return Machine().IsOpen(); }

bool QuitPromptFilter(XINPUT_GAMEPAD& state) {
  return Machine().Filter(state, Devices().TickMs());
}

const uint8_t* QuitPromptOverlay(uint32_t* width, uint32_t* height) {
  *width = kQuitPromptWidth;
  *height = kQuitPromptHeight;
  // Drawn once and kept, so the returned pointer stays valid and the caller must not free it.
  static const std::vector<uint8_t>* picture =
      new std::vector<uint8_t>(DrawQuitPromptPicture(QuitPromptTitle()));
  return picture->data();
}

void QuitToLauncher() {
  Log("quit prompt: the player quit from the main menu");
  // The wait is bounded: after 3000 ms the process ends even with transfers unfinished.
  if (!WaitForFileTransfers(kTransferWaitMs)) {
    Log("quit prompt: %u file transfers still in progress after %u ms",
        FileTransfersInProgress(), kTransferWaitMs);
  }
  EndProcess(0);
}
