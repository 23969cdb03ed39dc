// The fragment for the user of whatever ended an Addons job: a job may throw
// more than the Addons' error, and the worker thread must never end by an
// exception (that would end the launcher).
#pragma once
#include <string>

namespace addons {

// Call inside a catch block: the Addons' error gives its own text; running
// out of memory "there isn't enough memory"; a file-system error the
// writers' "an addition couldn't be written (is the drive full?)"; anything
// else "something unexpected went wrong".
std::string CurrentFailureText();

}  // namespace addons
