// Until sign-in is built, user 0 stays signed out.
#include "services/xam/user_state.h"

bool UserSignedIn() { return false; }
