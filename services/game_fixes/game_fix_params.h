// What differs between the two games in the shared fix bodies: field offsets,
// whether a fix logs, and the guest global that holds the key descriptor.
// Each host program's tables (hosts/*) define ThisGameFixes().
#pragma once
#include <cstdint>
#include <string>

struct GameFixParams {
  uint32_t asset_index_offset;    // reader + this: its index word (0: no index)
  // How the asset line quotes the reader's name (its text at reader + 12);
  // null: the line names no reader.
  std::string (*quote_reader_name)(uint32_t address);
  uint32_t part_offset;           // shared resource + this: its part record
  bool bind_unmatched_uses_spare_table;  // an unknown type id binds through manager + 2204
  bool log_shared_resources;      // the re-add and bind fixes write their lines
  uint32_t key_descriptor_global; // guest word holding the key descriptor's address
  // manager + this + 16k: the entry count of type id k, which bounds the
  // entry index the re-add and bind fixes follow; 0: the game's count isn't known.
  uint32_t entry_count_offset;
};

const GameFixParams& ThisGameFixes();
