// The profile, sign-in and content imports in a process of their own (the
// shared folder comes from LOCALAPPDATA, read once). Each argument is one
// step; each step prints lines "name: values" that the tests compare.
//   profile    the local profile's XUID and gamertag
//   console    the console identity
//   signin     sign-in state, XUID and notifications around XamShowSigninUI
//   settings   the size rule and contents of XamUserReadProfileSettings
//   content    create/open/close/delete with their results
//   enumerate  two packages and a stray file, enumerated one at a time
#include <windows.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "runtime/memory/guest_bytes.h"
#include "runtime/memory/guest_memory.h"
#include "runtime/log/process_exit.h"
#include "runtime/log/text_convert.h"
#include "services/fs/guest_paths.h"
#include "services/profile_format/package_meta.h"
#include "services/xam/content/content_messages.h"
#include "services/xam/content/content_store.h"
#include "services/xam/user/local_profile_store.h"
#include "services/xam/user/system_notifications.h"
#include "tests/support/guest_scratch.h"

namespace {

// Declared separately to carry the format attribute, which lets the compiler check the arguments
// from the second on against the format string.
void Print(const char* format, ...) __attribute__((format(printf, 1, 2)));
void Print(const char* format, ...) {
  va_list args;
  va_start(args, format);
  vprintf(format, args);
  va_end(args);
  printf("\n");
  // Flushed after each line, so that what was printed before a crash still reaches the reader of a
  // pipe.
  fflush(stdout);
}

// Runs one import by name on ctx and returns the low 32 bits of r3. As r3 carries both the first
// argument and the result, steps that reuse a context load it again before the next call.
uint32_t Call(const char* name, PPCContext& ctx) {
  testkit::CallImport(name, ctx);
  return static_cast<uint32_t>(ctx.r3);
}

// Builds a content record in guest memory and returns its guest address. The display name starts
// at 8 and takes up to 128 big-endian UTF-16 units, 256 bytes, so the file name follows at 264.
// Longer names are cut, the file name at 42 bytes without a terminator.
uint32_t ContentData(uint32_t type, const std::string& file_name, const std::u16string& display) {
  const uint32_t address = testkit::GuestScratch(kContentDataSize);
  uint8_t* p = GuestToHost(address);
  StoreBE32(p, 1);
  StoreBE32(p + 4, type);
  for (size_t i = 0; i < display.size() && i < 128; ++i) StoreBE16(p + 8 + 2 * i, display[i]);
  std::memcpy(p + 264, file_name.data(), std::min<size_t>(42, file_name.size()));
  return address;
}

struct Created {
  uint32_t result;
  uint32_t disposition;
};

Created Create(uint32_t user, const char* root, uint32_t data, uint32_t mode,
               uint32_t overlapped = 0) {
  PPCContext ctx = testkit::MakeGuestContext();
  const uint32_t disposition = testkit::GuestScratch(4);
  // A marker: if the import leaves the disposition alone, the caller gets DEAD instead of a value
  // that looks like an answer.
  StoreBE32(GuestToHost(disposition), 0xDEAD);
  ctx.r3 = user;
  ctx.r4 = testkit::GuestCString(root);
  ctx.r5 = data;
  ctx.r6 = mode;
  ctx.r7 = disposition;
  // This argument goes on the guest stack, not in a register. It is stored even when 0, so that a
  // leftover stack value can't pass for an overlapped record.
  StoreBE32(GuestToHost(static_cast<uint32_t>(ctx.r1) + 84), overlapped);
  const uint32_t result = Call("XamContentCreateEx", ctx);
  return {result, LoadBE32(GuestToHost(disposition))};
}

uint32_t Close(const char* root) {
  PPCContext ctx = testkit::MakeGuestContext();
  ctx.r3 = testkit::GuestCString(root);
  ctx.r4 = 0;
  return Call("XamContentClose", ctx);
}

uint32_t Delete(uint32_t user, uint32_t data) {
  PPCContext ctx = testkit::MakeGuestContext();
  ctx.r3 = user;
  ctx.r4 = data;
  ctx.r5 = 0;
  return Call("XamContentDelete", ctx);
}

void StepProfile() {
  const LocalProfile& profile = GetLocalProfile();
  Print("profile: %016llX %s", static_cast<unsigned long long>(profile.xuid),
        profile.gamertag.c_str());
}

void StepConsole() {
  const ConsoleIdentity& identity = GetConsoleIdentity();
  std::string id;
  // Two hex digits and the terminator. The fixed width keeps leading zeros: byte 0x0A adds "0A".
  char pair[3];
  for (uint8_t b : identity.console_id) {
    snprintf(pair, sizeof(pair), "%02X", b);
    id += pair;
  }
  Print("console: %s", id.c_str());
}

void StepSignin() {
  // Installed before the first import. A notification raised while an import runs prints ahead of
  // that import's own line, because the call is evaluated as an argument of Print.
  SetXamNotificationObserver(
      [](uint32_t id, uint32_t parameter) { Print("notify: %u/%u", id, parameter); });
  PPCContext ctx = testkit::MakeGuestContext();
  const uint32_t xuid = testkit::GuestScratch(8);
  ctx.r3 = 0;
  Print("state before: %u", Call("XamUserGetSigninState", ctx));
  ctx.r3 = 0;
  ctx.r5 = xuid;
  Print("xuid before: %u", Call("XamUserGetXUID", ctx));
  // The second pass shows what the call does once the first has already run, including whether
  // notifications repeat.
  for (int i = 0; i < 2; ++i) {
    ctx.r3 = 3;
    ctx.r4 = 0x10;
    Print("signin ui: %u", Call("XamShowSigninUI", ctx));
  }
  ctx.r3 = 0;
  Print("state after: %u", Call("XamUserGetSigninState", ctx));
  ctx.r3 = 0;
  ctx.r5 = xuid;
  // The result is taken in a statement of its own. As an argument next to LoadBE64 it could be
  // evaluated after the load, since C++ leaves that order open, and the old buffer would be
  // printed.
  const uint32_t result = Call("XamUserGetXUID", ctx);
  Print("xuid after: %u %016llX", result,
        static_cast<unsigned long long>(LoadBE64(GuestToHost(xuid))));
  ctx.r3 = 1;
  ctx.r5 = xuid;
  Print("xuid user 1: %u", Call("XamUserGetXUID", ctx));
  const uint32_t name = testkit::GuestScratch(16);
  ctx.r3 = 0;
  ctx.r4 = name;
  ctx.r5 = 16;
  const uint32_t name_result = Call("XamUserGetName", ctx);
  Print("name: %u %s", name_result, testkit::ReadGuestCString(name).c_str());
}

void StepSettings() {
  const uint32_t ids = testkit::GuestScratch(8);
  StoreBE32(GuestToHost(ids), 0x1004000E);
  StoreBE32(GuestToHost(ids + 4), 0x40520001);
  const uint32_t size = testkit::GuestScratch(4);
  const uint32_t results = testkit::GuestScratch(256);
  // The two sizes are one byte apart, to show both sides of the size rule with the same ids.
  for (uint32_t available : {169u, 170u}) {
    PPCContext ctx = testkit::MakeGuestContext();
    // The size word is input and output: it holds the available bytes before the call and is
    // printed as the needed bytes afterwards, so each pass sets it again.
    StoreBE32(GuestToHost(size), available);
    ctx.r4 = 0;
    ctx.r5 = 0;
    ctx.r7 = 2;
    ctx.r8 = ids;
    ctx.r9 = size;
    ctx.r10 = results;
    const uint32_t result = Call("XamUserReadProfileSettings", ctx);
    const uint8_t* r = GuestToHost(results);
    // The count is at 0 and the records start at 8, 40 bytes apart, so the second is at 48. Within
    // a record the id is read at 16, the type byte at 24 and the value at 32.
    Print("settings %u: %u needed %u count %u first %08X/%u second %08X type %u value %u",
          available, result, LoadBE32(GuestToHost(size)), LoadBE32(r), LoadBE32(r + 8 + 16),
          LoadBE32(r + 8 + 32), LoadBE32(r + 48 + 16), r[48 + 24], LoadBE32(r + 48 + 32));
  }
  PPCContext ctx = testkit::MakeGuestContext();
  // A roomy size, so that the count of 33 and not a short buffer is what the call is tested on.
  StoreBE32(GuestToHost(size), 4096);
  ctx.r7 = 33;
  ctx.r8 = ids;
  ctx.r9 = size;
  ctx.r10 = results;
  Print("settings 33 ids: %u", Call("XamUserReadProfileSettings", ctx));
}

// The calls build on each other: the package made first is reopened, closed, recreated and finally
// deleted, so moving a line changes the results after it.
void StepContent() {
  const uint32_t save = ContentData(1, "Save01", u"My save");
  Created c = Create(0, "save", save, 1);
  Print("create new: %u disposition %u", c.result, c.disposition);
  c = Create(0, "save", save, 1);
  Print("create new again: %u disposition %X", c.result, c.disposition);
  c = Create(0, "save", save, 3);
  Print("open existing: %u disposition %u", c.result, c.disposition);
  // The same open mode as above, but for a package that was never created.
  c = Create(0, "other", ContentData(1, "Nope", u"x"), 3);
  Print("open missing: %u", c.result);
  // Names that can't serve as a plain folder name on Windows: relative parts, a separator,
  // nothing, a device name, a trailing dot that Windows strips, and a control character. The last
  // string is a tab followed by "here".
  for (const char* bad : {".", "..", "a/b", "", "CON", "abc.", "tab\there"}) {
    c = Create(0, "bad", ContentData(1, bad, u"x"), 1);
    Print("bad name '%s': %u", bad, c.result);
  }
  const uint32_t overlapped = testkit::GuestScratch(28);
  // With an overlapped record there are two outcomes to compare: the direct result and the
  // record's first word. The package already exists, so mode 1 asks for something new where there
  // is none to make.
  for (uint32_t mode : {1u, 4u}) {
    c = Create(0, "save", save, mode, overlapped);
    Print("overlapped mode %u: %u record %u", mode, c.result, LoadBE32(GuestToHost(overlapped)));
  }
  // Opened as "save" and closed as "SAVE", to show whether case matters in root names. The next
  // line repeats the close under the original spelling.
  Print("close: %u", Close("SAVE"));
  Print("close again: %u", Close("save"));
  const std::filesystem::path folder = PackageFolder(0, ReadContentData(save));
  // An empty file as a marker: whether it is there after create-always tells if the old contents
  // were removed. It is closed at once, so that no open handle gets in the way.
  FILE* f = _wfopen((folder / L"data.bin").c_str(), L"wb");
  if (f) fclose(f);
  c = Create(0, "save", save, 2);
  std::error_code ec;
  Print("create always: %u disposition %u file %s", c.result, c.disposition,
        std::filesystem::exists(folder / L"data.bin", ec) ? "kept" : "gone");
  // A file another program holds open (without delete sharing) can't be
  // removed: the delete and the "remove" step of create-always fail.
  HANDLE held = CreateFileW((folder / L"held.bin").c_str(), GENERIC_WRITE, 0, nullptr,
                            CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  Print("held open: %s", held != INVALID_HANDLE_VALUE ? "yes" : "no");
  // Run before the Print, so that the check for the meta file surely sees the state after the
  // delete.
  const uint32_t held_delete = Delete(0, save);
  Print("delete while held: %u meta %s", held_delete,
        std::filesystem::exists(MetaFilePath(folder), ec) ? "kept" : "gone");
  c = Create(0, "save", save, 2);
  Print("create always while held: %u disposition %X", c.result, c.disposition);
  // Has to come before the deletes below, which would otherwise meet the same held file.
  if (held != INVALID_HANDLE_VALUE) CloseHandle(held);
  Print("delete: %u", Delete(0, save));
  Print("delete again: %u", Delete(0, save));
  Print("folder: %s", std::filesystem::exists(folder, ec) ? "there" : "gone");
}

// Makes three packages under two users, then reads them back one per call for user 0 and up to
// five per call for user 1.
void StepEnumerate() {
  Create(0, "a", ContentData(1, "SlotA", u"Slot A"), 1);
  Create(0, "b", ContentData(1, "SlotB", u"Slot B"), 1);
  Create(2, "c", ContentData(1, "Shared", u"Shared"), 1);
  PPCContext ctx = testkit::MakeGuestContext();
  const uint32_t handle = testkit::GuestScratch(4);
  const uint32_t size = testkit::GuestScratch(4);
  ctx.r3 = 0;
  ctx.r4 = 1;
  ctx.r5 = 1;
  ctx.r6 = 0;
  // One item per call; the buffer below has room for a single record.
  ctx.r7 = 1;
  ctx.r8 = size;
  ctx.r9 = handle;
  const uint32_t created = Call("XamContentCreateEnumerator", ctx);
  Print("create enumerator: %u size %u", created, LoadBE32(GuestToHost(size)));
  const uint32_t buffer = testkit::GuestScratch(kContentDataSize);
  const uint32_t count = testkit::GuestScratch(4);
  // 307 is one byte short of a record. Four full-sized calls follow for three packages, so in a
  // store with nothing else the last one runs past the end.
  for (uint32_t buffer_size : {307u, 308u, 308u, 308u, 308u}) {
    ctx.r3 = LoadBE32(GuestToHost(handle));
    ctx.r4 = 0;
    ctx.r5 = buffer;
    ctx.r6 = buffer_size;
    ctx.r7 = count;
    ctx.r8 = 0;
    const uint32_t result = Call("XamEnumerate", ctx);
    Print("enumerate %u: %u count %u name %s", buffer_size, result, LoadBE32(GuestToHost(count)),
          testkit::ReadGuestCString(buffer + 264).c_str());
  }
  ctx.r3 = 1;
  ctx.r4 = 1;
  ctx.r5 = 1;
  ctx.r7 = 5;
  ctx.r8 = 0;
  ctx.r9 = handle;
  Call("XamContentCreateEnumerator", ctx);
  // Room for five records, matching the five items asked for above. Just the first record's name,
  // at 264, is printed.
  const uint32_t user1_buffer = testkit::GuestScratch(5 * kContentDataSize);
  ctx.r3 = LoadBE32(GuestToHost(handle));
  ctx.r5 = user1_buffer;
  ctx.r6 = 5 * kContentDataSize;
  ctx.r7 = count;
  ctx.r8 = 0;
  const uint32_t user1 = Call("XamEnumerate", ctx);
  Print("user 1: %u count %u name %s", user1, LoadBE32(GuestToHost(count)),
        testkit::ReadGuestCString(user1_buffer + 264).c_str());
  // Goes straight to the handler, with a message number that stands for no content request and no
  // parameter block.
  Print("unknown message: %X", HandleContentMessage(0x1234, 0));
}

uint32_t Creator(uint32_t user, uint32_t data, uint64_t* creator) {
  PPCContext ctx = testkit::MakeGuestContext();
  const uint32_t is_creator = testkit::GuestScratch(4);
  const uint32_t xuid = testkit::GuestScratch(8);
  ctx.r3 = user;
  ctx.r4 = data;
  ctx.r5 = is_creator;
  ctx.r6 = xuid;
  ctx.r7 = 0;
  const uint32_t result = Call("XamContentGetCreator", ctx);
  *creator = LoadBE64(GuestToHost(xuid));
  // Folds two answers into one number: the creator flag on success, or 100 plus the error code. An
  // error of 2 gives 102 and can't be mistaken for a flag of 0 or 1.
  return result == 0 ? LoadBE32(GuestToHost(is_creator)) : 100 + result;
}

uint32_t Thumbnail(uint32_t data, uint32_t image, uint32_t size) {
  PPCContext ctx = testkit::MakeGuestContext();
  ctx.r3 = 0;
  ctx.r4 = data;
  ctx.r5 = image;
  ctx.r6 = size;
  ctx.r7 = 0;
  return Call("XamContentSetThumbnail", ctx);
}

// Truncate, lost .meta.ini, creator, thumbnail, devices, the guest drive.
void StepPackages() {
  const uint32_t save = ContentData(1, "Keep", u"First name");
  Create(0, "keep", save, 1);
  const std::filesystem::path folder = PackageFolder(0, ReadContentData(save));
  const std::wstring mapped = HostPath("keep:\\x.bin");
  // make_preferred turns forward slashes into backslashes, so a difference in separators alone
  // doesn't count as a mismatch. On a real mismatch the mapped path itself is printed.
  const bool same = std::filesystem::path(mapped).make_preferred() == folder / L"x.bin";
  Print("drive: %s", same ? "mapped" : WideToUtf8(mapped).c_str());
  // Same file name, so the same package folder, but another display name. The meta lines below
  // show which of the two names was stored.
  const uint32_t renamed = ContentData(1, "Keep", u"Second name");
  FILE* f = _wfopen((folder / L"data.bin").c_str(), L"wb");
  if (f) fclose(f);
  Created c = Create(0, "keep", renamed, 5);
  std::error_code ec;
  Print("truncate: %u disposition %u file %s", c.result, c.disposition,
        std::filesystem::exists(folder / L"data.bin", ec) ? "kept" : "gone");
  Print("meta after truncate: %s",
        IniValue(ReadIniFile(MetaFilePath(folder)), "display_name").c_str());
  // Takes the meta file away from an existing package, then opens it with mode 3 to show how the
  // open copes and what display name can be read afterwards.
  std::filesystem::remove(MetaFilePath(folder), ec);
  c = Create(0, "keep", renamed, 3);
  Print("open without meta: %u disposition %u", c.result, c.disposition);
  Print("meta after open: %s",
        IniValue(ReadIniFile(MetaFilePath(folder)), "display_name").c_str());
  uint64_t creator = 0;
  // Creator writes the XUID through its pointer, so it is called before the Print that reads the
  // variable.
  const uint32_t own = Creator(0, save, &creator);
  Print("creator user 0: %u %016llX", own, static_cast<unsigned long long>(creator));
  const uint32_t shared = ContentData(1, "Common", u"Common");
  Create(2, "common", shared, 1);
  const uint32_t other = Creator(2, shared, &creator);
  Print("creator user 2: %u %016llX", other, static_cast<unsigned long long>(creator));
  Print("creator missing: %u", Creator(0, ContentData(1, "Absent", u""), &creator));
  const uint32_t image = testkit::GuestCString("PNGDATA");
  // The size 7 covers the letters of PNGDATA without the terminator. The calls after it vary one
  // thing at a time: size 0, a missing package and a name that is no folder of its own.
  Print("thumbnail: %u", Thumbnail(save, image, 7));
  Print("thumbnail size 0: %u", Thumbnail(save, image, 0));
  Print("thumbnail missing: %u", Thumbnail(ContentData(1, "Absent", u""), image, 7));
  Print("thumbnail bad name: %u", Thumbnail(ContentData(1, "..", u""), image, 7));
  Print("delete keeps thumbnail: %u %s", Delete(0, save),
        std::filesystem::exists(ThumbnailFilePath(folder), ec) ? "kept" : "gone");
  PPCContext ctx = testkit::MakeGuestContext();
  const uint32_t data = testkit::GuestScratch(80);
  ctx.r3 = 1;
  ctx.r4 = data;
  const uint32_t device = Call("XamContentGetDeviceData", ctx);
  // The totals are 64-bit values at 8 and 16, and the name is UTF-16 from 24. Offset 42 is 24 + 2
  // * 9, so the line shows the first and the tenth character.
  Print("device 1: %u total %llX free %llX name %c%c", device,
        static_cast<unsigned long long>(LoadBE64(GuestToHost(data + 8))),
        static_cast<unsigned long long>(LoadBE64(GuestToHost(data + 16))),
        static_cast<char>(LoadBE16(GuestToHost(data + 24))),
        static_cast<char>(LoadBE16(GuestToHost(data + 42))));
  ctx.r3 = 2;
  ctx.r4 = 0;
  Print("device 2: %u", Call("XamContentGetDeviceState", ctx));
}

// The aggregate enumerator with the content message, and the system one.
void StepAggregate() {
  Create(0, "own", ContentData(1, "Own", u"Own"), 1);
  Create(1, "c", ContentData(1, "Common", u"Common"), 1);
  PPCContext ctx = testkit::MakeGuestContext();
  const uint32_t handle = testkit::GuestScratch(4);
  ctx.r3 = 0;
  ctx.r4 = 1;
  ctx.r5 = 1;
  ctx.r6 = handle;
  Call("XamContentAggregateCreateEnumerator", ctx);
  const uint32_t h = LoadBE32(GuestToHost(handle));
  const uint32_t state = testkit::GuestScratch(4);
  ctx.r3 = h;
  ctx.r4 = state;
  const uint32_t lookup = Call("XamGetPrivateEnumStructureFromHandle", ctx);
  // Two steps: the import writes a guest address into state, and the block at that address holds
  // the app, the message and, at 24, the enumerator's handle.
  const uint8_t* block = GuestToHost(LoadBE32(GuestToHost(state)));
  Print("private: %X app %X message %X handle %s", lookup, LoadBE32(block),
        LoadBE32(block + 4), LoadBE32(block + 24) == h ? "same" : "other");
  const uint32_t params = testkit::GuestScratch(28);
  const uint32_t buffer = testkit::GuestScratch(324);
  const uint32_t written = testkit::GuestScratch(4);
  // The address of the handle word goes in here, not the handle itself; the written count is
  // likewise passed by address.
  StoreBE32(GuestToHost(params + 8), handle);
  StoreBE32(GuestToHost(params + 12), buffer);
  StoreBE32(GuestToHost(params + 16), 324);
  StoreBE32(GuestToHost(params + 24), written);
  // Two calls on the same enumerator show whether it moves on. In each result the file name is at
  // 264 and a 64-bit XUID at 312, the first multiple of 8 past the 308-byte content record.
  for (int i = 0; i < 2; ++i) {
    const uint32_t result = HandleContentMessage(0x0002000E, params);
    Print("message: %X written %u name %s xuid %016llX", result, LoadBE32(GuestToHost(written)),
          testkit::ReadGuestCString(buffer + 264).c_str(),
          static_cast<unsigned long long>(LoadBE64(GuestToHost(buffer + 312))));
  }
  const uint32_t other_handle = testkit::GuestScratch(4);
  ctx.r3 = 0;
  ctx.r4 = 0xFC;
  ctx.r5 = 0x58039;
  ctx.r6 = 0;
  ctx.r7 = 0;
  ctx.r8 = 1;
  ctx.r10 = other_handle;
  Call("XamCreateEnumeratorHandle", ctx);
  const uint32_t count = testkit::GuestScratch(4);
  ctx.r3 = LoadBE32(GuestToHost(other_handle));
  ctx.r5 = buffer;
  ctx.r6 = 324;
  ctx.r7 = count;
  ctx.r8 = 0;
  // The messages above filled this buffer. Cleared, it can't show their bytes as the system
  // enumerator's output.
  std::memset(GuestToHost(buffer), 0, 324);
  const uint32_t system = Call("XamEnumerate", ctx);
  const uint8_t* record = GuestToHost(buffer);
  Print("system enumerator: %u count %u first bytes %u.%u.%u.%u", system,
        LoadBE32(GuestToHost(count)), record[0], record[1], record[2], record[3]);
  // A made-up handle. The buffer, size and count registers keep their values, and an overlapped
  // record is added, so that the direct result and the record's first word can be compared.
  ctx.r3 = 0x12345678;
  const uint32_t overlapped = testkit::GuestScratch(28);
  ctx.r8 = overlapped;
  const uint32_t unknown = Call("XamEnumerate", ctx);
  Print("unknown handle: %u record %u", unknown, LoadBE32(GuestToHost(overlapped)));
}

}  // namespace

int main(int argc, char** argv) {
  // Steps run in argument order within one process, so packages left by one are there for the
  // next. An unknown name matches no test and is skipped without a message.
  for (int i = 1; i < argc; ++i) {
    const std::string step = argv[i];
    if (step == "profile") StepProfile();
    if (step == "console") StepConsole();
    if (step == "signin") StepSignin();
    if (step == "settings") StepSettings();
    if (step == "content") StepContent();
    if (step == "enumerate") StepEnumerate();
    if (step == "packages") StepPackages();
    if (step == "aggregate") StepAggregate();
  }
  // The exit code is 0 whatever the steps printed; success is judged from the output lines.
  EndProcess(0);
}
