/*
 * Frees an enumerator's guest state, resolves handles to enumerators, and fills an item list by
 * scanning one content folder, with one item per subdirectory.
 */
#include "services/xam/content/content_enum.h"

#include <system_error>

#include "runtime/memory/guest_memory.h"
#include "runtime/kernel/objects/handle_table.h"
#include "runtime/log/text_convert.h"
#include "services/profile_format/package_meta.h"

ContentEnum::~ContentEnum() {
  if (private_state != 0) RuntimeHeapFree(private_state);
}

ContentEnum* ContentEnumFromHandle(uint32_t handle) {
  return dynamic_cast<ContentEnum*>(ObjectFromHandle(handle));
}

void ListPackages(uint64_t xuid, uint32_t content_type, std::vector<ContentItem>& items) {
  const std::filesystem::path folder =
      ContentFolder(xuid, ContentTitleFor(content_type), content_type);
  std::error_code ec;
  // A folder that can't be opened sets ec, so nothing is appended; an error partway ends the scan
  // with the items found so far.
  std::filesystem::directory_iterator it(folder, ec);
  for (; !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
    // Kept apart from ec, so an entry whose type can't be read is skipped without ending the loop.
    std::error_code status_ec;
    if (!it->is_directory(status_ec)) continue;
    ContentItem item;
    item.device_id = kHardDriveDevice;
    item.content_type = content_type;
    item.file_name = WideToAnsi(it->path().filename().wstring());
    PackageMeta meta;
    const std::wstring name = ReadPackageMeta(it->path(), meta)
                                  ? Utf8ToWide(meta.display_name)
                                  : Utf8ToWide(item.file_name);
    item.display_name.assign(name.begin(), name.end());
    items.push_back(std::move(item));
  }
}
