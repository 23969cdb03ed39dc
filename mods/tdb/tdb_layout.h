// The game's table database as it lies in guest memory (big-endian), the
// fields the modifications use, and the tags they name. A tag word's bytes
// in memory are its letters as query texts spell them ('MAET' = 0x4D414554);
// log lines print it from the low byte up ("TEAM").
#pragma once
#include <cstdint>

namespace tdb {

// TdbDatabase
constexpr uint32_t kDatabaseName = 0;        // u32 name tag
constexpr uint32_t kDatabaseFirstTable = 12; // u32 first TdbTable, 0 for none

// TdbTable
constexpr uint32_t kTableTag = 0;            // u32
constexpr uint32_t kTableMaxRows = 4;        // u16
constexpr uint32_t kTableFieldCount = 6;     // u8
constexpr uint32_t kTableNext = 12;          // u32 next table of the database, 0 at the end
constexpr uint32_t kTableRowBuffer = 32;     // u32
constexpr uint32_t kTableRowSize = 40;       // u32 bytes
constexpr uint32_t kTableAllocatedRows = 76; // u16 rows the buffer holds
constexpr uint32_t kTableRowsInUse = 78;     // u16
constexpr uint32_t kTableFields = 88;        // TdbField[field count]
constexpr uint32_t kTableHeaderSize = 88;

// TdbField (16 bytes)
constexpr uint32_t kFieldBitOffset = 0;      // u32
constexpr uint32_t kFieldTag = 4;            // u32
constexpr uint32_t kFieldWidth = 8;          // u32 bits, 0: holds nothing
constexpr uint32_t kFieldSize = 16;

// Databases.
constexpr uint32_t kLeague = 0x4741454C;     // "LEAG"
constexpr uint32_t kUserDb = 0x30424455;     // "UDB0"
constexpr uint32_t kGodaDb = 0x41444F47;     // "GODA"
constexpr uint32_t kCasdDb = 0x44534143;     // "CASD"
constexpr uint32_t kCupbDb = 0x42505543;     // "CUPB"
// Tables the diagnostics name.
constexpr uint32_t kRposTable = 0x534F5052;  // "RPOS"
constexpr uint32_t kRcpmTable = 0x4D504352;  // "RCPM"
constexpr uint32_t kTeamTable = 0x4D414554;  // "TEAM"
constexpr uint32_t kPlayTable = 0x59414C50;  // "PLAY"
constexpr uint32_t kUinfTable = 0x464E4955;  // "UINF"

// A tag from its four letters in query-text order ('M','A','E','T').
constexpr uint32_t Tag(const char (&letters)[5]) {
  return uint32_t(uint8_t(letters[0])) << 24 | uint32_t(uint8_t(letters[1])) << 16 |
         uint32_t(uint8_t(letters[2])) << 8 | uint32_t(uint8_t(letters[3]));
}

}  // namespace tdb
