// File-system work of the game import.
#pragma once
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "launcher/shell/folders/remove_tree.h"

// Bytes the user may still write on the volume of `folder`.
bool AvailableSpace(const std::filesystem::path& folder, uint64_t* bytes);
// SHA-256 fed in pieces. ok() turns false for good when a platform call
// fails; Finish then fails too.
class Sha256 {
 public:
  Sha256();
  ~Sha256();
  Sha256(const Sha256&) = delete;
  Sha256& operator=(const Sha256&) = delete;
  void Add(const uint8_t* bytes, size_t count);
  bool Finish(uint8_t digest[32]);
  bool ok() const { return ok_; }

 private:
  void* hash_ = nullptr;
  bool ok_ = false;
};
// 32 bytes of a digest as 64 lower-case hexadecimal characters, high nibble first.
std::string DigestHex(const uint8_t digest[32]);
// SHA-256 of the bytes as 64 lower-case hexadecimal characters.
bool Sha256Hex(const std::vector<uint8_t>& bytes, std::string* hex);
#include "launcher/shell/folders/inside_folder.h"
