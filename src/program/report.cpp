#include "program/report.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "program/cycle.h"
#include "program/output_control.h"
#include "pc/machine.h"

namespace rlx::program {
namespace {

constexpr std::string_view kTitleLine = "   NETHERLOOM VARIABLE EVALUATOR";

std::string TwoDigits(int value) {
  char text[8];
  std::snprintf(text, sizeof text, "%02d", value % 100);
  return text;
}

std::string WithoutLeadingBlanks(const std::string& text) {
  size_t first = text.find_first_not_of(' ');
  return first == std::string::npos ? std::string() : text.substr(first);
}

void WriteInputRow(Program& program, int input) {
  channels::Channels& channels = program.channels;
  const WeightArrays& network = program.network;
  if (network.haveNames) {
    channels.Print(kReportChannel, network.inputNames[static_cast<size_t>(input)]);
  } else {
    channels.Print(kReportChannel, "Input:");
    channels.Print(kReportChannel, NumberText(input));
  }
  channels.Print(kReportChannel, "  ");
  for (int output = 1; output <= network.nOutputs; ++output) {
    channels.PrintChars(kReportChannel, ValueField(network.relevance(output, input)));
  }
  channels.Print(kReportChannel, " ");
  channels.PrintLineEnd(kReportChannel);
}

void WriteLine(channels::Channels& channels, std::string_view text) {
  channels.Print(kReportChannel, text);
  channels.PrintLineEnd(kReportChannel);
}

void ShowSaveNotice(Program& program) {
  pc::Console& console = program.machine.console();
  for (const std::string& line : {std::string(kTitleLine), std::string(), StampLine(program), std::string(),
                                  "   Saving File: " + ReportFileName(program)}) {
    console.Write(line);
    console.LineEnd();
  }
}

}  // namespace

std::string StampLine(Program& program) {
  pc::Dos& dos = program.machine.dos();
  pc::DosDate date = dos.GetDate();
  pc::DosTime time = dos.GetTime();
  char year[8];
  std::snprintf(year, sizeof year, "%04d", date.year % 10000);
  return "   " + program.baseName + ": " + TwoDigits(date.month) + "-" + TwoDigits(date.day) + "-" + year +
         " @ " + TwoDigits(time.hour) + ":" + TwoDigits(time.minute) + ":" + TwoDigits(time.second);
}

std::string NumberText(int value) { return (value < 0 ? "-" : " ") + std::to_string(std::abs(value)) + " "; }

std::string ValueField(double relevance) {
  double whole = std::floor(relevance);
  char text[48];
  // The common case, a whole number from 0 up to eight digits, is written as the integer it is:
  // the same characters as "%4.0f", or "%" and "%.0f", give it, at a fraction of their cost.
  if (whole >= 0.0 && whole < 100000000.0 && !std::signbit(whole)) {
    const bool marked = whole >= 10000.0;
    char digits[16];
    const auto end = std::to_chars(digits, digits + sizeof digits, static_cast<int32_t>(whole)).ptr;
    const auto length = static_cast<size_t>(end - digits);
    std::string field;
    field.reserve(16);
    if (marked) {
      field += '%';
    } else {
      field.append(4 - length, ' ');
    }
    field.append(digits, length);
    field += "    ";
    return field;
  }
  // What is left: below zero, and from 100,000,000 up (or not a number).
  if (whole < 10000.0) {
    std::snprintf(text, sizeof text, "%4.0f", whole);
  } else {
    // Three significant digits, rounded; the exponent makes them times ten to it equal the value.
    char scientific[32];
    std::snprintf(scientific, sizeof scientific, "%.2e", whole);
    int exponent = std::atoi(scientific + 5) - 2;
    std::snprintf(text, sizeof text, "%% %c%c%cD+%02d", scientific[0], scientific[2], scientific[3], exponent);
  }
  return std::string(text) + "    ";
}

std::string BuildHeaderLine(const Program& program) {
  const WeightArrays& network = program.network;
  if (!network.haveNames) {
    std::string headerLine = "          OUT#1";
    for (int output = 2; output <= network.nOutputs; ++output) headerLine += "   OUT#" + std::to_string(output);
    return headerLine;
  }
  // The line never grows past 78 characters: a heading is cut where it would.
  std::string headerLine(78, ' ');
  for (int output = 1; output <= network.nOutputs; ++output) {
    const size_t start = static_cast<size_t>(10 + 8 * (output - 1));
    if (start >= headerLine.size()) break;
    const std::string name = WithoutLeadingBlanks(network.outputNames[static_cast<size_t>(output)])
                                 .substr(0, std::min<size_t>(5, headerLine.size() - start));
    headerLine.replace(start, name.size(), name);
  }
  return headerLine;
}

void WriteReport(Program& program, std::string_view headerLine) {
  program.location = {unit::kReport, report_step::kNotice};
  channels::Channels& channels = program.channels;
  if (program.outputChoice == destination::kDiskFile) ShowSaveNotice(program);
  int16_t lineCount = 3;
  program.location = {unit::kReport, report_step::kHeading};
  WriteLine(channels, kTitleLine);
  WriteLine(channels, StampLine(program));
  WriteLine(channels, " ");
  WriteLine(channels, headerLine);
  program.location = {unit::kReport, report_step::kRows};
  for (int input = 1; input <= program.network.nInputs; ++input) {
    WriteInputRow(program, input);
    ++lineCount;
    if (program.outputChoice == destination::kScreen && lineCount > program.pageLength) {
      WaitForKey(program);
      lineCount = 3;
    }
  }
  program.location = {unit::kReport, report_step::kEnd};
  if (program.outputChoice == destination::kPrinter) {
    channels.PrintToPrinter("\x0C\r\n");
  } else {
    // The report file is in place before the wait, so that what the notice says holds even
    // when the run is ended during it.
    if (program.outputChoice == destination::kDiskFile) channels.Commit(kReportChannel);
    WaitForKey(program);
  }
}

}  // namespace rlx::program
