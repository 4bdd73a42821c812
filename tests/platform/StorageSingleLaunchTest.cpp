// Single launch: one instance per executable file, asked to come forward by later starts.
#include "app/SingleLaunch.h"
#include "ChildProcess.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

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

namespace {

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

	// Claims path in a child process; true when the child got the claim.
	static bool ClaimInChild(const std::string& path)
	{
		std::optional<int> status = ChildProcess::RunInChild([&path] {
			std::unique_ptr<kit::SingleLaunch> claim = kit::SingleLaunch::Claim(path, nullptr);
			return claim != nullptr ? 1 : 0;
		});
		EXPECT_TRUE(status == 0 || status == 1) << status.value_or(-1);
		return status == 1;
	}

	// Forks a child that runs hold, reports over a pipe whether it held ('y' or 'n') and
	// then waits to be killed with *child; *answer is what it reported.
	static void HoldInChild(const std::function<bool()>& hold,
		std::unique_ptr<ChildProcess>* child, char* answer)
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
	std::unique_ptr<kit::SingleLaunch> first = kit::SingleLaunch::Claim(fDir + "/app",
		[&relaunches] { relaunches++; });
	ASSERT_NE(first, nullptr);

	const struct {
		const char* name;
		bool claims;
	} cases[] = {
		{"app", false},
		{"link", false},  // the same file through a symbolic link
		{"hard", false},  // and through a second name
		{"copy", true},   // a copy elsewhere runs on its own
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

TEST_F(StorageSingleLaunch, ACrashedHolderDoesNotBlock)
{
	std::unique_ptr<ChildProcess> holder;
	char byte = 0;
	// The child keeps its claim until it is killed.
	ASSERT_NO_FATAL_FAILURE(HoldInChild([&] {
		return kit::SingleLaunch::Claim(fDir + "/app", nullptr).release() != nullptr;
	}, &holder, &byte));
	EXPECT_EQ(byte, 'y');

	EXPECT_EQ(kit::SingleLaunch::Claim(fDir + "/app", nullptr), nullptr);
	holder.reset();
	EXPECT_NE(kit::SingleLaunch::Claim(fDir + "/app", nullptr), nullptr);
}

TEST_F(StorageSingleLaunch, RequestsFromAnotherUserAreIgnored)
{
	if (getuid() != 0)
		GTEST_SKIP() << "needs root to act as another user";
	std::atomic<int> relaunches{0};
	std::unique_ptr<kit::SingleLaunch> first = kit::SingleLaunch::Claim(fDir + "/app",
		[&relaunches] { relaunches++; });
	ASSERT_NE(first, nullptr);
	const std::string name = kit::SingleLaunch::SocketName(fDir + "/app", getuid());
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
	const std::string name = kit::SingleLaunch::SocketName(fDir + "/app", getuid());
	std::unique_ptr<ChildProcess> squatter;
	char byte = 0;
	ASSERT_NO_FATAL_FAILURE(HoldInChild([&] {
		if (setgid(65534) != 0 || setuid(65534) != 0)
			_exit(3);
		sockaddr_un address;
		socklen_t length = AbstractAddress(name, &address);
		int fd = socket(AF_UNIX, SOCK_STREAM, 0);
		return bind(fd, reinterpret_cast<sockaddr*>(&address), length) == 0
			&& listen(fd, 4) == 0;
	}, &squatter, &byte));
	EXPECT_EQ(byte, 'y');

	EXPECT_NE(kit::SingleLaunch::Claim(fDir + "/app", nullptr), nullptr);
	squatter.reset();
}

}  // namespace
