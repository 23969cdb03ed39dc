// The stadium packages over any VOSK 13 qkl_fe2ig.AST (the input, taken for
// the installed archive too) and the plain field. Only the Addons' error may
// leave them, and a result holds the thirty packages and the library.
#include <cstdint>
#include <string>

#include "launcher/addons/archive/addons_error.h"
#include "launcher/addons/stadiums/stadium_library_key.h"
#include "launcher/addons/stadiums/stadium_packages.h"

// The Windows build takes the key from its settings; here the default of
// that setting stands in, the key of the seed's synthetic archive.
std::string addons::StadiumLibraryKey() { return "\xe4\x02\x7b\x9d\x16\xc3\x5a\x8f"; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  try {
    const addons::Archive archive(addons::BytesSource(bytes));
    try {
      const std::string grass = addons::PlainField(archive);
      (void)grass;
    } catch (const addons::Error&) {
    }
    if (addons::MakeStadiums(archive, archive).size() != 31) __builtin_trap();
  } catch (const addons::Error&) {
  }
  const std::string replaced = addons::ReplaceFieldPrefix(bytes, "FAUXXX", "FAUNEW");
  if (replaced.size() != bytes.size()) __builtin_trap();  // codes of one length
  return 0;
}
