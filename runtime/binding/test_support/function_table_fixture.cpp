/*
 * Builds a private guest address space in which a test can place host functions and data. The
 * constructor reserves the range and makes one module the only loaded one, Map and Write commit
 * pages as they fill them, and the destructor undoes both.
 */
#include "runtime/binding/test_support/function_table_fixture.h"

#include <windows.h>

#include <cstring>

namespace testkit {

FunctionTableFixture::FunctionTableFixture(GuestModule& module)
    : module_(module),
      base_(static_cast<uint8_t*>(VirtualAlloc(nullptr, 0x100010000ull, MEM_RESERVE, PAGE_NOACCESS))) {
  // The flags are saved in the order of GuestModules(), which the destructor relies on to put them
  // back.
  for (GuestModule& m : GuestModules()) {
    was_loaded_.push_back(m.loaded.load(std::memory_order_acquire));
    m.loaded.store(&m == &module_, std::memory_order_release);
  }
}

FunctionTableFixture::~FunctionTableFixture() {
  size_t i = 0;
  for (GuestModule& m : GuestModules()) m.loaded.store(was_loaded_[i++], std::memory_order_release);
  VirtualFree(base_, 0, MEM_RELEASE);
}

void FunctionTableFixture::Commit(uint64_t guest, uint64_t size) {
  VirtualAlloc(base_ + guest, size, MEM_COMMIT, PAGE_READWRITE);
}

void FunctionTableFixture::Map(uint32_t guest, PPCFunc* host) {
  // Each 4-byte guest instruction has an 8-byte host pointer, hence the factor 2: code_base + 8
  // has its entry at byte 16.
  const uint64_t at = uint64_t{module_.FunctionTable()} + uint64_t{guest - module_.code_base} * 2;
  Commit(at, 8);
  std::memcpy(base_ + at, &host, 8);
}

void FunctionTableFixture::Write(uint32_t guest, const void* bytes, uint32_t size) {
  Commit(guest, size);
  std::memcpy(base_ + guest, bytes, size);
}

}  // namespace testkit
