/*
 * Splits the first draw word into its fields; index address and endian mode stay 0 unless indices
 * are in memory and three words exist.
 */
#include "gpu/command/draw_packet.h"

DrawPacket MakeDrawPacket(const uint32_t* words, uint32_t count) {
  DrawPacket d;
  const uint32_t w = words[0];
  d.primitive_type = w & 0x3F;
  d.index_count = w >> 16;
  d.source_select = (w >> 6) & 3;
  d.index_32bit = (w & 0x800) != 0;
  if (d.source_select == 0 && count >= 3) {
    d.index_base = words[1];
    d.index_endian = words[2] >> 30;
  }
  return d;
}
