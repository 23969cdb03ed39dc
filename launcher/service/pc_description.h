// The "this PC" section of a problem report.
#pragma once
#include <string>

// Lines about this PC, each ended by a line feed, made afresh at every call:
// Windows version, Wine and the Linux behind it, computer model, processor,
// memory, graphics adapters and screen; a line whose probe fails is left out.
// Names no user and no computer name.
std::string DescribePc();
// The first line of a Linux file read through Wine's Z: drive, without
// trailing line ends and blanks; empty when it can't be read.
std::string ReadLinuxFirstLine(const std::string& linux_path);
