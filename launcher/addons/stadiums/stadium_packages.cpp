/*
 * Builds new archive entries out of two opened archives. For each stadium MakeStadiums opens the
 * two nested packages, found by name, passes their entries through PackageEntry and packs them
 * again, while the stadium's texts are set aside. After the loop those texts join the entries of
 * the installed library, found by key, which is rebuilt once and returned last. A missing package
 * or library ends the whole run through Fail, so no partial list is returned.
 */
#include "launcher/addons/stadiums/stadium_packages.h"

#include "launcher/addons/archive/addons_error.h"
#include "launcher/addons/stadiums/crowd_data.h"
#include "launcher/addons/stadiums/stadium_library_key.h"
#include "launcher/addons/stadiums/stadium_texts.h"
#include "launcher/addons/state/catalogue.h"

namespace addons {
namespace {

constexpr char kStadiumSuffix[] = "stadium_big";
constexpr char kFieldSuffix[] = "_field_big";
constexpr char kPlainFieldCode[] = "HSMWMD";

std::string Upper(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  }
  return text;
}

// Changes ASCII letters one for one, so an offset in the result is the same offset in the input;
// ReplaceFieldPrefix relies on that.
std::string Lower(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  }
  return text;
}

// The entry named `name` in `outer`, which must be there.
const Entry& Needed(const Archive& outer, const std::string& name) {
  const Entry* found = FindEntry(outer, name);
  if (found == nullptr) Fail("a file is missing: " + name);
  return *found;
}

// The stadium library of `outer`, by its key.
const Entry* FindLibrary(const Archive& outer) {
  const auto at = outer.keys.find(StadiumLibraryKey());
  return at == outer.keys.end() ? nullptr : &outer.entries[at->second];
}

bool IsCrowdFile(const std::string& bytes) {
  return bytes.size() > 3 && bytes.compare(0, 4, std::string("RSF\0", 4)) == 0;
}

// One entry of a package, converted or copied as stored.
NewEntry PackageEntry(const Archive& package, const Entry& entry, const std::string& code,
                      const std::string& new_code) {
  const std::string name = Upper(entry.name);
  const bool named_after_code = name == code || name == code + "_FIELD" || name == code + "FIELD_GRASS";
  // With an unchanged code only the entry named exactly by the code is unpacked, for its crowd
  // data; the two field entries are rewritten only for a new code.
  if (!named_after_code || (code == new_code && name != new_code)) return StoredRange(package, entry);
  std::string bytes = UnpackEntry(package, entry);
  // Runs before the replacement, which can change lengths and so move the chunks that the
  // conversion walks by size.
  if (IsCrowdFile(bytes)) bytes = ConvertCrowd(bytes);
  if (code != new_code) bytes = ReplaceFieldPrefix(bytes, code, new_code);
  // Only the code is swapped: the rest of the name keeps its stored case, and the compressed flag
  // is carried over.
  return MakeEntry(std::move(bytes), new_code + entry.name.substr(code.size()), entry.tag,
                   (entry.flags & kCompressedFlag) != 0);
}

}  // namespace

std::string ReplaceFieldPrefix(const std::string& bytes, const std::string& from, const std::string& to) {
  const std::string needle = Lower(from + "field_");
  const std::string lowered = Lower(bytes);
  std::string out;
  size_t done = 0;
  // Searching on from `done` keeps matches apart, and the inserted text is never searched. From
  // "AB" to "XYZ", "1abField_2" becomes "1XYZfield_2".
  for (size_t at = lowered.find(needle); at != std::string::npos; at = lowered.find(needle, done)) {
    out.append(bytes, done, at - done);
    out += to + "field_";
    done = at + needle.size();
  }
  // A match moves `done` by at least the 6 characters of "field_", so 0 means none was found.
  if (done == 0) return bytes;
  out.append(bytes, done, std::string::npos);
  return out;
}

std::vector<NewEntry> MakeStadiums(const Archive& installed_fe2ig, const Archive& vosk13_fe2ig) {
  const Entry* installed_entry = FindLibrary(installed_fe2ig);
  const Entry* vosk13_entry = FindLibrary(vosk13_fe2ig);
  if (installed_entry == nullptr || vosk13_entry == nullptr || vosk13_fe2ig.entries.empty()) {
    Fail("the lighting settings are missing");
  }
  const Archive installed_library = installed_fe2ig.Part(installed_entry->offset, installed_entry->stored_size);
  const Archive vosk13_library = vosk13_fe2ig.Part(vosk13_entry->offset, vosk13_entry->stored_size);

  std::vector<NewEntry> result;
  std::vector<NewEntry> texts;
  result.reserve(2 * StadiumCodes.size() + 1);
  for (const StadiumCode& stadium : StadiumCodes) {
    const std::string code = stadium.vosk13;
    const std::string new_code = stadium.game_a;
    for (const char* suffix : {kStadiumSuffix, kFieldSuffix}) {
      const Entry& found = Needed(vosk13_fe2ig, code + suffix);
      const Archive package = vosk13_fe2ig.Part(found.offset, found.stored_size);
      std::vector<NewEntry> entries;
      entries.reserve(package.entries.size());
      for (const Entry& entry : package.entries) entries.push_back(PackageEntry(package, entry, code, new_code));
      result.push_back(MakeEntry(BuildArchive(entries, package), new_code + suffix, found.tag, false));
    }
    // The texts of all stadiums are gathered because they share one library, rebuilt once after
    // the loop.
    std::vector<NewEntry> made = ConvertStadiumTexts(vosk13_library, installed_library, code, new_code);
    for (NewEntry& text : made) texts.push_back(std::move(text));
  }

  std::vector<NewEntry> library;
  library.reserve(installed_library.entries.size() + texts.size());
  for (const Entry& entry : installed_library.entries) library.push_back(StoredRange(installed_library, entry));
  for (NewEntry& text : texts) library.push_back(std::move(text));
  NewEntry rebuilt;
  // Copies the whole entry part, stored size included, so the size must be set again from the new
  // payload.
  static_cast<Entry&>(rebuilt) = *installed_entry;
  rebuilt.payload = BuildArchive(library, installed_library);
  rebuilt.stored_size = rebuilt.payload.size();
  result.push_back(std::move(rebuilt));
  return result;
}

std::string PlainField(const Archive& vosk13_fe2ig) {
  const Entry& field = Needed(vosk13_fe2ig, std::string(kPlainFieldCode) + kFieldSuffix);
  const Archive package = vosk13_fe2ig.Part(field.offset, field.stored_size);
  return UnpackEntry(package, Needed(package, std::string(kPlainFieldCode) + "FIELD_GRASS"));
}

}  // namespace addons
