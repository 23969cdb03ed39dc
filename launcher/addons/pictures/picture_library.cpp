/*
 * Rebuilds a nested library wholly in memory. The library is opened as a part of the outer
 * archive, its entries become a list of new entries, the given pictures are laid over that list
 * through a map from key to list index, and the list is built into the payload of a copy of the
 * outer entry. The outer archive itself isn't changed; the caller receives the replacing entry.
 * Offsets are settled only when the bytes are built, so MapPreviewOffsets parses the finished
 * payload afresh to find them.
 */
#include "launcher/addons/pictures/picture_library.h"

#include "launcher/addons/archive/addons_error.h"
#include "launcher/addons/archive/byte_routines.h"
#include "launcher/addons/pictures/placeholder_stream.h"

namespace addons {
namespace {

// Id 900 (0x384) gives the bytes 84 03 00 00 before the suffix, which PictureId reads back as 900.
std::string PictureKey(uint32_t id, const std::string& suffix) {
  std::string key;
  AppendLittleEndian(key, id, 4);
  return key + suffix;
}

// The new entry of one picture, after the library's first entry.
NewEntry PictureEntry(const Entry& templ, const std::string& suffix, const StadiumPicture& picture,
                      bool placeholder) {
  NewEntry entry;
  static_cast<Entry&>(entry) = templ;
  uint64_t content_size = picture.bytes.size();
  if (placeholder) {
    entry.payload = PlaceholderStream(picture.bytes);
    content_size += kPlaceholderZeros;
  } else {
    entry.payload = Compress(picture.bytes);
  }
  // The sizes are unsigned, so without this test a stream longer than its content would wrap
  // extra_size below. A placeholder's content counts the tail's zeros too: 0x100060 + 65,536 =
  // 1,114,208 bytes for the blank picture.
  if (content_size < entry.payload.size()) Fail("compression failed");
  entry.flags = kCompressedFlag;
  entry.key = PictureKey(picture.id, suffix);
  entry.stored_size = entry.payload.size();
  entry.extra_size = content_size - entry.payload.size();
  return entry;
}

}  // namespace

std::string PictureLibraryName(const std::string& short_name) {
  return kPictureLibraryPrefix + short_name;
}

uint32_t PictureId(const Entry& entry) { return uint32_t(ReadNumber(entry.key, 0, 4)); }

NewEntry MakePictureLibrary(const Archive& outer, const std::string& short_name,
                            const std::vector<StadiumPicture>& pictures,
                            const std::set<uint32_t>& placeholders) {
  const std::string name = PictureLibraryName(short_name);
  const Entry* found = FindEntry(outer, name);
  if (found == nullptr) Fail("a file is missing: " + name);
  const Archive library = outer.Part(found->offset, found->stored_size);
  if (library.entries.empty()) Fail("a picture library is empty");
  const Entry templ = library.entries.front();
  // Taking the suffix from the library itself makes a new key equal to the kept key of the same
  // id; with another suffix the picture would be appended, not replaced.
  const std::string suffix = templ.key.substr(4, 4);

  // Kept entries travel as their stored bytes: nothing is unpacked.
  std::vector<NewEntry> list;
  std::map<std::string, size_t> position;
  list.reserve(library.entries.size() + pictures.size());
  for (const Entry& kept : library.entries) {
    NewEntry entry;
    static_cast<Entry&>(entry) = kept;
    entry.payload = ReadRange(library.source, kept.offset, kept.stored_size);
    // When two kept entries share a key, the later index stays, so a picture replaces the later
    // one and the earlier is kept.
    position[kept.key] = list.size();
    list.push_back(std::move(entry));
  }
  for (const StadiumPicture& picture : pictures) {
    NewEntry entry = PictureEntry(templ, suffix, picture, placeholders.count(picture.id) != 0);
    const auto at = position.find(entry.key);
    if (at != position.end()) {
      list[at->second] = std::move(entry);
    } else {
      // Recorded so that a second picture of this id in the same call replaces the first.
      position[entry.key] = list.size();
      list.push_back(std::move(entry));
    }
  }

  NewEntry result;
  static_cast<Entry&>(result) = *found;
  result.payload = BuildArchive(list, library);
  result.stored_size = result.payload.size();
  return result;
}

std::map<uint32_t, PreviewPlace> MapPreviewOffsets(const std::string& library,
                                                   const std::set<uint32_t>& ids) {
  const Archive archive(BytesSource(library));
  std::map<uint32_t, PreviewPlace> places;
  for (const Entry& entry : archive.entries) {
    const uint32_t id = PictureId(entry);
    if (ids.count(id) != 0) places[id] = {entry.offset, entry.stored_size};
  }
  return places;
}

}  // namespace addons
