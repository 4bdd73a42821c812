// The platform's 8-bit colour map, built once from its ramps and cube, and icons drawn through it.
#include "storage/ColorMap.h"

#include <array>
#include <cstddef>

namespace kit {

uint32_t SystemColor(uint8_t index)
{
	static const std::array<uint32_t, 256> kMap = [] {
		std::array<uint32_t, 256> map{};
		size_t next = 0;
		auto add = [&](int red, int green, int blue) {
			map[next++] = 0xFF000000u | uint32_t(red) << 16 | uint32_t(green) << 8 | uint32_t(blue);
		};
		const int ramp[10] = {255, 228, 203, 178, 153, 128, 105, 80, 55, 30};
		const int blueRamp[10] = {255, 229, 204, 179, 154, 129, 105, 80, 55, 30};
		for (int i = 0; i < 32; i++)
			add(8 * i, 8 * i, 8 * i);
		for (int b : blueRamp)
			add(0, 0, b);
		for (int r : ramp)
			add(r, 0, 0);
		for (int g : ramp)
			add(0, g, 0);
		add(0, 152, 51);
		add(255, 255, 255);

		const int down[6] = {255, 203, 152, 102, 51, 0};
		const int reds[4] = {203, 152, 102, 51};
		// The cube runs one block per green level, from bright to dark, each opening with
		// red 203..51 against every blue level; the tails differ block by block.
		for (int green : {255, 203, 152, 102, 51, 0}) {
			for (int red : reds) {
				for (int blue : down) {
					if (green == 0 && red == 203 && blue == 0)
						add(255, 227, 70);  // (203, 0, 0) already sits in the red ramp
					else
						add(red, green, blue);
				}
			}
			switch (green) {
				case 255:
					for (int blue : down)
						add(255, 152, blue);
					add(0, 102, 255);
					add(0, 102, 203);
					break;
				case 203:
					for (int blue : down)
						add(255, 102, blue);
					add(0, 102, 152);
					add(0, 102, 102);
					break;
				case 152:
					add(230, 134, 0);
					for (int blue : {203, 152, 102, 51, 0})
						add(255, 51, blue);
					add(0, 102, 51);
					add(0, 102, 0);
					break;
				case 102:
					for (int blue : {255, 203, 152, 102, 51})
						add(255, 0, blue);
					add(255, 175, 19);
					add(0, 51, 255);
					add(0, 51, 203);
					break;
				case 51:
					for (int blue : {102, 152, 203, 255})
						add(255, 203, blue);
					add(0, 51, 152);
					add(0, 51, 102);
					add(0, 51, 51);
					add(0, 51, 0);
					break;
				default:
					add(255, 203, 51);
					add(255, 203, 0);
					for (int blue : {0, 51, 102, 152, 203})
						add(255, 255, blue);
					break;
			}
		}
		// Entry 255 is white with no alpha: the transparent index.
		map[255] = 0x00FFFFFF;
		return map;
	}();
	return kMap[index];
}

std::vector<uint32_t> IconToArgb(const std::vector<uint8_t>& indices)
{
	std::vector<uint32_t> pixels;
	pixels.reserve(indices.size());
	for (uint8_t index : indices)
		pixels.push_back(SystemColor(index));
	return pixels;
}

}  // namespace kit
