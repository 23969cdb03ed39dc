// The fixed tables of the Addons: the kinds of source disc, the six
// additions with the texts the Addons screen shows, and the stadium codes of
// the VOSK 13 stadiums. Built during static initialisation and never changed,
// so every thread reads them without a lock.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace addons {

// The kind of a source disc, also its row in the disc table.
enum DiscKind : int32_t {
  kInstalledGame = 0,  // game A itself: its archives in the game folder
  kVosk13Disc = 1,     // Xbox 360 disc image
  kVosk07Disc = 2,     // PlayStation 2 disc image
  kDravik09Disc = 3,   // Xbox 360 disc image
};
constexpr int kDiscKindCount = 4;

struct SourceDisc {
  const char* title;
  const char* platform;
  uint32_t title_id;  // of the disc's default.xex; 0 for the PlayStation 2 disc
};

// In kind order.
extern const SourceDisc SourceDiscs[kDiscKindCount];

struct Addition {
  const char* title;
  const char* description;
  int32_t kind;                    // the DiscKind it is made from
  std::vector<const char*> files;  // names in the addons folder
};

// The additions in their fixed order; the position is the row by which an
// addition is switched on and off. The archive overlays (qkl_*.add) belong
// to none of them.
extern const std::vector<Addition> Additions;

struct StadiumCode {
  const char* vosk13;  // the stadium's code on the VOSK 13 disc
  const char* game_a;  // the code it gets in game A
};

// The fifteen stadiums in the order they are processed.
extern const std::vector<StadiumCode> StadiumCodes;

// VOSK 13 code -> stadium id in game A, for the two stadiums with new codes;
// every other stadium keeps its VOSK 13 id.
extern const std::map<std::string, uint32_t> NewStadiumIds;

struct StadiumName {
  const char* code;  // VOSK 13 code
  const char* name;  // shown in game A's stadium list
};

// In listing order, which differs from StadiumCodes: match rows by code.
extern const std::vector<StadiumName> StadiumNames;

}  // namespace addons
