#include "launcher/addons/pictures/school_logos.h"

#include <map>

#include "launcher/addons/archive/addons_error.h"
#include "launcher/addons/archive/byte_routines.h"
#include "launcher/addons/pictures/picture_library.h"

namespace addons {
namespace {

// The size test on the table's sizes, before any data is read; written so
// that sizes near 2^64 can't wrap into a match.
bool HasLogoSize(const Entry& entry) {
  return entry.extra_size <= kSchoolLogoSize &&
         entry.stored_size == kSchoolLogoSize - entry.extra_size;
}

}  // namespace

std::string MakeSchoolLogos(const Archive& fe2ig) {
  const std::string name = PictureLibraryName("teamlogos");
  const Entry* found = FindEntry(fe2ig, name);
  if (found == nullptr) Fail("a file is missing: " + name);
  const Archive library = fe2ig.Part(found->offset, found->stored_size);

  std::map<uint32_t, std::string> logos;
  for (const Entry& entry : library.entries) {
    const uint32_t id = PictureId(entry);
    if (id > kLastSchoolLogo || !HasLogoSize(entry)) continue;
    std::string picture = UnpackEntry(library, entry);
    // A stored entry with an extra size unpacks to its stored bytes alone:
    // of another size, it would break the file's fixed layout.
    if (picture.size() != kSchoolLogoSize) continue;
    logos[id] = std::move(picture);
  }

  std::string out = "LG12";
  out.reserve(size_t(8 + logos.size() * (4 + kSchoolLogoSize)));
  AppendLittleEndian(out, logos.size(), 4);
  for (const auto& [id, picture] : logos) {
    AppendLittleEndian(out, id, 4);
    out += picture;
  }
  return out;
}

}  // namespace addons
