// Content packages as the content imports see them: the guest's descriptor
// (XCONTENT_DATA), the running title's id and the host folder of a package
// in the content tree of the shared folder.
#pragma once
#include <cstdint>
#include <filesystem>
#include <string>

struct ContentItem {
  uint32_t device_id = 0;
  uint32_t content_type = 0;
  std::u16string display_name;
  std::string file_name;  // the guest's bytes
};

constexpr uint32_t kContentDataSize = 308;
constexpr uint32_t kHardDriveDevice = 1;

// XCONTENT_DATA at a guest address (up to 128 name units, 42 file-name
// bytes, each stopping at a zero).
ContentItem ReadContentData(uint32_t address);
// Writes the 308-byte descriptor: zeroed, then the fields with at most 127
// name units and 41 file-name bytes, so both stay terminated.
void WriteContentData(uint8_t* out, const ContentItem& item);

// SharedDataDir \ content \ XUID \ title \ type.
std::filesystem::path ContentFolder(uint64_t xuid, uint32_t title_id, uint32_t content_type);
// The owner XUID of a user index: the local profile's for 0 and 255, 0
// (the folder all users share) for the others.
uint64_t ContentOwner(uint32_t user_index);
// The title folder of a content type (type 3 clears the low 16 bits).
uint32_t ContentTitleFor(uint32_t content_type);
// ContentFolder(owner, title, type) \ file name (ANSI code page).
std::filesystem::path PackageFolder(uint32_t user_index, const ContentItem& item);

// The running title's id from the main module's execution info, computed
// once ("content: title ID %08X").
uint32_t TitleId();
// The guest address of the execution-info record, 0 when there is none.
uint32_t ExecutionInfoAddress();
