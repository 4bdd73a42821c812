// Single launch: one instance per executable file and display, asked to come forward by later
// starts; a holder with no window, or none that answers, does not stop them.
#include "app/SingleLaunch.h"
#include "ChildProcess.h"
#include "display/DisplayKey.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

const std::string kDisplay = "x11=:7;wayland=";

class StorageSingleLaunch : public ::testing::Test {
protected:
	void SetUp() override
	{
		// Two distinct files, and two more names for the first one.
		std::ofstream(fDir + "/app") << "first";
		std::ofstream(fDir + "/copy") << "first";
		std::filesystem::create_symlink(fDir + "/app", fDir + "/link");
		std::filesystem::create_hard_link(fDir + "/app", fDir + "/hard");
	}

	// Claims path in a child process; true when the child got to run (the claim, or none to
	// be had from a holder that brought nothing forward).
	static bool ClaimInChild(const std::string& path, const std::string& display = kDisplay)
	{
		std::optional<int> status = ChildProcess::RunInChild([&path, &display] {
			std::unique_ptr<kit::SingleLaunch> claim =
				kit::SingleLaunch::Claim(path, display, nullptr);
			return claim != nullptr ? 1 : 0;
		});
		EXPECT_TRUE(status == 0 || status == 1) << status.value_or(-1);
		return status == 1;
	}

	// Forks a child that runs hold, reports over a pipe whether it held ('y' or 'n') and
	// then waits to be killed with *child; *answer is what it reported.
	static void HoldInChild(
		const std::function<bool()>& hold, std::unique_ptr<ChildProcess>* child, char* answer)
	{
		int ready[2];
		ASSERT_EQ(pipe(ready), 0);
		*child = std::make_unique<ChildProcess>([&] {
			char byte = hold() ? 'y' : 'n';
			if (write(ready[1], &byte, 1) != 1)
				return 2;
			pause();
			return 0;
		});
		close(ready[1]);
		*answer = 0;
		ASSERT_EQ(read(ready[0], answer, 1), 1);
		close(ready[0]);
	}

	// The abstract socket address of name; its length.
	static socklen_t AbstractAddress(const std::string& name, sockaddr_un* address)
	{
		*address = {};
		address->sun_family = AF_UNIX;
		memcpy(address->sun_path + 1, name.data(), name.size());
		return socklen_t(offsetof(sockaddr_un, sun_path) + 1 + name.size());
	}

	TempFolder fFolder{"launch"};
	const std::string fDir = fFolder.Path();
};

TEST_F(StorageSingleLaunch, LaterStartsOfTheSameFileGiveWay)
{
	std::atomic<int> relaunches{0};
	std::unique_ptr<kit::SingleLaunch> first =
		kit::SingleLaunch::Claim(fDir + "/app", kDisplay, [&relaunches] {
			relaunches++;
			return true;
		});
	ASSERT_NE(first, nullptr);

	const struct {
		const char* name;
		bool claims;
	} cases[] = {
		{"app", false}, {"link", false},  // the same file through a symbolic link
		{"hard", false},  // and through a second name
		{"copy", true},  // a copy elsewhere runs on its own
	};
	int expected = 0;
	for (const auto& c : cases) {
		SCOPED_TRACE(c.name);
		EXPECT_EQ(ClaimInChild(fDir + "/" + c.name), c.claims);
		// The holder has answered before the later start returns.
		if (!c.claims)
			expected++;
		EXPECT_EQ(relaunches.load(), expected);
	}

	// Once given up, the file can be claimed again.
	first.reset();
	EXPECT_TRUE(ClaimInChild(fDir + "/app"));
}

// Connections that never say a word delay no real start, and the holder drops them.
TEST_F(StorageSingleLaunch, IdleConnectionsDoNotStallALaterStart)
{
	std::atomic<int> relaunches{0};
	std::unique_ptr<kit::SingleLaunch> first =
		kit::SingleLaunch::Claim(fDir + "/app", kDisplay, [&relaunches] {
			relaunches++;
			return true;
		});
	ASSERT_NE(first, nullptr);
	sockaddr_un address;
	socklen_t length =
		AbstractAddress(kit::SingleLaunch::SocketName(fDir + "/app", getuid(), kDisplay), &address);
	std::vector<int> idle;
	for (int i = 0; i < 3; i++) {
		int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
		ASSERT_GE(fd, 0);
		ASSERT_EQ(0, connect(fd, reinterpret_cast<const sockaddr*>(&address), length));
		idle.push_back(fd);
	}

	// Answered within the later start's own wait: it gives way instead of opening a window.
	EXPECT_FALSE(ClaimInChild(fDir + "/app"));
	EXPECT_EQ(relaunches.load(), 1);

	for (int fd : idle) {
		pollfd waiter = {fd, POLLIN, 0};
		EXPECT_EQ(1, poll(&waiter, 1, 10000)) << "an idle connection was kept";
		char byte;
		EXPECT_EQ(0, recv(fd, &byte, 1, 0)) << "closed by the holder, with no answer";
		close(fd);
	}
}

TEST_F(StorageSingleLaunch, ACrashedHolderDoesNotBlock)
{
	std::unique_ptr<ChildProcess> holder;
	char byte = 0;
	// The child keeps its claim until it is killed.
	ASSERT_NO_FATAL_FAILURE(HoldInChild(
		[&] {
			return kit::SingleLaunch::Claim(fDir + "/app", kDisplay, [] { return true; }).release()
				!= nullptr;
		},
		&holder, &byte));
	EXPECT_EQ(byte, 'y');

	EXPECT_EQ(kit::SingleLaunch::Claim(fDir + "/app", kDisplay, nullptr), nullptr);
	holder.reset();
	EXPECT_NE(kit::SingleLaunch::Claim(fDir + "/app", kDisplay, nullptr), nullptr);
}

TEST_F(StorageSingleLaunch, RequestsFromAnotherUserAreIgnored)
{
	if (getuid() != 0)
		GTEST_SKIP() << "needs root to act as another user";
	std::atomic<int> relaunches{0};
	std::unique_ptr<kit::SingleLaunch> first =
		kit::SingleLaunch::Claim(fDir + "/app", kDisplay, [&relaunches] {
			relaunches++;
			return true;
		});
	ASSERT_NE(first, nullptr);
	const std::string name = kit::SingleLaunch::SocketName(fDir + "/app", getuid(), kDisplay);
	ASSERT_FALSE(name.empty());

	std::optional<int> status = ChildProcess::RunInChild([&name] {
		if (setgid(65534) != 0 || setuid(65534) != 0)
			return 3;
		sockaddr_un address;
		socklen_t length = AbstractAddress(name, &address);
		int fd = socket(AF_UNIX, SOCK_STREAM, 0);
		if (connect(fd, reinterpret_cast<sockaddr*>(&address), length) != 0)
			return 4;
		if (send(fd, "AREL", 4, MSG_NOSIGNAL) != 4)
			return 0;  // closed on us already: refused
		char answer[4];
		// The holder closes without answering.
		return recv(fd, answer, sizeof(answer), 0) <= 0 ? 0 : 5;
	});
	ASSERT_EQ(status, 0);
	EXPECT_EQ(relaunches.load(), 0);

	// Our own user is still heard.
	EXPECT_FALSE(ClaimInChild(fDir + "/app"));
	EXPECT_EQ(relaunches.load(), 1);
}

TEST_F(StorageSingleLaunch, AStrangerOnTheNameDoesNotStopUs)
{
	if (getuid() != 0)
		GTEST_SKIP() << "needs root to act as another user";
	const std::string name = kit::SingleLaunch::SocketName(fDir + "/app", getuid(), kDisplay);
	std::unique_ptr<ChildProcess> squatter;
	char byte = 0;
	ASSERT_NO_FATAL_FAILURE(HoldInChild(
		[&] {
			if (setgid(65534) != 0 || setuid(65534) != 0)
				_exit(3);
			sockaddr_un address;
			socklen_t length = AbstractAddress(name, &address);
			int fd = socket(AF_UNIX, SOCK_STREAM, 0);
			return bind(fd, reinterpret_cast<sockaddr*>(&address), length) == 0
				&& listen(fd, 4) == 0;
		},
		&squatter, &byte));
	EXPECT_EQ(byte, 'y');

	EXPECT_NE(kit::SingleLaunch::Claim(fDir + "/app", kDisplay, nullptr), nullptr);
	squatter.reset();
}

TEST_F(StorageSingleLaunch, OnlyAWindowBroughtForwardEndsALaterStart)
{
	// What the holder answers, request by request: true once its window came forward.
	const struct {
		const char* name;
		int windowAfter;  // requests answered "no window" first; -1: never a window
		const char* laterDisplay;  // the later start's display, or null for the holder's
		bool laterRuns;
		bool asked;
	} cases[] = {
		{"window at once", 0, nullptr, false, true},
		// A double start: the first one's window shows while the second keeps asking.
		{"window after a while", 3, nullptr, false, true},
		{"never a window", -1, nullptr, true, true},
		{"another display", 0, "x11=:8;wayland=", true, false},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.name);
		std::atomic<int> requests{0};
		std::unique_ptr<kit::SingleLaunch> holder =
			kit::SingleLaunch::Claim(fDir + "/app", kDisplay, [&] {
				int earlier = requests++;
				return c.windowAfter >= 0 && earlier >= c.windowAfter;
			});
		ASSERT_NE(holder, nullptr);
		ASSERT_TRUE(holder->IsHolder());
		EXPECT_EQ(
			ClaimInChild(fDir + "/app", c.laterDisplay != nullptr ? c.laterDisplay : kDisplay),
			c.laterRuns);
		EXPECT_EQ(requests.load() > 0, c.asked);
		if (c.windowAfter < 0) {
			EXPECT_GT(requests.load(), 1) << "asked again before going on";
		}
	}
}

// SIGSTOP reaches the other process's threads a little later: a thread already serving a request
// would still answer it. True once every thread of the process is stopped.
static bool WaitUntilStopped(pid_t pid)
{
	namespace fs = std::filesystem;
	for (int tries = 0; tries < 2000; tries++) {
		bool allStopped = true;
		std::error_code error;
		for (const auto& task :
			fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
			std::ifstream stat(task.path() / "stat");
			std::string line;
			std::getline(stat, line);
			// The state follows the command's closing parenthesis.
			size_t close = line.rfind(')');
			char state =
				close != std::string::npos && close + 2 < line.size() ? line[close + 2] : '?';
			if (state != 't' && state != 'T') {
				allStopped = false;
				break;
			}
		}
		if (allStopped && !error)
			return true;
		usleep(1000);
	}
	return false;
}

TEST_F(StorageSingleLaunch, AStoppedHolderDoesNotStopALaterStart)
{
	std::unique_ptr<ChildProcess> holder;
	char byte = 0;
	ASSERT_NO_FATAL_FAILURE(HoldInChild(
		[&] {
			return kit::SingleLaunch::Claim(fDir + "/app", kDisplay, [] { return true; }).release()
				!= nullptr;
		},
		&holder, &byte));
	EXPECT_EQ(byte, 'y');
	EXPECT_FALSE(ClaimInChild(fDir + "/app")) << "a running holder comes forward";

	// Stopped, it cannot answer: the later start goes on, holding nothing.
	holder->Kill(SIGSTOP);
	ASSERT_TRUE(WaitUntilStopped(holder->Pid()));
	std::unique_ptr<kit::SingleLaunch> later =
		kit::SingleLaunch::Claim(fDir + "/app", kDisplay, nullptr);
	ASSERT_NE(later, nullptr);
	EXPECT_FALSE(later->IsHolder());
	holder.reset();
}

TEST(DisplayKey, NamesOfOneDisplayGiveOneKey)
{
	const struct {
		const char* x11;
		const char* wayland;
		const char* runtime;
		const char* sameAs;  // the DISPLAY of the reference, with no Wayland
		bool same;
	} cases[] = {
		{":0", nullptr, nullptr, ":0", true},
		{":0.0", nullptr, nullptr, ":0", true},
		{"unix:0.1", nullptr, nullptr, ":0", true},
		{":1", nullptr, nullptr, ":0", false},
		{"otherhost:0", nullptr, nullptr, ":0", false},
		{"localhost:10.0", nullptr, nullptr, "localhost:10", true},
		{nullptr, nullptr, nullptr, ":0", false},
		{":0", "wayland-0", "/run/user/1000", ":0", false},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(std::string(c.x11 != nullptr ? c.x11 : "(none)") + " "
			+ (c.wayland != nullptr ? c.wayland : ""));
		EXPECT_EQ(kit::DisplayKeyFrom(c.x11, c.wayland, c.runtime)
				== kit::DisplayKeyFrom(c.sameAs, nullptr, nullptr),
			c.same);
	}
	// A Wayland socket named relative to the runtime folder is the same as its full path.
	EXPECT_EQ(kit::DisplayKeyFrom(nullptr, "wayland-0", "/run/user/1000"),
		kit::DisplayKeyFrom(nullptr, "/run/user/1000/wayland-0", "/elsewhere"));
	EXPECT_NE(kit::DisplayKeyFrom(nullptr, "wayland-0", "/run/user/1000"),
		kit::DisplayKeyFrom(nullptr, "wayland-0", "/run/user/1001"));
}

}  // namespace
