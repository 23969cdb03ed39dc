// The signed-in state of user 0.
#pragma once

bool UserSignedIn();
