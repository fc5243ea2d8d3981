// The native outputs' writer against the program's report channel on the emulated PC: every
// host fault, at every step, for outputs shorter, as long as and longer than the channel's
// block, over an old file and without one, gives the same failure line and leaves the same
// files.
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "program/cycle.h"
#include "native_outputs/output_file.h"
#include "batch/output_beside.h"
#include "pc_output_oracle.h"
#include "channels/failures.h"
#include "pc_test_support/test_machine.h"

namespace rlx::agreement {
namespace {

using host::FileError;
using Operation = fakes::MemoryFileSystem::Operation;

struct Fault {
  std::optional<Operation> operation;  // none: no fault but, perhaps, the space left
  FileError error = FileError::None;
  std::optional<size_t> spaceLeft;
};

std::vector<Fault> Faults() {
  std::vector<Fault> faults{{}, {std::nullopt, FileError::None, 0}, {std::nullopt, FileError::None, 5000}};
  for (Operation operation : {Operation::CreateReplace, Operation::Write, Operation::Commit}) {
    for (FileError error : {FileError::NotFound, FileError::BadPath, FileError::NoDescriptors, FileError::NotPermitted,
                            FileError::NoSpace, FileError::ReadOnlyMedium, FileError::NoMedium, FileError::ReadFailed,
                            FileError::WriteFailed, FileError::Busy, FileError::Failed}) {
      faults.push_back({operation, error, std::nullopt});
    }
  }
  return faults;
}

struct Written {
  std::string failure;  // empty when written
  std::vector<std::string> names;
  std::vector<std::optional<std::string>> contents;
};

struct Setting {
  std::string output;  // the host name the output gets
  bool oldFile = false;
  size_t size = 0;
  Fault fault;
};

void Prepare(fakes::MemoryFileSystem& files, const Setting& setting) {
  files.AddFile("NAMED.mtx", "weights");
  if (setting.oldFile) files.AddFile(setting.output, "the previous output\r\n");
  if (setting.fault.operation) files.FailNext(*setting.fault.operation, setting.fault.error);
  files.SetSpaceLeft(setting.fault.spaceLeft);
}

Written Outcome(const fakes::MemoryFileSystem& files, std::string failure) {
  Written written{std::move(failure), files.HostNames(), {}};
  for (const std::string& name : written.names) written.contents.push_back(files.Contents(name));
  return written;
}

std::string Text(size_t size) {
  std::string text;
  for (size_t k = 0; k < size; ++k) text += static_cast<char>('a' + k % 26);
  return text;
}

// Through the emulated DOS, as the batch wrote before: a DOS-named output through the report
// channel, a JSON file beside the DOS.
Written ThroughThePc(const Setting& setting, bool dosNamed) {
  fakes::TestMachine test;
  Prepare(test.files, setting);
  program::Program program(test.machine);
  program.channels.Install();
  program.baseName = "NAMED";
  std::string failure;
  try {
    if (dosNamed) {
      batch::WriteThroughDos(program, Text(setting.size), setting.output.substr(setting.output.find('.')));
    } else {
      WriteBesideDos(program, test.files, setting.output, Text(setting.size));
    }
  } catch (const channels::RuntimeFailure& failed) {
    program.channels.AbandonAll();
    failure = program::FailureReportLine(program, failed.number());
  }
  program.channels.Restore();
  return Outcome(test.files, failure);
}

Written Natively(const Setting& setting, bool dosNamed) {
  fakes::MemoryFileSystem files;
  Prepare(files, setting);
  std::string failure;
  try {
    native_outputs::WriteOutputFile(files, setting.output, Text(setting.size),
                                    dosNamed ? native_outputs::Blocks::AsTheReportChannel
                                             : native_outputs::Blocks::InOneWrite);
  } catch (const native_outputs::OutputFailure& failed) {
    failure = failed.what();
  }
  return Outcome(files, failure);
}

TEST(OutputFileAgreementTest, EveryFaultEndsAsTheReportChannelEndsIt) {
  int failures = 0;
  for (const bool dosNamed : {true, false}) {
    for (const bool oldFile : {false, true}) {
      for (const size_t size : {size_t{0}, size_t{100}, size_t{4096}, size_t{10000}}) {
        for (const Fault& fault : Faults()) {
          const Setting setting{dosNamed ? "NAMED.csv" : "NAMED.json", oldFile, size, fault};
          const Written pc = ThroughThePc(setting, dosNamed);
          const Written native = Natively(setting, dosNamed);
          const std::string label = setting.output + (oldFile ? " over an old file" : "") + ", " +
                                    std::to_string(size) + " bytes, fault " +
                                    (fault.operation ? std::to_string(static_cast<int>(*fault.operation)) : "none") +
                                    "/" + std::to_string(static_cast<int>(fault.error)) + ", space " +
                                    (fault.spaceLeft ? std::to_string(*fault.spaceLeft) : "any");
          EXPECT_EQ(native.failure, pc.failure) << label;
          EXPECT_EQ(native.names, pc.names) << label;
          EXPECT_EQ(native.contents, pc.contents) << label;
          failures += pc.failure.empty() ? 0 : 1;
        }
      }
    }
  }
  EXPECT_GT(failures, 0);  // the table does reach the failures
}

}  // namespace
}  // namespace rlx::agreement
