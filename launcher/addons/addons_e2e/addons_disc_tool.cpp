// addons_disc_tool BASE KRL09_IMAGE PS2_TREE: the Addons' end-to-end inputs.
// Game A installed in BASE\vosk12\game (its two archives), the VOSK 13 disc
// in BASE\ISOs GO HERE\vosk13.iso, the Dravik KRL 09 disc at KRL09_IMAGE, and
// the VOSK 07 disc's files under PS2_TREE, for xorriso on the Linux side.
#include <cstdio>
#include <exception>
#include <filesystem>

#include "launcher/addons/disc_use/logo_keys.h"
#include "tests/support/addons_discs.h"
#include "tests/support/run_program.h"

int wmain(int argc, wchar_t** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: addons_disc_tool BASE KRL09_IMAGE PS2_TREE\n");
    return 2;
  }
  try {
    namespace fs = std::filesystem;
    const fs::path base = argv[1];
    testkit::WriteInstalledArchives(base / "vosk12");
    fs::create_directories(base / "ISOs GO HERE");
    testkit::XdvdfsWriter vosk13;
    testkit::AddVosk13Files(vosk13);
    vosk13.Write(base / "ISOs GO HERE" / "vosk13.iso");
    testkit::XdvdfsWriter krl09;
    testkit::AddDravik09Files(krl09, {addons::KrlTeamLogosKey(), addons::CreateTeamLogosKey()});
    krl09.Write(argv[2]);
    const fs::path tree = argv[3];
    fs::create_directories(tree / "DATA");
    testkit::WriteWholeFile(tree / "SLUS_296.83", "serial");
    testkit::WriteWholeFile(tree / "DATA" / "UIS_TMLO.DAT", testkit::Vosk07LogoFile());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "addons_disc_tool: %s\n", e.what());
    return 1;
  }
  return 0;
}
