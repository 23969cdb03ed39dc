/*
 * Asks Windows, or Wine and the Linux under it, about the machine and joins the answers into lines
 * of text. Each probe returns its own finished line or lines, or nothing when it fails, so one
 * failure doesn't stop the others. The presence of a Wine function in ntdll decides whether the
 * computer model comes from the registry or from Linux files. Wording and rounding are partly left
 * to the pure text helpers.
 */
#include "launcher/service/pc_description.h"

#include <windows.h>
#include <cpuid.h>
#include <dxgi.h>

#include <cstring>
#include <fstream>

#include "launcher/service/pc_description_text.h"
#include "runtime/log/text_convert.h"

namespace {

using RtlGetVersionFn = LONG(WINAPI*)(OSVERSIONINFOW*);
using WineGetVersionFn = const char*(CDECL*)();
using CreateFactoryFn = HRESULT(WINAPI*)(REFIID, void**);

template <typename Fn>
Fn NtdllFunction(const char* name) {
  // ntdll is loaded in every Windows process, so a handle without a new reference is enough. The
  // result is null when the function isn't exported, and callers test for that.
  HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll ? reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(ntdll, name))) : nullptr;
}

std::string WindowsVersionLine() {
  OSVERSIONINFOW info{};
  // The structure's size in bytes, which the call expects to find filled in: five 4-byte fields
  // and 128 wide characters, 20 + 256.
  info.dwOSVersionInfoSize = 276;
  // RtlGetVersion gives the real version, where GetVersionEx can report an older one to a program
  // without a matching manifest. Without it the line reads 0.0.0.
  if (auto get = NtdllFunction<RtlGetVersionFn>("RtlGetVersion")) get(&info);
  return "windows version: " + std::to_string(info.dwMajorVersion) + "." + std::to_string(info.dwMinorVersion) +
         "." + std::to_string(info.dwBuildNumber) + "\n";
}

std::string WineLines(const char* wine_version) {
  std::string text = std::string("wine: ") + wine_version + "\n";
  // Wine maps Z: to the Linux root folder by default; if the file can't be opened the loop doesn't
  // run and no linux line appears.
  std::ifstream release("Z:/etc/os-release");
  std::string line, name;
  while (std::getline(release, line)) {
    if (PrettyNameOf(line, &name)) text += "linux: " + name + "\n";
  }
  text += LinuxComputerLine(ReadLinuxFirstLine("/sys/class/dmi/id/sys_vendor"),
                            ReadLinuxFirstLine("/sys/class/dmi/id/product_name"));
  return text;
}

// A value of at most 127 characters; longer or unreadable values read empty.
std::wstring BiosValue(HKEY key, const wchar_t* name) {
  wchar_t buffer[128] = {};
  // One character is held back, because a registry string may be stored without its ending zero;
  // the zeroed buffer then still ends the text.
  DWORD size = sizeof(buffer) - sizeof(wchar_t);
  DWORD type = 0;
  if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size) != ERROR_SUCCESS) {
    return {};
  }
  buffer[127] = 0;
  return buffer;
}

std::string WindowsComputerLine() {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"HARDWARE\\DESCRIPTION\\System\\BIOS", 0, KEY_READ, &key) !=
      ERROR_SUCCESS) {
    return {};
  }
  const std::string maker = WideToUtf8(BiosValue(key, L"SystemManufacturer"));
  const std::string product = WideToUtf8(BiosValue(key, L"SystemProductName"));
  RegCloseKey(key);
  // A maker without a product gives no line, the same rule as for the Linux computer line.
  if (product.empty()) return {};
  return "computer: " + maker + " " + product + "\n";
}

std::string ProcessorLine() {
  unsigned regs[12] = {};
  unsigned a = 0, b = 0, c = 0, d = 0;
  // Leaf 0x80000000 returns the highest extended leaf in a; the brand text needs those up to
  // 0x80000004.
  __cpuid(0x80000000u, a, b, c, d);
  std::string brand;
  if (a >= 0x80000004u) {
    for (unsigned leaf = 0; leaf < 3; ++leaf) {
      // Each leaf yields 16 bytes of the text in register order a, b, c, d, so three fill the 48
      // bytes.
      __cpuid(0x80000002u + leaf, regs[leaf * 4], regs[leaf * 4 + 1], regs[leaf * 4 + 2], regs[leaf * 4 + 3]);
    }
    // One byte more than the 48 copied, so the text ends in a zero even when the processor fills
    // them all.
    char text[49] = {};
    std::memcpy(text, regs, 48);
    brand = TrimBlanks(text);
  }
  SYSTEM_INFO info{};
  // The native call describes the real machine to a 32-bit program on 64-bit Windows as well.
  GetNativeSystemInfo(&info);
  return "processor: " + (brand.empty() ? std::string("unknown") : brand) + ", " +
         std::to_string(info.dwNumberOfProcessors) + " threads\n";
}

std::string MemoryLine() {
  MEMORYSTATUSEX status{};
  // The structure's size, 8 + 7 * 8 bytes; the call fails unless it is set beforehand.
  status.dwLength = 64;
  if (!GlobalMemoryStatusEx(&status)) return {};
  return "memory: " + std::to_string(RoundedGiB(status.ullTotalPhys)) + " GB\n";
}

// Hardware adapters only (Wine and Windows list a software rasteriser too),
// at most four.
std::string GraphicsLines() {
  // Loaded at run time, so without the DLL only the graphics lines are lost, not the program's
  // start.
  HMODULE dxgi = LoadLibraryW(L"dxgi.dll");
  if (!dxgi) return {};
  auto create = reinterpret_cast<CreateFactoryFn>(reinterpret_cast<void*>(GetProcAddress(dxgi, "CreateDXGIFactory1")));
  IDXGIFactory1* factory = nullptr;
  if (!create || FAILED(create(__uuidof(IDXGIFactory1), reinterpret_cast<void**>(&factory)))) return {};
  std::string text;
  // The limit counts adapters looked at, so a software one that is skipped still takes a place.
  for (UINT index = 0; index < 4; ++index) {
    IDXGIAdapter1* adapter = nullptr;
    if (FAILED(factory->EnumAdapters1(index, &adapter))) break;
    DXGI_ADAPTER_DESC1 desc{};
    if (SUCCEEDED(adapter->GetDesc1(&desc)) && !(desc.Flags & DXGI_ADAPTER_FLAG_SOFTWARE)) {
      // Bytes shifted by 20 give MB of 1024 * 1024 bytes.
      text += "graphics: " + WideToUtf8(desc.Description) + ", " +
              std::to_string(static_cast<uint64_t>(desc.DedicatedVideoMemory) >> 20) + " MB";
      LARGE_INTEGER driver{};
      // For IDXGIDevice this call also yields the driver's version; if it fails the adapter's line
      // just ends without one.
      if (SUCCEEDED(adapter->CheckInterfaceSupport(__uuidof(IDXGIDevice), &driver))) {
        text += ", driver " + DriverVersionText(static_cast<uint64_t>(driver.QuadPart));
      }
      text += "\n";
    }
    // Every adapter handed out holds a reference, also one that was skipped.
    adapter->Release();
  }
  factory->Release();
  return text;
}

std::string ScreenLine() {
  DEVMODEW mode{};
  // The size of DEVMODEW in bytes, which must be set before the call.
  mode.dmSize = 220;
  if (!EnumDisplaySettingsW(nullptr, ENUM_CURRENT_SETTINGS, &mode)) return {};
  return "screen: " + std::to_string(mode.dmPelsWidth) + "x" + std::to_string(mode.dmPelsHeight) + " at " +
         std::to_string(mode.dmDisplayFrequency) + " Hz\n";
}

}  // namespace

std::string ReadLinuxFirstLine(const std::string& linux_path) {
  std::ifstream in("Z:" + linux_path);
  std::string line;
  if (!in || !std::getline(in, line)) return {};
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r' || line.back() == ' ')) line.pop_back();
  return line;
}

std::string DescribePc() {
  // The order of these calls is the order of the lines, which the test checks.
  std::string text = WindowsVersionLine();
  // Under Wine the registry's BIOS key is Wine's own invention: the Linux
  // side tells the truth instead.
  if (auto wine_version = NtdllFunction<WineGetVersionFn>("wine_get_version")) {
    text += WineLines(wine_version());
  } else {
    text += WindowsComputerLine();
  }
  text += ProcessorLine();
  text += MemoryLine();
  text += GraphicsLines();
  text += ScreenLine();
  return text;
}
