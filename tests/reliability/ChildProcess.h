// RunChild: runs a program to its end with a changed environment, optionally as the user
// nobody, and collects its exit status and what it printed.
#ifndef MORVAX_RELIABILITY_CHILD_PROCESS_H
#define MORVAX_RELIABILITY_CHILD_PROCESS_H

#include <string>
#include <utility>
#include <vector>

struct ChildOptions {
	std::vector<std::string> argv;
	std::vector<std::string> unset;                          // variables taken away
	std::vector<std::pair<std::string, std::string>> set;    // variables given
	std::string folder = "/";                                // the working folder
	bool asNobody = false;                                   // through setpriv
	int giveUpSeconds = 60;                                  // a hung child is killed
};

struct ChildResult {
	int status = -1;  // the exit status, or 128 plus the signal that ended it
	std::string out;
	std::string err;
};

ChildResult RunChild(const ChildOptions& options);

#endif
