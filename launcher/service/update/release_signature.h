// Checks the release manifest's ECDSA P-256 signature.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Whether `signature` (raw r||s, exactly 64 bytes) signs the SHA-256 of
// `manifest` for the public point given as 88 base64 characters (X then Y,
// 32 bytes each, big-endian). Any failure counts as not verified.
bool VerifyReleaseSignature(const std::vector<uint8_t>& manifest, const std::vector<uint8_t>& signature,
                            std::string_view key_base64);
