// Reading a resource container's bytes in the resource tests: type codes and little-endian words.
#ifndef MORVAX_TESTS_RESOURCE_BYTES_H
#define MORVAX_TESTS_RESOURCE_BYTES_H

#include <cstddef>
#include <cstdint>
#include <vector>

// A four-character type code as the container stores it, e.g. Code("MIMS").
constexpr uint32_t Code(const char* c)
{
	return uint32_t(uint8_t(c[0])) << 24 | uint32_t(uint8_t(c[1])) << 16
		| uint32_t(uint8_t(c[2])) << 8 | uint32_t(uint8_t(c[3]));
}

inline uint32_t Le32(const std::vector<uint8_t>& bytes, size_t offset)
{
	return uint32_t(bytes[offset]) | uint32_t(bytes[offset + 1]) << 8
		| uint32_t(bytes[offset + 2]) << 16 | uint32_t(bytes[offset + 3]) << 24;
}

#endif
