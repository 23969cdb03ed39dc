// What differs between the two host builds at start-up. Each host program
// links exactly one definition (hosts/vosk12 or hosts/dravik12).
#pragma once

struct GameInfo {
  const char* banner;    // "VOSK Zevezira 12 recomp runtime"
  const char* log_file;  // "vosk12.log"
  const char* program;   // "vosk12"
};

const GameInfo& ThisGame();
