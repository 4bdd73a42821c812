// Fuzzes the resource container's reader: any bytes as a program's resource section. Reading
// must never go past them, and whatever it accepts must be what the writer makes of the same
// resources, read back the same.
#include "storage/ResourceFile.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	// A copy of exactly the input's size, so that any read past it is caught.
	std::vector<uint8_t> bytes(data, data + size);
	std::vector<kit::Resource> resources;
	std::string error;
	if (!kit::ReadResourceContainer(bytes.data(), bytes.size(), &resources, &error)) {
		if (error.empty()) {
			fprintf(stderr, "refused without a reason\n");
			abort();
		}
		return 0;
	}

	std::vector<uint8_t> written = kit::WriteResourceContainer(resources);
	std::vector<kit::Resource> again;
	if (!kit::ReadResourceContainer(written.data(), written.size(), &again, &error)) {
		fprintf(stderr, "the writer's own container was refused: %s\n", error.c_str());
		abort();
	}
	bool same = again.size() == resources.size();
	for (size_t i = 0; same && i < again.size(); i++) {
		same = again[i].type == resources[i].type && again[i].id == resources[i].id
			&& again[i].name == resources[i].name && again[i].data == resources[i].data;
	}
	if (!same) {
		fprintf(stderr, "resources read back differently after writing\n");
		abort();
	}
	return 0;
}
