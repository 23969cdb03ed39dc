// Read by the Direct3D 12 runtime when it loads: the SDK version the
// programs are built for and where a redistributed runtime would lie (the
// system's own runtime is used when that folder holds none).
#include <cstdint>

extern "C" {
__attribute__((dllexport)) extern const uint32_t D3D12SDKVersion = 616;
__attribute__((dllexport)) extern const char* const D3D12SDKPath = ".\\D3D12\\";
}
