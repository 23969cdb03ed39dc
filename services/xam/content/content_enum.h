// The enumerator object behind every content, aggregate and system
// enumerator handle.
#pragma once
#include <cstdint>
#include <vector>

#include "runtime/kernel/objects/kobject.h"
#include "services/xam/content/content_store.h"

class ContentEnum : public kernel::KObject {
 public:
  ContentEnum() : KObject(kernel::kTypeHostOnly) {}
  ~ContentEnum() override;
  bool IsSignaled(kernel::GuestThread*) override { return true; }

  std::vector<ContentItem> items;
  uint64_t next_index = 0;
  uint32_t items_per_call = 1;
  uint32_t item_size = kContentDataSize;
  uint32_t private_state = 0;
  std::vector<std::vector<uint8_t>> raw_items;
};

// The enumerator of a handle, null when the handle is something else.
ContentEnum* ContentEnumFromHandle(uint32_t handle);
// Appends the packages (folders) of one content folder.
void ListPackages(uint64_t xuid, uint32_t content_type, std::vector<ContentItem>& items);
