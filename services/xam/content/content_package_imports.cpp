// The content-package imports: create/open (with the creation-mode table),
// close, flush, delete, creator, thumbnail, the device calls and the
// execution id. Packages are folders of the content tree; an open package
// is a guest drive named by its root name.
#include <cstring>
#include <map>
#include <mutex>
#include <system_error>

#include "runtime/binding/guest_arg.h"
#include "runtime/memory/guest_bytes.h"
#include "runtime/binding/guest_import.h"
#include "runtime/memory/guest_memory.h"
#include "runtime/kernel/objects/overlapped.h"
#include "runtime/log/log.h"
#include "runtime/memory/srw_lock.h"
#include "runtime/log/text_convert.h"
#include "services/fs/guest_paths.h"
#include "services/profile_format/package_meta.h"
#include "services/profile_format/package_name.h"
#include "services/profile_format/side_file_write.h"
#include "services/xam/content/content_store.h"
#include "services/xam/content/guest_words.h"
#include "services/xam/content/folder_removal.h"
#include "services/xam/user/local_profile_store.h"
#include "services/xam/user/system_notifications.h"

namespace {

constexpr uint32_t kErrorFileNotFound = 2;
constexpr uint32_t kErrorAlreadyExists = 183;
constexpr uint32_t kErrorDeviceNotConnected = 1167;
constexpr uint32_t kErrorFunctionFailed = 1627;
constexpr uint32_t kHresultNotFound = 0x80070490;
constexpr uint32_t kUseResult = 0xFFFFFFFF;
constexpr uint32_t kMaxRootNameBytes = 64;
constexpr uint32_t kMaxThumbnailBytes = 0xFFFFFF;

SrwMutex g_open_packages_mutex;
std::map<std::string, std::wstring> g_open_packages;  // lower-cased root -> folder

uint32_t Finish(uint32_t overlapped, uint32_t result) {
  return CompleteOverlapped(overlapped, result, 0, kUseResult);
}

// Stops at the terminator, after 64 characters or at the first byte that isn't valid guest memory,
// returning what it has. Address 0 gives an empty name, which CreateContent rejects.
std::string ReadRootName(uint32_t address) {
  std::string name;
  for (uint32_t i = 0; address != 0 && i < kMaxRootNameBytes && GuestRangeValid(address + i, 1);
       ++i) {
    const char c = static_cast<char>(*GuestToHost(address + i));
    if (c == 0) break;
    name += c;
  }
  return name;
}

// Folds ASCII letters without the locale, so that a package opened as SAVE is found when closed as
// save.
std::string Lower(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

bool PackageExists(const std::filesystem::path& folder) {
  std::error_code ec;
  return std::filesystem::is_directory(folder, ec);
}

// One unit copied to one wchar_t is enough because both are 16 bits on Windows; surrogate pairs
// pass through whole.
std::string Utf16ToUtf8(const std::u16string& text) {
  return WideToUtf8(std::wstring(text.begin(), text.end()));
}

// The values must stay 1 to 5 in this order: ModeOf casts the low four bits of the guest's flags
// straight to them.
enum class Mode { kCreateNew = 1, kCreateAlways, kOpenExisting, kOpenAlways, kTruncateExisting };

// Flags 0x12 give mode 2, kCreateAlways; a low digit of 0 or above 5 falls back to kOpenExisting,
// which removes nothing.
Mode ModeOf(uint32_t flags) {
  const uint32_t mode = flags & 0xF;
  return (mode >= 1 && mode <= 5) ? static_cast<Mode>(mode) : Mode::kOpenExisting;
}

// What the creation mode does with a package that exists or doesn't.
struct ModeStep {
  bool remove = false;
  bool fail = false;
  uint32_t error = 0;
  // Selects the disposition told to the guest and forces fresh metadata.
  bool created = false;
};

// Decides without touching the disk; CreateContent carries the step out. Truncating an existing
// package removes it yet leaves created false, so the guest is told 2, opened, while kCreateAlways
// on the same package tells 1.
ModeStep StepFor(Mode mode, bool exists) {
  switch (mode) {
    case Mode::kCreateNew:
      return exists ? ModeStep{false, true, kErrorAlreadyExists, false}
                    : ModeStep{false, false, 0, true};
    case Mode::kCreateAlways:
      return ModeStep{exists, false, 0, true};
    case Mode::kOpenAlways:
      return ModeStep{false, false, 0, !exists};
    case Mode::kTruncateExisting:
      return exists ? ModeStep{true, false, 0, false}
                    : ModeStep{false, true, kErrorFileNotFound, false};
    case Mode::kOpenExisting:
    default:
      return exists ? ModeStep{false, false, 0, false}
                    : ModeStep{false, true, kErrorFileNotFound, false};
  }
}

// The order matters: the name is checked before a path is made from it, existence is tested before
// the removal changes it, and the old folder goes before the mount. An error skips the steps after
// it, so a failed call registers no open package and stores no disposition.
uint32_t CreateContent(uint32_t user_index, uint32_t root_address, uint32_t data_address,
                       uint32_t flags, uint32_t disposition_address, uint32_t overlapped) {
  const std::string root = ReadRootName(root_address);
  const ContentItem item = ReadContentData(data_address);
  if (!IsValidPackageName(item.file_name) || root.empty()) {
    Log("content: bad package name '%s'", item.file_name.c_str());
    return Finish(overlapped, kErrorFunctionFailed);
  }
  const std::filesystem::path folder = PackageFolder(user_index, item);
  const ModeStep step = StepFor(ModeOf(flags), PackageExists(folder));
  uint32_t error = step.fail ? step.error : 0;
  if (!error && step.remove && RemoveFolderTree(folder) == RemoveOutcome::kFailed) {
    error = kErrorFunctionFailed;
  }
  if (!error && !MountContent(root, folder.wstring())) error = kErrorFunctionFailed;
  Log("content: create '%s' as %s: (type %08X, mode %u) -> %s", item.file_name.c_str(),
      root.c_str(), item.content_type, flags & 0xF,
      error ? "failed" : (step.created ? "created" : "opened"));
  if (error) return Finish(overlapped, error);
  PackageMeta meta;
  // Also written for an opened package whose metadata can't be read, so that XamContentGetCreator
  // and the enumerators have an owner and a name to give.
  if (step.created || !ReadPackageMeta(folder, meta)) {
    meta.display_name = Utf16ToUtf8(item.display_name);
    meta.content_type = item.content_type;
    meta.creator = ContentOwner(user_index);
    WritePackageMeta(folder, meta);
  }
  {
    std::lock_guard hold(g_open_packages_mutex);
    g_open_packages[Lower(root)] = folder.wstring();
  }
  StoreGuestWord(disposition_address, step.created ? 1 : 2);
  return Finish(overlapped, 0);
}

}  // namespace

// Registers r3 to r10 hold the first eight arguments, so the overlapped address, the ninth, is
// read through the stack pointer.
GUEST_IMPORT(XamContentCreateEx) {
  const uint32_t overlapped = GuestNinthArg(ctx.r1);
  ctx.r3 = CreateContent(GuestArg32(ctx.r3), GuestArg32(ctx.r4), GuestArg32(ctx.r5), GuestArg32(ctx.r6), GuestArg32(ctx.r7),
                         overlapped);
}

// This form takes no user index: 0 is passed and the root, data, flags and disposition arguments
// sit one register lower.
GUEST_IMPORT(XamContentCreateInternal) {
  ctx.r3 = CreateContent(0, GuestArg32(ctx.r3), GuestArg32(ctx.r4), GuestArg32(ctx.r5), GuestArg32(ctx.r6), GuestArg32(ctx.r10));
}

GUEST_IMPORT(XamContentClose) {
  const std::string root = ReadRootName(GuestArg32(ctx.r3));
  bool erased;
  {
    std::lock_guard hold(g_open_packages_mutex);
    erased = g_open_packages.erase(Lower(root)) > 0;
  }
  // Runs outside the lock, and even for a root that isn't in the list; that case shows just in the
  // result.
  UnmountContent(root);
  ctx.r3 = Finish(GuestArg32(ctx.r4), erased ? 0 : kErrorFunctionFailed);
}

GUEST_IMPORT(XamContentFlush) { ctx.r3 = Finish(GuestArg32(ctx.r4), 0); }

GUEST_IMPORT(XamContentDelete) {
  const ContentItem item = ReadContentData(GuestArg32(ctx.r4));
  uint32_t result = kErrorFileNotFound;
  const char* outcome = "not found";
  if (IsValidPackageName(item.file_name)) {
    const std::filesystem::path folder = PackageFolder(GuestArg32(ctx.r3), item);
    switch (RemoveFolderTree(folder)) {
      case RemoveOutcome::kRemoved:
        result = 0;
        outcome = "deleted";
        break;
      case RemoveOutcome::kFailed:
        result = kErrorFunctionFailed;
        outcome = "failed";
        break;
      case RemoveOutcome::kNotThere:
        break;
    }
    // A folder that is already gone may have left its metadata file behind, so that goes too.
    // After a failed removal the file stays, because the remaining folder still needs its name and
    // creator.
    if (result != kErrorFunctionFailed) {
      std::error_code ignored;
      std::filesystem::remove(MetaFilePath(folder), ignored);
    }
  }
  Log("content: delete '%s' -> %s", item.file_name.c_str(), outcome);
  ctx.r3 = Finish(GuestArg32(ctx.r5), result);
}

// Tells whether the stored creator is this user's owner id; the raw id is optional and goes out
// when creator_out is a valid address. Missing metadata counts as file not found.
GUEST_IMPORT(XamContentGetCreator) {
  const uint32_t user_index = GuestArg32(ctx.r3);
  const ContentItem item = ReadContentData(GuestArg32(ctx.r4));
  PackageMeta meta;
  if (!IsValidPackageName(item.file_name) ||
      !ReadPackageMeta(PackageFolder(user_index, item), meta)) {
    ctx.r3 = Finish(GuestArg32(ctx.r7), kErrorFileNotFound);
    return;
  }
  StoreGuestWord(GuestArg32(ctx.r5), meta.creator == ContentOwner(user_index) ? 1 : 0);
  const uint32_t creator_out = GuestArg32(ctx.r6);
  if (creator_out != 0 && GuestRangeValid(creator_out, 8)) {
    StoreBE64(GuestToHost(creator_out), meta.creator);
  }
  ctx.r3 = Finish(GuestArg32(ctx.r7), 0);
}

GUEST_IMPORT(XamContentSetThumbnail) {
  const ContentItem item = ReadContentData(GuestArg32(ctx.r4));
  const uint32_t image = GuestArg32(ctx.r5);
  const uint32_t size = GuestArg32(ctx.r6);
  if (!IsValidPackageName(item.file_name)) {
    ctx.r3 = Finish(GuestArg32(ctx.r7), kErrorFileNotFound);
    return;
  }
  const std::filesystem::path folder = PackageFolder(GuestArg32(ctx.r3), item);
  if (!PackageExists(folder)) {
    ctx.r3 = Finish(GuestArg32(ctx.r7), kErrorFileNotFound);
    return;
  }
  // An image that is null, empty, over 0xFFFFFF bytes or outside guest memory is skipped, and the
  // call still completes with 0.
  if (image != 0 && size >= 1 && size <= kMaxThumbnailBytes && GuestRangeValid(image, size)) {
    // Written whole under a side name, so a reader never sees half a picture.
    WriteFileReplacing(ThumbnailFilePath(folder),
                       std::string_view(reinterpret_cast<const char*>(GuestToHost(image)), size));
  }
  ctx.r3 = Finish(GuestArg32(ctx.r7), 0);
}

// No dialog appears: the hard drive is chosen at once. The 1 goes out before the 0, so a listener
// ends on 0.
GUEST_IMPORT(XamShowDeviceSelectorUI) {
  Log("content: device selector (user %u, type %08X) -> hard drive", GuestArg32(ctx.r3), GuestArg32(ctx.r4));
  StoreGuestWord(GuestArg32(ctx.r7), kHardDriveDevice);
  SendXamNotification(kNotifySystemUi, 1);
  SendXamNotification(kNotifySystemUi, 0);
  ctx.r3 = Finish(GuestArg32(ctx.r8), 0);
}

GUEST_IMPORT(XamContentGetDeviceState) {
  ctx.r3 = Finish(GuestArg32(ctx.r4), GuestArg32(ctx.r3) == kHardDriveDevice ? 0 : kErrorDeviceNotConnected);
}

GUEST_IMPORT(XamContentGetDeviceData) {
  if (GuestArg32(ctx.r3) != kHardDriveDevice) {
    ctx.r3 = kErrorDeviceNotConnected;
    return;
  }
  const uint32_t out = GuestArg32(ctx.r4);
  if (out != 0 && GuestRangeValid(out, 80)) {
    uint8_t* p = GuestToHost(out);
    std::memset(p, 0, 80);
    StoreBE32(p, kHardDriveDevice);
    StoreBE32(p + 4, 1);
    StoreBE64(p + 8, 0x500000000ull);
    StoreBE64(p + 16, 0x400000000ull);
    const char kName[] = "Hard Drive";
    // sizeof counts the terminator, so 11 - 1 = 10 big-endian 16-bit characters go to bytes 24 to
    // 43; the memset above supplies the terminator.
    for (size_t i = 0; i + 1 < sizeof(kName); ++i) StoreBE16(p + 24 + 2 * i, kName[i]);
  }
  ctx.r3 = 0;
}

// Hands out the guest address of the execution info, not a copy. Without one the output word is
// left untouched.
GUEST_IMPORT(XamGetExecutionId) {
  const uint32_t info = ExecutionInfoAddress();
  if (info == 0) {
    ctx.r3 = kHresultNotFound;
    return;
  }
  StoreGuestWord(GuestArg32(ctx.r3), info);
  ctx.r3 = 0;
}
