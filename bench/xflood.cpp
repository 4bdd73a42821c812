// xflood: floods a running program's X display with input through XTest, as a stuck key or a
// hostile client would, and measures the program from outside: its resident memory before,
// at the peak and after the flood, and how long after the flood Ctrl+Q takes to end it.
// Prints one "name=value" line a figure.
//
// Usage: xflood PID SECONDS keys|mixed   (DISPLAY names the X server; the program's window
//   must have the keyboard, as it does alone on Xvfb)
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>

namespace {

// VmRSS of the process in MiB, or -1 once it is gone.
double ResidentMiB(pid_t pid)
{
	std::ifstream status("/proc/" + std::to_string(pid) + "/status");
	std::string line;
	while (std::getline(status, line)) {
		if (line.rfind("VmRSS:", 0) == 0)
			return std::strtod(line.c_str() + 6, nullptr) / 1024.0;
	}
	return -1;
}

bool Alive(pid_t pid)
{
	std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
	std::string text;
	std::getline(stat, text);
	// A zombie has ended: its parent has not reaped it yet.
	size_t close = text.rfind(')');
	return !text.empty() && close != std::string::npos && close + 2 < text.size()
		&& text[close + 2] != 'Z';
}

}  // namespace

int main(int argc, char** argv)
{
	if (argc != 4) {
		fprintf(stderr, "usage: xflood PID SECONDS keys|mixed\n");
		return 2;
	}
	pid_t pid = (pid_t)atoi(argv[1]);
	double seconds = atof(argv[2]);
	bool mixed = strcmp(argv[3], "mixed") == 0;
	Display* display = XOpenDisplay(nullptr);
	if (display == nullptr) {
		fprintf(stderr, "xflood: cannot open the display\n");
		return 2;
	}
	KeyCode right = XKeysymToKeycode(display, XK_Right);
	KeyCode left = XKeysymToKeycode(display, XK_Left);
	KeyCode control = XKeysymToKeycode(display, XK_Control_L);
	KeyCode q = XKeysymToKeycode(display, XK_q);
	int screen = DefaultScreen(display);

	double before = ResidentMiB(pid);
	double peak = before;
	long sent = 0;
	auto start = std::chrono::steady_clock::now();
	auto end = start + std::chrono::duration<double>(seconds);
	auto nextSample = start;
	while (std::chrono::steady_clock::now() < end) {
		for (int i = 0; i < 100; i++, sent++) {
			KeyCode key = sent % 2 == 0 ? right : left;
			XTestFakeKeyEvent(display, key, True, 0);
			XTestFakeKeyEvent(display, key, False, 0);
			if (mixed) {
				XTestFakeMotionEvent(
					display, screen, 100 + int(sent % 600), 120 + int(sent % 500), 0);
			}
		}
		XFlush(display);
		auto now = std::chrono::steady_clock::now();
		if (now >= nextSample) {
			double resident = ResidentMiB(pid);
			if (resident > peak)
				peak = resident;
			nextSample = now + std::chrono::milliseconds(100);
		}
	}
	XSync(display, False);
	auto flooded = std::chrono::steady_clock::now();
	double after = ResidentMiB(pid);
	if (after > peak)
		peak = after;

	XTestFakeKeyEvent(display, control, True, 0);
	XTestFakeKeyEvent(display, q, True, 0);
	XTestFakeKeyEvent(display, q, False, 0);
	XTestFakeKeyEvent(display, control, False, 0);
	XSync(display, False);
	auto limit = flooded + std::chrono::seconds(120);
	while (Alive(pid) && std::chrono::steady_clock::now() < limit)
		std::this_thread::sleep_for(std::chrono::milliseconds(5));
	bool ended = !Alive(pid);
	auto answered = std::chrono::steady_clock::now();
	using ms = std::chrono::duration<double, std::milli>;
	printf("inputs=%ld\n", sent * (mixed ? 3 : 2));
	printf("inputs_per_second=%.0f\n",
		double(sent * (mixed ? 3 : 2)) / ms(flooded - start).count() * 1000.0);
	printf("resident_before_mib=%.1f\nresident_peak_mib=%.1f\nresident_after_mib=%.1f\n", before,
		peak, after);
	printf("quit_ms=%s%.0f\n", ended ? "" : ">", ms(answered - flooded).count());
	XCloseDisplay(display);
	return ended ? 0 : 1;
}
