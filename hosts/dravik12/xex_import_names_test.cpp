// Game B's table of imports by name and its one module.
#include <gtest/gtest.h>
#include <strings.h>

#include "runtime/image/xex_imports.h"
#include "runtime/image/xex_services.h"

namespace {

TEST(GameBImportNames, HostTableNamesAndTheNameOnlyOnes) {
  size_t n = 0;
  // The table has no length of its own; a row with a null name ends it.
  for (const ImportNameRow* r = ImportNameTable(); r->name; ++r, ++n) {
    EXPECT_NE(r->host, nullptr) << r->name;
    // Neighbours must be in order without regard to case, equal names allowed. The first row has
    // no predecessor to read.
    if (n > 0) EXPECT_LE(strcasecmp(r[-1].name, r->name), 0) << r->name;
  }
  // The 8 is the length of kNames in xex_import_names.cpp, so adding a name there changes this
  // sum.
  EXPECT_EQ(n, 305u + 8u);
  EXPECT_EQ(FindImportByName("HidReadKeys"), nullptr);
  for (const char* name : {"NetDll___WSAFDIsSet", "NetDll_getsockopt", "NetDll_inet_addr",
                           "NetDll_listen", "XamShowMessageBoxUI", "XamContentFlush",
                           "FscSetCacheElementCount", "XNotifyPositionUI", "NetDll_WSASend"}) {
    EXPECT_NE(FindImportByName(name), nullptr) << name;
  }
}

TEST(GameBImportNames, OnlyDefaultXexIsAModuleOfTheGame) {
  EXPECT_EQ(FindModuleHandle("game:\\RenderPlugin.xex.dll"), 0u);
}

}  // namespace
