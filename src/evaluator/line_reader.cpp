#include "evaluator/line_reader.h"

#include <optional>

#include "pc/channels.h"
#include "pc/machine.h"

namespace rlx::evaluator {
namespace {

constexpr int kInputPastEnd = 62;
constexpr int kOutOfStringSpace = 14;
constexpr uint8_t kNul = 0, kLf = 10, kCr = 13, kCtrlZ = 26;

// The next byte, or nullopt once the file has ended; a Ctrl-Z ends it like the physical end.
std::optional<uint8_t> NextByte(Program& program, int channel) {
  LineReaderState& state = program.channel1;
  if (state.ended) return std::nullopt;
  if (state.pending >= 0) {
    const auto byte = static_cast<uint8_t>(state.pending);
    state.pending = -1;
    return byte;
  }
  const std::optional<uint8_t> byte = program.machine.channels().ReadByte(channel);
  if (!byte || *byte == kCtrlZ) {
    state.ended = true;
    return std::nullopt;
  }
  return byte;
}

}  // namespace

std::string ReadTextLine(Program& program, int channel) {
  std::optional<uint8_t> byte = NextByte(program, channel);
  if (!byte) throw pc::RuntimeFailure(kInputPastEnd);

  std::string line;
  bool afterLf = false;  // the byte before this one was a LF taken into the line
  for (; byte; byte = NextByte(program, channel)) {
    if (*byte == kCr && !afterLf) {
      const std::optional<uint8_t> next = NextByte(program, channel);
      if (next && *next != kLf) program.channel1.pending = *next;
      break;
    }
    afterLf = *byte == kLf;
    if (*byte == kNul) continue;
    if (line.size() == kLongestText) throw pc::RuntimeFailure(kOutOfStringSpace);
    line.push_back(static_cast<char>(*byte));
  }
  return line;
}

}  // namespace rlx::evaluator
