/*
 * Keeps a map from import name to host function, filled by the registrars' constructors and
 * searched when the host table is built.
 */
#include "runtime/binding/guest_import.h"

#include <cstring>
#include <map>
#include <string>

namespace {
// Filled by static initialisers before main; read-only afterwards.
std::map<std::string, PPCFunc*>& Registry() {
  // Made on first use, so registrars in other files can run in any order.
  static auto* registry = new std::map<std::string, PPCFunc*>();
  return *registry;
}
}  // namespace

GuestImportRegistrar::GuestImportRegistrar(const char* name, PPCFunc* fn) {
  Registry()[name] = fn;
}

PPCFunc* FindGuestImport(const char* name) {
  auto it = Registry().find(name);
  return it == Registry().end() ? nullptr : it->second;
}
