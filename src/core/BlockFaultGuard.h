#pragma once

#include <cstddef>
#include <cstdint>

// Another process can shrink a shared block under this one; touching a page that is gone then
// raises SIGBUS. These accesses turn such a fault into a false result instead of a signal. A
// SIGBUS outside them keeps the behaviour it had before the first guarded access.
namespace BlockFaultGuard {

bool Copy(void* to, const void* from, size_t n);
bool Fill(void* to, int value, size_t n);
// Acquire loads and release stores, as the channel's flags need.
bool Load8(const uint8_t* from, uint8_t& value);
bool Load32(const uint32_t* from, uint32_t& value);
bool Store8(uint8_t* to, uint8_t value);
// Adds delta (modulo 2^32) as one sequentially consistent step; after is the new value. A delta
// of 0 reads the word in the same order as the adds around it.
bool Add32(uint32_t* to, uint32_t delta, uint32_t& after);

} // namespace BlockFaultGuard
