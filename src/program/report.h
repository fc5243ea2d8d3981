#pragma once
#include <string>
#include <string_view>

#include "program/program.h"

namespace rlx::program {

// The report unit's steps, where its failures are placed. A batch run writes its other outputs
// in the same steps: opened at the notice, written with the rows, closed at the end.
namespace report_step {
inline constexpr uint16_t kNotice = 0x0010;   // the Disk File's notice; the output file opened
inline constexpr uint16_t kHeading = 0x0020;  // the title, stamp and header lines
inline constexpr uint16_t kRows = 0x0030;     // a line per input
inline constexpr uint16_t kEnd = 0x0040;      // the page eject, or the file put in place and the wait
}  // namespace report_step

// The report's header line: OUT#k headings, or the output names when the definition file gave
// them. Built before the output control screen, for WriteReport after it.
std::string BuildHeaderLine(const Program& program);

// Writes the relevance report to the report channel (opened by the output control screen) under the
// header line given, with the screen pauses, the final wait or the printer's page eject.
void WriteReport(Program& program, std::string_view headerLine);

// "   " + baseName + ": " + mm-dd-yyyy + " @ " + hh:mm:ss, from the DOS clock now.
std::string StampLine(Program& program);

// "Input:" numbers as the number format writes them: a blank for the sign, the digits, a blank.
std::string NumberText(int value);

// The value field of one relevance: its whole part right-aligned in four positions, or "%"
// and the digits from 10,000, or "%", a blank, three digits and a "D+" exponent from
// 100,000,000; always followed by four blanks.
std::string ValueField(double relevance);

}  // namespace rlx::program
