// Reading a carried file out of the installer's RT_RCDATA resources.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace setup {

inline constexpr wchar_t kDamagedMessage[] = L"This setup file is damaged. Download it again.";

// Copies resource `id` of `module` (the running program when null) into
// out. Answers "" on success, kDamagedMessage when there is no such resource.
std::wstring LoadPayload(int id, std::vector<uint8_t>& out, HMODULE module = nullptr);
// The same bytes in place, without a copy: they stay valid as long as the
// module is loaded. False when there is no such resource.
bool PayloadView(int id, std::string_view& out, HMODULE module = nullptr);

}  // namespace setup
