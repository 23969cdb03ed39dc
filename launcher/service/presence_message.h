// The texts of the "/online" heartbeat: the request body and the reading of
// the relay's answer. Pure text work.
#pragma once
#include <cstdint>
#include <map>
#include <string>

// "id: {id}\ngame: {game, or none when empty}\n".
std::string PresenceBody(const std::string& presence_id, const std::string& game_id);

// The counts of an answer whose first line is exactly "online": pairs of a
// game id and a signed 32-bit decimal count, separated by blanks, tabs or
// line ends, read up to the first pair that isn't whole; a later pair for
// the same id wins. Empty for any other first line.
std::map<std::string, int32_t> ReadOnlineCounts(const std::string& answer);

// 32 lower-case hexadecimal digits: four values, each as "%08x", in order.
std::string PresenceIdText(const uint32_t (&values)[4]);
