// Single launch: one running instance per executable file, user and display.
#ifndef KIT_APP_SINGLE_LAUNCH_H
#define KIT_APP_SINGLE_LAUNCH_H

#include <functional>
#include <memory>
#include <string>

namespace kit {

class SingleLaunch {
public:
	// Claims the executable on this display for this process. If another process already
	// holds it and comes to the front, returns null; the caller then exits with status 0. A
	// holder that has no window to bring forward (still starting, or ending), or that does
	// not answer in time (stopped, hung), does not stop this start: it gets an object that
	// holds nothing and opens its own window.
	// onRelaunch runs (on a thread of the kit's) whenever a later start asks this one to
	// come forward; it returns whether a window came forward.
	static std::unique_ptr<SingleLaunch> Claim(const std::string& executablePath,
		const std::string& displayKey, std::function<bool()> onRelaunch);
	~SingleLaunch();

	// True when this process holds the name (others ask it to come forward).
	bool IsHolder() const;

	// The abstract socket name that stands for one executable file of one user on one
	// display.
	static std::string SocketName(
		const std::string& executablePath, unsigned int uid, const std::string& displayKey);

	struct Impl;

private:
	explicit SingleLaunch(std::unique_ptr<Impl> impl);
	std::unique_ptr<Impl> fImpl;
};

}  // namespace kit

#endif
