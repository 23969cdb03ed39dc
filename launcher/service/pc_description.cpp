#include "launcher/service/pc_description.h"

// Until the PC survey (system version, adapters, displays) is built the
// section stays empty.
std::string DescribePc() { return {}; }
