/*
 * Converts the console identity to its ini text and back, with two hexadecimal digits a byte, high
 * digit first.
 */
#include "services/profile_format/console_file.h"

#include "services/profile_format/hex_text.h"

namespace {
std::string HexBytes(const uint8_t* bytes, size_t n) {
  std::string out;
  for (size_t i = 0; i < n; ++i) out += HexUpper(bytes[i], 2);
  return out;
}
}  // namespace

bool ParseHexBytes(std::string_view text, uint8_t* out, size_t n) {
  // Checking the length first keeps the loop's indexes inside the text.
  if (text.size() != 2 * n) return false;
  for (size_t i = 0; i < n; ++i) {
    const int high = HexDigitValue(text[2 * i]);
    const int low = HexDigitValue(text[2 * i + 1]);
    if (high < 0 || low < 0) return false;
    // "3F" gives 3 * 16 + 15 = 63. A bad digit later on leaves the earlier bytes written, so the
    // output counts only when the result is true.
    out[i] = static_cast<uint8_t>(high * 16 + low);
  }
  return true;
}

bool ConsoleIdentityFromIni(const IniMap& map, ConsoleIdentity& out) {
  // A malformed console_id ends the test here, with the signing key not yet parsed.
  return ParseHexBytes(IniValue(map, "console_id"), out.console_id, sizeof(out.console_id)) &&
         ParseHexBytes(IniValue(map, "signing_key"), out.signing_key, sizeof(out.signing_key));
}

std::string ConsoleIniText(const ConsoleIdentity& identity) {
  return "# The fake console every recompiled game shares, so data one signs verifies in "
         "another.\r\n# Changing or deleting this invalidates signed saves.\r\nconsole_id=" +
         HexBytes(identity.console_id, sizeof(identity.console_id)) + "\r\nsigning_key=" +
         HexBytes(identity.signing_key, sizeof(identity.signing_key)) + "\r\n";
}
