// Online mode and the game servers' address, from VOSK_ONLINE, VOSK_NET_IP
// and VOSK_TULSK_HOST, read once per process.
#pragma once
#include <cstdint>
#include <string>

bool IsOnline();
// The IPv4 address of the game's servers in network byte order (the address
// bytes in order in memory); 0 when online mode is off.
uint32_t ServerAddress();
// This copy's own address from VOSK_NET_IP (network byte order); 0 offline.
uint32_t NetIpAddress();
// Online and this copy's address begins with 127: sockets bound to the
// any-address, and sockets connected unbound, are bound to this copy's address
// so that several copies can share one machine.
bool LoopbackRule();

// An IPv4 address in network byte order as four dotted decimal numbers.
std::string DottedAddress(uint32_t address);

// The rules, for tests: the online switch and a dotted IPv4 address
// (127.0.0.1 when not valid), from the variables' values (null = unset).
bool OnlineSwitchOn(const char* value);
uint32_t ParseDottedIpv4(const char* value);
