// The registry of long school names, the typed name, and the substitution.
#include "mods/school_names/long_school_names.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "mods/hooks/guest_text.h"
#include "runtime/log/log.h"
#include "runtime/memory/guest_memory.h"

namespace mods {

namespace {

constexpr uint32_t kTextScan = 512;  // a text without a NUL this far is left alone
constexpr size_t kTypedMax = 32;

struct Registry {
  std::mutex mutex;
  std::vector<std::string> names;
  // Runs parallel to names: index i in both is the same entry, so the two must grow together.
  std::vector<std::string> keys;  // each name's first 17 characters in lower case
  std::string typed;
  uint32_t buffers = 0;  // the 16 x 640-byte guest block, taken on first use
  uint32_t used = 0;     // substitutions made
};
Registry& TheRegistry() {
  static Registry* registry = new Registry;  // lives as long as the process
  return *registry;
}
// Lets a substitution return without taking the lock while no long name is known. It is set after
// the first entry is in place.
std::atomic<bool> g_seen{false};

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
std::string Key(const std::string& name) {
  std::string key = name.substr(0, kNameKey);
  for (char& c : key) c = Lower(c);
  return key;
}

}  // namespace

void RememberLongSchoolName(const std::string& name) {
  if (name.size() < kLongNameFrom) return;
  Registry& r = TheRegistry();
  std::lock_guard<std::mutex> lock(r.mutex);
  const std::string key = Key(name);
  for (size_t i = 0; i < r.names.size(); ++i) {
    if (r.keys[i] == key) {
      // The key stays as it is, since the new name has the same one; the entry also keeps its
      // place in the search order.
      r.names[i] = name;
      return;
    }
  }
  r.names.push_back(name);
  r.keys.push_back(key);
  g_seen.store(true);
  Log("game mods: long school name of %u characters", static_cast<unsigned>(name.size()));
}

std::vector<std::string> LongSchoolNames() {
  Registry& r = TheRegistry();
  std::lock_guard<std::mutex> lock(r.mutex);
  return r.names;
}

bool LongSchoolNamesSeen() { return g_seen.load(); }

void SetTypedSchoolName(const std::string& name) {
  // The cut comes before the trimming: 31 characters and three blanks are cut to 32, then trimmed
  // to 31.
  std::string typed = name.substr(0, kTypedMax);
  while (!typed.empty() && typed.back() == ' ') typed.pop_back();
  Registry& r = TheRegistry();
  std::lock_guard<std::mutex> lock(r.mutex);
  r.typed = typed;
}

std::string TypedSchoolName() {
  Registry& r = TheRegistry();
  std::lock_guard<std::mutex> lock(r.mutex);
  return r.typed;
}

uint32_t SubstituteLongSchoolName(uint32_t address) {
  if (address < 0x1000 || !g_seen.load()) return address;
  size_t length = 0;
  const char* text = FindGuestText(address, kTextScan, length);
  if (text == nullptr || length < kNameKey) return address;
  char lowered[kTextScan];
  for (size_t i = 0; i < length; ++i) lowered[i] = Lower(text[i]);
  Registry& r = TheRegistry();
  std::lock_guard<std::mutex> lock(r.mutex);
  // The first registered name, at its first place in the text, decides.
  const std::string* name = nullptr;
  size_t at = 0;
  for (size_t n = 0; n < r.keys.size() && name == nullptr; ++n) {
    const char* key = r.keys[n].data();
    for (size_t i = 0; i + kNameKey <= length; ++i) {
      if (lowered[i] == key[0] && std::memcmp(lowered + i, key, kNameKey) == 0) {
        name = &r.names[n];
        at = i;
        break;
      }
    }
  }
  if (name == nullptr) return address;
  size_t matched = kNameKey;
  // Counts how much of the name the text already holds. For "Riverside Heights Polytechnic" in "AT
  // RIVERSIDE HEIGHTS POLYT 21-14", at is 3 and matched grows from 17 to 23, so " 21-14" is kept
  // as the tail.
  while (matched < name->size() && at + matched < length &&
         Lower(text[at + matched]) == Lower((*name)[matched])) {
    ++matched;
  }
  if (matched == name->size()) return address;  // the whole name is there
  std::string whole = *name;
  bool lower_case = false;
  // Only the matched part decides the case; a lower-case "at " before a name in capitals doesn't
  // count.
  for (size_t i = 0; i < matched; ++i) lower_case |= text[at + i] >= 'a' && text[at + i] <= 'z';
  if (!lower_case) {
    for (char& c : whole) c = Upper(c);
  }
  if (r.buffers == 0) r.buffers = RuntimeHeapAlloc(kSubstitutionBuffers * kSubstitutionBufferBytes, 16);
  // After a failed allocation buffers is still 0, so the next substitution tries again.
  if (r.buffers == 0) return address;
  // A returned text lasts until 16 further substitutions have been made; the 17th writes over the
  // first, so callers can't keep the address for long.
  const uint32_t buffer = r.buffers + (r.used++ % kSubstitutionBuffers) * kSubstitutionBufferBytes;
  char out[kSubstitutionBufferBytes];
  // Formatted from a copy: exactly the bytes that were measured.
  const std::string from(text, length);
  // snprintf cuts the result to 639 characters and a NUL, which keeps the copy below inside its
  // 640-byte guest buffer.
  std::snprintf(out, sizeof(out), "%.*s%s%s", static_cast<int>(at), from.c_str(), whole.c_str(),
                from.c_str() + at + matched);
  std::memcpy(GuestToHost(buffer), out, std::strlen(out) + 1);
  return buffer;
}

}  // namespace mods
