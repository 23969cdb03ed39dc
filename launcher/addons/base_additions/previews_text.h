// previews.txt: one line per preview placeholder, "stem id offset length
// datalen\n", numbers in decimal. offset is where the placeholder's zlib
// stream lies in the combined archive (the installed archive followed by its
// overlay), length the stream's length, datalen the picture's size inside it.
#pragma once
#include <cstdint>
#include <map>
#include <string>

#include "launcher/addons/pictures/picture_library.h"

namespace addons {

// The lines of one archive, in ascending id order: `library_offset` is the
// combined offset of the rebuilt library's payload, the places are inside it.
std::string PreviewLines(const std::string& stem, const std::map<uint32_t, PreviewPlace>& places,
                         uint64_t library_offset, uint64_t datalen);

}  // namespace addons
