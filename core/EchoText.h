// EchoText: a value from outside (an environment variable, a path) made safe to repeat in one
// of the game's messages on a terminal, in the form the kit's own messages use.
#ifndef MORVAX_ECHO_TEXT_H
#define MORVAX_ECHO_TEXT_H

#include <cstddef>
#include <string>

// The longest part of a value a message repeats, in bytes.
constexpr size_t kEchoLimit = 64;

// text in single quotes, on one line: control characters (C0, DEL and C1), bytes that are not
// UTF-8, the quote and the backslash written as escapes (\n, \t, \e, \xHH, \', \\). A value
// longer than kEchoLimit bytes is cut at a character's start and followed by "..." and its
// whole length, e.g. 'abc...' (5000 bytes).
std::string EchoText(const std::string& text);

#endif
