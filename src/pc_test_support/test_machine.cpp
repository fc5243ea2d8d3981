#include "pc_test_support/test_machine.h"

#include "pc/memory.h"

namespace rlx::fakes {

namespace {
uint16_t CellOffset(int row, int column) { return static_cast<uint16_t>(((row - 1) * 80 + (column - 1)) * 2); }

pc::HostServices Services(TestMachine& t, bool redirected) {
  return pc::HostServices{t.keys, t.display, t.files, t.printer, t.clock, t.speaker, redirected, redirected};
}
}  // namespace

TestMachine::TestMachine(pc::AdapterKind adapterKind, bool redirected)
    : speaker(&clock), adapter(adapterKind), machine(Services(*this, redirected), pc::Devices{adapter, &stores}) {
  adapter.WatchInterrupts(machine.cpu());
}

std::string TestMachine::Text(int row, int column, int length) const {
  std::string text;
  for (int i = 0; i < length; ++i) text.push_back(static_cast<char>(Char(row, column + i)));
  return text;
}

std::string TestMachine::Row(int row) const { return Text(row, 1, 80); }

uint8_t TestMachine::Char(int row, int column) const {
  return machine.memory().Read8(machine.video().ActivePageSegment(), CellOffset(row, column));
}

uint8_t TestMachine::Attr(int row, int column) const {
  return machine.memory().Read8(machine.video().ActivePageSegment(), static_cast<uint16_t>(CellOffset(row, column) + 1));
}

}  // namespace rlx::fakes
