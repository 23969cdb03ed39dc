// The picture builders over any installed archive: the school logos file,
// a teamlogos rebuild with one placeholder and one ordinary picture, and the
// placeholder found again in the rebuilt bytes. The input is the archive.
// Only the Addons' error may leave them, and what they return must hold.
#include <cstdint>
#include <string>

#include "launcher/addons/archive/addons_error.h"
#include "launcher/addons/archive/byte_routines.h"
#include "launcher/addons/pictures/picture_library.h"
#include "launcher/addons/pictures/placeholder_stream.h"
#include "launcher/addons/pictures/school_logos.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  try {
    const addons::Archive archive(addons::BytesSource(bytes));
    try {
      const std::string logos = addons::MakeSchoolLogos(archive);
      const uint64_t n = addons::ReadNumber(logos, 4, 4);
      if (logos.compare(0, 4, "LG12") != 0 || logos.size() != 8 + n * (4 + 0x60060)) {
        __builtin_trap();
      }
      uint64_t last = 0;
      for (uint64_t i = 0; i < n; ++i) {
        const uint64_t id = addons::ReadNumber(logos, 8 + i * (4 + 0x60060), 4);
        if (id > 199 || (i > 0 && id <= last)) __builtin_trap();
        last = id;
      }
    } catch (const addons::Error&) {
    }
    const std::string picture(100, 'p');
    const addons::NewEntry library = addons::MakePictureLibrary(
        archive, "teamlogos", {{900, picture}, {3, std::string(5000, 'a')}}, {900});
    const auto places = addons::MapPreviewOffsets(library.payload, {900});
    const std::string stream = addons::PlaceholderStream(picture);
    if (places.size() != 1 || places.begin()->second.stored_size != stream.size() ||
        library.payload.compare(size_t(places.begin()->second.offset), stream.size(), stream) != 0) {
      __builtin_trap();
    }
  } catch (const addons::Error&) {
  }
  return 0;
}
