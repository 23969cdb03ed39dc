// "Addons##popup": the additions made for game A from the user's other discs,
// each switched on or off here, and per disc whether it was found, is being
// read or failed, with a button to choose its disc image.
#pragma once
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "launcher/addons/state/addons_state.h"
#include "launcher/shell/ui/launcher_state.h"

// What the screen shows of the Addons service, copied once per frame.
struct AddonsReadouts {
  std::vector<addons::AdditionState> additions;  // in catalogue order
  std::vector<addons::Disc> discs;               // by disc kind; 0 is game A itself
  std::string message;                           // addons::Message
};

// The calls the screen makes.
struct AddonsServices {
  std::function<void(int row, bool on)> switch_addition;
  std::function<void(const std::filesystem::path& image)> use_iso;
  // The disc-image dialog (owner window); empty when cancelled.
  std::function<std::filesystem::path(void* owner)> choose_iso;
};

AddonsReadouts ReadAddonsReadouts();
const AddonsServices& RealAddonsServices();

// Draws the popup while it is open (opened by the Addons request).
void DrawAddonsScreen(LauncherState& state, const AddonsReadouts& readouts, const AddonsServices& services);
// The same from the real service, read only while the popup is open.
void DrawAddonsScreen(LauncherState& state);
