// Remote "peek": guest words printed to the log, 8 to a line, with every
// host page the word touches checked first (a word that is not readable
// prints as dashes).
#pragma once
#include <cstdint>
#include <string>

constexpr uint32_t kPeekWordsPerLine = 8;

// One line ("%08X:%s  %s": address, hex column, text column) of up to 8
// words from address (modulo 2^32), guest address 0 at host address base.
std::string PeekLine(const uint8_t* base, uint32_t address, uint32_t words);
