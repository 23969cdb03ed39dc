// The "this PC" section of a problem report.
#pragma once
#include <string>

// Lines about this PC, each ended by a line feed; made once per run.
std::string DescribePc();
