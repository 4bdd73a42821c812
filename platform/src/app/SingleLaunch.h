// Single launch: one running instance per executable file.
#ifndef KIT_APP_SINGLE_LAUNCH_H
#define KIT_APP_SINGLE_LAUNCH_H

#include <functional>
#include <memory>
#include <string>

namespace kit {

class SingleLaunch {
public:
	// Claims the executable for this process. If another process already holds it, asks that
	// one to come to the front and returns null; the caller then exits with status 0.
	// onRelaunch runs (on a thread of the kit's) whenever a later start asks this one to
	// come forward.
	static std::unique_ptr<SingleLaunch> Claim(const std::string& executablePath,
		std::function<void()> onRelaunch);
	~SingleLaunch();

	// The abstract socket name that stands for one executable file of one user.
	static std::string SocketName(const std::string& executablePath, unsigned int uid);

	struct Impl;

private:
	explicit SingleLaunch(std::unique_ptr<Impl> impl);
	std::unique_ptr<Impl> fImpl;
};

}  // namespace kit

#endif
