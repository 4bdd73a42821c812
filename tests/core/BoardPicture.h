// BoardPicture: boards written as pictures, one character a cell, rows from the top.
//
// '.' is empty, 'S' 'C' 'X' 'T' the square, circle, cross and triangle; in an expected
// picture '#' stands for any block. Rows are written top to bottom, as the board is seen.
#ifndef TESTS_CORE_BOARD_PICTURE_H
#define TESTS_CORE_BOARD_PICTURE_H

#include <SupportDefs.h>

#include <string>
#include <vector>

namespace board {

// Fills a 16 x 14 board, stored column by column, from 14 rows of 16 characters.
void Set(int8* cells, const std::vector<std::string>& rows);
// The board as 14 lines of 16 characters, each line ending in '\n'.
std::string Picture(const int8* cells);
// The same form for an expected picture given as rows.
std::string Join(const std::vector<std::string>& rows);
// Whether the board fits the expected picture, where '#' takes any block.
bool Fits(const std::vector<std::string>& expected, const int8* cells);

char Letter(int code);
int Code(char letter);

}  // namespace board

#endif
