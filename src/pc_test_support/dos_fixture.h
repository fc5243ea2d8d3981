#pragma once
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "pc/bios_data.h"
#include "pc/dos.h"
#include "pc/find_record.h"
#include "pc/memory.h"
#include "host_test_support/fixed_clock.h"
#include "host_test_support/memory_file_system.h"
#include "host_test_support/recording_printer.h"

namespace rlx::pc {

// A DOS over in-memory files, a recording printer and a fixed clock, with an INT 24h routine
// of the test's own when a test installs one.
class DosTest : public ::testing::Test {
 protected:
  static constexpr FarPtr kName{0x3000, 0x0000};
  static constexpr FarPtr kRecord{0x3000, 0x0100};

  Memory memory;
  fakes::MemoryFileSystem files;
  fakes::RecordingPrinter printer;
  fakes::FixedClock clock;
  Dos dos{memory, files, printer, clock, false, false};

  std::vector<CriticalError> seen;  // what the test's INT 24h routine was called with
  CriticalAction answer = CriticalAction::Fail;

  void AnswerCriticalErrors(CriticalAction action) {
    answer = action;
    dos.SetVector(bios::kCriticalErrorVector, dos.InstallRoutine([this](const CriticalError& error) {
      seen.push_back(error);
      return answer;
    }));
  }

  void PutName(FarPtr at, std::string_view name) {
    for (size_t i = 0; i < name.size(); ++i) {
      memory.Write8(at.segment, static_cast<uint16_t>(at.offset + i), static_cast<uint8_t>(name[i]));
    }
    memory.Write8(at.segment, static_cast<uint16_t>(at.offset + name.size()), 0);
  }

  DosResult FindFirst(std::string_view name, uint16_t attributes = 0x27, FarPtr record = kRecord) {
    PutName(kName, name);
    dos.SetDiskTransferAddress(record);
    return dos.FindFirst(kName, attributes);
  }

  std::string FoundName(FarPtr record = kRecord) const {
    std::string name;
    for (uint16_t i = 0; i < find_record::kNameLength; ++i) {
      const uint8_t c = memory.Read8(record.segment, static_cast<uint16_t>(record.offset + find_record::kName + i));
      if (c == 0) break;
      name += static_cast<char>(c);
    }
    return name;
  }

  std::vector<std::string> FindAll(std::string_view pattern, uint16_t attributes = 0x27) {
    std::vector<std::string> names;
    for (DosResult r = FindFirst(pattern, attributes); !r.carry; r = dos.FindNext()) names.push_back(FoundName());
    return names;
  }

  std::span<const uint8_t> Bytes(std::string_view text) {
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
  }
};

}  // namespace rlx::pc
