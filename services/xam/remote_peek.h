// Remote "peek": guest words printed to the log, 8 to a line, with every
// host page the word touches checked first (a word that is not readable
// prints as dashes).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// The log lines ("remote: %08X:%s  %s" without the prefix formatting done by
// Log) for count words from address, guest address 0 at host address base.
std::vector<std::string> PeekLines(const uint8_t* base, uint32_t address, uint32_t count);

// Whether [p, p + size) lies in committed host pages that are neither
// no-access nor guard pages.
bool HostBytesReadable(const void* p, size_t size);
