// One screen alone inside "##launcher", at 1280 x 800 (scale 1) in the
// header row's font, drawn headless each frame: the harness of a screen's
// tests, which hand it scripted copies and calls.
#pragma once
#include <functional>
#include <memory>

#include "launcher/shell/ui/launcher_state.h"
#include "launcher/shell/ui/test_support/headless_ui.h"

class ScreenAlone {
 public:
  explicit ScreenAlone(std::function<void(LauncherState&)> draw);
  ScreenAlone(const ScreenAlone&) = delete;
  ScreenAlone& operator=(const ScreenAlone&) = delete;

  LauncherState state;  // with the two games
  HeadlessUi& ui() { return *ui_; }

 private:
  std::unique_ptr<HeadlessUi> ui_;
};
