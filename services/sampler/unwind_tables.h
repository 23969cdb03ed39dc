// Copies of the x64 unwind tables (.pdata) of every module loaded in the
// process, taken while no thread is stopped. Looking a code address up here
// touches neither the loader nor the heap, so it is safe while another
// thread is suspended (it may hold the loader or heap lock).
#pragma once
#include <windows.h>

#include <cstdint>
#include <vector>

class UnwindTables {
 public:
  // Enumerates the loaded modules and copies their unwind tables.
  void Capture();
  // The unwind entry of the function holding address (and its module's
  // base), or null. No allocation, no lock.
  const RUNTIME_FUNCTION* Lookup(uint64_t address, uint64_t* image_base) const;
  size_t ModuleCount() const { return modules_.size(); }

 private:
  struct Module {
    uint64_t base;
    uint64_t size;
    std::vector<RUNTIME_FUNCTION> functions;  // sorted by BeginAddress
  };
  std::vector<Module> modules_;  // sorted by base
};

// The start address of the function holding address, or address itself
// when it has no unwind entry.
uint64_t FunctionStart(const UnwindTables& tables, uint64_t address);
