// Single launch: the first start of an executable file holds an abstract Unix socket named
// after the file's device and inode, the user and the display; later starts connect to it and
// ask it to come forward.
//
// The holder answers "DONE" once a window of its own came forward, "NONE" while it has none
// (still opening its display, or ending). A later start that hears "NONE" asks again for a
// while, so a quick double start still ends with one window, then goes on and opens its own
// window; so does one that hears nothing in time (the holder is stopped or hung). A window
// on the screen is the only success a later start reports.
//
// The holder keeps every connection in one poll set, each with a short deadline of its own
// for its request: connections that sit idle or send slowly hold up no real start, and are
// dropped once their time is up.
//
// Supported: one instance per executable file, user and display; relaunch requests checked by
// the caller's user id; a crashed holder (the kernel frees abstract names with the process).
// Not yet: passing arguments or documents to the running instance.
#include "app/SingleLaunch.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

namespace kit {

namespace {

const char kRequest[4] = {'A', 'R', 'E', 'L'};
const char kAnswerCameForward[4] = {'D', 'O', 'N', 'E'};
const char kAnswerNoWindow[4] = {'N', 'O', 'N', 'E'};
// How long the holder waits for a connection's request before it drops it: a later start
// sends it as soon as it is connected.
constexpr int kRequestTimeoutMs = 1000;
// Connections waiting for their request at once, at most.
constexpr size_t kMaxWaitingClients = 32;
// A holder that is running answers within milliseconds; one that says nothing for this long
// is stopped or hung.
constexpr int kAnswerTimeoutMs = 2000;
// How long a later start keeps asking a holder that has no window yet: longer than a normal
// start takes to show its window.
constexpr int kNoWindowWaitMs = 5000;
constexpr int kNoWindowRetryMs = 100;
constexpr int kAttempts = 100;

socklen_t MakeAddress(const std::string& name, sockaddr_un* address)
{
	memset(address, 0, sizeof(*address));
	address->sun_family = AF_UNIX;
	// Abstract namespace: a leading NUL, and no file that a crash could leave behind.
	size_t length = std::min(name.size(), sizeof(address->sun_path) - 1);
	memcpy(address->sun_path + 1, name.data(), length);
	return socklen_t(offsetof(sockaddr_un, sun_path) + 1 + length);
}

bool PeerIsUs(int fd)
{
	ucred credentials;
	socklen_t length = sizeof(credentials);
	return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) == 0
		&& credentials.uid == getuid();
}

// Reads exactly size bytes, giving up after timeoutMs without data.
bool ReadFully(int fd, char* buffer, size_t size, int timeoutMs)
{
	size_t got = 0;
	while (got < size) {
		pollfd waiter = {fd, POLLIN, 0};
		int ready = poll(&waiter, 1, timeoutMs);
		if (ready < 0 && errno == EINTR)
			continue;
		if (ready <= 0)
			return false;
		ssize_t n = recv(fd, buffer + got, size - got, 0);
		if (n < 0 && errno == EINTR)
			continue;
		if (n <= 0)
			return false;
		got += size_t(n);
	}
	return true;
}

bool SendFully(int fd, const char* buffer, size_t size)
{
	size_t sent = 0;
	while (sent < size) {
		ssize_t n = send(fd, buffer + sent, size - sent, MSG_NOSIGNAL);
		if (n < 0 && errno == EINTR)
			continue;
		if (n <= 0)
			return false;
		sent += size_t(n);
	}
	return true;
}

enum class Contact {
	kCameForward,
	kNoWindow,
	kSilent,
	kNobody,
	kStranger
};

// Asks the holder of the name to come forward; kNobody when no one listens.
Contact AskHolder(const sockaddr_un& address, socklen_t length)
{
	int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
	if (fd < 0)
		return Contact::kNobody;
	if (connect(fd, reinterpret_cast<const sockaddr*>(&address), length) != 0) {
		close(fd);
		return Contact::kNobody;
	}
	// Someone else's process squatting on our name is not our running instance.
	if (!PeerIsUs(fd)) {
		close(fd);
		return Contact::kStranger;
	}
	char answer[sizeof(kAnswerCameForward)];
	bool answered = SendFully(fd, kRequest, sizeof(kRequest))
		&& ReadFully(fd, answer, sizeof(answer), kAnswerTimeoutMs);
	close(fd);
	if (!answered)
		return Contact::kSilent;
	if (memcmp(answer, kAnswerCameForward, sizeof(answer)) == 0)
		return Contact::kCameForward;
	return Contact::kNoWindow;
}

// 64-bit FNV-1a: a display's name can be longer than a socket name has room for.
uint64_t HashText(const std::string& text)
{
	uint64_t hash = 0xcbf29ce484222325ull;
	for (unsigned char c : text) {
		hash ^= c;
		hash *= 0x100000001b3ull;
	}
	return hash;
}

}  // namespace

struct SingleLaunch::Impl {
	int listenFd = -1;
	int wakeFds[2] = {-1, -1};
	std::function<bool()> onRelaunch;
	std::thread thread;

	~Impl()
	{
		if (thread.joinable()) {
			char stop = 0;
			while (write(wakeFds[1], &stop, 1) < 0 && errno == EINTR) {
			}
			thread.join();
		}
		for (int fd : {listenFd, wakeFds[0], wakeFds[1]})
			if (fd >= 0)
				close(fd);
	}

	// A connection waiting for its request, each with a deadline of its own, so that idle or
	// slow clients hold up no other start.
	struct Client {
		int fd;
		std::chrono::steady_clock::time_point deadline;
		size_t got = 0;
		char request[sizeof(kRequest)];
	};

	void Serve()
	{
		std::vector<Client> clients;
		std::vector<pollfd> waiters;
		for (;;) {
			waiters.assign({{listenFd, POLLIN, 0}, {wakeFds[0], POLLIN, 0}});
			auto now = std::chrono::steady_clock::now();
			int timeoutMs = -1;
			for (const Client& client : clients) {
				waiters.push_back({client.fd, POLLIN, 0});
				auto left =
					std::chrono::duration_cast<std::chrono::milliseconds>(client.deadline - now)
						.count()
					+ 1;
				int leftMs = int(std::max<long long>(0, left));
				timeoutMs = timeoutMs < 0 ? leftMs : std::min(timeoutMs, leftMs);
			}
			if (poll(waiters.data(), nfds_t(waiters.size()), timeoutMs) < 0 && errno != EINTR)
				break;
			if (waiters[1].revents != 0)
				break;

			// Requests first, in the order their connections came; then the ones whose time
			// is up; then the newcomers.
			now = std::chrono::steady_clock::now();
			std::vector<Client> kept;
			for (size_t i = 0; i < clients.size(); i++) {
				Client& client = clients[i];
				bool done = false;
				if (waiters[i + 2].revents != 0)
					done = _Read(&client);
				if (!done && now >= client.deadline)
					done = true;
				if (done)
					close(client.fd);
				else
					kept.push_back(client);
			}
			clients.swap(kept);
			if ((waiters[0].revents & POLLIN) != 0)
				_Accept(&clients, now);
		}
		for (const Client& client : clients)
			close(client.fd);
	}

	void _Accept(std::vector<Client>* clients, std::chrono::steady_clock::time_point now)
	{
		int fd = accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
		if (fd < 0)
			return;
		// Any local process can connect to an abstract name; only our own user may ask.
		if (!PeerIsUs(fd)) {
			close(fd);
			return;
		}
		// Our own user's connections alone can fill the set; the oldest then makes room.
		if (clients->size() >= kMaxWaitingClients) {
			close(clients->front().fd);
			clients->erase(clients->begin());
		}
		Client client;
		client.fd = fd;
		client.deadline = now + std::chrono::milliseconds(kRequestTimeoutMs);
		clients->push_back(client);
	}

	// Reads what the client sent; true once it is done with (answered, wrong or gone).
	bool _Read(Client* client)
	{
		ssize_t n = recv(
			client->fd, client->request + client->got, sizeof(client->request) - client->got, 0);
		if (n < 0)
			return errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK;
		if (n == 0)
			return true;
		client->got += size_t(n);
		if (client->got < sizeof(client->request))
			return false;
		if (memcmp(client->request, kRequest, sizeof(kRequest)) != 0)
			return true;
		bool cameForward = onRelaunch && onRelaunch();
		SendFully(client->fd, cameForward ? kAnswerCameForward : kAnswerNoWindow,
			sizeof(kAnswerCameForward));
		return true;
	}
};

SingleLaunch::SingleLaunch(std::unique_ptr<Impl> impl) : fImpl(std::move(impl)) {}

SingleLaunch::~SingleLaunch() = default;

bool SingleLaunch::IsHolder() const
{
	return fImpl->listenFd >= 0;
}

std::string SingleLaunch::SocketName(
	const std::string& executablePath, unsigned int uid, const std::string& displayKey)
{
	struct stat info;
	if (stat(executablePath.c_str(), &info) != 0)
		return std::string();
	char name[96];
	snprintf(name, sizeof(name), "kit-single-launch/%u/%llx/%llx/%016llx", uid,
		static_cast<unsigned long long>(info.st_dev), static_cast<unsigned long long>(info.st_ino),
		static_cast<unsigned long long>(HashText(displayKey)));
	return name;
}

std::unique_ptr<SingleLaunch> SingleLaunch::Claim(const std::string& executablePath,
	const std::string& displayKey, std::function<bool()> onRelaunch)
{
	auto impl = std::make_unique<Impl>();
	impl->onRelaunch = std::move(onRelaunch);
	std::string name = SocketName(executablePath, getuid(), displayKey);
	// An executable we cannot identify is not kept to one instance; better than not starting.
	if (name.empty())
		return std::unique_ptr<SingleLaunch>(new SingleLaunch(std::move(impl)));

	sockaddr_un address;
	socklen_t length = MakeAddress(name, &address);
	auto noWindowUntil =
		std::chrono::steady_clock::now() + std::chrono::milliseconds(kNoWindowWaitMs);
	for (int attempt = 0; attempt < kAttempts; attempt++) {
		int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
		if (fd < 0)
			break;
		if (bind(fd, reinterpret_cast<const sockaddr*>(&address), length) == 0) {
			if (listen(fd, 8) != 0 || pipe2(impl->wakeFds, O_CLOEXEC) != 0) {
				close(fd);
				break;
			}
			impl->listenFd = fd;
			Impl* raw = impl.get();
			impl->thread = std::thread([raw] { raw->Serve(); });
			return std::unique_ptr<SingleLaunch>(new SingleLaunch(std::move(impl)));
		}
		int bindError = errno;
		close(fd);
		if (bindError != EADDRINUSE)
			break;
		switch (AskHolder(address, length)) {
			case Contact::kCameForward: return nullptr;
			case Contact::kNoWindow:
				// Not counted as an attempt: the holder is there, only not ready.
				if (std::chrono::steady_clock::now() >= noWindowUntil)
					return std::unique_ptr<SingleLaunch>(new SingleLaunch(std::move(impl)));
				attempt--;
				usleep(kNoWindowRetryMs * 1000);
				break;
			case Contact::kSilent:
			case Contact::kStranger:
				return std::unique_ptr<SingleLaunch>(new SingleLaunch(std::move(impl)));
			case Contact::kNobody:
				// Bound but not listening yet, or just gone: look again shortly.
				usleep(10000);
				break;
		}
	}
	return std::unique_ptr<SingleLaunch>(new SingleLaunch(std::move(impl)));
}

}  // namespace kit
