/*
 * Turns a colour number into a 0xRRGGBB value, looking first in a replaceable list and then in a
 * fixed table. The list is shared between threads, so replacing, copying, sizing and looking up
 * all take the same mutex. Callers get values or copies, and no reference to the list leaves these
 * functions.
 */
#include "mods/addon_logos/logo_colours.h"

#include <mutex>

namespace mods {

const NamedColour kColourTable[kColourTableRows] = {
    {"Black", 0x161616},       {"Red", 0xC8102E},         {"Cherry", 0xA6192E},       {"Maroon", 0x6A1830},
    {"Navy", 0x13284C},        {"Blue", 0x0B47A8},        {"Powder Blue", 0x8FB8E0},  {"Carolina Blue", 0x56A0D3},
    {"Green", 0x00703C},       {"Yellow", 0xFFD200},      {"Purple", 0x4F2683},       {"Orange", 0xF26A21},
    {"Gold", 0xC9A227},        {"Brown", 0x5C3A21},       {"White", 0xF4F4F4},        {"Silver", 0xA8A9AD},
    {"Gray", 0x808080},        {"Grey", 0x808080},        {"Teal", 0x00827F},         {"Crimson", 0x9E1B32},
    {"Burnt Orange", 0xBF5700}, {"Kelly Green", 0x2E9A3A}, {"Forest Green", 0x154734}, {"Vegas Gold", 0xC5B358},
    {"Royal Blue", 0x1D4ED8},  {"Pink", 0xF49AC1},
};

namespace {
std::mutex g_list_mutex;
std::vector<uint32_t>& List() {
  static std::vector<uint32_t> list;
  return list;
}
}  // namespace

void SetLogoColourList(std::vector<uint32_t> colours) {
  std::lock_guard<std::mutex> lock(g_list_mutex);
  List() = std::move(colours);
}

std::vector<uint32_t> LogoColourListCopy() {
  std::lock_guard<std::mutex> lock(g_list_mutex);
  return List();
}

size_t LogoColourListSize() {
  std::lock_guard<std::mutex> lock(g_list_mutex);
  return List().size();
}

uint32_t LogoColourOf(uint32_t n, bool second) {
  if (n == 0) return second ? kDefaultColour2 : kDefaultColour1;
  {
    // Size and entry are read under one lock, as a list swapped in between could be shorter. With
    // two entries, 2 gives list[1], 3 falls through to kColourTable[2] (Cherry) and 27 to grey.
    std::lock_guard<std::mutex> lock(g_list_mutex);
    const std::vector<uint32_t>& list = List();
    if (n <= list.size()) return list[n - 1];
  }
  if (n <= kColourTableRows) return kColourTable[n - 1].rgb;
  return kOutOfRangeColour;
}

}  // namespace mods
