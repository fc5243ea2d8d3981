// The ways the program ends and the one key wait every screen shares.

#include "program/cycle.h"
#include "failure_lines/failure_line.h"
#include "pc/machine.h"

namespace rlx::program {
namespace {

// Standard input and output both reach the console (not a file or pipe).
bool ConsoleAttached(pc::Dos& dos) {
  constexpr uint16_t kDevice = 0x80, kConsoleInput = 0x01, kConsoleOutput = 0x02;
  uint16_t input = dos.DeviceInformation(0);
  uint16_t output = dos.DeviceInformation(1);
  return (input & (kDevice | kConsoleInput)) == (kDevice | kConsoleInput) &&
         (output & (kDevice | kConsoleOutput)) == (kDevice | kConsoleOutput);
}

// The failure report must never fail in turn: a report file whose last write fails is dropped
// (the previous one stays) instead of raising a second failure.
void CloseAllQuietly(channels::Channels& channels) {
  try {
    channels.CloseAll();
  } catch (const channels::RuntimeFailure&) {
    channels.AbandonAll();
  }
}

[[noreturn]] void Leave(Program& program) {
  program.machine.timer().Silence();
  program.channels.Restore();
  throw ProgramEnd();
}

}  // namespace

std::string FailureReportLine(const Program& program, int failureNumber) {
  return failure_lines::FailureLine(failureNumber, program.location);
}

void WaitForKey(Program& program) {
  pc::Machine& machine = program.machine;
  while (!machine.keyboard().Peek()) machine.timer().Update();
  machine.keyboard().Read();
}

void EndProgram(Program& program) {
  program.channels.CloseAll();
  Leave(program);
}

void LimitWarning(Program& program, std::string_view message) {
  pc::Machine& machine = program.machine;
  pc::Console& console = machine.console();
  console.Locate(21, 23);
  machine.timer().Sound(1500, 2);
  machine.timer().Sound(500, 1);
  console.SetColor(0, 7);
  console.Write(message);
  console.LineEnd();
  console.SetColor(7, 0);
  EndProgram(program);
}

void ReportFailure(Program& program, int failureNumber) {
  pc::Machine& machine = program.machine;
  pc::Console& console = machine.console();
  console.LineEnd();
  console.Write(FailureReportLine(program, failureNumber));
  console.LineEnd();
  CloseAllQuietly(program.channels);
  if (ConsoleAttached(machine.dos())) {
    console.LineEnd();
    console.Write("Hit any key to return to system");
    // The brief pause lets a key still bouncing from the failing moment arrive before the flush.
    volatile int steps = 0;
    while (steps < 200000) steps = steps + 1;
    machine.keyboard().Flush();
    machine.keyboard().Read();
    console.LineEnd();
  }
  Leave(program);
}

}  // namespace rlx::program
