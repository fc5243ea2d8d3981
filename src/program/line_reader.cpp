#include "program/line_reader.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <span>

#include "channels/channels.h"
#include "channels/failures.h"
#include "pc/machine.h"

namespace rlx::program {
namespace {

namespace failure = channels::failure;
constexpr uint8_t kNul = 0, kLf = 10, kCr = 13, kCtrlZ = 26;

bool Matters(uint8_t byte) { return byte == kCr || byte == kLf || byte == kNul || byte == kCtrlZ; }

// Whether any of the eight bytes of word lies below 27, the bytes that matter among them.
bool AnyControlByte(uint64_t word) {
  constexpr uint64_t kOnes = 0x0101'0101'0101'0101, kHighBits = 0x8080'8080'8080'8080;
  return ((word - kOnes * (kCtrlZ + 1)) & ~word & kHighBits) != 0;
}

// How many bytes come before the first CR, LF, NUL or Ctrl-Z. Text holds few bytes below 27
// (tabs mostly), so eight bytes at a time are tested for one and only a hit is looked at closely.
size_t PlainRun(std::span<const uint8_t> bytes) {
  size_t k = 0;
  for (;;) {
    for (; k + 8 <= bytes.size(); k += 8) {
      uint64_t word;
      std::memcpy(&word, bytes.data() + k, sizeof word);
      if (AnyControlByte(word)) break;
    }
    const size_t end = std::min(k + 8, bytes.size());
    for (; k < end; ++k) {
      if (Matters(bytes[k])) return k;
    }
    if (k == bytes.size()) return k;
  }
}

void Append(std::string& line, std::span<const uint8_t> bytes) {
  if (bytes.size() > kLongestText - line.size()) throw channels::RuntimeFailure(failure::kOutOfStringSpace);
  line.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

}  // namespace

// The channel's buffered bytes are scanned in place and only what the line is done with is
// taken: a Ctrl-Z is never taken, so it meets every later read as the end, and a byte after a
// CR that is not a LF stays for the next line.
const std::string& ReadTextLine(Program& program, int channel) {
  channels::Channels::InputFile& input = program.channels.Input(channel);
  std::span<const uint8_t> bytes = input.Buffered();
  if (bytes.empty() || bytes.front() == kCtrlZ) throw channels::RuntimeFailure(failure::kInputPastEnd);

  size_t used = 0;  // bytes of `bytes` the line is done with
  const auto nextBlock = [&] {
    input.Take(used);
    bytes = input.Buffered();
    used = 0;
  };
  std::string& line = input.line();
  line.clear();
  bool afterLf = false;  // the byte before this one was a LF taken into the line
  for (;;) {
    if (used == bytes.size()) {
      nextBlock();
      if (bytes.empty()) break;
    }
    const size_t run = PlainRun(bytes.subspan(used));
    Append(line, bytes.subspan(used, run));
    used += run;
    if (run > 0) afterLf = false;
    if (used == bytes.size()) continue;

    const uint8_t byte = bytes[used];
    if (byte == kCtrlZ) break;
    ++used;
    if (byte == kCr && !afterLf) {
      if (used == bytes.size()) nextBlock();
      if (used < bytes.size() && bytes[used] == kLf) ++used;
      break;
    }
    if (byte != kNul) Append(line, bytes.subspan(used - 1, 1));
    afterLf = byte == kLf;
  }
  input.Take(used);
  return line;
}

std::string_view ReadTextLineInPlace(Program& program, int channel) {
  channels::Channels::InputFile& input = program.channels.Input(channel);
  const std::span<const uint8_t> bytes = input.Buffered();
  const size_t run = PlainRun(bytes);
  if (run <= kLongestText && run + 1 < bytes.size() && bytes[run] == kCr && bytes[run + 1] == kLf) {
    input.Take(run + 2);  // the block stays where it is until the next read
    return {reinterpret_cast<const char*>(bytes.data()), run};
  }
  return ReadTextLine(program, channel);
}

}  // namespace rlx::program
