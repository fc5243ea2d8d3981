#include "host_test_support/recording_printer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <string_view>

namespace rlx::fakes {
namespace {

using host::PrinterStatus;

std::span<const uint8_t> Bytes(std::string_view text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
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
