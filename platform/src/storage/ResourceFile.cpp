// The platform's x86 resource container: written in its clean form, read with the checks
// the platform makes, found after the end of an ELF file's own data.
//
// Supported: little- and big-endian containers (reading), ELF32 and ELF64 of either byte
// order, stand-alone resource files. Not yet: writing big-endian containers.
#include "storage/ResourceFile.h"

#include <sys/stat.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>

namespace kit {

namespace {

constexpr uint32_t kMagic = 0x444F1000;
constexpr uint32_t kIndexOffset = 0x44;
constexpr uint32_t kIndexHeaderSize = 132;
constexpr uint32_t kIndexEntrySize = 12;
constexpr uint32_t kIndexTableOffset = 0xC8;
constexpr uint32_t kSectionAlignment = 0x600;
constexpr uint32_t kUnknownSectionSize = 0x168;
constexpr uint32_t kMaxResources = 10000;
constexpr uint32_t kInfoTableOffsetField = 0xBC;
constexpr std::array<uint32_t, 3> kPattern = {0xFFFFFFFF, 0x000003E9, 0x00000000};
constexpr uint64_t kMaxElfAlignment = 10 * 1024 * 1024;
// The section names of a program are a few hundred bytes; more is not a name table we read.
constexpr uint64_t kMaxSectionNames = 1024 * 1024;

uint32_t IndexSectionSize(uint32_t count)
{
	uint32_t needed = kIndexHeaderSize + kIndexEntrySize * count;
	return (needed + kSectionAlignment - 1) / kSectionAlignment * kSectionAlignment;
}

uint32_t PatternAt(uint64_t offset)
{
	return kPattern[(offset / 4) % 3];
}

void PutLe32(std::vector<uint8_t>& bytes, size_t offset, uint32_t value)
{
	for (int i = 0; i < 4; i++)
		bytes[offset + size_t(i)] = uint8_t(value >> (8 * i));
}

void AppendLe32(std::vector<uint8_t>& bytes, uint32_t value)
{
	for (int i = 0; i < 4; i++)
		bytes.push_back(uint8_t(value >> (8 * i)));
}

// Reads integers of one byte order out of a bounded buffer.
struct Reader {
	const uint8_t* bytes;
	uint64_t size;
	bool bigEndian;

	bool Has(uint64_t offset, uint64_t length) const
	{
		return offset <= size && length <= size - offset;
	}
	uint64_t Get(uint64_t offset, int width) const
	{
		uint64_t value = 0;
		for (int i = 0; i < width; i++) {
			int shift = bigEndian ? 8 * (width - 1 - i) : 8 * i;
			value |= uint64_t(bytes[offset + uint64_t(i)]) << shift;
		}
		return value;
	}
	uint32_t U32(uint64_t offset) const { return uint32_t(Get(offset, 4)); }
	uint16_t U16(uint64_t offset) const { return uint16_t(Get(offset, 2)); }
};

bool Fail(std::string* error, const std::string& reason)
{
	if (error != nullptr)
		*error = reason;
	return false;
}

bool IsSeparator(const uint8_t* bytes)
{
	for (int i = 0; i < 8; i++)
		if (bytes[i] != 0xFF)
			return false;
	return true;
}

struct ElfEnd {
	uint64_t end = 0;
	uint64_t alignment = 0;
	// The section that carries the container inside the program, when there is one.
	bool hasSection = false;
	uint64_t sectionOffset = 0;
	uint64_t sectionSize = 0;
};

// Copies length bytes at offset of a file of known size into out; false when they cannot be
// read. Callers only ask for ranges they have checked against the size.
using ReadAt = std::function<bool(uint64_t offset, uint64_t length, std::vector<uint8_t>* out)>;

// Looks for the resource section among the section headers by its name; false only when a
// read fails. A name table or a section outside the file counts as no section.
bool FindResourceSection(const Reader& t, bool is64, uint64_t shentsize, uint64_t shnum,
	uint64_t nameTable, uint64_t fileSize, const ReadAt& read, ElfEnd* out)
{
	const Reader whole{nullptr, fileSize, t.bigEndian};
	auto offsetOf = [&](uint64_t sh) { return is64 ? t.Get(sh + 24, 8) : t.U32(sh + 16); };
	auto sizeOf = [&](uint64_t sh) { return is64 ? t.Get(sh + 32, 8) : t.U32(sh + 20); };
	const uint64_t names = nameTable * shentsize;
	const uint64_t namesOffset = offsetOf(names);
	const uint64_t namesSize = std::min<uint64_t>(sizeOf(names), kMaxSectionNames);
	if (t.U32(names + 4) != 3 || !whole.Has(namesOffset, namesSize))  // SHT_STRTAB
		return true;
	std::vector<uint8_t> text;
	if (!read(namesOffset, namesSize, &text))
		return false;
	const size_t wantedLength = strlen(kResourceSectionName);
	for (uint64_t i = 0; i < shnum; i++) {
		uint64_t sh = i * shentsize;
		uint32_t name = t.U32(sh);
		if (t.U32(sh + 4) != 1 || name >= text.size()  // SHT_PROGBITS
			|| text.size() - name <= wantedLength
			|| memcmp(text.data() + name, kResourceSectionName, wantedLength + 1) != 0)
			continue;
		if (!whole.Has(offsetOf(sh), sizeOf(sh)))
			return true;
		out->hasSection = true;
		out->sectionOffset = offsetOf(sh);
		out->sectionSize = sizeOf(sh);
		return true;
	}
	return true;
}

// The end of an ELF file's own data and the alignment its resources start at. Only the header
// and the two tables are read, so a large program costs no more than a small one.
bool ComputeElfEnd(uint64_t fileSize, const ReadAt& read, ElfEnd* out)
{
	if (fileSize < 16)
		return false;
	std::vector<uint8_t> header;
	if (!read(0, std::min<uint64_t>(fileSize, 64), &header))
		return false;
	if (memcmp(header.data(),
			"\x7F"
			"ELF",
			4)
		!= 0)
		return false;
	bool is64 = header[4] == 2;
	if (header[4] != 1 && !is64)
		return false;
	if (header[5] != 1 && header[5] != 2)
		return false;
	const bool bigEndian = header[5] == 2;
	Reader r{header.data(), header.size(), bigEndian};
	uint64_t headerSize = is64 ? 64 : 52;
	if (!r.Has(0, headerSize))
		return false;

	uint64_t phoff = is64 ? r.Get(0x20, 8) : r.U32(0x1C);
	uint64_t shoff = is64 ? r.Get(0x28, 8) : r.U32(0x20);
	uint64_t ehsize = r.U16(is64 ? 0x34 : 0x28);
	uint64_t phentsize = r.U16(is64 ? 0x36 : 0x2A);
	uint64_t phnum = r.U16(is64 ? 0x38 : 0x2C);
	uint64_t shentsize = r.U16(is64 ? 0x3A : 0x2E);
	uint64_t shnum = r.U16(is64 ? 0x3C : 0x30);
	const Reader whole{nullptr, fileSize, bigEndian};

	uint64_t end = ehsize;
	uint64_t maxAlign = 0;
	std::vector<uint8_t> table;
	if (phoff != 0) {
		if (phentsize < (is64 ? 56u : 32u) || !whole.Has(phoff, phentsize * phnum))
			return false;
		if (!read(phoff, phentsize * phnum, &table))
			return false;
		const Reader t{table.data(), table.size(), bigEndian};
		end = std::max(end, phoff + phentsize * phnum);
		for (uint64_t i = 0; i < phnum; i++) {
			uint64_t ph = i * phentsize;
			if (t.U32(ph) == 0)  // PT_NULL
				continue;
			uint64_t offset = is64 ? t.Get(ph + 8, 8) : t.U32(ph + 4);
			uint64_t filesz = is64 ? t.Get(ph + 32, 8) : t.U32(ph + 16);
			uint64_t align = is64 ? t.Get(ph + 48, 8) : t.U32(ph + 28);
			if (offset > UINT64_MAX - filesz)
				return false;
			end = std::max(end, offset + filesz);
			maxAlign = std::max(maxAlign, align);
		}
	}
	if (shoff != 0) {
		if (shentsize < (is64 ? 64u : 40u) || !whole.Has(shoff, shentsize * shnum))
			return false;
		if (!read(shoff, shentsize * shnum, &table))
			return false;
		const Reader t{table.data(), table.size(), bigEndian};
		end = std::max(end, shoff + shentsize * shnum);
		uint64_t nameTable = r.U16(is64 ? 0x3E : 0x32);
		if (nameTable < shnum
			&& !FindResourceSection(t, is64, shentsize, shnum, nameTable, fileSize, read, out))
			return false;
		for (uint64_t i = 0; i < shnum; i++) {
			uint64_t sh = i * shentsize;
			uint32_t type = t.U32(sh + 4);
			if (type == 0 || type == 8)  // SHT_NULL, SHT_NOBITS
				continue;
			uint64_t offset = is64 ? t.Get(sh + 24, 8) : t.U32(sh + 16);
			uint64_t size = is64 ? t.Get(sh + 32, 8) : t.U32(sh + 20);
			if (offset > UINT64_MAX - size)
				return false;
			end = std::max(end, offset + size);
		}
	}

	// 64-bit files align to 8 only, so resources do not grow every binary by a page.
	uint64_t alignment = is64 ? 8 : std::max<uint64_t>(maxAlign, 32);
	if (alignment > kMaxElfAlignment)
		return false;
	out->end = end;
	out->alignment = alignment;
	return true;
}

// The same, for a file already in memory.
bool ComputeElfEnd(const std::vector<uint8_t>& file, ElfEnd* out)
{
	return ComputeElfEnd(
		file.size(),
		[&file](uint64_t offset, uint64_t length, std::vector<uint8_t>* bytes) {
			bytes->assign(
				file.begin() + ptrdiff_t(offset), file.begin() + ptrdiff_t(offset + length));
			return true;
		},
		out);
}

// Reads exactly length bytes at offset; false on an error or when the file ends first (it
// may have shrunk since its size was taken).
bool ReadFully(int fd, uint64_t offset, uint64_t length, std::vector<uint8_t>* out)
{
	out->resize(size_t(length));
	uint64_t done = 0;
	while (done < length) {
		ssize_t n = pread(fd, out->data() + done, size_t(length - done), off_t(offset + done));
		if (n < 0 && errno == EINTR)
			continue;
		if (n <= 0)
			return false;
		done += uint64_t(n);
	}
	return true;
}

uint64_t RoundUp(uint64_t value, uint64_t alignment)
{
	return (value + alignment - 1) / alignment * alignment;
}

// The most a container may take: the game's resources are a few kilobytes, and a tail made
// larger than this is not read into memory.
constexpr uint64_t kMaxContainerSize = 64 * 1024 * 1024;

// What the start of a container says of its length: the end of its furthest part (the
// sections, the info table and every resource's data). 0 when the start is no container's.
uint64_t DeclaredContainerSize(const std::vector<uint8_t>& head)
{
	Reader r{head.data(), head.size(), false};
	if (!r.Has(0, kIndexOffset))
		return 0;
	if (r.U32(0) != kMagic) {
		r.bigEndian = true;
		if (r.U32(0) != kMagic)
			return 0;
	}
	const uint32_t count = r.U32(4);
	if (count > kMaxResources)
		return 0;
	const uint64_t unknownOffset = uint64_t(kIndexOffset) + IndexSectionSize(count);
	if (!r.Has(0, unknownOffset))
		return 0;
	uint64_t end = std::max<uint64_t>(unknownOffset + kUnknownSectionSize,
		uint64_t(r.U32(kInfoTableOffsetField)) + r.U32(kInfoTableOffsetField + 4));
	for (uint64_t at = kIndexTableOffset; at + kIndexEntrySize <= unknownOffset;
		 at += kIndexEntrySize) {
		uint32_t offset = r.U32(at);
		uint32_t length = r.U32(at + 4);
		if (offset == PatternAt(at) && length == PatternAt(at + 4)
			&& r.U32(at + 8) == PatternAt(at + 8))
			break;
		end = std::max(end, uint64_t(offset) + length);
	}
	return end;
}

bool ReadWholeFile(const std::string& path, std::vector<uint8_t>* out)
{
	std::ifstream in(path, std::ios::binary);
	if (!in)
		return false;
	out->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
	return !in.bad();
}

}  // namespace

std::vector<uint8_t> WriteResourceContainer(const std::vector<Resource>& resources)
{
	const uint32_t count = uint32_t(resources.size());
	const uint32_t indexSize = IndexSectionSize(count);
	const uint32_t unknownOffset = kIndexOffset + indexSize;
	const uint32_t dataOffset = unknownOffset + kUnknownSectionSize;

	// The admin and unknown sections start as the unused-data pattern; real fields go over it.
	std::vector<uint8_t> bytes(dataOffset);
	for (uint32_t offset = 0; offset < dataOffset; offset += 4)
		PutLe32(bytes, offset, PatternAt(offset));

	PutLe32(bytes, 0, kMagic);
	PutLe32(bytes, 4, count);
	PutLe32(bytes, 8, kIndexOffset);
	PutLe32(bytes, 12, kIndexOffset + indexSize);
	for (uint32_t offset = 16; offset < kIndexOffset; offset += 4)
		PutLe32(bytes, offset, 0);

	PutLe32(bytes, 0x44, kIndexOffset);
	PutLe32(bytes, 0x48, indexSize);
	PutLe32(bytes, 0x50, unknownOffset);
	PutLe32(bytes, 0x54, kUnknownSectionSize);

	uint32_t offset = dataOffset;
	for (uint32_t i = 0; i < count; i++) {
		uint32_t entry = kIndexTableOffset + i * kIndexEntrySize;
		uint32_t size = uint32_t(resources[i].data.size());
		PutLe32(bytes, entry, offset);
		PutLe32(bytes, entry + 4, size);
		PutLe32(bytes, entry + 8, 0);
		offset += size;
	}
	for (const Resource& resource : resources)
		bytes.insert(bytes.end(), resource.data.begin(), resource.data.end());

	// Info table: a block per run of equal types, each closed by a separator.
	const uint32_t infoOffset = uint32_t(bytes.size());
	for (uint32_t i = 0; i < count; i++) {
		const Resource& resource = resources[i];
		if (i == 0 || resources[i - 1].type != resource.type)
			AppendLe32(bytes, resource.type);
		AppendLe32(bytes, uint32_t(resource.id));
		AppendLe32(bytes, i + 1);
		uint16_t nameSize = resource.name.empty() ? 0 : uint16_t(resource.name.size() + 1);
		bytes.push_back(uint8_t(nameSize));
		bytes.push_back(uint8_t(nameSize >> 8));
		if (nameSize != 0) {
			bytes.insert(bytes.end(), resource.name.begin(), resource.name.end());
			bytes.push_back(0);
		}
		if (i + 1 == count || resources[i + 1].type != resource.type)
			bytes.insert(bytes.end(), 8, 0xFF);
	}
	if (count == 0)
		bytes.insert(bytes.end(), 8, 0xFF);
	AppendLe32(bytes, ResourceChecksum(bytes.data() + infoOffset, bytes.size() - infoOffset));
	AppendLe32(bytes, 0);

	PutLe32(bytes, kInfoTableOffsetField, infoOffset);
	PutLe32(bytes, kInfoTableOffsetField + 4, uint32_t(bytes.size()) - infoOffset);
	return bytes;
}

uint32_t ResourceChecksum(const uint8_t* bytes, size_t size)
{
	uint32_t sum = 0;
	for (size_t i = 0; i < size; i += 4) {
		uint32_t group = 0;
		for (size_t j = i; j < size && j < i + 4; j++)
			group = (group << 8) | bytes[j];
		sum += group;
	}
	return sum;
}

bool ReadResourceContainer(
	const uint8_t* bytes, size_t size, std::vector<Resource>* out, std::string* error)
{
	if (bytes == nullptr || out == nullptr)
		return Fail(error, "no buffer");
	if (size < kIndexOffset)
		return Fail(error, "too short for a resources header");
	Reader r{bytes, size, false};
	if (r.U32(0) != kMagic) {
		r.bigEndian = true;
		if (r.U32(0) != kMagic)
			return Fail(error, "bad magic");
	}
	const uint32_t count = r.U32(4);
	if (count > kMaxResources)
		return Fail(error, "too many resources");
	const uint32_t indexSize = IndexSectionSize(count);
	if (r.U32(8) != kIndexOffset || r.U32(12) != kIndexOffset + indexSize)
		return Fail(error, "bad admin section size");
	const uint64_t unknownOffset = uint64_t(kIndexOffset) + indexSize;
	if (!r.Has(0, unknownOffset + kUnknownSectionSize))
		return Fail(error, "truncated index or unknown section");
	if (r.U32(0x44) != kIndexOffset || r.U32(0x48) != indexSize || r.U32(0x50) != unknownOffset
		|| r.U32(0x54) != kUnknownSectionSize)
		return Fail(error, "bad index section header");
	const uint32_t infoOffset = r.U32(kInfoTableOffsetField);
	const uint32_t infoSize = r.U32(kInfoTableOffsetField + 4);
	if (!r.Has(infoOffset, infoSize))
		return Fail(error, "info table outside the container");

	// Index entries run until the pattern marks the first free slot; the header count is a
	// hint, and a bad entry past it only ends the list.
	struct Entry {
		uint32_t offset;
		uint32_t size;
	};
	std::vector<Entry> entries;
	for (uint64_t at = kIndexTableOffset; at + kIndexEntrySize <= unknownOffset;
		 at += kIndexEntrySize) {
		uint32_t offset = r.U32(at);
		uint32_t length = r.U32(at + 4);
		uint32_t padding = r.U32(at + 8);
		if (offset == PatternAt(at) && length == PatternAt(at + 4) && padding == PatternAt(at + 8))
			break;
		if (!r.Has(offset, length)) {
			if (entries.size() < count)
				return Fail(error, "resource data outside the container");
			break;
		}
		entries.push_back({offset, length});
	}

	// The table may end in a checksum and a zero word; without them it ends after the last
	// separator.
	uint64_t tableEnd = uint64_t(infoOffset) + infoSize;
	if (infoSize >= 8 && r.U32(tableEnd - 4) == 0) {
		uint32_t stored = r.U32(tableEnd - 8);
		tableEnd -= 8;
		if (ResourceChecksum(bytes + infoOffset, size_t(tableEnd - infoOffset)) != stored)
			return Fail(error, "info table checksum mismatch");
	}

	std::vector<Resource> found(entries.size());
	std::vector<bool> named(entries.size(), false);
	std::set<int32_t> seen;
	uint64_t at = infoOffset;
	if (tableEnd - at < 8 || !IsSeparator(bytes + tableEnd - 8))
		return Fail(error, "info table does not end in a separator");
	if (tableEnd - at == 8)
		at = tableEnd;
	while (at < tableEnd) {
		if (tableEnd - at < 4 + 10 + 8)
			return Fail(error, "truncated info block");
		uint32_t type = r.U32(at);
		at += 4;
		do {
			if (tableEnd - at < 10)
				return Fail(error, "truncated info");
			int32_t id = int32_t(r.U32(at));
			int32_t index = int32_t(r.U32(at + 4));
			uint16_t nameSize = r.U16(at + 8);
			at += 10;
			if (tableEnd - at < nameSize)
				return Fail(error, "resource name outside the info table");
			if (!seen.insert(index).second)
				return Fail(error, "resource index listed twice");
			if (index >= 1 && size_t(index) <= found.size()) {
				Resource& resource = found[size_t(index) - 1];
				resource.type = type;
				resource.id = id;
				const char* name = reinterpret_cast<const char*>(bytes + at);
				resource.name.assign(name, strnlen(name, nameSize));
				named[size_t(index) - 1] = true;
			}
			at += nameSize;
			if (tableEnd - at < 8)
				return Fail(error, "info block without a separator");
		} while (!IsSeparator(bytes + at));
		at += 8;
	}

	out->clear();
	for (size_t i = 0; i < found.size(); i++) {
		if (!named[i])
			continue;
		found[i].data.assign(
			bytes + entries[i].offset, bytes + entries[i].offset + entries[i].size);
		out->push_back(std::move(found[i]));
	}
	return true;
}

int64_t FindElfResourceOffset(const std::vector<uint8_t>& file)
{
	ElfEnd elf;
	if (!ComputeElfEnd(file, &elf) || elf.end >= file.size())
		return -1;
	uint64_t start = RoundUp(elf.end, elf.alignment);
	if (start >= file.size())
		return -1;
	return int64_t(start);
}

bool ReadExecutableResources(
	const std::string& path, std::vector<Resource>* out, std::string* error)
{
	// Only the ELF header, its tables and the container after them are read: a program's
	// code and data are most of the file and say nothing about its resources.
	int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
	if (fd < 0)
		return Fail(error, "cannot read " + path);
	struct FdCloser {
		int fd;
		~FdCloser() { close(fd); }
	} closer{fd};
	struct stat info;
	if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
		return Fail(error, "cannot read " + path);
	const uint64_t size = uint64_t(info.st_size);
	bool readFailed = false;
	auto read = [fd, &readFailed](uint64_t offset, uint64_t length, std::vector<uint8_t>* bytes) {
		readFailed = !ReadFully(fd, offset, length, bytes);
		return !readFailed;
	};

	std::vector<uint8_t> magic;
	uint64_t start;
	// Where the container must end: the file's end, or its section's.
	uint64_t end = size;
	if (size >= 4 && read(0, 4, &magic) && memcmp(magic.data(), "RS\0\0", 4) == 0) {
		start = 4;
	} else {
		ElfEnd elf;
		const bool isElf = !readFailed && ComputeElfEnd(size, read, &elf);
		if (readFailed)
			return Fail(error, "cannot read " + path);
		if (isElf && elf.hasSection) {
			// Linked into the program, the container survives strip; appended, it does not.
			start = elf.sectionOffset;
			end = elf.sectionOffset + elf.sectionSize;
		} else {
			// An end at or past the file's, however large, leaves nothing after it.
			if (!isElf || elf.end >= size || RoundUp(elf.end, elf.alignment) >= size)
				return Fail(error, "no resources in " + path);
			start = RoundUp(elf.end, elf.alignment);
		}
	}
	// Only what the container declares is read, and only up to a sane size: its start first,
	// which is enough to tell its length. A section is no exception: its header may say more.
	const uint64_t tail = end - start;
	const uint64_t headSize = std::min<uint64_t>(
		tail, uint64_t(kIndexOffset) + IndexSectionSize(kMaxResources) + kUnknownSectionSize);
	std::vector<uint8_t> container;
	if (!read(start, headSize, &container))
		return Fail(error, "cannot read " + path);
	const uint64_t declared = DeclaredContainerSize(container);
	if (declared > kMaxContainerSize)
		return Fail(error, "resources in " + path + " declare more than 64 MiB");
	if (declared > headSize) {
		std::vector<uint8_t> rest;
		if (!read(start + headSize, std::min(declared, tail) - headSize, &rest))
			return Fail(error, "cannot read " + path);
		container.insert(container.end(), rest.begin(), rest.end());
	} else if (declared > 0) {
		container.resize(size_t(declared));
	}
	return ReadResourceContainer(container.data(), container.size(), out, error);
}

bool AppendResourcesToElf(
	const std::string& path, const std::vector<Resource>& resources, std::string* error)
{
	std::vector<uint8_t> file;
	if (!ReadWholeFile(path, &file))
		return Fail(error, "cannot read " + path);
	ElfEnd elf;
	if (!ComputeElfEnd(file, &elf))
		return Fail(error, path + " is not an ELF file");
	if (elf.end > file.size())
		return Fail(error, path + " is truncated");

	// Whatever follows the ELF data is an earlier container: replace it, so that appending
	// twice leaves one.
	std::vector<uint8_t> tail(RoundUp(elf.end, elf.alignment) - elf.end, 0);
	std::vector<uint8_t> container = WriteResourceContainer(resources);
	tail.insert(tail.end(), container.begin(), container.end());

	int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC);
	if (fd < 0)
		return Fail(error, "cannot open " + path + ": " + strerror(errno));
	bool ok = ftruncate(fd, off_t(elf.end)) == 0;
	size_t written = 0;
	while (ok && written < tail.size()) {
		ssize_t n =
			pwrite(fd, tail.data() + written, tail.size() - written, off_t(elf.end + written));
		if (n < 0 && errno == EINTR)
			continue;
		ok = n > 0;
		if (ok)
			written += size_t(n);
	}
	std::string reason = ok ? std::string() : std::string(strerror(errno));
	if (close(fd) != 0 && ok) {
		ok = false;
		reason = strerror(errno);
	}
	if (!ok)
		return Fail(error, "cannot write " + path + ": " + reason);
	return true;
}

std::vector<uint8_t> WriteResourceFile(const std::vector<Resource>& resources)
{
	std::vector<uint8_t> bytes = {0x52, 0x53, 0x00, 0x00};
	std::vector<uint8_t> container = WriteResourceContainer(resources);
	bytes.insert(bytes.end(), container.begin(), container.end());
	return bytes;
}

const Resource* FindResource(const std::vector<Resource>& resources, uint32_t type, int32_t id)
{
	for (const Resource& resource : resources)
		if (resource.type == type && resource.id == id)
			return &resource;
	return nullptr;
}

}  // namespace kit
