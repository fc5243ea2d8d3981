#include <gtest/gtest.h>

#include <vector>

#include "host_test_support/fixed_clock.h"
#include "host_test_support/recording_display.h"
#include "host_test_support/recording_printer.h"
#include "host_test_support/recording_speaker.h"
#include "host_test_support/scripted_keys.h"

namespace rlx::fakes {
namespace {

using host::Key;
using host::KeyEvent;
using host::PrinterStatus;

std::span<const uint8_t> Bytes(std::string_view text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

TEST(ScriptedKeysTest, PlaysTheScriptInOrderThenEndsTheRun) {
  ScriptedKeys keys;
  keys.PushChar('a');
  keys.Push(KeyEvent::Function(1));
  keys.PushKeys({keys::kEnter, keys::kDown});
  EXPECT_EQ(keys.NextKey(-1), KeyEvent::Typed('a'));
  EXPECT_EQ(keys.NextKey(0), KeyEvent::Function(1));
  EXPECT_EQ(keys.NextKey(10), keys::kEnter);
  EXPECT_EQ(keys.NextKey(-1), keys::kDown);
  EXPECT_EQ(keys.NextKey(0), std::nullopt);
  EXPECT_THROW(keys.NextKey(10), host::HostShutdown);
  EXPECT_THROW(keys.NextKey(-1), host::HostShutdown);
}

TEST(ScriptedKeysTest, ControlCharactersAreTheirKeys) {
  struct Case { char character; KeyEvent key; };
  for (const Case& c : {Case{'q', KeyEvent::Typed('q')}, Case{' ', KeyEvent::Typed(' ')},
                        Case{'\r', KeyEvent::Named(Key::Enter)}, Case{'\x1b', KeyEvent::Named(Key::Escape)},
                        Case{'\b', KeyEvent::Named(Key::Backspace)}, Case{'\t', KeyEvent::Named(Key::Tab)}}) {
    ScriptedKeys keys;
    keys.PushChar(c.character);
    EXPECT_EQ(keys.NextKey(0), c.key) << int(c.character);
  }
}

TEST(FixedClockTest, MonotonicTimeMovesOnlyBySleepsAndAdvances) {
  FixedClock clock;
  EXPECT_EQ(clock.MonotonicMicros(), 0u);
  clock.SleepMicros(250);
  clock.Advance(1000);
  EXPECT_EQ(clock.MonotonicMicros(), 1250u);
  EXPECT_EQ(clock.sleptMicros(), 250u);
}

TEST(RecordingSpeakerTest, StampsEventsWithTheClock) {
  FixedClock clock;
  RecordingSpeaker speaker(&clock);
  speaker.StartTone(1500);
  clock.Advance(110);
  EXPECT_TRUE(speaker.sounding());
  speaker.Stop();
  EXPECT_FALSE(speaker.sounding());
  EXPECT_EQ(speaker.events(), (std::vector<RecordingSpeaker::Event>{{true, 1500, 0}, {false, 0, 110}}));
}

TEST(RecordingDisplayTest, KeepsACopyOfTheLastPicture) {
  RecordingDisplay display;
  std::vector<uint8_t> cells(80 * 25 * 2, 0);
  cells[0] = 'H';
  cells[2] = 'i';
  host::ScreenView view;
  view.cells = cells;
  view.cursorRow = 3;
  display.Show(view);
  cells[0] = 'X';  // the display must not keep looking at the memory
  EXPECT_EQ(display.showCount(), 1);
  EXPECT_EQ(display.Text(1, 1, 2), "Hi");
  EXPECT_EQ(display.last().cursorRow, 3);
}

TEST(RecordingPrinterTest, RecordsJobsAndWhetherTheyFinished) {
  RecordingPrinter printer;
  PrinterStatus status{};
  auto first = printer.StartJob(status);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->Write(Bytes("page")), PrinterStatus::Ok);
  EXPECT_EQ(first->Finish(), PrinterStatus::Ok);
  auto second = printer.StartJob(status);
  second->Write(Bytes("dropped"));
  second.reset();
  ASSERT_EQ(printer.jobs().size(), 2u);
  EXPECT_EQ(printer.jobs()[0].bytes, "page");
  EXPECT_TRUE(printer.jobs()[0].finished);
  EXPECT_FALSE(printer.jobs()[1].finished);
  EXPECT_TRUE(printer.jobs()[1].cancelled);
  EXPECT_EQ(printer.AllBytes(), "pagedropped");
}

TEST(RecordingPrinterTest, FailsAfterTheGivenNumberOfBytes) {
  RecordingPrinter printer;
  printer.FailAfter(5, PrinterStatus::OutOfPaper);
  PrinterStatus status{};
  auto job = printer.StartJob(status);
  EXPECT_EQ(job->Write(Bytes("abc")), PrinterStatus::Ok);
  EXPECT_EQ(job->Write(Bytes("defg")), PrinterStatus::OutOfPaper);
  EXPECT_EQ(job->Write(Bytes("h")), PrinterStatus::OutOfPaper);
  EXPECT_EQ(printer.jobs()[0].bytes, "abcde");
}

TEST(RecordingPrinterTest, StartAndFinishFaults) {
  RecordingPrinter printer;
  PrinterStatus status{};
  printer.FailStartJob(PrinterStatus::NotReady);
  EXPECT_EQ(printer.StartJob(status), nullptr);
  EXPECT_EQ(status, PrinterStatus::NotReady);
  printer.FailStartJob(PrinterStatus::Ok);
  printer.FailFinish(PrinterStatus::IoError);
  auto job = printer.StartJob(status);
  ASSERT_TRUE(job);
  EXPECT_EQ(job->Finish(), PrinterStatus::IoError);
  EXPECT_FALSE(printer.jobs()[0].finished);

  printer.SetPresent(false);
  EXPECT_FALSE(printer.Present());
  EXPECT_EQ(printer.StartJob(status), nullptr);
}

}  // namespace
}  // namespace rlx::fakes
