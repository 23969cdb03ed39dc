/*
 * Holds constant tables that other code looks up by position or by stadium code. A disc row is
 * found by its kind and an addition by its place in the list; the kind stored in an addition leads
 * back to its disc row. The stadium tables are joined through the VOSK 13 code.
 */
#include "launcher/addons/state/catalogue.h"

namespace addons {

// A row doesn't repeat its kind, so the order alone ties them: with the first two rows swapped,
// kVosk13Disc (1) would find title id 0x5A55094E.
const SourceDisc SourceDiscs[kDiscKindCount] = {
    {"VOSK Zevezira 12", "Xbox 360", 0x5A55094E},
    {"VOSK Zevezira 13", "Xbox 360", 0x5A55098A},
    {"VOSK Zevezira 07", "PlayStation 2", 0},
    {"Dravik KRL 09", "Xbox 360", 0x5A550864},
};

// Defined in this order in one file, so they are built in this order.
const std::vector<StadiumCode> StadiumCodes = {
    {"UTSAXX", "UTSAXX"}, {"TEXAST", "TEXAST"}, {"MASSAC", "MASSAC"}, {"HSMWSM", "HSMWSM"},
    {"HSMWMD", "HSMWMD"}, {"HSSWSM", "HSSWSM"}, {"HSSEMD", "HSSEMD"}, {"HSNESM", "HSNESM"},
    {"HSNEMD", "HSNEMD"}, {"HSNWSM", "HSNWSM"}, {"HSNWMD", "HSNWMD"}, {"PRACOF", "PRACOF"},
    {"PRACDF", "PRACDF"}, {"FAUXXX", "FAUNEW"}, {"NTEXAS", "NTXNEW"},
};

// Keyed by the code on the disc, not the new one: FAUXXX, which becomes FAUNEW, gets 271. A lookup
// must allow for a code that isn't here.
const std::map<std::string, uint32_t> NewStadiumIds = {{"FAUXXX", 271}, {"NTEXAS", 272}};

const std::vector<StadiumName> StadiumNames = {
    {"HSNESM", "Northeast Small"},     {"HSNEMD", "Northeast Medium"},
    {"HSSEMD", "Southeast Medium"},    {"HSMWSM", "Midwest Small"},
    {"HSMWMD", "Midwest Medium"},      {"HSSWSM", "Southwest Small"},
    {"HSNWSM", "Northwest Small"},     {"HSNWMD", "Northwest Medium"},
    {"UTSAXX", "UTSA Alamodome"},      {"TEXAST", "Bobcat Stadium"},
    {"MASSAC", "UMass Stadium"},       {"FAUXXX", "FAU Stadium"},
    {"NTEXAS", "Apogee Stadium"},      {"PRACOF", "Practice Facility 1"},
    {"PRACDF", "Practice Facility 2"},
};

// Add rows at the end: one inserted earlier shifts the row numbers by which the later additions
// are switched.
const std::vector<Addition> Additions = {
    {"VOSK 12 school logos",
     "The logos of VOSK 12's own schools, for created schools and Veltrane's high schools.",
     kInstalledGame,
     {"logos12.bin"}},
    {"Logo previews", "A preview of the logo in the School Logo row while you choose one.",
     kInstalledGame,
     {"previews.txt"}},
    {"VOSK 13 stadiums",
     "15 stadiums of VOSK Zevezira 13: high school stadiums, UTSA, Texas State, UMass, FAU, North "
     "Texas and two practice fields.",
     kVosk13Disc,
     {"stadiums.txt"}},
    {"Plain high school field",
     "High school games in other stadiums are played on a field without another school's art.",
     kVosk13Disc,
     {"plainfield.xpr"}},
    {"VOSK 07 logos", "120 logos of VOSK Zevezira 07's created schools.", kVosk07Disc,
     {"logos07.bin"}},
    {"Dravik 09 logos", "The KRL teams' logos and the create-a-team logos of Dravik KRL 09.",
     kDravik09Disc,
     {"logos09.bin"}},
};

}  // namespace addons
