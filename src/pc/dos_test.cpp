#include "pc/dos.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "pc_test_support/dos_fixture.h"

namespace rlx::pc {
namespace {

using host::FileError;
using Operation = fakes::MemoryFileSystem::Operation;

// Each vector takes four bytes from the bottom of memory, offset first and segment after: 0x1C
// lies at 0x70 and 0x72. The second half writes memory directly, so GetVector must read the table
// and can't rely on what SetVector was given.
TEST_F(DosTest, VectorsLiveInTheVectorTable) {
  dos.SetVector(0x1C, FarPtr{0x1234, 0x5678});
  EXPECT_EQ(memory.Read16(0, 0x1C * 4), 0x5678);
  EXPECT_EQ(memory.Read16(0, 0x1C * 4 + 2), 0x1234);
  memory.Write16(0, 0x23 * 4, 0x0042);
  memory.Write16(0, 0x23 * 4 + 2, 0xC000);
  EXPECT_EQ(dos.GetVector(0x23), (FarPtr{0xC000, 0x0042}));
}

TEST_F(DosTest, PowerOnHandlerAnswersFail) {
  const FarPtr handler = dos.GetVector(bios::kCriticalErrorVector);
  EXPECT_EQ(handler.segment, Dos::kRoutineSegment);
  EXPECT_EQ(memory.Read8(handler.segment, handler.offset), 0xCF);  // an IRET stands there
  files.FailNext(Operation::Stamp, FileError::NoMedium);
  const DosResult r = FindFirst("*.*");
  EXPECT_TRUE(r.carry);
  EXPECT_EQ(r.ax, doserr::kFailOnInt24);
}

TEST_F(DosTest, EachRoutineAnswersAtItsOwnAddress) {
  int calledA = 0, calledB = 0;
  const FarPtr a = dos.InstallRoutine([&](const CriticalError&) { ++calledA; return CriticalAction::Fail; });
  const FarPtr b = dos.InstallRoutine([&](const CriticalError&) { ++calledB; return CriticalAction::Ignore; });
  EXPECT_NE(a, b);
  dos.SetVector(bios::kCriticalErrorVector, b);
  files.FailNext(Operation::Stamp, FileError::NoMedium);
  EXPECT_EQ(FindFirst("*.*").ax, doserr::kNoMoreFiles);
  // The routine installed first is put in the vector last, so being the latest installed can't be
  // what picks it.
  dos.SetVector(bios::kCriticalErrorVector, a);
  files.FailNext(Operation::Stamp, FileError::NoMedium);
  EXPECT_EQ(FindFirst("*.*").ax, doserr::kFailOnInt24);
  EXPECT_EQ(calledA, 1);
  EXPECT_EQ(calledB, 1);
}

TEST_F(DosTest, VectorWithoutARoutineOfOursFails) {
  int called = 0;
  const FarPtr routine = dos.InstallRoutine([&](const CriticalError&) { ++called; return CriticalAction::Ignore; });
  // Near misses count too: one byte past the routine's address, in its own segment, isn't the
  // routine. Its Ignore would give kNoMoreFiles, so kFailOnInt24 shows it wasn't asked.
  const FarPtr kElsewhere[] = {{0, 0},
                               {0x1234, 0x5678},
                               {routine.segment, static_cast<uint16_t>(routine.offset + 1)},
                               {routine.segment, static_cast<uint16_t>(routine.offset + 400)}};
  for (const FarPtr elsewhere : kElsewhere) {
    dos.SetVector(bios::kCriticalErrorVector, elsewhere);
    // The armed failure serves one listing, so each round arms it again.
    files.FailNext(Operation::Stamp, FileError::NoMedium);
    EXPECT_EQ(FindFirst("*.*").ax, doserr::kFailOnInt24);
  }
  EXPECT_EQ(called, 0);
}

// Weekdays count from Sunday as 0: 14 March 1992 was a Saturday, so 6.
TEST_F(DosTest, DateAndTimeComeFromTheClock) {
  const struct {
    host::DateTime now;
    int weekday;
  } kCases[] = {
      {{1992, 3, 14, 9, 5, 7, 42}, 6},
      {{2024, 2, 29, 23, 59, 59, 99}, 4},
      {{2000, 1, 1, 0, 0, 0, 0}, 6},
      {{1980, 1, 1, 12, 0, 0, 0}, 2},
  };
  for (const auto& c : kCases) {
    clock.SetLocalNow(c.now);
    const DosDate date = dos.GetDate();
    EXPECT_EQ(date.year, c.now.year);
    EXPECT_EQ(date.month, c.now.month);
    EXPECT_EQ(date.day, c.now.day);
    EXPECT_EQ(date.weekday, c.weekday) << c.now.year;
    const DosTime time = dos.GetTime();
    EXPECT_EQ(time.hour, c.now.hour);
    EXPECT_EQ(time.minute, c.now.minute);
    EXPECT_EQ(time.second, c.now.second);
    EXPECT_EQ(time.hundredths, c.now.hundredths);
  }
}

TEST_F(DosTest, DeviceInformationOfTheStandardHandles) {
  const struct {
    bool inRedirected, outRedirected;
    uint16_t in, out;
  } kCases[] = {
      {false, false, 0x80D3, 0x80D3},
      {true, false, 0x0000, 0x80D3},
      {false, true, 0x80D3, 0x0000},
      {true, true, 0x0000, 0x0000},
  };
  for (const auto& c : kCases) {
    // The redirection flags are constructor arguments, so each round builds a Dos of its own.
    Memory localMemory;
    Dos local(localMemory, files, printer, clock, c.inRedirected, c.outRedirected);
    EXPECT_EQ(local.DeviceInformation(0), c.in);
    EXPECT_EQ(local.DeviceInformation(1), c.out);
    EXPECT_EQ(local.DeviceInformation(2), 0x80D3);
  }
  files.AddFile("A.TXT", "");
  EXPECT_EQ(dos.DeviceInformation(dos.Open("A.TXT", 0).ax), 0);
  EXPECT_EQ(dos.DeviceInformation(12), 0);
}

TEST_F(DosTest, BreakCheckState) {
  EXPECT_TRUE(dos.GetBreakCheck());
  dos.SetBreakCheck(false);
  EXPECT_FALSE(dos.GetBreakCheck());
}

// Files and devices through handles.
class DosFilesTest : public DosTest {
 protected:
  std::string ReadAll(uint16_t handle) {
    std::string text;
    uint8_t buffer[3];
    for (;;) {
      const DosResult r = dos.Read(handle, buffer);
      EXPECT_FALSE(r.carry);
      if (r.carry || r.ax == 0) return text;
      text.append(reinterpret_cast<char*>(buffer), r.ax);
    }
  }
};

TEST_F(DosFilesTest, OpensByDosName) {
  files.AddFile("Data.Mtx", "weights");
  files.AddFile("a long name.def", "names");
  files.AddDirectory("SUB");
  const struct {
    std::string name;
    bool carry;
    uint16_t error;
    const char* contents;
  } kCases[] = {
      {"DATA.MTX", false, 0, "weights"},
      {"data.mtx    ", false, 0, "weights"},  // a listed name, blank-filled to 12
      {"alongn~1.def", false, 0, "names"},
      {"MISSING.MTX", true, doserr::kFileNotFound, ""},
      {"SUB", true, doserr::kAccessDenied, ""},
      {"SUB\\DATA.MTX", true, doserr::kPathNotFound, ""},
      {"..\\DATA.MTX", true, doserr::kPathNotFound, ""},
      {"/etc/passwd", true, doserr::kPathNotFound, ""},
      {"    ", true, doserr::kFileNotFound, ""},
      {std::string(65, 'D'), true, doserr::kPathNotFound, ""},
  };
  for (const auto& c : kCases) {
    const DosResult r = dos.Open(c.name, 0);
    ASSERT_EQ(r.carry, c.carry) << c.name;
    if (c.carry) {
      EXPECT_EQ(r.ax, c.error) << c.name;
      continue;
    }
    EXPECT_EQ(ReadAll(r.ax), c.contents) << c.name;
    EXPECT_FALSE(dos.Close(r.ax).carry);
  }
}

TEST_F(DosFilesTest, LongNamesNeverReachTheHost) {
  files.AddFile("A.TXT", "");
  files.FailNext(Operation::OpenRead, FileError::NoMedium);
  files.FailNext(Operation::CreateReplace, FileError::NoMedium);
  const std::string longName(65, 'A');
  EXPECT_EQ(dos.Open(longName, 0).ax, doserr::kPathNotFound);
  EXPECT_EQ(dos.Create(longName).ax, doserr::kPathNotFound);
  EXPECT_EQ(dos.Open("A.TXT", 0).ax, doserr::kFailOnInt24);  // the faults were still waiting
  EXPECT_EQ(dos.Create("A.TXT").ax, doserr::kFailOnInt24);
}

TEST_F(DosFilesTest, HandlesFromFiveToNineteen) {
  files.AddFile("A.TXT", "a");
  for (uint16_t expected = 5; expected <= 19; ++expected) {
    const DosResult r = dos.Open("A.TXT", 0);
    ASSERT_FALSE(r.carry);
    EXPECT_EQ(r.ax, expected);
  }
  EXPECT_EQ(dos.Open("A.TXT", 0).ax, doserr::kTooManyFiles);
  EXPECT_EQ(dos.Create("B.TXT").ax, doserr::kTooManyFiles);
  ASSERT_FALSE(dos.Close(7).carry);
  EXPECT_EQ(dos.Open("A.TXT", 0).ax, 7);
  uint8_t buffer[1];
  for (const uint16_t handle : std::initializer_list<uint16_t>{0, 1, 2, 3, 4, 20, 999}) {
    EXPECT_EQ(dos.Read(handle, buffer).ax, doserr::kInvalidHandle) << handle;
    EXPECT_EQ(dos.Write(handle, Bytes("x")).ax, doserr::kInvalidHandle) << handle;
    EXPECT_EQ(dos.Close(handle).ax, doserr::kInvalidHandle) << handle;
  }
}

TEST_F(DosFilesTest, AccessModes) {
  files.AddFile("IN.TXT", "in");
  EXPECT_EQ(dos.Open("IN.TXT", 1).ax, doserr::kAccessDenied);
  EXPECT_EQ(dos.Open("IN.TXT", 2).ax, doserr::kAccessDenied);
  EXPECT_EQ(dos.Open("IN.TXT", 3).ax, doserr::kInvalidAccess);
  const uint16_t in = dos.Open("IN.TXT", 0).ax;
  EXPECT_EQ(dos.Write(in, Bytes("x")).ax, doserr::kAccessDenied);
  const uint16_t out = dos.Create("OUT.TXT").ax;
  uint8_t buffer[4];
  EXPECT_EQ(dos.Read(out, buffer).ax, doserr::kAccessDenied);
}

TEST_F(DosFilesTest, CreatedFileReplacesOnlyWhenClosed) {
  files.AddFile("out.rlx", "old report");
  const DosResult created = dos.Create("OUT.RLX");
  ASSERT_FALSE(created.carry);
  const DosResult written = dos.Write(created.ax, Bytes("new report"));
  EXPECT_FALSE(written.carry);
  EXPECT_EQ(written.ax, 10);
  EXPECT_EQ(files.Contents("out.rlx"), "old report");
  ASSERT_FALSE(dos.Close(created.ax).carry);
  EXPECT_EQ(files.Contents("out.rlx"), "new report");
  EXPECT_EQ(files.HostNames(), std::vector<std::string>{"out.rlx"});

  const uint16_t again = dos.Create("out.rlx").ax;
  dos.Write(again, Bytes("abandoned"));
  const uint16_t fresh = dos.Create("FRESH.RLX").ax;
  dos.Write(fresh, Bytes("abandoned"));
  dos.DiscardAll();
  EXPECT_EQ(files.Contents("out.rlx"), "new report");
  EXPECT_FALSE(files.Exists("FRESH.RLX"));
  EXPECT_EQ(dos.Close(again).ax, doserr::kInvalidHandle);
}

TEST_F(DosFilesTest, CreateRefusals) {
  files.AddFile("LOCKED.RLX", "", /*readOnly=*/true);
  files.AddDirectory("DIR.RLX");
  EXPECT_EQ(dos.Create("locked.rlx").ax, doserr::kAccessDenied);
  EXPECT_EQ(dos.Create("DIR.RLX").ax, doserr::kAccessDenied);
  EXPECT_EQ(dos.Create("SUB\\X.RLX").ax, doserr::kPathNotFound);
  EXPECT_EQ(dos.Create("").ax, doserr::kFileNotFound);
}

TEST_F(DosFilesTest, FullDiskGivesAShortWrite) {
  files.SetSpaceLeft(3);
  const uint16_t handle = dos.Create("OUT.RLX").ax;
  const DosResult r = dos.Write(handle, Bytes("12345"));
  EXPECT_FALSE(r.carry);
  EXPECT_EQ(r.ax, 0);
}

// Every file operation that meets a critical error, with what the handler sees and what the
// call then reports for each answer.
TEST_F(DosFilesTest, CriticalErrorsOfFileOperations) {
  const struct {
    const char* what;
    Operation operation;
    FileError error;
    CriticalCode code;
    bool writing;
    bool ignorable;
    std::function<DosResult(Dos&)> call;
  } kCases[] = {
      {"open", Operation::OpenRead, FileError::NoMedium, CriticalCode::DriveNotReady, false, false,
       [](Dos& d) { return d.Open("IN.TXT", 0); }},
      {"create", Operation::CreateReplace, FileError::ReadOnlyMedium, CriticalCode::WriteProtect, true, false,
       [](Dos& d) { return d.Create("OUT.TXT"); }},
      {"read", Operation::Read, FileError::ReadFailed, CriticalCode::ReadFault, false, true,
       [](Dos& d) {
         uint8_t buffer[8];
         return d.Read(d.Open("IN.TXT", 0).ax, buffer);
       }},
      {"write", Operation::Write, FileError::WriteFailed, CriticalCode::WriteFault, true, true,
       [](Dos& d) {
         const uint8_t byte = 'x';
         return d.Write(d.Create("OUT.TXT").ax, {&byte, 1});
       }},
      {"close", Operation::Commit, FileError::Busy, CriticalCode::SharingViolation, true, false,
       [](Dos& d) { return d.Close(d.Create("OUT.TXT").ax); }},
      {"read, general", Operation::Read, FileError::Failed, CriticalCode::GeneralFailure, false, true,
       [](Dos& d) {
         uint8_t buffer[8];
         return d.Read(d.Open("IN.TXT", 0).ax, buffer);
       }},
  };
  const CriticalAction kAnswers[] = {CriticalAction::Ignore, CriticalAction::Fail, CriticalAction::Retry,
                                     CriticalAction::Abort};
  for (const auto& c : kCases) {
    for (const CriticalAction action : kAnswers) {
      files.AddFile("IN.TXT", "in");
      files.AddFile("OUT.TXT", "old");
      AnswerCriticalErrors(action);
      seen.clear();
      files.FailNext(c.operation, c.error);
      const DosResult r = c.call(dos);
      ASSERT_EQ(seen.size(), 1u) << c.what;
      EXPECT_EQ(seen[0].code, c.code) << c.what;
      EXPECT_EQ(seen[0].writing, c.writing) << c.what;
      EXPECT_FALSE(seen[0].characterDevice) << c.what;
      if (action == CriticalAction::Ignore && c.ignorable) {
        EXPECT_FALSE(r.carry) << c.what;
        EXPECT_EQ(r.ax, 0) << c.what;  // nothing moved
      } else {
        EXPECT_TRUE(r.carry) << c.what << " " << static_cast<int>(action);
        EXPECT_EQ(r.ax, doserr::kFailOnInt24) << c.what;
      }
      dos.DiscardAll();
      EXPECT_EQ(files.Contents("OUT.TXT"), "old") << c.what;
    }
  }
}

TEST_F(DosFilesTest, FailedCloseStillFreesTheHandle) {
  files.AddFile("OUT.TXT", "old");
  const uint16_t handle = dos.Create("OUT.TXT").ax;
  dos.Write(handle, Bytes("new"));
  files.FailNext(Operation::Commit, FileError::NoSpace);
  const DosResult r = dos.Close(handle);
  EXPECT_TRUE(r.carry);
  EXPECT_EQ(r.ax, doserr::kDiskFull);
  EXPECT_EQ(dos.Close(handle).ax, doserr::kInvalidHandle);
  EXPECT_EQ(files.Contents("OUT.TXT"), "old");
}

TEST_F(DosFilesTest, NonCriticalHostErrorsCarryTheirDosCode) {
  files.AddFile("IN.TXT", "in");
  seen.clear();
  AnswerCriticalErrors(CriticalAction::Ignore);
  files.FailNext(Operation::OpenRead, FileError::NoDescriptors);
  EXPECT_EQ(dos.Open("IN.TXT", 0).ax, doserr::kTooManyFiles);
  files.FailNext(Operation::CreateReplace, FileError::NotPermitted);
  EXPECT_EQ(dos.Create("OUT.TXT").ax, doserr::kAccessDenied);
  EXPECT_TRUE(seen.empty());
}

TEST_F(DosFilesTest, CriticalReadErrorHitsThatReadOnly) {
  files.AddFile("IN.TXT", "abc");
  AnswerCriticalErrors(CriticalAction::Fail);
  const uint16_t handle = dos.Open("IN.TXT", 0).ax;
  files.FailNext(Operation::Read, FileError::ReadFailed);
  uint8_t buffer[8];
  EXPECT_EQ(dos.Read(handle, buffer).ax, doserr::kFailOnInt24);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].code, CriticalCode::ReadFault);
  EXPECT_FALSE(seen[0].writing);
  EXPECT_EQ(ReadAll(handle), "abc");
}

TEST_F(DosFilesTest, PrinterHandlesShareOneJob) {
  const uint16_t first = dos.Open("LPT1", 1).ax;
  const uint16_t second = dos.Create("prn").ax;
  const uint16_t third = dos.Open("lpt1:", 2).ax;
  EXPECT_EQ(dos.DeviceInformation(first), 0x80);
  EXPECT_EQ(dos.Write(first, Bytes("one ")).ax, 4);
  EXPECT_EQ(dos.Write(second, Bytes("two ")).ax, 4);
  EXPECT_EQ(dos.Write(third, Bytes("three")).ax, 5);
  ASSERT_FALSE(dos.Close(first).carry);
  ASSERT_FALSE(dos.Close(second).carry);
  ASSERT_EQ(printer.jobs().size(), 1u);
  EXPECT_FALSE(printer.jobs()[0].finished);
  ASSERT_FALSE(dos.Close(third).carry);
  EXPECT_TRUE(printer.jobs()[0].finished);
  EXPECT_EQ(printer.jobs()[0].bytes, "one two three");

  const uint16_t unused = dos.Open("PRN", 1).ax;
  ASSERT_FALSE(dos.Close(unused).carry);
  EXPECT_EQ(printer.jobs().size(), 1u);  // nothing written, no job

  const uint16_t abandoned = dos.Open("PRN", 1).ax;
  dos.Write(abandoned, Bytes("partial"));
  dos.DiscardAll();
  ASSERT_EQ(printer.jobs().size(), 2u);
  EXPECT_TRUE(printer.jobs()[1].cancelled);
}

TEST_F(DosFilesTest, PrinterFailuresAreCriticalOnACharacterDevice) {
  const struct {
    host::PrinterStatus status;
    CriticalCode code;
  } kCases[] = {
      {host::PrinterStatus::NotReady, CriticalCode::DriveNotReady},
      {host::PrinterStatus::WriteFault, CriticalCode::WriteFault},
      {host::PrinterStatus::OutOfPaper, CriticalCode::OutOfPaper},
      {host::PrinterStatus::IoError, CriticalCode::GeneralFailure},
  };
  const struct {
    const char* where;
    std::function<void(fakes::RecordingPrinter&, host::PrinterStatus)> fail;
  } kPlaces[] = {
      {"start", [](fakes::RecordingPrinter& p, host::PrinterStatus s) { p.FailStartJob(s); }},
      {"write", [](fakes::RecordingPrinter& p, host::PrinterStatus s) { p.FailAfter(0, s); }},
  };
  for (const auto& place : kPlaces) {
    for (const auto& c : kCases) {
      for (const CriticalAction action : {CriticalAction::Ignore, CriticalAction::Fail}) {
        Memory localMemory;
        fakes::RecordingPrinter failing;
        Dos local(localMemory, files, failing, clock, false, false);
        std::vector<CriticalError> errors;
        local.SetVector(bios::kCriticalErrorVector, local.InstallRoutine([&](const CriticalError& e) {
          errors.push_back(e);
          return action;
        }));
        place.fail(failing, c.status);
        const uint16_t handle = local.Open("LPT1", 1).ax;
        const DosResult r = local.Write(handle, Bytes("report"));
        ASSERT_EQ(errors.size(), 1u) << place.where;
        EXPECT_EQ(errors[0].code, c.code) << place.where;
        EXPECT_TRUE(errors[0].characterDevice);
        EXPECT_TRUE(errors[0].writing);
        EXPECT_EQ(r.carry, action != CriticalAction::Ignore) << place.where;
        EXPECT_EQ(r.ax, action == CriticalAction::Ignore ? 0 : doserr::kFailOnInt24) << place.where;
      }
    }
  }
}

TEST_F(DosFilesTest, PrinterJobThatCannotFinishFailsTheClose) {
  AnswerCriticalErrors(CriticalAction::Ignore);
  const uint16_t handle = dos.Open("LPT1", 1).ax;
  dos.Write(handle, Bytes("report"));
  printer.FailFinish(host::PrinterStatus::OutOfPaper);
  const DosResult r = dos.Close(handle);
  EXPECT_TRUE(r.carry);  // an unfinished job cannot be ignored into a printed one
  EXPECT_EQ(r.ax, doserr::kFailOnInt24);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].code, CriticalCode::OutOfPaper);
  EXPECT_EQ(dos.Close(handle).ax, doserr::kInvalidHandle);
}

}  // namespace
}  // namespace rlx::pc
