// Uninstalling is not part of this version yet: run as uninstall.exe, the
// program says so instead of installing.
#include "setup/ask_user.h"
#include "setup/uninstall.h"

namespace setup {

int Uninstall() {
  ShowFailure(L"This version of Galvoran can't remove itself yet.");
  return 1;
}

}  // namespace setup
