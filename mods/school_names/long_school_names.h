// School names longer than the 17 characters the game keeps in many texts:
// a process-wide registry of every such name the host has seen, the name
// last typed into the game's name entry, and the substitution of the whole
// name for a cut-off form of it inside a game text.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "runtime/binding/ppc_context.h"

namespace mods {

constexpr size_t kLongNameFrom = 18;      // names this long or longer are registered
constexpr size_t kNameKey = 17;           // two names are one entry when these agree (ASCII case ignored)
constexpr uint32_t kSubstitutionBuffers = 16;
constexpr uint32_t kSubstitutionBufferBytes = 640;

// Registers a name of 18 characters or more: it replaces the first entry
// with the same first 17 characters, or is appended (and logged).
void RememberLongSchoolName(const std::string& name);
// The registered names in the order they were first added.
std::vector<std::string> LongSchoolNames();
// Set once the first long name is registered, never cleared.
bool LongSchoolNamesSeen();

// The name last typed into the game's name entry (at most 32 characters,
// trailing blanks removed); kept under the registry's lock, since the entry
// and the save run on any guest threads.
void SetTypedSchoolName(const std::string& name);
std::string TypedSchoolName();

// Reads the school's 30-character name and its characters 31 and 32 from
// the table database (queries on a copy of ctx) and registers the result.
void LoadLongSchoolName(PPCContext& ctx, uint32_t school);

// The text at `text` with the whole name in place of the first cut-off form
// of a registered name, in one of 16 guest buffers used in rotation; the
// address itself when there is nothing to replace.
uint32_t SubstituteLongSchoolName(uint32_t text);

}  // namespace mods
