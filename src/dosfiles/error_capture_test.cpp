#include "dosfiles/error_capture.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "pc/bios_data.h"
#include "testing/test_machine.h"

namespace rlx::dosfiles {
namespace {

class ErrorCaptureTest : public ::testing::Test {
 protected:
  ErrorCaptureTest() {
    t.files.AddFile("THERE.TXT", "");
    // A known value set before each test, so that its return after a service can be recognised.
    dos().SetVector(pc::bios::kCriticalErrorVector, previous);
  }
  pc::Dos& dos() { return t.machine.dos(); }
  pc::FarPtr Vector() { return dos().GetVector(pc::bios::kCriticalErrorVector); }

  // Must stay ahead of capture, which takes its machine on construction; members are built in the
  // order of declaration.
  testing::TestMachine t;
  ErrorCapture capture{t.machine};
  const pc::FarPtr previous{0x1234, 0x0010};
};

TEST_F(ErrorCaptureTest, CallsWithoutCriticalErrorReturnWhatDosReported) {
  bool abandoned = false;
  pc::DosResult missing, there;
  capture.RunService([&] { abandoned = true; },
                     [&] {
                       EXPECT_EQ(Vector(), capture.handlerAddress());
                       EXPECT_EQ(capture.savedCriticalVector(), previous);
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
                       dos().InjectCriticalError(0x3D, pc::CriticalCode::DriveNotReady);
                       capture.GuardedDosCall([](pc::Dos& d) { return d.Open("THERE.TXT", 0); });
                       goneOn = true;
                     });
  EXPECT_TRUE(abandoned);
  EXPECT_FALSE(goneOn);
  EXPECT_EQ(capture.criticalFlag(), 0);
  EXPECT_TRUE(t.machine.cpu().InterruptsEnabled());
  EXPECT_EQ(Vector(), previous);
}

TEST_F(ErrorCaptureTest, HandlerNotesTheFailureAndIgnoresIt) {
  pc::DosResult result{true, 0xFFFF};
  capture.BeginErrorCapture([] {});
  dos().InjectCriticalError(0x3D, pc::CriticalCode::WriteProtect);
  result = dos().Open("THERE.TXT", 0);  // not guarded: the flag stays for GuardedDosCall to see
  EXPECT_EQ(capture.criticalFlag(), 1);
  EXPECT_EQ(result.ax, pc::doserr::kFailOnInt24);  // an open cannot be ignored
  capture.EndErrorCapture();
  EXPECT_EQ(Vector(), previous);
}

TEST_F(ErrorCaptureTest, VectorIsBackWhateverLeavesTheService) {
  // RunService catches only its own Abandoned, so this exception passes through it, and the vector
  // is put back as the stack unwinds.
  EXPECT_THROW(capture.RunService([] {}, [] { throw std::runtime_error("elsewhere"); }), std::runtime_error);
  EXPECT_EQ(Vector(), previous);
}

}  // namespace
}  // namespace rlx::dosfiles
