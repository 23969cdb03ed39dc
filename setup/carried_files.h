// The files the installer carries as RT_RCDATA resources 101.., in the order
// they are written, and the version text made from version.txt's bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace setup {

struct CarriedFile {
  int resource_id;
  const wchar_t* name;
};

inline constexpr CarriedFile kCarriedFiles[] = {
    {101, L"launcher.exe"},     {102, L"SDL2.dll"},           {103, L"LICENSE.txt"},
    {104, L"NOTICES.txt"},      {105, L"version.txt"},        {106, L"vosk12.exe"},
    {107, L"dravik12.exe"},     {108, L"avcodec-62.dll"},     {109, L"avutil-60.dll"},
    {110, L"swresample-6.dll"}, {111, L"kit.pak"},            {112, L"cover-vosk12.jpg"},
    {113, L"cover-dravik12.jpg"},
};
inline constexpr int kVersionResource = 105;

// The bytes without their trailing bytes of value 0x20 or less, each byte
// taken as one wide character.
std::wstring VersionText(const std::vector<uint8_t>& bytes);

}  // namespace setup
