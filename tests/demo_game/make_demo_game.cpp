// make_demo_game FOLDER [GAME]: writes the demo game folder for a host
// program (default vosk12): the stand-in game library and a synthetic
// default.xex. ./run.sh runs vosk12 on it.
#include <cstdio>
#include <exception>
#include <string>

#include "tests/support/standin_demo.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: make_demo_game FOLDER [vosk12|dravik12]\n");
    return 2;
  }
  try {
    testkit::WriteDemoGame(argc >= 3 ? argv[2] : "vosk12", std::filesystem::u8path(argv[1]));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "make_demo_game: %s\n", e.what());
    return 1;
  }
  return 0;
}
