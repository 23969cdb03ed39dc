/*
 * Converts the guest's content descriptor to a ContentItem and back, and works out the host folder
 * a package lives in. A package path is put together from the owner of the user index, a title
 * folder that depends on the content type, the type itself and the file name. The title ID comes
 * from the main module's header in guest memory and is kept from the first request on, so the
 * header must be in place before anything here asks for a path.
 */
#include "services/xam/content/content_store.h"

#include <cstring>

#include "runtime/memory/guest_bytes.h"
#include "runtime/memory/guest_memory.h"
#include "runtime/log/log.h"
#include "runtime/image/module_loader.h"
#include "runtime/log/shared_data_dir.h"
#include "runtime/log/text_convert.h"
#include "services/profile_format/content_tree.h"
#include "services/xam/user/local_profile_store.h"

namespace {
constexpr uint32_t kExecutionInfoKey = 0x00040006;
constexpr uint32_t kMaxOptionalHeaders = 4096;
}  // namespace

ContentItem ReadContentData(uint32_t address) {
  ContentItem item;
  // A bad address gives the default item, with zero IDs and empty names, and no error is reported.
  if (address == 0 || !GuestRangeValid(address, kContentDataSize)) return item;
  const uint8_t* p = GuestToHost(address);
  item.device_id = LoadBE32(p);
  item.content_type = LoadBE32(p + 4);
  // The 128 units fill bytes 8 to 263, so the file name starts at 264 and ends at 305, with two
  // bytes of padding up to 308.
  for (int i = 0; i < 128; ++i) {
    const uint16_t unit = LoadBE16(p + 8 + 2 * i);
    if (unit == 0) break;
    item.display_name += static_cast<char16_t>(unit);
  }
  for (int i = 0; i < 42; ++i) {
    const char c = static_cast<char>(p[264 + i]);
    if (c == 0) break;
    item.file_name += c;
  }
  return item;
}

void WriteContentData(uint8_t* out, const ContentItem& item) {
  std::memset(out, 0, kContentDataSize);
  StoreBE32(out, item.device_id);
  StoreBE32(out + 4, item.content_type);
  const size_t units = std::min<size_t>(127, item.display_name.size());
  for (size_t i = 0; i < units; ++i) StoreBE16(out + 8 + 2 * i, item.display_name[i]);
  std::memcpy(out + 264, item.file_name.data(), std::min<size_t>(41, item.file_name.size()));
}

std::filesystem::path ContentFolder(uint64_t xuid, uint32_t title_id, uint32_t content_type) {
  return ContentFolderIn(SharedDataDir(), xuid, title_id, content_type);
}

uint64_t ContentOwner(uint32_t user_index) {
  return (user_index == 0 || user_index == 255) ? GetLocalProfile().xuid : 0;
}

uint32_t ContentTitleFor(uint32_t content_type) {
  const uint32_t title = TitleId();
  // For type 3, title 0x12345678 becomes 0x12340000, so titles that share the upper half share one
  // folder.
  return content_type == 3 ? (title & 0xFFFF0000u) : title;
}

std::filesystem::path PackageFolder(uint32_t user_index, const ContentItem& item) {
  return ContentFolder(ContentOwner(user_index), ContentTitleFor(item.content_type),
                       item.content_type) /
         AnsiToWide(item.file_name);
}

uint32_t ExecutionInfoAddress() {
  const uint32_t header = MainXexHeader();
  if (header == 0 || !GuestRangeValid(header, 24)) return 0;
  const uint32_t count = LoadBE32(GuestToHost(header + 20));
  // The count comes from guest memory, so the walk is also capped at kMaxOptionalHeaders.
  for (uint32_t i = 0; i < count && i < kMaxOptionalHeaders; ++i) {
    // Entries are 8 bytes each, a key and a value, after the 24-byte header. The sum is made in 64
    // bits so that it can't wrap to a low address before the range check.
    const uint64_t entry = uint64_t{header} + 24 + 8ull * i;
    if (!GuestRangeValid(entry, 8)) break;
    if (LoadBE32(GuestToHost(static_cast<uint32_t>(entry))) == kExecutionInfoKey) {
      // The value is an offset from the start of the header, not an address.
      return header + LoadBE32(GuestToHost(static_cast<uint32_t>(entry) + 4));
    }
  }
  return 0;
}

uint32_t TitleId() {
  // The static initializer runs once even with several threads calling; a result of 0 is kept as
  // well and isn't tried again.
  static const uint32_t title = [] {
    const uint32_t info = ExecutionInfoAddress();
    if (info == 0 || !GuestRangeValid(uint64_t{info} + 12, 4)) {
      Log("content: no execution info in the XEX header; title ID 0");
      return 0u;
    }
    const uint32_t id = LoadBE32(GuestToHost(info + 12));
    Log("content: title ID %08X", id);
    return id;
  }();
  return title;
}
