// Compositor: a private headless sway for one test or benchmark, with grim, wtype, wayvnc and a
// virtual keyboard of its own.
#include "Compositor.h"

#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace {

constexpr int kStartMs = 10000;
constexpr int kPollMs = 25;

// Every way to a display the developer's own session could lend.
const std::vector<std::string> kDisplays = {"DISPLAY", "WAYLAND_DISPLAY", "WAYLAND_SOCKET",
	"SDL_VIDEODRIVER", "SWAYSOCK", "XDG_RUNTIME_DIR", "XDG_ACTIVATION_TOKEN"};

bool ReadFully(int fd, void* data, size_t size)
{
	auto bytes = static_cast<char*>(data);
	size_t got = 0;
	while (got < size) {
		ssize_t n = recv(fd, bytes + got, size - got, 0);
		if (n <= 0)
			return false;
		got += size_t(n);
	}
	return true;
}

bool WriteFully(int fd, const void* data, size_t size)
{
	return send(fd, data, size, MSG_NOSIGNAL) == ssize_t(size);
}

}  // namespace

Compositor::Compositor()
{
	namespace fs = std::filesystem;
	fAsNobody = geteuid() == 0;
	fRuntime = fFolder / "run";
	std::error_code error;
	fs::create_directory(fRuntime, error);
	// The folder must let the compositor's user through; its runtime folder is its own.
	chmod(fFolder.Path().c_str(), 0755);
	chmod(fRuntime.c_str(), 0700);
	{
		std::ofstream config(fFolder / "sway.conf");
		// The pointer's arrow is drawn into the output's pixels: hidden once it rests, so
		// that screenshots show the window alone.
		config << "xwayland disable\n"
			   << "seat * hide_cursor 100\n"
			   // A window that asks to be activated gets the focus, as on most desktops.
			   << "focus_on_window_activation focus\n"
			   << "output HEADLESS-1 resolution " << kWidth * kScale << "x" << kHeight * kScale
			   << " scale " << kScale << "\n";
	}
	chmod((fFolder / "sway.conf").c_str(), 0644);
	if (!GiveAway(fRuntime)) {
		fError = "cannot give " + fRuntime + " to the user nobody";
		return;
	}
	ChildProcess::Options options = Session({"sway", "-c", fFolder / "sway.conf"});
	options.set.erase(options.set.begin());  // no WAYLAND_DISPLAY: sway makes it
	options.set.emplace_back("WLR_BACKENDS", "headless");
	options.set.emplace_back("WLR_LIBINPUT_NO_DEVICES", "1");
	options.set.emplace_back("WLR_RENDERER", "pixman");
	options.stderrPath = fFolder / "sway.log";
	fSway = std::make_unique<ChildProcess>(options);
	if (!fSway->IsStarted()) {
		fError = "sway could not be started";
		return;
	}
	auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kStartMs);
	while (fSocket.empty() || fIpc.empty()) {
		for (const auto& entry : fs::directory_iterator(fRuntime, error)) {
			std::string name = entry.path().filename().string();
			if (name.rfind("wayland-", 0) == 0 && name.find('.') == std::string::npos)
				fSocket = name;
			if (name.rfind("sway-ipc.", 0) == 0)
				fIpc = entry.path().string();
		}
		if (!fSway->IsRunning()) {
			fError = "sway ended at start (see " + (fFolder / "sway.log") + ")";
			return;
		}
		if (std::chrono::steady_clock::now() > deadline) {
			fError = "sway made no socket in time (see " + (fFolder / "sway.log") + ")";
			return;
		}
		std::this_thread::sleep_for(std::chrono::milliseconds(kPollMs));
	}
	// Ready once it answers on its IPC socket.
	while (Run({"swaymsg", "-t", "get_version"}).status != 0) {
		if (std::chrono::steady_clock::now() > deadline) {
			fError = "sway did not answer in time";
			return;
		}
		std::this_thread::sleep_for(std::chrono::milliseconds(kPollMs));
	}
	if (!_StartVnc())
		fError = "wayvnc did not start (see " + (fFolder / "wayvnc.log") + ")";
}

Compositor::~Compositor()
{
	fKeyboard.reset();
	if (fVncFd >= 0)
		close(fVncFd);
	fVnc.reset();
	fSway.reset();
}

ChildProcess::Options Compositor::Session(const std::vector<std::string>& argv) const
{
	ChildProcess::Options options;
	options.argv = argv;
	options.unset = kDisplays;
	options.set = {{"WAYLAND_DISPLAY", fSocket}, {"XDG_RUNTIME_DIR", fRuntime}, {"HOME", fRuntime}};
	if (!fIpc.empty())
		options.set.emplace_back("SWAYSOCK", fIpc);
	options.asNobody = fAsNobody;
	return options;
}

ChildProcess::Result Compositor::Run(const std::vector<std::string>& argv, int timeoutMs) const
{
	return ChildProcess::Run(Session(argv), timeoutMs);
}

bool Compositor::GiveAway(const std::string& path) const
{
	if (!fAsNobody)
		return true;
	ChildProcess::Options options;
	options.argv = {"chown", "-R", "nobody:nogroup", path};
	return ChildProcess::Run(options).status == 0;
}

std::optional<Compositor::Window> Compositor::Find(const std::string& appId) const
{
	// The content's place: the container's, plus where the window lies inside it.
	ChildProcess::Result tree = Run({"sh", "-c",
		"swaymsg -t get_tree | jq -r '[.. | objects | select(.app_id? == \"" + appId
			+ "\")] | .[0] | select(. != null) | \"\\(.type) \\(.border) \\(.rect.x + .window_rect.x) "
			  "\\(.rect.y + .window_rect.y) \\(.window_rect.width) \\(.window_rect.height) "
			  "\\(.pid) \\(.focused)\"'"});
	if (tree.status != 0 || tree.out.empty())
		return std::nullopt;
	std::istringstream line(tree.out);
	Window window;
	if (!(line >> window.type >> window.border >> window.x >> window.y >> window.width
			>> window.height >> window.pid))
		return std::nullopt;
	std::string focused;
	line >> focused;
	window.focused = focused == "true";
	return window;
}

bool Compositor::Capture(
	int x, int y, int width, int height, std::vector<uint32_t>* pixels, int scale) const
{
	std::string file = fRuntime + "/capture.ppm";
	std::ostringstream geometry;
	geometry << x << "," << y << " " << width << "x" << height;
	if (Run({"grim", "-t", "ppm", "-g", geometry.str(), file}).status != 0)
		return false;
	std::ifstream in(file, std::ios::binary);
	std::string magic;
	int w = 0, h = 0, maximum = 0;
	in >> magic >> w >> h >> maximum;
	in.get();
	if (!in || magic != "P6" || maximum != 255 || w != width * scale || h != height * scale)
		return false;
	std::vector<unsigned char> bytes(size_t(w) * size_t(h) * 3);
	in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(bytes.size()));
	if (!in)
		return false;
	pixels->resize(size_t(w) * size_t(h));
	for (size_t i = 0; i < pixels->size(); i++) {
		(*pixels)[i] =
			(uint32_t(bytes[3 * i]) << 16) | (uint32_t(bytes[3 * i + 1]) << 8) | bytes[3 * i + 2];
	}
	std::filesystem::remove(file);
	return true;
}

bool Compositor::Type(const std::vector<std::string>& args) const
{
	std::vector<std::string> argv = {"wtype"};
	argv.insert(argv.end(), args.begin(), args.end());
	return Run(argv).status == 0;
}

bool Compositor::_StartVnc()
{
	// wayvnc makes a virtual keyboard and pointer on the seat and moves the pointer as its
	// clients ask. Its keyboard keeps the seat's keyboard in place between two runs of wtype,
	// whose keys would otherwise come with the keyboard's arrival, as keys held at once.
	fVncSocket = fRuntime + "/vnc.sock";
	ChildProcess::Options options = Session({"wayvnc", "-u", fVncSocket});
	options.stderrPath = fFolder / "wayvnc.log";
	fVnc = std::make_unique<ChildProcess>(options);
	auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kStartMs);
	while (!std::filesystem::exists(fVncSocket)) {
		if (!fVnc->IsRunning() || std::chrono::steady_clock::now() > deadline)
			return false;
		std::this_thread::sleep_for(std::chrono::milliseconds(kPollMs));
	}
	return true;
}

bool Compositor::_ConnectPointer()
{
	if (fVncFd >= 0)
		return true;
	int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
	sockaddr_un address = {};
	address.sun_family = AF_UNIX;
	std::strncpy(address.sun_path, fVncSocket.c_str(), sizeof(address.sun_path) - 1);
	if (fd < 0 || connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
		if (fd >= 0)
			close(fd);
		return false;
	}
	fVncFd = fd;
	// RFB 3.8: the version both ways, security type None, a shared session, then the
	// server's size and name, which are not needed.
	char version[12];
	if (!ReadFully(fVncFd, version, sizeof(version)) || !WriteFully(fVncFd, "RFB 003.008\n", 12))
		return false;
	unsigned char count = 0;
	if (!ReadFully(fVncFd, &count, 1) || count == 0)
		return false;
	std::vector<unsigned char> types(count);
	if (!ReadFully(fVncFd, types.data(), count))
		return false;
	const unsigned char none = 1;
	uint32_t result = 1;
	if (!WriteFully(fVncFd, &none, 1) || !ReadFully(fVncFd, &result, 4) || result != 0)
		return false;
	const unsigned char shared = 1;
	unsigned char init[24];
	if (!WriteFully(fVncFd, &shared, 1) || !ReadFully(fVncFd, init, sizeof(init)))
		return false;
	uint32_t nameLength = (uint32_t(init[20]) << 24) | (uint32_t(init[21]) << 16)
		| (uint32_t(init[22]) << 8) | init[23];
	std::vector<char> name(nameLength);
	return ReadFully(fVncFd, name.data(), nameLength);
}

bool Compositor::_SendPointer(int mask, int x, int y)
{
	// A PointerEvent, in the output's pixels.
	const int px = x * kScale;
	const int py = y * kScale;
	unsigned char event[6] = {5, (unsigned char)mask, (unsigned char)(px >> 8),
		(unsigned char)(px & 0xff), (unsigned char)(py >> 8), (unsigned char)(py & 0xff)};
	return WriteFully(fVncFd, event, sizeof(event));
}

bool Compositor::MovePointer(int x, int y)
{
	return _ConnectPointer() && _SendPointer(0, x, y);
}

bool Compositor::Click(int x, int y)
{
	if (!MovePointer(x, y))
		return false;
	std::this_thread::sleep_for(std::chrono::milliseconds(50));
	bool sent = _SendPointer(1, x, y);
	std::this_thread::sleep_for(std::chrono::milliseconds(50));
	return sent && _SendPointer(0, x, y);
}

bool Compositor::Key(uint32_t keysym, bool down)
{
	if (fKeyboard == nullptr)
		fKeyboard = std::make_unique<VirtualKeyboard>(fRuntime + "/" + fSocket);
	return fKeyboard->Error().empty() && fKeyboard->Key(keysym, down);
}

void Compositor::Kill()
{
	if (fSway != nullptr)
		fSway->Kill(SIGKILL);
}
