// The game's resources linked into its read-only data: the container byte for byte as rescomp
// writes it, found by the same reader, and still whole after every kind of strip.
#include "app/LaunchResources.h"
#include "storage/ExecutablePath.h"
#include "storage/ResourceFile.h"
#include "TempFolder.h"

#include <Roster.h>

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

std::vector<uint8_t> ReadFile(const std::string& path)
{
	std::ifstream in(path, std::ios::binary);
	return std::vector<uint8_t>(
		std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Runs a command line; true when it exits with 0.
bool RunCommand(const std::vector<std::string>& words)
{
	pid_t child = fork();
	if (child == 0) {
		std::vector<char*> argv;
		for (const std::string& word : words)
			argv.push_back(const_cast<char*>(word.c_str()));
		argv.push_back(nullptr);
		execvp(argv[0], argv.data());
		_exit(127);
	}
	int status = 0;
	waitpid(child, &status, 0);
	return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The bytes of the named section, read with objcopy; empty when there is none.
std::vector<uint8_t> SectionBytes(const std::string& program, const std::string& folder)
{
	std::string out = folder + "/section.bin";
	std::filesystem::remove(out);
	if (!RunCommand({"objcopy", "-O", "binary",
			"--only-section=" + std::string(kit::kResourceSectionName), program, out}))
		return {};
	return ReadFile(out);
}

class ResourceSection : public ::testing::Test {
protected:
	TempFolder fFolder{"section"};
	const std::string fDir = fFolder.Path();
};

TEST_F(ResourceSection, TheGameCarriesTheCompiledContainerWhateverStripDoes)
{
	const std::vector<uint8_t> compiled = ReadFile(MORVAX_RSRC);
	ASSERT_GT(compiled.size(), 4u);
	const std::vector<uint8_t> container(compiled.begin() + 4, compiled.end());
	std::vector<kit::Resource> expected;
	std::string error;
	ASSERT_TRUE(kit::ReadResourceContainer(container.data(), container.size(), &expected, &error))
		<< error;
	ASSERT_GE(expected.size(), 5u);

	const struct {
		const char* name;
		std::vector<std::string> strip;  // empty: as built
	} cases[] = {
		{"as built", {}},
		{"strip-unneeded", {"strip", "--strip-unneeded"}},
		{"strip-all", {"strip", "--strip-all"}},
		{"strip-debug", {"strip", "--strip-debug"}},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.name);
		std::string program = fDir + "/morvax-" + std::to_string(&c - cases);
		std::filesystem::copy_file(MORVAX_EXECUTABLE, program);
		if (!c.strip.empty()) {
			std::vector<std::string> words = c.strip;
			words.push_back(program);
			ASSERT_TRUE(RunCommand(words));
			ASSERT_LT(ReadFile(program).size(), ReadFile(MORVAX_EXECUTABLE).size());
		}
		EXPECT_EQ(SectionBytes(program, fDir), container) << "the same bytes, in the section";

		std::vector<kit::Resource> stored;
		ASSERT_TRUE(kit::ReadExecutableResources(program, &stored, &error)) << error;
		ASSERT_EQ(stored.size(), expected.size());
		for (size_t i = 0; i < expected.size(); i++) {
			EXPECT_EQ(stored[i].type, expected[i].type) << i;
			EXPECT_EQ(stored[i].id, expected[i].id) << i;
			EXPECT_EQ(stored[i].name, expected[i].name) << i;
			EXPECT_EQ(stored[i].data, expected[i].data) << i;
		}

		// What start-up takes from them: the signature, single launch and the icon.
		kit::SetExecutablePathOverride(program);
		std::vector<kit::Resource> own;
		ASSERT_TRUE(kit::ReadOwnResources(&own));
		EXPECT_EQ(kit::ResourceSignature(own), "application/x-vnd.Vek-Morvax");
		EXPECT_EQ(kit::ResourceLaunchFlags(own), uint32_t(B_SINGLE_LAUNCH));
		kit::Surface icon;
		EXPECT_TRUE(kit::LoadAppIcon(&icon));
		kit::SetExecutablePathOverride("");
	}
}

TEST_F(ResourceSection, ASectionOutsideTheFileIsNoSection)
{
	// A copy cut short inside its code: the section headers are gone with the end of the
	// file, and nothing is read from beyond it.
	std::string program = fDir + "/cut";
	std::filesystem::copy_file(MORVAX_EXECUTABLE, program);
	std::filesystem::resize_file(program, std::filesystem::file_size(program) / 2);
	std::vector<kit::Resource> stored;
	std::string error;
	EXPECT_FALSE(kit::ReadExecutableResources(program, &stored, &error));
}

}  // namespace
