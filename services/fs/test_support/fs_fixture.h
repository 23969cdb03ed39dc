// A disc folder and a user-data folder of small files, with helpers that
// call the guest file imports the way game code does.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "runtime/memory/guest_bytes.h"
#include "runtime/memory/guest_memory.h"
#include "runtime/kernel/objects/handle_table.h"
#include "runtime/log/text_convert.h"
#include "services/fs/archive_additions.h"
#include "services/fs/guest_paths.h"
#include "services/fs/test_support/pattern.h"
#include "tests/support/guest_scratch.h"
#include "tests/support/run_program.h"

namespace fstest {

struct OpenAnswer {
  uint32_t status;
  uint32_t handle;
  uint32_t information;
};
struct IoAnswer {
  uint32_t status;
  uint32_t information;
};

// SetUp points the file system at two folders under temp_ and takes one status block and one
// handle slot, which Open and Transfer reuse. A derived fixture that overrides SetUp or TearDown
// has to call these as well.
class FsFixture : public testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(temp_.path() / L"disc");
    std::filesystem::create_directories(temp_.path() / L"userdata");
    InitFileSystem(WideToUtf8((temp_.path() / L"disc").wstring()),
                   WideToUtf8((temp_.path() / L"userdata").wstring()));
    ctx_ = testkit::MakeGuestContext();
    stack_ = static_cast<uint32_t>(ctx_.r1);
    status_block_ = testkit::GuestScratch(16);
    handle_out_ = testkit::GuestScratch(16);
  }
  // Open host handles would keep the temporary folder from being removed.
  void TearDown() override {
    for (uint32_t handle : opened_) CloseObjectHandle(handle);
    ReleaseAdditionsForTests();
  }

  std::filesystem::path Disc(const std::wstring& rel) const { return temp_.path() / L"disc" / rel; }
  std::filesystem::path User(const std::wstring& rel) const {
    return temp_.path() / L"userdata" / rel;
  }
  static void WriteFile(const std::filesystem::path& file, const std::vector<uint8_t>& bytes) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }

  // An OBJECT_ATTRIBUTES naming `path`, relative to `root` when not 0.
  static uint32_t Attributes(const std::string& path, uint32_t root = 0) {
    // One 32-byte record holds both structures: the root at 0, the pointer to the name at 4 and,
    // from 16, the counted string with its length, its length with the terminator and the text's
    // address. A path of 7 bytes stores 7 and 8. Both lengths are 16 bits wide.
    const uint32_t record = testkit::GuestScratch(32);
    const uint32_t text = testkit::GuestCString(path);
    StoreBE32(GuestToHost(record), root);
    StoreBE32(GuestToHost(record + 4), record + 16);
    StoreBE16(GuestToHost(record + 16), static_cast<uint16_t>(path.size()));
    StoreBE16(GuestToHost(record + 18), static_cast<uint16_t>(path.size() + 1));
    StoreBE32(GuestToHost(record + 20), text);
    return record;
  }

  // Zeroes the registers so that no argument of an earlier call carries over, then puts the stack
  // pointer back. The reference is to ctx_ itself: read r3 before the next call clears it.
  PPCContext& Fresh() {
    ctx_ = PPCContext{};
    ctx_.r1 = stack_;
    ctx_.lr = 0x82001234;
    return ctx_;
  }
  // The first eight arguments travel in r3 to r10 and the ninth lies on the stack, at r1 + 84.
  // Fresh doesn't clear that word, so Open sets it on each call.
  void SetNinth(uint32_t value) { StoreBE32(GuestToHost(stack_ + 84), value); }

  OpenAnswer Open(const std::string& path, uint32_t disposition = 1, uint32_t options = 0,
                  uint32_t access = 0x80000000, uint32_t root = 0) {
    // A word that still reads 0xDEADBEEF afterwards was not written by the import. The handle slot
    // starts at 0 instead, so an open that stores no handle answers 0.
    StoreBE32(GuestToHost(status_block_), 0xDEADBEEF);
    StoreBE32(GuestToHost(status_block_ + 4), 0xDEADBEEF);
    StoreBE32(GuestToHost(handle_out_), 0);
    PPCContext& c = Fresh();
    c.r3 = handle_out_;
    c.r4 = access;
    c.r5 = Attributes(path, root);
    c.r6 = status_block_;
    c.r10 = disposition;
    SetNinth(options);
    testkit::CallImport("NtCreateFile", c);
    if (c.r3 == 0) opened_.push_back(LoadBE32(GuestToHost(handle_out_)));
    return {static_cast<uint32_t>(c.r3), LoadBE32(GuestToHost(handle_out_)),
            LoadBE32(GuestToHost(status_block_ + 4))};
  }

  // One transfer; no offset means the current position.
  IoAnswer Transfer(const char* import, uint32_t handle, uint32_t buffer, uint32_t length,
                    std::optional<uint64_t> offset, uint32_t event = 0, uint32_t apc = 0,
                    uint32_t apc_context = 0) {
    // Address 0 tells the import that no offset was given. An offset of 0 still gets eight guest
    // bytes of its own, so it means the start of the file and not the current position.
    uint32_t offset_address = 0;
    if (offset) {
      offset_address = testkit::GuestScratch(8);
      StoreBE64(GuestToHost(offset_address), *offset);
    }
    StoreBE32(GuestToHost(status_block_), 0xDEADBEEF);
    StoreBE32(GuestToHost(status_block_ + 4), 0xDEADBEEF);
    PPCContext& c = Fresh();
    c.r3 = handle;
    c.r4 = event;
    c.r5 = apc;
    c.r6 = apc_context;
    c.r7 = status_block_;
    c.r8 = buffer;
    c.r9 = length;
    c.r10 = offset_address;
    testkit::CallImport(import, c);
    return {static_cast<uint32_t>(c.r3), LoadBE32(GuestToHost(status_block_ + 4))};
  }
  IoAnswer Read(uint32_t handle, uint32_t buffer, uint32_t length, std::optional<uint64_t> offset) {
    return Transfer("NtReadFile", handle, buffer, length, offset);
  }
  // Copies the bytes out, so the result stays valid when the next read reuses the same guest
  // buffer.
  std::vector<uint8_t> Bytes(uint32_t address, size_t size) const {
    return std::vector<uint8_t>(GuestToHost(address), GuestToHost(address) + size);
  }
  // The block is shared, so this is the status of the latest Open or Transfer only; 0xDEADBEEF
  // means that call left it unwritten.
  uint32_t StatusBlockStatus() const { return LoadBE32(GuestToHost(status_block_)); }

  testkit::TempFolder temp_;
  PPCContext ctx_{};
  uint32_t stack_ = 0;
  uint32_t status_block_ = 0;
  uint32_t handle_out_ = 0;
  std::vector<uint32_t> opened_;
};

}  // namespace fstest
