// RunProbe: the fault probe as a child process, copied into the test's folder.
#include "ProbeRun.h"

#include "TempFolder.h"

#include <cstdlib>
#include <filesystem>
#include <sstream>

#include <unistd.h>

namespace fs = std::filesystem;

static const char* kTracer = "/usr/bin/strace";

ProbeOptions AsNobody(bool asNobody)
{
	ProbeOptions options;
	options.asNobody = asNobody;
	return options;
}

void PlaceProbe(const TempFolder& folder)
{
	std::string probe = folder / "morvax";
	fs::copy_file(MORVAX_PROBE, probe, fs::copy_options::overwrite_existing);
	fs::permissions(probe, fs::perms(0755));
}

ChildProcess::Result RunProbe(const TempFolder& folder, const std::vector<std::string>& arguments,
	const ProbeOptions& options)
{
	// The game finds its files beside the name it was started by.
	std::string probe = folder / "morvax";
	if (!fs::exists(fs::symlink_status(probe)))
		PlaceProbe(folder);
	ChildProcess::Options child;
	child.workingDirectory = "/";
	if (!options.fault.empty()) {
		child.argv = {kTracer, "-f", "-qq", "-o", "/dev/null"};
		if (!options.faultPath.empty())
			child.argv.insert(child.argv.end(), {"-P", options.faultPath});
		child.argv.insert(child.argv.end(), options.fault.begin(), options.fault.end());
		// The leak checker cannot run under a tracer; the untraced runs check for leaks.
		const char* sanitizer = getenv("ASAN_OPTIONS");
		child.set.push_back({"ASAN_OPTIONS",
			std::string(sanitizer != nullptr ? sanitizer : "") + ":detect_leaks=0"});
	}
	child.argv.push_back(probe);
	child.argv.insert(child.argv.end(), arguments.begin(), arguments.end());
	child.asNobody = options.asNobody;
	return ChildProcess::Run(child);
}

bool CanInjectFaults()
{
	if (access(kTracer, X_OK) != 0)
		return false;
	ChildProcess::Options child;
	child.argv = {kTracer, "-qq", "-o", "/dev/null", "-e", "inject=getpid:retval=42", "/bin/true"};
	return ChildProcess::Run(child).status == 0;
}

ProbeSteps ReadSteps(const std::string& out)
{
	ProbeSteps steps;
	std::istringstream lines(out);
	std::getline(lines, steps.start);
	std::getline(lines, steps.win);
	std::getline(lines, steps.reset);
	return steps;
}
