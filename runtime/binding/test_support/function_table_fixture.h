// A guest address space of its own for tests of indirect calls: a 4 GB
// reservation whose pages are committed on demand, in which a module's
// function table gets entries and the module counts as loaded for the life
// of the object.
#pragma once
#include <cstdint>
#include <vector>

#include "runtime/image/guest_module.h"

namespace testkit {

class FunctionTableFixture {
 public:
  explicit FunctionTableFixture(GuestModule& module);
  ~FunctionTableFixture();
  FunctionTableFixture(const FunctionTableFixture&) = delete;
  FunctionTableFixture& operator=(const FunctionTableFixture&) = delete;

  uint8_t* base() const { return base_; }
  // Stores host at the entry of guest (which must lie in the code range).
  void Map(uint32_t guest, PPCFunc* host);
  // Commits [guest, guest + size) and copies bytes there.
  void Write(uint32_t guest, const void* bytes, uint32_t size);

 private:
  void Commit(uint64_t guest, uint64_t size);
  GuestModule& module_;
  uint8_t* base_;
  // Every module's loaded flag before the fixture, put back afterwards: only
  // the fixture's own module counts as loaded while it lives, whatever
  // earlier tests loaded.
  std::vector<bool> was_loaded_;
};

}  // namespace testkit
