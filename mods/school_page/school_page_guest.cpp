/*
 * Bridges the school page and the game: it reads and writes the edited record in guest memory and
 * calls the game's functions with addresses taken from it. The edited record, the career word and
 * the page lock decide whether there is anything to act on, so the functions that change the look
 * return early when one of them rules it out. Guest strings are made once and held in function
 * statics. ApplyShowName finishes by calling RefreshSchoolPreview, so a caller that applies a name
 * needs no separate refresh.
 */
#include "mods/school_page/school_page_guest.h"

#include <atomic>
#include <cstdio>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

#include "mods/addon_logos/logo_colours.h"
#include "mods/addon_stadiums/addon_stadiums.h"
#include "mods/champ/champ_queries.h"
#include "mods/hooks/guest_peek.h"
#include "mods/hooks/guest_text.h"
#include "mods/hooks/guest_text_object.h"
#include "mods/hooks/hook_registers.h"
#include "mods/school_page/option_texts.h"
#include "mods/school_page/school_page_lists.h"
#include "mods/school_page/stadium_options.h"
#include "mods/tdb/guest_string.h"
#include "runtime/kernel/threads/guest_call.h"
#include "runtime/memory/guest_bytes.h"
#include "runtime/memory/guest_memory.h"

namespace mods {

namespace {

constexpr uint32_t kTextMax = 256;
constexpr uint32_t kUniformStyleSetting = 25, kColourSetting = 67;
// The text object is written at the start of the buffer and its characters begin at byte 16; 16 +
// 32 fills the 48 bytes exactly, so the three sizes must change together.
constexpr uint32_t kJerseyBufferBytes = 48, kJerseyTextBytes = 32, kJerseyTextOffset = 16;
constexpr uint32_t kLogoPictureFunction = 0x8235FBA8, kPresentationFunction = 0x8236B420;
constexpr uint32_t kPageRedrawFunction = 0x825D67D0, kJerseyTextFunction = 0x8237F958;
constexpr uint32_t kPreviewValue1 = 800, kPreviewValue2 = 804;
constexpr uint32_t kRecordName = 26, kRecordNickname = 49;

// Starts at 4, like SchoolPageState's own count, so the remembered caller gets a usable answer
// even before the first computed one.
std::atomic<uint32_t> g_difficulty_count{4};

// Gives nullopt both when the game returns address 0 and when the text can't be read, so callers
// see one kind of missing text.
std::optional<std::string> GameOptionText(PPCContext& ctx, uint32_t page, uint32_t setting, uint32_t option) {
  std::string text;
  const uint32_t address = static_cast<uint32_t>(GuestCall(ctx, kGameOptionText, {page, setting, option}));
  if (address == 0 || !ReadGuestText(address, kTextMax, text)) return std::nullopt;
  return text;
}

}  // namespace

SchoolPageState& PageState() {
  static SchoolPageState state;
  return state;
}

uint32_t CustomSchoolRecord() { return PeekGuestWord(kCustomSchoolRecordWord); }

// A lock byte that can't be read counts as unlocked.
bool PageLocked(uint32_t page) {
  uint8_t lock = 0;
  return PeekGuestBytes(page + kPageLockOffset, &lock, 1) && lock != 0;
}

// Keyed by the characters, not the pointer, so equal texts at different host addresses share one
// guest string. The mutex is held while the string is made, which keeps two threads from making it
// twice.
uint32_t GuestTextOf(const char* text) {
  static std::mutex lock;
  static std::unordered_map<std::string, uint32_t> made;
  std::lock_guard<std::mutex> hold(lock);
  auto [it, fresh] = made.try_emplace(text, 0);
  if (fresh) it->second = tdb::MakeGuestString(text);
  return it->second;
}

// The lambda runs once, with the first caller's context and page; later calls ignore both
// arguments and get the same vector.
const std::vector<uint32_t>& HelmetStyleGuestTexts(PPCContext& ctx, uint32_t page) {
  static const std::vector<uint32_t> texts = [&] {
    std::vector<std::optional<std::string>> uniforms;
    // A text that can't be read still takes its place as nullopt, so the positions keep matching
    // HelmetStyleUniforms.
    for (uint32_t style : HelmetStyleUniforms) uniforms.push_back(GameOptionText(ctx, page, kUniformStyleSetting, style));
    std::vector<uint32_t> out;
    for (const std::string& t : HelmetStyleTexts(uniforms)) out.push_back(tdb::MakeGuestString(t));
    return out;
  }();
  return texts;
}

uint32_t RefreshLogoColourList(PPCContext& ctx, uint32_t page) {
  uint32_t c = static_cast<uint32_t>(GuestCall(ctx, kGameOptionCount, {page, kColourSetting}));
  if (c == 0) c = 1;
  // Only the lengths are compared: when the game reports 12 colours and the list already holds 12,
  // no option text is fetched again.
  if (LogoColourListSize() != c) {
    std::vector<std::optional<std::string>> names;
    for (uint32_t i = 0; i < c; ++i) names.push_back(GameOptionText(ctx, page, kColourSetting, i));
    SetLogoColourList(LogoColoursOfNames(names));
  }
  return c;
}

bool StadiumExtensionActive(uint32_t page, uint32_t setting) {
  // Must come before the emptiness test, which reads the loaded list.
  LoadAddonStadiums();
  if (AddonStadiums().empty() || setting != 12 || CustomSchoolRecord() == 0) return false;
  const uint32_t kind = SchoolPageKind(page);
  return (kind == kCustomSchoolPage || kind == kSecondSchoolPage) && !PageLocked(page);
}

// The record holds a stadium choice, not an option index. StadiumOptionOf translates it with the
// same addon ids and count that SetStadiumOption uses for the way back.
uint32_t StadiumOptionOfRecord(uint32_t record) {
  const uint32_t m = static_cast<uint32_t>(AddonStadiums().size());
  return StadiumOptionOf(record, PeekGuestWord(record + kStadiumChoiceOffset), BuildAddonStadiumIds(), m);
}

void SetStadiumOption(uint32_t record, uint32_t option) {
  if (record == 0) return;
  const uint32_t m = static_cast<uint32_t>(AddonStadiums().size());
  // Guest words are big-endian, hence the byte-order store.
  StoreBE32(GuestToHost(record + kStadiumChoiceOffset), StadiumChoiceFor(record, option, BuildAddonStadiumIds(), m));
}

// The return address tells the callers apart: the remembered one gets the last computed count
// whatever record it passes, and the others compute a new count and store it for both the atomic
// and the page state.
uint32_t DifficultyCount(PPCContext& ctx, uint32_t record) {
  if (HookLr(ctx) == kRememberedDifficultyCaller) return g_difficulty_count.load();
  const uint32_t school = record ? PeekGuestWord(record + kRecordSchool) : 0;
  const uint32_t count = DifficultyOptionCount(FindChampSchool(ctx), school);
  g_difficulty_count.store(count);
  PageState().difficulty_count = count;
  return count;
}

void RefreshSchoolPreview(PPCContext& ctx, uint32_t page) {
  const uint32_t career = PeekGuestWord(kCareerWord), record = CustomSchoolRecord();
  if (career == 0 || record == 0 || PageLocked(page)) return;
  const uint32_t team = PeekGuestWord(record + kRecordTeam), school = PeekGuestWord(record + kRecordSchool);
  // The redraw goes last, after both calls that take the team and school.
  GuestCall(ctx, kLogoPictureFunction, {career + 4, 0, team, school});
  GuestCall(ctx, kPresentationFunction,
            {career + 4, PeekGuestWord(page + kPreviewValue1), 1, PeekGuestWord(page + kPreviewValue2), 1, team, school, 0});
  GuestCall(ctx, kPageRedrawFunction, {page, 1, 1});
}

void ApplyShowName(PPCContext& ctx, uint32_t page) {
  const uint32_t career = PeekGuestWord(kCareerWord), record = CustomSchoolRecord();
  if (career == 0 || record == 0 || PageLocked(page)) return;
  // One buffer serves every call, so each new name overwrites the one before.
  static const uint32_t buffer = tdb::MakeGuestString("", kJerseyBufferBytes);
  if (buffer == 0) return;
  std::string text;
  // Only the low two bits choose. The name and nickname come from the record but the custom
  // initial from the host state; 0 leaves the text empty, which is still sent to the game.
  switch (PeekGuestWord(record + kRecordShowName) & 3) {
    case 3: text = PageState().initial; break;
    case 2: ReadGuestText(record + kRecordNickname, kTextMax, text); break;
    case 1: ReadGuestText(record + kRecordName, kTextMax, text); break;
    default: break;
  }
  char* out = reinterpret_cast<char*>(GuestToHost(buffer + kJerseyTextOffset));
  // The precision cuts the text to 18 characters, so with its terminator it fits the 32 bytes and
  // the returned count is the true length: a 25-character name gives 18.
  const int written = std::snprintf(out, kJerseyTextBytes, "%.18s", text.c_str());
  const uint32_t length = static_cast<uint32_t>(written < 0 ? 0 : written);
  WriteGuestTextObject(buffer, buffer + kJerseyTextOffset, length);
  GuestCall(ctx, kJerseyTextFunction, {career + 4, buffer, PeekGuestWord(record + kRecordTeam)});
  RefreshSchoolPreview(ctx, page);
}

}  // namespace mods
