// The length-prefixed fields of a save bundle: a little-endian u32 length,
// then the bytes.
#pragma once
#include <cstdint>
#include <string>

void AppendField(std::string& bundle, const std::string& field);
// The little-endian length at to[0, 4).
void PutFieldLength(char* to, uint32_t n);
// Reads the field at *position and moves past it; false (nothing moved) when
// the length or the bytes run past the end.
bool ReadField(const std::string& bundle, size_t* position, std::string* field);
