// The stadium converters over any input. The first byte picks one: 0 the
// crowd conversion of a resource file, 1 the stadiums' table and its text
// from a database, 2 the settings-text searches. Only the Addons' error
// may leave them, and what they return must hold together.
#include <cstdint>
#include <string>

#include "launcher/addons/archive/addons_error.h"
#include "launcher/addons/archive/byte_routines.h"
#include "launcher/addons/stadiums/crowd_data.h"
#include "launcher/addons/stadiums/stadiums_text.h"
#include "launcher/addons/stadiums/stadium_texts.h"
#include "launcher/addons/stadiums/tdb_table.h"
#include "launcher/addons/stadiums/text_patterns.h"

namespace {

void Crowd(const std::string& bytes) {
  const std::string out = addons::ConvertCrowd(bytes);
  if (out == bytes) return;
  // A converted file keeps its head and grows or shrinks by whole bytes of
  // the crowd chunk only: its size field is a multiple of 16.
  if (out.size() < 32 || out.compare(0, 16, bytes, 0, 16) != 0) __builtin_trap();
}

void Table(const std::string& bytes) {
  const addons::TdbTable table = addons::ReadStadiumsTable(bytes);
  for (const addons::TdbRow& row : table.rows) {
    if (row.size() > table.columns.size()) __builtin_trap();
  }
  const std::string text = addons::StadiumsText(table);
  if (text.rfind("stadium ", 0) != 0 || text.back() != '\n') __builtin_trap();
}

void Texts(const std::string& text) {
  const std::string replaced = addons::ReplaceShadowValues(text, "1 2 3");
  if (addons::ShadowValues(text).empty() != addons::ShadowValues(replaced).empty()) {
    __builtin_trap();
  }
  (void)addons::SizeClass(text);
  (void)addons::ShadowExtent(text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  try {
    switch (data[0] % 3) {
      case 0: Crowd(bytes); break;
      case 1: Table(bytes); break;
      default: Texts(bytes); break;
    }
  } catch (const addons::Error&) {
  }
  return 0;
}
