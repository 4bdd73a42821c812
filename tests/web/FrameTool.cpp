// morvax_web_frames: the end-to-end suite's reading of the game's window and its rules model,
// for the browser tests, which hand it the canvas's pixels as raw RGBA files.
//   read FRAME W H S                what the frame shows (see PrintReading)
//   play FRAME W H S X Y AFTER      whether AFTER shows what the rules make of FRAME's board
//                                   after a move at (X, Y)
// W x H are the canvas's pixels, S how many of them make one of the game's.
#include "Board.h"
#include "GameFrame.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

bool LoadFrame(
	const char* path, const char* width, const char* height, const char* scale, GameFrame* frame)
{
	std::ifstream file(path, std::ios::binary);
	std::vector<unsigned char> bytes(
		(std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
	int w = atoi(width);
	int h = atoi(height);
	if (w <= 0 || h <= 0 || bytes.size() != size_t(w) * size_t(h) * 4) {
		fprintf(stderr, "morvax_web_frames: %s is not a %s x %s RGBA frame\n", path, width, height);
		return false;
	}
	std::vector<uint32_t> pixels(size_t(w) * size_t(h));
	for (size_t i = 0; i < pixels.size(); i++)
		pixels[i] = Rgb(bytes[i * 4], bytes[i * 4 + 1], bytes[i * 4 + 2]);
	*frame = GameFrame(w, h, atoi(scale), std::move(pixels));
	return true;
}

// One "name value" line each, then the board's picture.
void PrintReading(const GameFrame& frame)
{
	std::string why;
	printf("title %d\n", frame.IsTitleScreen(&why) ? 1 : 0);
	printf("paused %d\n", frame.IsPausedScreen(&why) ? 1 : 0);
	GameFrame::Reading reading;
	if (!frame.ReadBoard(&reading, &why)) {
		printf("board 0\nwhy %s\n", why.c_str());
		return;
	}
	const Board& board = reading.board;
	printf("board 1\ncursor %d %d\nblocks %d\nfed %d\nhasmove %d\n", reading.cursorX,
		reading.cursorY, board.CountBlocks(), board.FedCount(), board.HasMove() ? 1 : 0);
	for (int y = 0; y < Board::kRows; y++) {
		for (int x = 0; x < Board::kColumns; x++) {
			if (board.CanPlay(x, y))
				printf("playable %d %d %d\n", x, y, board.GroupSize(x, y));
		}
	}
	printf("picture\n%s", board.Picture().c_str());
}

}  // namespace

int main(int argc, char** argv)
{
	std::string command = argc > 1 ? argv[1] : "";
	GameFrame frame;
	if (command == "read" && argc == 6) {
		if (!LoadFrame(argv[2], argv[3], argv[4], argv[5], &frame))
			return 2;
		PrintReading(frame);
		return 0;
	}
	if (command == "play" && argc == 9) {
		GameFrame after;
		if (!LoadFrame(argv[2], argv[3], argv[4], argv[5], &frame)
			|| !LoadFrame(argv[8], argv[3], argv[4], argv[5], &after))
			return 2;
		GameFrame::Reading before;
		GameFrame::Reading now;
		std::string why;
		if (!frame.ReadBoard(&before, &why) || !after.ReadBoard(&now, &why)) {
			printf("unreadable %s\n", why.c_str());
			return 1;
		}
		Board expected = before.board;
		int removed = expected.Play(atoi(argv[6]), atoi(argv[7]));
		if (removed > 0 && expected == now.board) {
			printf("match %d\n", removed);
			return 0;
		}
		printf("differs %d\nexpected\n%sshown\n%s", removed, expected.Picture().c_str(),
			now.board.Picture().c_str());
		return 1;
	}
	fprintf(stderr, "usage: morvax_web_frames read FRAME W H S | play FRAME W H S X Y AFTER\n");
	return 2;
}
