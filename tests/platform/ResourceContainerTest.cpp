// The resource container's bytes, field by field, and what the reader accepts and refuses.
#include "ResourceBytes.h"
#include "storage/ResourceFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

void SetLe32(std::vector<uint8_t>& bytes, size_t offset, uint32_t value)
{
	for (int i = 0; i < 4; i++)
		bytes[offset + size_t(i)] = uint8_t(value >> (8 * i));
}

void AddLe32(std::vector<uint8_t>& bytes, uint32_t value)
{
	for (int i = 0; i < 4; i++)
		bytes.push_back(uint8_t(value >> (8 * i)));
}

// The unused-data pattern at a container offset: 0xFFFFFFFF, 0x3E9, 0 by word index.
uint32_t Pattern(size_t offset)
{
	const uint32_t cycle[3] = {0xFFFFFFFF, 0x3E9, 0};
	return cycle[(offset / 4) % 3];
}

// The checksum as the format states it: big-endian groups of four, a short tail counting as
// the number its own bytes make.
uint32_t ExpectedChecksum(const std::vector<uint8_t>& bytes)
{
	uint32_t sum = 0;
	for (size_t i = 0; i < bytes.size(); i += 4) {
		uint32_t group = 0;
		for (size_t j = i; j < bytes.size() && j < i + 4; j++)
			group = group << 8 | bytes[j];
		sum += group;
	}
	return sum;
}

std::vector<uint8_t> Bytes(const std::string& text)
{
	return std::vector<uint8_t>(text.begin(), text.end());
}

std::vector<kit::Resource> SmallInput()
{
	return {
		{Code("MIMS"), 1, "BEOS:APP_SIG", Bytes(std::string("a/b\0", 4))},
		{Code("MIMS"), 2, "", Bytes("xyz")},
		{Code("APPF"), 1, "BEOS:APP_FLAGS", {1, 0, 0, 0}},
		{Code("RAWT"), -7, "empty", {}},
	};
}

TEST(ResourceContainer, ChecksumVectors)
{
	const struct {
		std::vector<uint8_t> bytes;
		uint32_t sum;
	} cases[] = {
		{std::vector<uint8_t>(8, 0xFF), 0xFFFFFFFE},
		{{1, 2, 3, 4, 5}, 0x01020309},
		{{1, 2, 3, 4, 5, 6}, 0x0102080A},
		{{1, 2, 3, 4, 5, 6, 7}, 0x0107090B},
		{{}, 0},
	};
	for (const auto& c : cases)
		EXPECT_EQ(kit::ResourceChecksum(c.bytes.data(), c.bytes.size()), c.sum);
}

TEST(ResourceContainer, SmallInputFieldByField)
{
	const std::vector<kit::Resource> input = SmallInput();
	const std::vector<uint8_t> bytes = kit::WriteResourceContainer(input);
	const size_t dataStart = 0x44 + 0x600 + 0x168;
	ASSERT_EQ(dataStart, 0x7ACu);
	ASSERT_GT(bytes.size(), dataStart);

	// Header.
	const uint8_t magic[4] = {0x00, 0x10, 0x4F, 0x44};
	EXPECT_EQ(memcmp(bytes.data(), magic, 4), 0);
	EXPECT_EQ(Le32(bytes, 4), 4u);
	EXPECT_EQ(Le32(bytes, 8), 0x44u);
	EXPECT_EQ(Le32(bytes, 12), 0x644u);
	for (size_t o = 16; o < 0x44; o += 4)
		EXPECT_EQ(Le32(bytes, o), 0u) << "header padding at " << o;

	// Index section header; the unused words follow the pattern.
	EXPECT_EQ(Le32(bytes, 0x44), 0x44u);
	EXPECT_EQ(Le32(bytes, 0x48), 0x600u);
	EXPECT_EQ(Le32(bytes, 0x4C), 0x3E9u);
	EXPECT_EQ(Le32(bytes, 0x50), 0x644u);
	EXPECT_EQ(Le32(bytes, 0x54), 0x168u);
	for (size_t o = 0x58; o < 0xBC; o += 4)
		EXPECT_EQ(Le32(bytes, o), Pattern(o)) << "unused 2 at " << o;
	EXPECT_EQ(Le32(bytes, 0xC4), 0x3E9u);

	// Index entries: data back to back from 0x7AC, in the order given.
	size_t offset = dataStart;
	for (size_t i = 0; i < input.size(); i++) {
		size_t entry = 0xC8 + 12 * i;
		EXPECT_EQ(Le32(bytes, entry), offset) << "entry " << i;
		EXPECT_EQ(Le32(bytes, entry + 4), input[i].data.size()) << "entry " << i;
		EXPECT_EQ(Le32(bytes, entry + 8), 0u) << "entry " << i;
		EXPECT_TRUE(std::equal(input[i].data.begin(), input[i].data.end(), bytes.begin() + offset));
		offset += input[i].data.size();
	}
	// The free slot after the last entry reads 0, 0xFFFFFFFF, 0x3E9; the rest of the index
	// section and the whole unknown section are pattern.
	const size_t freeSlot = 0xC8 + 12 * input.size();
	EXPECT_EQ(Le32(bytes, freeSlot), 0u);
	EXPECT_EQ(Le32(bytes, freeSlot + 4), 0xFFFFFFFFu);
	EXPECT_EQ(Le32(bytes, freeSlot + 8), 0x3E9u);
	for (size_t o = freeSlot; o < dataStart; o += 4)
		ASSERT_EQ(Le32(bytes, o), Pattern(o)) << "fill at " << o;

	// Info table: one block per run of a type, each closed by a separator, then the checksum
	// of everything before it and a zero word.
	const size_t infoOffset = offset;
	EXPECT_EQ(Le32(bytes, 0xBC), infoOffset);
	std::vector<uint8_t> table;
	auto info = [&](int32_t id, int32_t index, const std::string& name) {
		AddLe32(table, uint32_t(id));
		AddLe32(table, uint32_t(index));
		uint16_t size = name.empty() ? 0 : uint16_t(name.size() + 1);
		table.push_back(uint8_t(size));
		table.push_back(uint8_t(size >> 8));
		if (size != 0) {
			table.insert(table.end(), name.begin(), name.end());
			table.push_back(0);
		}
	};
	auto separator = [&] { table.insert(table.end(), 8, 0xFF); };
	AddLe32(table, Code("MIMS"));
	info(1, 1, "BEOS:APP_SIG");
	info(2, 2, "");
	separator();
	AddLe32(table, Code("APPF"));
	info(1, 3, "BEOS:APP_FLAGS");
	separator();
	AddLe32(table, Code("RAWT"));
	info(-7, 4, "empty");
	separator();
	AddLe32(table, ExpectedChecksum(table));
	AddLe32(table, 0);
	EXPECT_EQ(Le32(bytes, 0xC0), table.size());
	ASSERT_EQ(bytes.size(), infoOffset + table.size());
	EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + long(infoOffset), bytes.end()), table);
	// The type code is stored little-endian: 'MIMS' reads "SMIM".
	EXPECT_EQ(memcmp(bytes.data() + infoOffset, "SMIM", 4), 0);
}

TEST(ResourceContainer, SizesOfKnownLayouts)
{
	// Six resources of six types sized as an application's: offsets and table size as the
	// platform's own files have them.
	const char* names[6] = {"BEOS:APP_SIG", "BEOS:APP_FLAGS", "BEOS:APP_VERSION", "BEOS:L:STD_ICON",
		"BEOS:M:STD_ICON", "BEOS:FILE_TYPES"};
	const char* types[6] = {"MIMS", "APPF", "APPV", "ICON", "MICN", "CSTR"};
	const size_t sizes[6] = {30, 4, 680, 1024, 256, 3};
	std::vector<kit::Resource> six;
	for (int i = 0; i < 6; i++) {
		six.push_back({Code(types[i]), 1, names[i], std::vector<uint8_t>(sizes[i], uint8_t(i))});
	}
	std::vector<uint8_t> bytes = kit::WriteResourceContainer(six);
	const uint32_t offsets[6] = {0x7AC, 0x7CA, 0x7CE, 0xA76, 0xE76, 0xF76};
	for (size_t i = 0; i < 6; i++)
		EXPECT_EQ(Le32(bytes, 0xC8 + 12 * i), offsets[i]);
	EXPECT_EQ(Le32(bytes, 0xBC), 0xF79u);
	EXPECT_EQ(Le32(bytes, 0xC0), 233u);

	// Empty: header, sections, and a table of one separator and its end.
	std::vector<uint8_t> empty = kit::WriteResourceFile({});
	EXPECT_EQ(empty.size(), 1984u);
	EXPECT_EQ(memcmp(empty.data(), "RS\0\0", 4), 0);

	// Past 117 resources the index section grows to the next multiple of 0x600.
	std::vector<kit::Resource> many;
	for (int32_t i = 0; i < 118; i++)
		many.push_back({Code("RAWT"), i, "", {uint8_t(i)}});
	std::vector<uint8_t> big = kit::WriteResourceContainer(many);
	EXPECT_EQ(Le32(big, 12), 0x44u + 0xC00u);
	EXPECT_EQ(Le32(big, 0xC8), 0x44u + 0xC00u + 0x168u);
	std::vector<kit::Resource> back;
	std::string error;
	ASSERT_TRUE(kit::ReadResourceContainer(big.data(), big.size(), &back, &error)) << error;
	ASSERT_EQ(back.size(), 118u);
	EXPECT_EQ(back[117].id, 117);
	EXPECT_EQ(back[117].data, std::vector<uint8_t>{117});
}

void ExpectSame(const std::vector<kit::Resource>& got, const std::vector<kit::Resource>& want)
{
	ASSERT_EQ(got.size(), want.size());
	for (size_t i = 0; i < want.size(); i++) {
		EXPECT_EQ(got[i].type, want[i].type) << i;
		EXPECT_EQ(got[i].id, want[i].id) << i;
		EXPECT_EQ(got[i].name, want[i].name) << i;
		EXPECT_EQ(got[i].data, want[i].data) << i;
	}
}

TEST(ResourceContainer, ReadsWhatTheFormatAllows)
{
	const std::vector<kit::Resource> input = SmallInput();
	const std::vector<uint8_t> clean = kit::WriteResourceContainer(input);
	const size_t infoOffset = Le32(clean, 0xBC);

	const struct {
		const char* what;
		void (*change)(std::vector<uint8_t>&);
	} cases[] = {
		{"clean", [](std::vector<uint8_t>&) {}},
		// A header count below the entries is only a hint.
		{"low count", [](std::vector<uint8_t>& b) { SetLe32(b, 4, 2); }},
		// Rubbish in the header padding and in an unused word.
		{"rubbish",
			[](std::vector<uint8_t>& b) {
				SetLe32(b, 20, 0x1234);
				SetLe32(b, 0x84, 4);
			}},
		// No checksum and terminator: the table ends at its last separator.
		{"no table end",
			[](std::vector<uint8_t>& b) {
				b.resize(b.size() - 8);
				SetLe32(b, 0xC0, Le32(b, 0xC0) - 8);
			}},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.what);
		std::vector<uint8_t> bytes = clean;
		c.change(bytes);
		std::vector<kit::Resource> out;
		std::string error;
		ASSERT_TRUE(kit::ReadResourceContainer(bytes.data(), bytes.size(), &out, &error)) << error;
		ExpectSame(out, input);
	}
	EXPECT_GT(infoOffset, 0u);

	// Two blocks of the same type, as a writer that does not sort makes them.
	std::vector<kit::Resource> mixed = {
		{Code("MIMS"), 1, "one", {1}}, {Code("APPF"), 1, "two", {2}}, {Code("MIMS"), 2, "", {3}}};
	std::vector<uint8_t> bytes = kit::WriteResourceContainer(mixed);
	std::vector<kit::Resource> out;
	std::string error;
	ASSERT_TRUE(kit::ReadResourceContainer(bytes.data(), bytes.size(), &out, &error)) << error;
	ExpectSame(out, mixed);
	EXPECT_EQ(kit::FindResource(out, Code("MIMS"), 2), &out[2]);
	EXPECT_EQ(kit::FindResource(out, Code("MIMS"), 3), nullptr);
}

TEST(ResourceContainer, RefusesWhatIsBroken)
{
	const std::vector<uint8_t> clean = kit::WriteResourceContainer(SmallInput());
	const size_t infoOffset = Le32(clean, 0xBC);
	const size_t infoSize = Le32(clean, 0xC0);

	const struct {
		const char* what;
		void (*change)(std::vector<uint8_t>&, size_t, size_t);
	} cases[] = {
		{"magic", [](std::vector<uint8_t>& b, size_t, size_t) { b[3] = 0x45; }},
		{"admin size", [](std::vector<uint8_t>& b, size_t, size_t) { SetLe32(b, 12, 0x645); }},
		{"index size", [](std::vector<uint8_t>& b, size_t, size_t) { SetLe32(b, 0x48, 0xC00); }},
		{"unknown size", [](std::vector<uint8_t>& b, size_t, size_t) { SetLe32(b, 0x54, 0); }},
		{"too many", [](std::vector<uint8_t>& b, size_t, size_t) { SetLe32(b, 4, 10001); }},
		{"checksum", [](std::vector<uint8_t>& b, size_t, size_t) { b[b.size() - 8] ^= 1; }},
		{"data outside",
			[](std::vector<uint8_t>& b, size_t, size_t) {
				SetLe32(b, 0xC8 + 12, uint32_t(b.size()));
			}},
		{"table outside",
			[](std::vector<uint8_t>& b, size_t, size_t size) {
				SetLe32(b, 0xC0, uint32_t(size + 1));
			}},
		{"truncated", [](std::vector<uint8_t>& b, size_t info, size_t) { b.resize(info - 1); }},
		{"cut inside the sections",
			[](std::vector<uint8_t>& b, size_t, size_t) { b.resize(0x700); }},
		// An index listed twice (the checksum is dropped so only the index is wrong).
		{"index twice",
			[](std::vector<uint8_t>& b, size_t info, size_t size) {
				// The second info of the first block starts after type, 10 bytes and the name.
				size_t second = info + 4 + 10 + 13;
				SetLe32(b, second + 4, 1);
				b.resize(b.size() - 8);
				SetLe32(b, 0xC0, uint32_t(size - 8));
			}},
		{"byte after the last separator",
			[](std::vector<uint8_t>& b, size_t, size_t size) {
				b.insert(b.end() - 8, 0x00);
				b.resize(b.size() - 8);
				SetLe32(b, 0xC0, uint32_t(size + 1 - 8));
			}},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.what);
		std::vector<uint8_t> bytes = clean;
		c.change(bytes, infoOffset, infoSize);
		std::vector<kit::Resource> out;
		std::string error;
		EXPECT_FALSE(kit::ReadResourceContainer(bytes.data(), bytes.size(), &out, &error));
		EXPECT_FALSE(error.empty());
	}
}

}  // namespace
