/*
 * Makes the additions in memory from the two installed archives, then writes them. Each archive
 * gets a rebuilt teamlogos library with placeholder pictures, whose places inside the library are
 * noted. Once an overlay is written, the library's offset is known and the preview lines can be
 * made. The work therefore runs in two passes over the same ArchiveWork items, and the text and
 * logo files come last.
 */
#include "launcher/addons/base_additions/base_additions.h"

#include <filesystem>
#include <map>
#include <string>
#include <system_error>
#include <vector>

#include "launcher/addons/archive/addons_error.h"
#include "launcher/addons/base_additions/previews_text.h"
#include "launcher/addons/overlay/addition_overlay.h"
#include "launcher/addons/overlay/addon_file.h"
#include "launcher/addons/pictures/blank_xpr.h"
#include "launcher/addons/pictures/picture_library.h"
#include "launcher/addons/pictures/school_logos.h"
#include "launcher/addons/state/addons_state.h"

namespace addons {
namespace {

// One installed archive and its rebuilt teamlogos library.
struct ArchiveWork {
  const char* stem;
  std::filesystem::path file;
  std::vector<NewEntry> entries;
  std::string library_key;
  std::map<uint32_t, PreviewPlace> places;
  std::map<std::string, uint64_t> offsets;  // from the written overlay
};

}  // namespace

std::set<uint32_t> PreviewIds() {
  std::set<uint32_t> ids;
  for (uint32_t k = 0; k < kPreviewCount; ++k) ids.insert(kFirstPreviewId + k);
  return ids;
}

void MakeAdditions(const Archive* vosk13_fe2ig, const Archive* vosk13_boot) {
  if (vosk13_fe2ig != nullptr || vosk13_boot != nullptr) {
    Fail("this version can't make the VOSK 13 stadiums yet");
  }
  const std::filesystem::path game = GameFolder();
  ArchiveWork work[2] = {{"qkl_fe2ig", game / "game" / "qkl_fe2ig.AST", {}, {}, {}, {}},
                         {"qkl_interface", game / "game" / "qkl_interface.AST", {}, {}, {}, {}}};
  // Both archives open before anything else: one missing writes nothing.
  const Archive installed_fe2ig(OpenFile(work[0].file));
  const Archive installed_interface(OpenFile(work[1].file));

  std::vector<StadiumPicture> previews;
  // Every id gets the same blank picture.
  for (uint32_t id : PreviewIds()) previews.push_back({id, BlankXpr()});
  const Archive* archives[2] = {&installed_fe2ig, &installed_interface};
  for (int i = 0; i < 2; ++i) {
    NewEntry library = MakePictureLibrary(*archives[i], "teamlogos", previews, PreviewIds());
    // The places and the key are read before the move below, which gives the library's contents
    // away.
    work[i].places = MapPreviewOffsets(library.payload, PreviewIds());
    work[i].library_key = library.key;
    work[i].entries.push_back(std::move(library));
  }
  previews.clear();
  // Made before the first write, so that a damaged logo leaves every file as it was.
  const std::string logos = MakeSchoolLogos(installed_fe2ig);

  std::filesystem::path dir;
  if (!AddonsDirFor(game, dir)) Fail("there is no addons folder");
  std::error_code ignored;
  if (!dir.empty()) std::filesystem::create_directories(dir, ignored);
  std::string previews_text;
  for (ArchiveWork& w : work) {
    WriteAddition(dir / (std::string(w.stem) + ".add"), w.file, w.entries, w.offsets);
    // The places count from the start of the library, so its offset in the written archive must be
    // found to turn them into positions in the whole archive. WriteAddition fills the offsets, so
    // this can't come earlier.
    const auto library = w.offsets.find(w.library_key);
    if (library == w.offsets.end()) Fail("an archive can't hold the additions");
    previews_text += PreviewLines(w.stem, w.places, library->second, kBlankXprSize);
  }
  WriteAddonFile("previews.txt", previews_text);
  WriteAddonFile("logos12.bin", logos);
}

}  // namespace addons
