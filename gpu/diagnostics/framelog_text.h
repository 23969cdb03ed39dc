// The texts of frame-log lines that depend on values alone: the words of a
// vertex (a float where it reads as one of a sensible size, else hex) and
// the draw's name. Format code, no Windows headers.
#pragma once
#include <cstdint>
#include <string>

// " %g" per word whose float magnitude lies strictly between 0.0001 and
// 100000, or that is 0.0; " %08X" otherwise; words are added while the text
// stays under 200 characters.
std::string VertexWordsText(const uint32_t* words, uint32_t count);

// "%s m%u p%u n%u #%u rect %d,%d-%d,%d", at most 95 characters.
std::string DrawNameText(const char* kind, uint32_t mode, uint32_t primitive, uint32_t count, uint32_t resolves,
                         const int32_t rect[4]);
