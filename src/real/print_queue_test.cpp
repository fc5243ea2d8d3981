/*
 * Feeds literal command output to the parsers that read the state of the print queue, so the tests
 * need no scheduler or printer. The options take two steps, DestinationOptions splitting the line
 * and Judge turning the resulting map into a status, so a mistake in splitting can fail the status
 * test as well. Text that does not hold the answer gives false, nullopt, an empty map or
 * Unavailable.
 */
#include "real/print_queue.h"

#include <gtest/gtest.h>

namespace rlx::real {
namespace {

using namespace queue_text;

TEST(PrintQueueTextTest, SchedulerAndDefaultDestination) {
  EXPECT_TRUE(SchedulerRunning("scheduler is running\nsystem default destination: office\n"));
  // Matching the word "running" alone would take this line for a scheduler that is up.
  EXPECT_FALSE(SchedulerRunning("scheduler is not running\n"));
  EXPECT_FALSE(SchedulerRunning(""));

  EXPECT_EQ(DefaultDestination("scheduler is running\nsystem default destination: office\n"), "office");
  EXPECT_EQ(DefaultDestination("system default destination: office/draft"), "office/draft");
  EXPECT_EQ(DefaultDestination("scheduler is running\nno system default destination\n"), std::nullopt);
  EXPECT_EQ(DefaultDestination(""), std::nullopt);
}

TEST(PrintQueueTextTest, DestinationOptionsAreUnquoted) {
  const auto options = DestinationOptions(
      "copies=1 printer-location printer-make-and-model='Local Raw Printer' printer-info=a\\ b "
      "printer-state-reasons=media-empty-error,paused note=\"say \\\"hi\\\"\"\n");
  EXPECT_EQ(options.at("copies"), "1");
  EXPECT_EQ(options.at("printer-location"), "");
  EXPECT_EQ(options.at("printer-make-and-model"), "Local Raw Printer");
  EXPECT_EQ(options.at("printer-info"), "a b");
  EXPECT_EQ(options.at("printer-state-reasons"), "media-empty-error,paused");
  EXPECT_EQ(options.at("note"), "say \"hi\"");
  EXPECT_TRUE(DestinationOptions("").empty());
}

TEST(PrintQueueTextTest, StateBecomesThePrintersStatus) {
  // Refusing jobs outranks missing paper, so the row with both gives WriteFault. A media-empty
  // reason counts bare or with -error or -warning but not with -report, and it may stand anywhere
  // in the comma-separated list.
  const struct {
    const char* options;
    host::PrinterStatus status;
    bool raw;
  } kCases[] = {
      {"", host::PrinterStatus::Unavailable, false},  // what `lpoptions -p` says of no destination
      {"printer-is-accepting-jobs=true printer-state=3 printer-state-reasons=none printer-make-and-model='Local Raw Printer'",
       host::PrinterStatus::Ok, true},
      {"printer-is-accepting-jobs=true printer-state=5 printer-state-reasons=paused printer-make-and-model='Laser 2'",
       host::PrinterStatus::Ok, false},
      {"printer-is-accepting-jobs=false printer-state=3 printer-state-reasons=media-empty-error", host::PrinterStatus::WriteFault, false},
      {"printer-is-accepting-jobs=true printer-state=3 printer-state-reasons=media-empty-error", host::PrinterStatus::OutOfPaper, false},
      {"printer-is-accepting-jobs=true printer-state=3 printer-state-reasons=paused,media-needed", host::PrinterStatus::OutOfPaper, false},
      {"printer-is-accepting-jobs=true printer-state=3 printer-state-reasons=media-empty-warning", host::PrinterStatus::OutOfPaper, false},
      {"printer-is-accepting-jobs=true printer-state=3 printer-state-reasons=media-empty-report", host::PrinterStatus::Ok, false},
      {"printer-is-accepting-jobs=true printer-state=3 printer-state-reasons=media-low-warning", host::PrinterStatus::Ok, false},
  };
  for (const auto& c : kCases) {
    const PrintQueue::Destination destination = Judge(DestinationOptions(c.options));
    EXPECT_EQ(destination.status, c.status) << c.options;
    EXPECT_EQ(destination.raw, c.raw) << c.options;
  }
}

TEST(PrintQueueTextTest, RequestIdOfASubmission) {
  // The id ends at the blank, before the file count in parentheses.
  EXPECT_EQ(RequestId("request id is office-12 (0 file(s))\n"), "office-12");
  EXPECT_EQ(RequestId("lp: Destination \"office\" is not accepting jobs.\n"), std::nullopt);
  EXPECT_EQ(RequestId(""), std::nullopt);
}

TEST(PrintQueueTextTest, TextKeepsThePrintersControlCodesAndConvertsTheRest) {
  // The 0x00 is content, not an end: it comes out as a blank and the bytes after it are still
  // converted.
  const uint8_t report[] = {'A', '\t', 0xC9, 0xCD, 0xBB, '\r', '\n', 0x00, 0x81, 0xE1, 0x01, '\f', '\r', '\n'};
  EXPECT_EQ(Utf8Text(report), "A\t\u2554\u2550\u2557\r\n \u00FC\u00DF\u263A\f\r\n");
}

}  // namespace
}  // namespace rlx::real
