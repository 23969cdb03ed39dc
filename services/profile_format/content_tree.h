// The content tree in the shared folder:
//   content\<XUID %016llX>\<title id %08X>\<content type %08X>\<package name>
// with <package name>.meta.ini and <package name>.thumbnail.png beside each
// package folder. XUID 0 holds the content all users of the machine share.
#pragma once
#include <cstdint>
#include <filesystem>

// shared_folder \ "content" \ XUID \ title \ type. Builds the path only.
std::filesystem::path ContentFolderIn(const std::filesystem::path& shared_folder, uint64_t xuid,
                                      uint32_t title_id, uint32_t content_type);
