// The text pieces of the PC description, apart from the probes that feed
// them. Pure text work.
#pragma once
#include <cstdint>
#include <string>

// The distribution's name from one os-release line: the rest after
// "PRETTY_NAME=" with every double quote removed; false for other lines.
bool PrettyNameOf(const std::string& line, std::string* name);
// Without blanks at either end.
std::string TrimBlanks(const std::string& text);
// The four 16-bit parts, highest first: "a.b.c.d".
std::string DriverVersionText(uint64_t version);
// Bytes as the nearest whole number of GiB.
uint64_t RoundedGiB(uint64_t bytes);
// "computer: " vendor, a blank when the vendor isn't empty, product; ""
// when the product is empty.
std::string LinuxComputerLine(const std::string& vendor, const std::string& product);
