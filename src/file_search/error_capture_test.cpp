#include "file_search/error_capture.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "pc/bios_data.h"
#include "host_test_support/memory_file_system.h"
#include "pc_test_support/test_machine.h"

namespace rlx::file_search {
namespace {

using Operation = fakes::MemoryFileSystem::Operation;

class ErrorCaptureTest : public ::testing::Test {
 protected:
  ErrorCaptureTest() {
    t.files.AddFile("THERE.TXT", "");
    dos().SetVector(pc::bios::kCriticalErrorVector, previous);
  }
  pc::Dos& dos() { return t.machine.dos(); }
  pc::FarPtr Vector() { return dos().GetVector(pc::bios::kCriticalErrorVector); }

  fakes::TestMachine t;
  ErrorCapture capture{t.machine};
  const pc::FarPtr previous{0x1234, 0x0010};
};

TEST_F(ErrorCaptureTest, CallsWithoutCriticalErrorReturnWhatDosReported) {
  bool abandoned = false;
  pc::DosResult missing, there;
  capture.RunService([&] { abandoned = true; },
                     [&] {
                       EXPECT_NE(Vector(), previous);
                       missing = capture.GuardedDosCall([](pc::Dos& d) { return d.Open("MISSING.TXT", 0); });
                       there = capture.GuardedDosCall([](pc::Dos& d) { return d.Open("THERE.TXT", 0); });
                     });
  EXPECT_FALSE(abandoned);
  EXPECT_TRUE(missing.carry);
  EXPECT_EQ(missing.ax, pc::doserr::kFileNotFound);
  EXPECT_FALSE(there.carry);
  EXPECT_EQ(there.ax, pc::Dos::kFirstFileHandle);
  EXPECT_EQ(Vector(), previous);
}

TEST_F(ErrorCaptureTest, CriticalErrorContinuesAtTheAbandonPoint) {
  t.machine.cpu().DisableInterrupts();
  bool abandoned = false, goneOn = false;
  capture.RunService([&] { abandoned = true; },
                     [&] {
                       t.files.FailNext(Operation::OpenRead, host::FileError::NoMedium);
                       capture.GuardedDosCall([](pc::Dos& d) { return d.Open("THERE.TXT", 0); });
                       goneOn = true;
                     });
  EXPECT_TRUE(abandoned);
  EXPECT_FALSE(goneOn);
  EXPECT_TRUE(t.machine.cpu().InterruptsEnabled());
  EXPECT_EQ(Vector(), previous);

  // The failure was noted for that service only: the next one runs to its end.
  abandoned = false;
  capture.RunService([&] { abandoned = true; },
                     [&] { capture.GuardedDosCall([](pc::Dos& d) { return d.Open("THERE.TXT", 0); }); });
  EXPECT_FALSE(abandoned);
}

TEST_F(ErrorCaptureTest, HandlerNotesTheFailureAndIgnoresIt) {
  bool abandoned = false;
  pc::DosResult unguarded{false, 0};
  capture.RunService([&] { abandoned = true; },
                     [&] {
                       t.files.FailNext(Operation::OpenRead, host::FileError::ReadOnlyMedium);
                       unguarded = dos().Open("THERE.TXT", 0);
                       EXPECT_FALSE(abandoned);  // only a guarded call leaves the service
                       capture.GuardedDosCall([](pc::Dos& d) { return d.Open("THERE.TXT", 0); });
                     });
  EXPECT_TRUE(unguarded.carry);
  EXPECT_EQ(unguarded.ax, pc::doserr::kFailOnInt24);  // an open cannot be ignored
  EXPECT_TRUE(abandoned);  // the noted failure, though the guarded call itself succeeded
  EXPECT_EQ(Vector(), previous);
}

TEST_F(ErrorCaptureTest, IgnoredReadGoesOnWithNothingRead) {
  t.files.AddFile("DATA.TXT", "abc");
  const uint16_t handle = dos().Open("DATA.TXT", 0).ax;
  bool abandoned = false;
  pc::DosResult read{true, 0xFFFF};
  capture.RunService([&] { abandoned = true; },
                     [&] {
                       t.files.FailNext(Operation::Read, host::FileError::ReadFailed);
                       uint8_t buffer[4];
                       read = dos().Read(handle, buffer);
                     });
  EXPECT_FALSE(read.carry);
  EXPECT_EQ(read.ax, 0);
  EXPECT_FALSE(abandoned);
}

TEST_F(ErrorCaptureTest, VectorIsBackWhateverLeavesTheService) {
  EXPECT_THROW(capture.RunService([] {}, [] { throw std::runtime_error("elsewhere"); }), std::runtime_error);
  EXPECT_EQ(Vector(), previous);
}

}  // namespace
}  // namespace rlx::file_search
