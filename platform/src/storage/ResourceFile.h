// Reads and writes the platform's x86 resource container, stand-alone or appended to an ELF file.
#ifndef KIT_STORAGE_RESOURCE_FILE_H
#define KIT_STORAGE_RESOURCE_FILE_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kit {

struct Resource {
	uint32_t type = 0;  // four characters, e.g. 'MIMS'
	int32_t id = 0;
	std::string name;
	std::vector<uint8_t> data;
};

// The container's bytes for these resources, in the order given.
std::vector<uint8_t> WriteResourceContainer(const std::vector<Resource>& resources);
// A stand-alone resource file: the four magic bytes "RS\0\0", then the container.
std::vector<uint8_t> WriteResourceFile(const std::vector<Resource>& resources);
// The info table's checksum: the bytes summed as big-endian 32-bit groups, a short last
// group counting as the number its bytes make.
uint32_t ResourceChecksum(const uint8_t* bytes, size_t size);
// Parses a container; false with a reason when it is malformed.
bool ReadResourceContainer(
	const uint8_t* bytes, size_t size, std::vector<Resource>* out, std::string* error);
// Where the container of an ELF file starts (the end of its ELF data, aligned), or -1.
int64_t FindElfResourceOffset(const std::vector<uint8_t>& file);
// The ELF section that carries a program's container when it is linked in at build time
// (the container's bytes exactly, as a stand-alone file holds them after its magic).
constexpr const char kResourceSectionName[] = ".kit.resources";
// The resources of the ELF file at path: those of its resource section, else those appended
// after its ELF data (or those of a stand-alone resource file); false when there are none or
// they are broken.
bool ReadExecutableResources(
	const std::string& path, std::vector<Resource>* out, std::string* error);
// Puts the container after the ELF file's own data, in place of any container already there.
bool AppendResourcesToElf(
	const std::string& path, const std::vector<Resource>& resources, std::string* error);
const Resource* FindResource(const std::vector<Resource>& resources, uint32_t type, int32_t id);

}  // namespace kit

#endif
