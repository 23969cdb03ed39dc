/*
 * Turns a snapshot of one game's build, import, run and sync states into the words on its card.
 * MakePlayButton and MakeStatusLine read the same CardInputs but rank its states separately, so a
 * change to one order doesn't change the other. Both follow in.entry without a check, so the
 * caller must set it first. Nothing is kept between calls.
 */
#include "launcher/shell/library/card_text.h"

#include <cstdio>

namespace {

// Whole percent, cut towards zero: 0.999 is 99%. The progress comes from a
// tool's output: a value outside 0..1 (or not a number) never gives a
// percentage outside 0..100.
int Percent(float progress) {
  // The negated test also catches a NaN, for which every comparison is false; converting one to
  // int would be undefined.
  if (!(progress > 0)) return 0;
  if (progress >= 1) return 100;
  return static_cast<int>(progress * 100.0f);
}

std::string Printf(const char* format, int value) {
  // "Setting up 100%###play" needs 23 bytes with its final zero. A text over 31 characters would
  // be cut and lose the end of its suffix.
  char text[32];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

}  // namespace

PlayButton MakePlayButton(const CardInputs& in) {
  const GameEntry& e = *in.entry;
  PlayButton b;
  b.can_play = !in.game_running && !e.not_ready && !in.cloud_busy;
  b.can_retry = !in.build.busy && e.needs_build && !in.build.error.empty();
  b.can_choose = e.needs_iso && !in.import.busy && !in.any_import && !in.game_running;
  b.enabled = b.can_play || b.can_retry || b.can_choose;
  // The first match wins. A record that needs its ISO is normally not_ready too, so needs_iso has
  // to be tested before not_ready, or the button would never offer the choice.
  if (in.build.busy && in.build.waiting) {
    b.label = "Waiting...###play";
  } else if (in.build.busy) {
    b.label = Printf("Building %d%%###play", Percent(in.build.progress));
  } else if (in.import.busy) {
    b.label = Printf("Setting up %d%%###play", Percent(in.import.progress));
  } else if (b.can_retry) {
    b.label = "Try again###play";
  } else if (e.needs_iso) {
    b.label = "Choose ISO###play";
  } else if (e.not_ready) {
    b.label = "Not ready yet###play";
  } else if (in.this_running) {
    b.label = "Playing...###play";
  } else if (in.cloud_busy) {
    b.label = "Syncing saves...###play";
  } else {
    b.label = "Play###play";
  }
  return b;
}

StatusLine MakeStatusLine(const CardInputs& in) {
  const GameEntry& e = *in.entry;
  StatusLine s;
  if (in.build.busy) {
    s.text = "Once only. Takes a few minutes.";
  } else if (!in.build.error.empty()) {
    s.text = in.build.error;
  } else if (in.import.busy) {
    s.text = "Copying from your ISO...";
  } else if (!in.import.text.empty()) {
    s.text = in.import.text;
  } else {
    s.text = e.status;
  }
  if (!in.build.busy) {
    // A missing ISO alone is no warning, but any other reason for not being ready is. The last
    // test matches the opening words of CrashStatus, so the two must change together.
    s.warning = (e.not_ready && !e.needs_iso) || (!in.import.busy && !in.import.text.empty()) ||
                !in.build.error.empty() || e.status.rfind("It crashed", 0) == 0;
  }
  return s;
}

std::string OnlineText(int count) {
  if (count < 0) return "Players online: unknown";
  return std::to_string(count) + (count == 1 ? " player online" : " players online");
}

std::string ReviewsText(int count, double average, bool loaded, bool failed) {
  if (count > 0) {
    char text[64];
    std::snprintf(text, sizeof text, "%.1f  (%d review%s)", average, count, count == 1 ? "" : "s");
    return text;
  }
  if (loaded) return "No reviews yet";
  if (failed) return "Reviews unavailable";
  return {};
}

std::string CrashStatus(uint32_t exit_code) {
  char text[80];
  // The cast matches the argument to %lX, which takes an unsigned long.
  std::snprintf(text, sizeof text, "It crashed (code %08lX). A crash report was saved.",
                static_cast<unsigned long>(exit_code));
  return text;
}
