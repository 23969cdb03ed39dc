// The school page's view of guest memory and the game: the record being
// edited, the page's lock, the host state, the guest strings of the host's
// texts, and the game functions the settings call.
#pragma once
#include <atomic>
#include <cstdint>
#include <vector>

#include "mods/school_page/setting_answers.h"
#include "runtime/binding/ppc_context.h"

namespace mods {

constexpr uint32_t kCustomSchoolRecordWord = 0x83305C48;
constexpr uint32_t kCareerWord = 0x832F3AC0;
constexpr uint32_t kPageLockOffset = 820;
constexpr uint32_t kRecordShowName = 192, kRecordStrength = 80, kRecordTeam = 88, kRecordSchool = 96;
constexpr uint32_t kGameOptionCount = 0x825F0EC0, kGameOptionText = 0x825DF778;
constexpr uint32_t kRememberedDifficultyCaller = 0x825E1760;

SchoolPageState& PageState();
uint32_t CustomSchoolRecord();  // 0 when none
bool PageLocked(uint32_t page);

// The guest address of one of the host's option texts (made once).
uint32_t GuestTextOf(const char* text);
// The 15 helmet style texts as guest strings, made on the first call.
const std::vector<uint32_t>& HelmetStyleGuestTexts(PPCContext& ctx, uint32_t page);
// The game's colour count of setting 67 (at least 1); rebuilds the logo
// colour list when its length differs.
uint32_t RefreshLogoColourList(PPCContext& ctx, uint32_t page);
// Addon stadiums on an unlocked page of kind 8 or 5 with a record, setting 12.
bool StadiumExtensionActive(uint32_t page, uint32_t setting);
uint32_t StadiumOptionOfRecord(uint32_t record);
void SetStadiumOption(uint32_t record, uint32_t option);
// The difficulty option count for the edited school, remembered for the
// caller that asks again.
uint32_t DifficultyCount(PPCContext& ctx, uint32_t record);

void RefreshSchoolPreview(PPCContext& ctx, uint32_t page);
void ApplyShowName(PPCContext& ctx, uint32_t page);

// The guest address where the menu scripts read the focused setting (16 bits,
// big-endian); 0 until they publish it.
extern std::atomic<uint32_t> PlayerScriptSettingSlot;

}  // namespace mods
