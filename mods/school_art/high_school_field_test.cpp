// The plain field of high-school games with stand-in resource lookups: the
// stadium's field texture is found by name + "FIELD_GRASS.xpr" through the
// caller's resource object, and a texture that fits plainfield.xpr gets its
// base and mip texels at the guest addresses of its physical addresses.
// Misfits, the game's own fields and other callers change nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mods/school_art/field_copy.h"
#include "mods/school_art/plain_field.h"
#include "mods/school_art/test_support/art_files.h"
#include "mods/team_logos/logo_pictures.h"
#include "runtime/memory/physical_memory.h"
#include "tests/support/hook_slots.h"
#include "tests/support/log_capture.h"
#include "tests/support/run_program.h"

namespace {

using arttest::kPlainBaseBytes;
using arttest::kPlainMipBytes;
using testkit::R32;
using testkit::W32;

constexpr uint32_t kFindResource = 0x83210040, kFindTexture = 0x83210050, kDrop = 0x83210060;
// Must equal kStadiumLoadCaller, which is local to the hook's own source and can't be named here.
constexpr uint32_t kCaller = 0x82528F20;

// The fakes are plain functions without access to the fixture, so the objects they hand out and
// what they saw are kept in globals that SetUp sets anew.
uint32_t g_o1 = 0, g_o2 = 0;
int g_lookups = 0, g_drops = 0;
std::string g_asked;

// Fills the record at r3 and leaves r3 alone, so the same address is also the return value. The
// flag byte of 1 obliges the caller to drop the reference.
void FindResource(PPCContext& ctx, uint8_t*) {
  ++g_lookups;
  W32(static_cast<uint32_t>(ctx.r3), g_o1);
  GuestToHost(static_cast<uint32_t>(ctx.r3))[4] = 1;
}
void FindTexture(PPCContext& ctx, uint8_t*) {
  // r3 is the record and r4 the object, which puts the file name in r5.
  g_asked = testkit::ReadGuestCString(static_cast<uint32_t>(ctx.r5));
  W32(static_cast<uint32_t>(ctx.r3), g_o2);
  GuestToHost(static_cast<uint32_t>(ctx.r3))[4] = 1;
}
void Drop(PPCContext&, uint8_t*) { ++g_drops; }

// An object whose function table has `function` at `entry` and the drop at 1.
uint32_t ObjectWith(uint32_t entry, uint32_t function) {
  // 64 bytes hold 16 entries, just enough for entry 15, the highest one used here.
  const uint32_t table = testkit::GuestScratch(64), object = testkit::GuestScratch(32);
  W32(table + 4 * entry, function);
  W32(table + 4, kDrop);
  W32(object, table);
  return object;
}

// Builds the chain the hook walks: resource object, first object, texture object, texture, header,
// fetch constant. The default setup is a texture that fits, so a test only changes the part it is
// about.
class HighSchoolField : public testkit::HookSlots {
 protected:
  void SetUp() override {
    HookSlots::SetUp();
    testkit::PlaceGuestFake(kFindResource, &FindResource);
    testkit::PlaceGuestFake(kFindTexture, &FindTexture);
    testkit::PlaceGuestFake(kDrop, &Drop);
    // Allocated once and shared by the tests of this fixture, which is why both ranges are filled
    // with 0xCD again before each one.
    static const uint32_t base = PhysicalHeapAlloc(kPlainBaseBytes, 0x1000, 4);
    static const uint32_t mips = PhysicalHeapAlloc(kPlainMipBytes, 0x1000, 4);
    ASSERT_NE(base, 0u);
    ASSERT_NE(mips, 0u);
    base_ = base, mips_ = mips;
    std::memset(GuestToHost(base_), 0xCD, kPlainBaseBytes);
    std::memset(GuestToHost(mips_), 0xCD, kPlainMipBytes);
    resources_ = ObjectWith(15, kFindResource);
    g_o1 = ObjectWith(7, kFindTexture);
    g_o2 = ObjectWith(1, kDrop);
    const uint32_t q = testkit::GuestScratch(64);
    header_ = testkit::GuestScratch(64);
    // The offsets 12 and 48 are those CopyPlainField follows from the texture object to its
    // header.
    W32(g_o2 + 12, q);
    W32(q + 48, header_);
    mods::FetchConstant f = arttest::PlainFieldFetch();
    // Only the address bits are exchanged; the low 12 layout bits stay those of the file, as
    // PlanFieldCopy demands.
    f.word[1] = PhysicalAddressOf(base_) | (f.word[1] & 0xFFF);
    f.word[5] = PhysicalAddressOf(mips_) | (f.word[5] & 0xFFF);
    SetFetch(f);
    g_lookups = g_drops = 0;
    g_asked.clear();
    mods::HighSchoolGame = 1;
  }
  void TearDown() override {
    // The flag is global and would otherwise stay on for tests outside this fixture.
    mods::HighSchoolGame = 0;
    HookSlots::TearDown();
  }
  void SetFetch(const mods::FetchConstant& f) {
    for (int i = 0; i < 6; ++i) W32(header_ + mods::kTextureFetchOffset + 4 * i, f.word[i]);
  }
  mods::FetchConstant Fetch() const {
    mods::FetchConstant f;
    for (int i = 0; i < 6; ++i) f.word[i] = R32(header_ + mods::kTextureFetchOffset + 4 * i);
    return f;
  }
  // Sets the three registers the hook reads (lr, r5 and r24) on each call, so a test's own value
  // in r24 does not last through it.
  void Load(const std::string& stadium, uint32_t lr = kCaller) {
    ctx_.lr = lr;
    ctx_.r5 = testkit::GuestCString(stadium);
    GuestRegister(ctx_, 24) = resources_;
    reinterpret_cast<PPCFunc*>(const_cast<void*>(HostTable()[313]))(ctx_, GuestBase());
  }
  // The mip bytes are expected to carry on the file's pattern where the base level stopped, so a
  // copy from a wrong file offset shows up.
  bool Replaced() const {
    for (uint32_t i = 0; i < kPlainBaseBytes; ++i)
      if (GuestToHost(base_)[i] != arttest::PlainFieldByte(i)) return false;
    for (uint32_t i = 0; i < kPlainMipBytes; ++i)
      if (GuestToHost(mips_)[i] != arttest::PlainFieldByte(kPlainBaseBytes + i)) return false;
    return true;
  }
  // Checks every byte of both ranges, so a partial copy counts as a change too.
  bool Untouched() const {
    for (uint32_t i = 0; i < kPlainBaseBytes; ++i)
      if (GuestToHost(base_)[i] != 0xCD) return false;
    for (uint32_t i = 0; i < kPlainMipBytes; ++i)
      if (GuestToHost(mips_)[i] != 0xCD) return false;
    return true;
  }

  uint32_t base_ = 0, mips_ = 0, resources_ = 0, header_ = 0;
};

TEST_F(HighSchoolField, AFittingTextureGetsThePlainFieldsTexels) {
  testkit::LogCapture log;
  Load("NEWPARK");
  EXPECT_EQ(g_asked, "NEWPARKFIELD_GRASS.xpr");
  EXPECT_TRUE(Replaced());
  EXPECT_EQ(log.Count("game mods: a high school game in NEWPARK: its field without the school's art"), 1u);
  EXPECT_EQ(g_drops, 2);  // both records' references
}

TEST_F(HighSchoolField, NamesOfSixteenAreUsedWholeLongerOnesCut) {
  Load("ABCDEFGHIJKLMNOP");
  EXPECT_EQ(g_asked, "ABCDEFGHIJKLMNOPFIELD_GRASS.xpr");
  Load("ABCDEFGHIJKLMNOPQRS");
  EXPECT_EQ(g_asked, "ABCDEFGHIJKLMNOPFIELD_GRASS.xpr");
}

TEST_F(HighSchoolField, TheGamesOwnFieldsAndOtherCallsAreLeftAlone) {
  // One name for each prefix that KeepsItsField knows: HS, PRCFLD and PRAC.
  for (const char* name : {"HS_NORTH", "PRCFLD1", "PRACTICE"}) Load(name);
  // The right stadium, but a return address one instruction further on.
  Load("NEWPARK", kCaller + 4);
  GuestRegister(ctx_, 24) = 0;
  mods::HighSchoolGame = 0;
  Load("NEWPARK");
  // No lookup at all: these loads end before the first guest call, not merely before the copy.
  EXPECT_EQ(g_lookups, 0);
  EXPECT_TRUE(Untouched());
  // Shorter than a prefix: no match.
  mods::HighSchoolGame = 1;
  Load("H");
  EXPECT_EQ(g_lookups, 1);
}

TEST_F(HighSchoolField, MisfitsChangeNothing) {
  // The fitting words are kept so that each case below differs from them in a single word.
  const mods::FetchConstant fits = Fetch();
  const struct {
    int word;
    uint32_t value;
  } misfits[] = {
      {0, fits.word[0] ^ 0x3F},    // another format
      {2, fits.word[2] ^ 0x1000},  // another size
      {3, fits.word[3] ^ 1},
      {4, 1},
      {1, fits.word[1] ^ 0x1},     // other layout bits of the base address
      {5, fits.word[5] ^ 0x100},   // ... and of the mip address
      {5, fits.word[5] & 0xFFF},   // no mip address
  };
  for (const auto& m : misfits) {
    mods::FetchConstant f = fits;
    f.word[m.word] = m.value;
    SetFetch(f);
    Load("NEWPARK");
    EXPECT_TRUE(Untouched()) << m.word << " " << m.value;
  }
  // A misfit is found only after both lookups, so each of the seven loads still has to drop two
  // references.
  EXPECT_EQ(g_drops, 2 * 7);
}

// The fetch words hold physical addresses: a base address whose pages map
// nothing is not written, and neither is the guest page its raw value names.
TEST_F(HighSchoolField, AddressesThatMapNoWholeRangeChangeNothing) {
  const mods::FetchConstant fits = Fetch();
  // One page more than needed, so that a page-aligned block of the full size fits inside after
  // rounding up.
  const uint32_t raw = testkit::GuestScratch(kPlainBaseBytes + 0x1000);
  const uint32_t page = (raw + 0xFFF) & ~0xFFFu;
  std::memset(GuestToHost(page), 0xCD, kPlainBaseBytes);
  mods::FetchConstant f = fits;
  // A guest address is put where a physical one belongs; code that used it without translation
  // would write to this block, which is why its first and last bytes are checked.
  f.word[1] = page | (fits.word[1] & 0xFFF);
  SetFetch(f);
  Load("NEWPARK");
  EXPECT_TRUE(Untouched());
  EXPECT_EQ(GuestToHost(page)[0], 0xCD);
  EXPECT_EQ(GuestToHost(page)[kPlainBaseBytes - 1], 0xCD);
  // A mip range that runs past the end of physical memory.
  f = fits;
  f.word[5] = 0x1FFFF000 | (fits.word[5] & 0xFFF);
  SetFetch(f);
  Load("NEWPARK");
  // The base address is good in this case, so an untouched base level shows that the mip range is
  // checked before anything is copied.
  EXPECT_TRUE(Untouched());
}

TEST(PlainFieldFile, ShortMissingAndForeignFilesGiveNoField) {
  testkit::TempFolder folder;
  const auto path = folder.path() / "plainfield.xpr";
  EXPECT_EQ(mods::LoadPlainFieldFrom(path).address, 0u);  // missing
  // With no texels after the header this is the shortest file accepted; the next case is the same
  // file less its last byte.
  const std::vector<uint8_t> smallest = arttest::PlainFieldFile(arttest::PlainFieldFetch(), 0);  // 96 bytes
  const struct {
    std::vector<uint8_t> bytes;
    bool usable;
  } cases[] = {
      {smallest, true},
      {std::vector<uint8_t>(smallest.begin(), smallest.end() - 1), false},
      {std::vector<uint8_t>(200, 'X'), false},
  };
  // The same path is rewritten for each case, so this relies on LoadPlainFieldFrom reading the
  // file anew on each call.
  for (const auto& c : cases) {
    testkit::WriteWholeFile(path, std::string(c.bytes.begin(), c.bytes.end()));
    const mods::PlainField field = mods::LoadPlainFieldFrom(path);
    EXPECT_EQ(field.address != 0, c.usable) << c.bytes.size();
    // A refused file must report length 0 as well as address 0.
    EXPECT_EQ(field.length, c.usable ? c.bytes.size() : 0u);
    if (c.usable) EXPECT_EQ(std::memcmp(GuestToHost(field.address), c.bytes.data(), c.bytes.size()), 0);
  }
}

TEST(FieldCopyPlan, BaseAndMipsComeFromTheFileAndGoToTheTexture) {
  const mods::FetchConstant file = arttest::PlainFieldFetch();
  mods::FetchConstant texture = file;
  // Addresses unlike the file's own show that the targets come from the texture, while the layout
  // bits still match.
  texture.word[1] = 0x01234000 | (file.word[1] & 0xFFF);
  texture.word[5] = 0x05678000 | (file.word[5] & 0xFFF);
  const uint32_t length = 96 + kPlainBaseBytes + kPlainMipBytes;
  // The header length 84 plus 12 puts the first texel at 96, which agrees with the 96 in the
  // length above.
  const std::optional<mods::FieldCopy> c = mods::PlanFieldCopy(file, 84, length, texture);
  ASSERT_TRUE(c);
  EXPECT_EQ(c->base_from, 96u);
  EXPECT_EQ(c->base_bytes, kPlainBaseBytes);
  EXPECT_EQ(c->mip_from, 96 + kPlainBaseBytes);
  EXPECT_EQ(c->mip_bytes, kPlainMipBytes);
  EXPECT_EQ(c->base_to, 0x01234000u);
  EXPECT_EQ(c->mip_to, 0x05678000u);
  // Exactly the base level: no mips; one byte short of it, or a header
  // length that runs past the file: no copy.
  EXPECT_EQ(mods::PlanFieldCopy(file, 84, 96 + kPlainBaseBytes, texture)->mip_bytes, 0u);
  EXPECT_FALSE(mods::PlanFieldCopy(file, 84, 96 + kPlainBaseBytes - 1, texture));
  // In 32 bits 0xFFFFFFF8 + 12 would wrap to 4 and look like a valid start; the 64-bit sum is
  // 0x100000004, well past the file.
  EXPECT_FALSE(mods::PlanFieldCopy(file, 0xFFFFFFF8, length, texture));
  // Only the layout bits remain, so the mip address is 0 and no plan is made, although the base
  // level alone would fit.
  texture.word[5] &= 0xFFF;
  EXPECT_FALSE(mods::PlanFieldCopy(file, 84, length, texture));
}

}  // namespace
