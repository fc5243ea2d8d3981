#pragma once
#include <string>
#include <string_view>

#include "arithmetic/sixteen_bit.h"
#include "program/program.h"

namespace rlx::program {

// The longest text a line may give; a longer one fails with "Out of string space", so no
// file, however large or malformed, can exhaust the memory.
inline constexpr size_t kLongestText = arithmetic::kLargestInteger;

// Reads one line of the input channel given. A CR ends the line and a LF right after it is
// dropped; a CR directly after a LF of the same line, and every LF elsewhere, stays in the line;
// NULs are dropped. The physical end or a Ctrl-Z ends the last line, and the file for good:
// reading again there fails with "Input past end of file". What the reader knows between
// lines (a byte read ahead after a CR, the end) stays in the channel, so a channel opened anew
// starts afresh. The line is the channel's own, reused for its next line and gone when the
// channel is closed: a caller that keeps it copies it. Channel failures come from Channels.
const std::string& ReadTextLine(Program& program, int channel);

// The same line, read the same way, seen where it lies: in the channel's buffer when it is plain
// text there up to its CR LF (the common case, which copies nothing), else in the channel's own
// line. Either is gone at the channel's next read.
std::string_view ReadTextLineInPlace(Program& program, int channel);

}  // namespace rlx::program
