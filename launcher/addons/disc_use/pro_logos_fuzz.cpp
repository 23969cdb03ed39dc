// The Dravik KRL 09 logo libraries out of any archive: the input is read as
// both the disc's qkl_interface.ast and its qkl_fe2ig.ast, with two fixed
// library keys. Every failure is the Addons' error; the records that come
// out are within the input's means and lay out as logos09.bin says.
#include <cstddef>
#include <cstdint>
#include <string>

#include "launcher/addons/archive/addons_error.h"
#include "launcher/addons/archive/byte_routines.h"
#include "launcher/addons/disc_use/pro_logos.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  try {
    const addons::Archive archive(addons::BytesSource(std::string(reinterpret_cast<const char*>(data), size)));
    const std::vector<addons::ProLogo> records = addons::ProLogoRecords(archive, archive, "KRLTEAMS", "CREATETM");
    const std::string bytes = addons::Logos09Bytes(records);
    if (records.empty() || addons::ReadNumber(bytes, 4, 4) != records.size()) __builtin_trap();
    uint32_t next_created = addons::kFirstCreateTeamLogoId;
    for (const addons::ProLogo& record : records) {
      if (record.kind == addons::kKrlTeamLogo) {
        if (record.id < addons::kFirstKrlLogoId || record.id >= addons::kFirstKrlLogoId + addons::kKrlTeams) __builtin_trap();
      } else if (record.id != next_created++) {
        __builtin_trap();
      }
    }
  } catch (const addons::Error&) {
  }
  return 0;
}
