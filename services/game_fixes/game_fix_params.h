// What differs between the two games in the shared fix bodies: field offsets,
// whether a fix logs, and the guest global that holds the key descriptor.
// Each host program's tables (hosts/*) define ThisGameFixes().
#pragma once
#include <cstdint>

struct GameFixParams {
  uint32_t asset_index_offset;    // reader + this: its index word (0: no index)
  bool asset_log_reader_name;     // the asset line names the reader (its text at reader + 12)
  uint32_t part_offset;           // shared resource + this: its part record
  bool bind_unmatched_uses_spare_table;  // an unknown type id binds through manager + 2204
  bool log_shared_resources;      // the re-add and bind fixes write their lines
  uint32_t key_descriptor_global; // guest word holding the key descriptor's address
};

const GameFixParams& ThisGameFixes();
