// Unpacks the members of the kit's payload into the kit folder, member by
// member, as the decompressed bytes come out.
#pragma once
#include <atomic>
#include <filesystem>

class KitReader;

enum class UnpackResult { kComplete, kStopped, kDamaged, kWriteFailed };

// Stops between members once *stop is set. Every destination stays inside
// kit_folder: names that are not allowed make the kit damaged.
UnpackResult UnpackKit(KitReader& reader, const std::filesystem::path& kit_folder,
                       const std::atomic<bool>& stop);
