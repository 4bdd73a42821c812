// The inside of a BAlert: its laid-out text and buttons, and what Go() waits on.
#include "interface/AlertData.h"

#include "app/AppContext.h"
#include "interface/Inside.h"
#include "interface/WindowPort.h"
#include "render/FontEngine.h"
#include "support/Utf8.h"

#include <Application.h>
#include <OS.h>
#include <Window.h>

#include <algorithm>
#include <cmath>

namespace kit {

namespace {

constexpr int32 kSpacing = 6;
// The icon covers x 18 to 49, so the text starts at 18 + 32 - 1 + 6 = 55.
constexpr int32 kTextLeft = AlertData::kIconLeft + AlertData::kIconSize - 1 + kSpacing;
constexpr int32 kUsualButtonWidth = 60;
constexpr int32 kButtonPadding = 10;  // each side of a label
constexpr int32 kButtonGap = 10;  // leaves room for the default ring between buttons

// Measured at the size AlertView sets before it draws; a different size there would make the
// wrapping and the button widths wrong.
float Width(const std::string& text)
{
	return AppFonts().StringWidth(text.data(), int32_t(text.size()), AlertData::kFontSize);
}

// Where the character that starts at pos ends.
size_t NextCharacter(const std::string& text, size_t pos)
{
	auto start = reinterpret_cast<const unsigned char*>(text.data());
	const unsigned char* p = start + pos;
	char32_t character;
	// The cutting loop in WrapParagraph ends only because this moves p on by at least one byte.
	DecodeUtf8(&p, start + text.size(), &character);
	return size_t(p - start);
}

// Appends to lines, which may already hold earlier paragraphs. Runs of spaces collapse: "a  b"
// gives an empty word between the two spaces, which is skipped, so the line reads "a b".
void WrapParagraph(const std::string& paragraph, float width, std::vector<std::string>& lines)
{
	std::string line;
	size_t first = lines.size();
	size_t pos = 0;
	while (pos < paragraph.size()) {
		size_t end = paragraph.find(' ', pos);
		if (end == std::string::npos)
			end = paragraph.size();
		std::string word = paragraph.substr(pos, end - pos);
		pos = end + 1;
		if (word.empty())
			continue;
		std::string candidate = line.empty() ? word : line + " " + word;
		if (Width(candidate) <= width) {
			line = candidate;
			continue;
		}
		// The word did not fit behind the current line, so that line is finished and the word
		// starts a new one.
		if (!line.empty())
			lines.push_back(line);
		line.clear();
		// Cut a word that no line can hold, between whole characters.
		while (Width(word) > width) {
			size_t cut = 0;
			while (cut < word.size()) {
				size_t next = NextCharacter(word, cut);
				// The first character is taken even if it is wider than the line; with a cut of 0
				// the word would never get shorter.
				if (cut > 0 && Width(word.substr(0, next)) > width)
					break;
				cut = next;
			}
			lines.push_back(word.substr(0, cut));
			word.erase(0, cut);
		}
		// The rest of a cut word stays open, so following words can still join it on the same
		// line.
		line = word;
	}
	// An empty paragraph still takes its line.
	if (!line.empty() || lines.size() == first)
		lines.push_back(line);
}

}  // namespace

// Takes the mutex itself, so call it without holding it. Setting released even with no caller
// matters: if the alert is answered between Show() and BeginModal(), Go() sees the flag and does
// not block a window that nobody would release.
void AlertWait::ReleaseCaller()
{
	std::lock_guard<std::mutex> lock(mutex);
	if (released)
		return;
	released = true;
	if (caller != nullptr)
		PortOf(caller).EndModal(alert);
}

// Returns at least one line: empty text gives one empty line, and "a\n" gives "a" and an empty
// line.
std::vector<std::string> AlertData::Wrap(const std::string& text, float width)
{
	std::vector<std::string> lines;
	size_t start = 0;
	while (true) {
		size_t end = text.find('\n', start);
		std::string paragraph =
			text.substr(start, end == std::string::npos ? std::string::npos : end - start);
		WrapParagraph(paragraph, width, lines);
		if (end == std::string::npos)
			break;
		start = end + 1;
	}
	return lines;
}

// BAlert's constructor runs this twice, for the window frame and for the kept data, so equal
// arguments must give equal results. The wait member stays null here; the constructor fills it in.
AlertData AlertData::Compute(const char* text, const char* button0, const char* button1,
	const char* button2, button_width widthMode, alert_type type)
{
	AlertData data;
	data.text = text != nullptr ? text : "";
	data.type = type;

	float ascent = 0, descent = 0, leading = 0;
	AppFonts().GetHeight(kFontSize, &ascent, &descent, &leading);
	data.ascent = ascent;
	data.lineHeight = int32(std::ceil(ascent + descent + leading));

	// Buttons: each at least the usual width, or as the mode asks.
	const char* labels[3] = {button0, button1, button2};
	std::vector<int32> widths;
	// The first null label ends the list, so a button2 given after a null button1 is ignored.
	for (const char* label : labels) {
		if (label == nullptr)
			break;
		data.buttons.push_back(Button{label, BRect()});
		widths.push_back(int32(std::ceil(Width(label))) + 2 * kButtonPadding);
	}
	int32 widest = widths.empty() ? 0 : *std::max_element(widths.begin(), widths.end());
	// Labels 20 and 70 pixels wide start as 40 and 90 with padding. B_WIDTH_AS_USUAL makes them 60
	// and 90, B_WIDTH_FROM_WIDEST 90 and 90, and any other mode leaves them alone.
	for (int32& w : widths) {
		if (widthMode == B_WIDTH_AS_USUAL)
			w = std::max(w, kUsualButtonWidth);
		else if (widthMode == B_WIDTH_FROM_WIDEST)
			w = widest;
	}
	int32 buttonsWidth = 0;
	for (int32 w : widths)
		buttonsWidth += w;
	if (!widths.empty())
		buttonsWidth += kButtonGap * int32(widths.size() - 1);

	// The width is settled before wrapping, which depends on it: buttons can widen the alert, long
	// text only makes it taller. At the minimum of 310 the text gets 310 - 55 - 6 = 249 pixels.
	data.width = std::max(kMinWidth, kTextLeft + buttonsWidth + kDefaultRing + kSpacing);
	data.textLeft = float(kTextLeft);
	data.textTop = float(kSpacing);
	data.lines = Wrap(data.text, float(data.width - kTextLeft - kSpacing));

	int32 textBottom = kSpacing + data.lineHeight * int32(data.lines.size());
	int32 iconBottom = type == B_EMPTY_ALERT ? 0 : kIconTop + kIconSize;
	int32 buttonTop = std::max(textBottom, iconBottom) + kSpacing + kDefaultRing + 1;
	int32 buttonHeight = data.lineHeight + 10;
	int32 right = data.width - 1 - kSpacing - kDefaultRing;
	// Placed from the right edge leftwards. At width 310 the last button ends at x 300; if it is
	// 60 wide it starts at 241, and the next one ends at 241 - 1 - 10 = 230.
	for (size_t i = data.buttons.size(); i-- > 0;) {
		int32 left = right - widths[i] + 1;
		data.buttons[i].frame =
			BRect(float(left), float(buttonTop), float(right), float(buttonTop + buttonHeight - 1));
		right = left - 1 - kButtonGap;
	}
	data.height = buttonTop + buttonHeight + kDefaultRing + kSpacing;
	return data;
}

BRect AlertData::FrameOver(const AlertData& data, const BWindow* caller)
{
	float left = 100;
	float top = 100;
	if (caller != nullptr) {
		BRect frame = caller->Frame();
		// A BRect's right and bottom are inclusive, hence the + 1: a frame from 0 to 639 is 640
		// pixels wide, and a 310 pixel alert over it starts at 165.
		float callerWidth = frame.Width() + 1;
		float callerHeight = frame.Height() + 1;
		left = std::floor(frame.left + (callerWidth - float(data.width)) / 2);
		top = std::floor(frame.top + (callerHeight - float(data.height)) / 2);
		// Never above the window's own top, where its title bar would hide it.
		top = std::max(top, frame.top);
	}
	left = std::max(left, 0.0f);
	top = std::max(top, 0.0f);
	return BRect(left, top, left + float(data.width - 1), top + float(data.height - 1));
}

BWindow* AlertData::CallingWindow()
{
	// With no context there is no window list to search. On null, Go() makes no window
	// modal-blocked and FrameOver() uses its fixed position.
	AppContext* context = AppContext::Current();
	if (context == nullptr)
		return nullptr;
	return context->Windows().FindByThread(find_thread(NULL));
}

}  // namespace kit
