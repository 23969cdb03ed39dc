// The exports the Direct3D 12 runtime reads from the program.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>

namespace {

TEST(D3d12SdkExports, TheProgramExportsVersionAndPath) {
  HMODULE self = GetModuleHandleW(nullptr);
  // GetProcAddress returns the address of the exported variable, not its value, so the path is
  // reached through a pointer to a pointer.
  const auto* version = reinterpret_cast<const uint32_t*>(GetProcAddress(self, "D3D12SDKVersion"));
  const auto* path = reinterpret_cast<const char* const*>(GetProcAddress(self, "D3D12SDKPath"));
  ASSERT_NE(version, nullptr);
  ASSERT_NE(path, nullptr);
  EXPECT_EQ(*version, 616u);
  EXPECT_STREQ(*path, ".\\D3D12\\");
}

}  // namespace
