#include "pc/dos.h"

#include <gtest/gtest.h>

#include "pc_test_support/dos_fixture.h"

namespace rlx::pc {
namespace {

using host::FileError;
using Operation = fakes::MemoryFileSystem::Operation;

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
  dos.SetVector(bios::kCriticalErrorVector, a);
  files.FailNext(Operation::Stamp, FileError::NoMedium);
  EXPECT_EQ(FindFirst("*.*").ax, doserr::kFailOnInt24);
  EXPECT_EQ(calledA, 1);
  EXPECT_EQ(calledB, 1);
}

TEST_F(DosTest, VectorWithoutARoutineOfOursFails) {
  int called = 0;
  const FarPtr routine = dos.InstallRoutine([&](const CriticalError&) { ++called; return CriticalAction::Ignore; });
  const FarPtr kElsewhere[] = {{0, 0},
                               {0x1234, 0x5678},
                               {routine.segment, static_cast<uint16_t>(routine.offset + 1)},
                               {routine.segment, static_cast<uint16_t>(routine.offset + 400)}};
  for (const FarPtr elsewhere : kElsewhere) {
    dos.SetVector(bios::kCriticalErrorVector, elsewhere);
    files.FailNext(Operation::Stamp, FileError::NoMedium);
    EXPECT_EQ(FindFirst("*.*").ax, doserr::kFailOnInt24);
  }
  EXPECT_EQ(called, 0);
}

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

}  // namespace
}  // namespace rlx::pc
