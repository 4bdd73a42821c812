// RunProbe: the fault probe started from a folder of the test's own, so that the folder holds
// its "Scores.txt", optionally as the user nobody or under a system-call tracer that injects a
// fault; and its report read back one step a line.
#ifndef MORVAX_RELIABILITY_PROBE_RUN_H
#define MORVAX_RELIABILITY_PROBE_RUN_H

#include "ChildProcess.h"

#include <string>
#include <vector>

class TempFolder;

struct ProbeOptions {
	bool asNobody = false;
	// strace's words for a fault: e.g. {"-e", "inject=read:error=EIO"}; empty for none.
	std::vector<std::string> fault;
	// Limits the fault to system calls on this file.
	std::string faultPath;
};

// Options for a plain run, as nobody or as the test's own user.
ProbeOptions AsNobody(bool asNobody);

// Puts a copy of the probe into the folder as "morvax". A copy, not a link: a link into the
// build tree leads nowhere for another user when the clone lies in a folder only its owner
// may enter.
void PlaceProbe(const TempFolder& folder);

// Places the probe unless the folder holds it already, and runs it.
ChildProcess::Result RunProbe(const TempFolder& folder, const std::vector<std::string>& arguments,
	const ProbeOptions& options = {});

// Whether faults can be injected here: strace present and allowed to trace.
bool CanInjectFaults();

// The probe's report for "start", "win" and "reset", one line each.
struct ProbeSteps {
	std::string start;
	std::string win;
	std::string reset;
};

ProbeSteps ReadSteps(const std::string& out);

#endif
