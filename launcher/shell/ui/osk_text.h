// Editing a caller's NUL-terminated UTF-8 buffer of a given size, as the
// on-screen keyboard does it.
#pragma once
#include <cstddef>
#include <string>

// Appends len bytes when the buffer keeps room for them and the
// terminator; false (nothing changed) otherwise.
bool AppendToBuffer(char* buffer, size_t size, const char* text, size_t len);
// Removes the last whole UTF-8 character (its lead byte and the
// continuation bytes after it); an empty buffer stays empty.
void DeleteLastCharacter(char* buffer);
// One "*" per UTF-8 character.
std::string MaskedText(const char* text);
