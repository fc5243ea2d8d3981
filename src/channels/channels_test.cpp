#include "channels/channels.h"

#include <gtest/gtest.h>

#include <span>
#include <string>
#include <vector>

#include "failure_lines/failure_line.h"
#include "pc/bios_data.h"
#include "pc/dos.h"
#include "pc_test_support/test_machine.h"

namespace rlx::channels {
namespace {

using host::FileError;
using host::PrinterStatus;
using fakes::MemoryFileSystem;
using pc::Console;

constexpr int kInput = 1;
constexpr int kReport = 4;

class ChannelsTest : public ::testing::Test {
 protected:
  ChannelsTest() { channels.Install(); }

  int FailureOf(const std::function<void()>& operation) {
    try {
      operation();
    } catch (const RuntimeFailure& failure) {
      return failure.number();
    }
    return 0;
  }

  fakes::TestMachine t;
  Channels channels{t.machine.memory(), t.machine.dos(), t.machine.console()};
  pc::Console& console = t.machine.console();
};

// --- the screen -----------------------------------------------------------------------------

// The native outputs word a host error without the emulated DOS: the same failure as through it.
TEST(FailureOfHostFileErrorTest, TheNativeOutputsWordEveryHostErrorAsTheChannelsDo) {
  using host::FileError;
  for (FileError error : {FileError::NotFound, FileError::BadPath, FileError::NoDescriptors, FileError::NotPermitted,
                          FileError::NoSpace, FileError::ReadOnlyMedium, FileError::NoMedium, FileError::ReadFailed,
                          FileError::WriteFailed, FileError::Busy, FileError::Failed}) {
    EXPECT_EQ(failure_lines::FailureOfHostError(error), FailureOfHostFileError(error)) << static_cast<int>(error);
  }
}

TEST_F(ChannelsTest, ScreenItemThatDoesNotFitStartsOnTheNextLine) {
  channels.OpenOutput(kReport, "SCRN:");
  console.Locate(5, 1);
  channels.PrintChars(kReport, std::string(75, '.'));
  channels.Print(kReport, "12345");  // ends exactly in column 80
  EXPECT_EQ(console.row(), 5);
  channels.Print(kReport, "ab");
  EXPECT_EQ(t.Text(5, 76, 5), "12345");
  EXPECT_EQ(t.Text(6, 1, 2), "ab");
  EXPECT_EQ(t.Char(6, 3), ' ');
}

TEST_F(ChannelsTest, ScreenItemLongerThanALineOnAnEmptyLineIsNotPreceded) {
  channels.OpenOutput(kReport, "SCRN:");
  console.Locate(3, 1);
  channels.Print(kReport, std::string(85, 'w'));
  EXPECT_EQ(t.Text(3, 1, 80), std::string(80, 'w'));
  EXPECT_EQ(t.Text(4, 1, 6), "wwwww ");
  EXPECT_EQ(t.Char(2, 1), ' ');
}

TEST_F(ChannelsTest, ScreenValueFieldsRunAcrossColumn80) {
  channels.OpenOutput(kReport, "SCRN:");
  console.Locate(5, 1);
  channels.Print(kReport, "Input:");
  channels.Print(kReport, " 7 ");
  channels.Print(kReport, "  ");
  for (int output = 1; output <= 8; ++output) channels.PrintChars(kReport, "  12    ");
  channels.PrintChars(kReport, "5678    ");
  // 11 label characters and 72 of fields: the ninth field's digits fill columns 76 to 79, one of
  // its blanks column 80, and the other three go to row 6.
  EXPECT_EQ(t.Text(5, 1, 11), "Input: 7   ");
  EXPECT_EQ(t.Text(5, 70, 11), "12    5678 ");
  EXPECT_EQ(console.row(), 6);
  EXPECT_EQ(console.column(), 4);
  channels.Print(kReport, " ");
  channels.PrintLineEnd(kReport);
  EXPECT_EQ(console.row(), 7);
  EXPECT_EQ(console.column(), 1);
}

TEST_F(ChannelsTest, ScreenLineEndAfterAFullLineMovesDownOnce) {
  channels.OpenOutput(kReport, "SCRN:");
  console.Locate(2, 1);
  channels.PrintChars(kReport, std::string(80, '-'));
  channels.PrintLineEnd(kReport);
  EXPECT_EQ(console.row(), 3);
  EXPECT_EQ(console.column(), 1);
}

// --- the printer ----------------------------------------------------------------------------

TEST_F(ChannelsTest, PrinterLineOf80CharactersIsFollowedByAnEmptyLine) {
  channels.OpenOutput(kReport, "LPT1:");
  channels.PrintChars(kReport, std::string(80, 'x'));
  channels.PrintLineEnd(kReport);
  channels.Print(kReport, "next");
  channels.PrintLineEnd(kReport);
  channels.CloseAll();
  ASSERT_EQ(t.printer.jobs().size(), 1u);
  EXPECT_EQ(t.printer.jobs()[0].bytes, std::string(80, 'x') + "\r\n\r\nnext\r\n");
  EXPECT_TRUE(t.printer.jobs()[0].finished);
}

TEST_F(ChannelsTest, PrinterItemThatDoesNotFitStartsOnTheNextLine) {
  channels.OpenOutput(kReport, "LPT1:");
  channels.PrintChars(kReport, std::string(75, '.'));
  channels.Print(kReport, "abcdef");
  channels.PrintChars(kReport, std::string(74, 'v'));  // 80 on the line: CR LF goes out
  channels.PrintChars(kReport, "w");
  channels.CloseAll();
  EXPECT_EQ(t.printer.AllBytes(),
            std::string(75, '.') + "\r\nabcdef" + std::string(74, 'v') + "\r\nw");
}

TEST_F(ChannelsTest, DirectPrinterOutputJoinsThePrinterChannelsStream) {
  channels.OpenOutput(kReport, "LPT1:");
  channels.Print(kReport, "last row");
  channels.PrintLineEnd(kReport);
  channels.PrintToPrinter("\x0c\r\n");
  channels.CloseAll();
  ASSERT_EQ(t.printer.jobs().size(), 1u);
  EXPECT_EQ(t.printer.jobs()[0].bytes, "last row\r\n\x0c\r\n");
  EXPECT_TRUE(t.printer.jobs()[0].finished);
}

TEST_F(ChannelsTest, NoPrinterPortMeansDeviceUnavailable) {
  t.machine.memory().Write16(pc::bios::kDataSegment, pc::bios::kPrinterPort1, 0);
  EXPECT_EQ(FailureOf([&] { channels.OpenOutput(kReport, "lpt1:"); }), 68);
  EXPECT_EQ(FailureOf([&] { channels.PrintToPrinter("\x0c"); }), 68);
  EXPECT_TRUE(t.printer.jobs().empty());
}

struct PrinterFault {
  PrinterStatus status;
  int failure;
};

class PrinterFaultTest : public ChannelsTest, public ::testing::WithParamInterface<PrinterFault> {};

TEST_P(PrinterFaultTest, APrinterFaultEndsTheOutputWithItsFailure) {
  t.printer.FailAfter(10, GetParam().status);
  channels.OpenOutput(kReport, "LPT1:");
  channels.Print(kReport, "0123456");
  EXPECT_EQ(FailureOf([&] { channels.Print(kReport, "789abc"); }), GetParam().failure);
  EXPECT_NO_THROW(channels.CloseAll());  // already reported; the job is dropped
  ASSERT_EQ(t.printer.jobs().size(), 1u);
  EXPECT_TRUE(t.printer.jobs()[0].cancelled);
}

INSTANTIATE_TEST_SUITE_P(Statuses, PrinterFaultTest,
                         ::testing::Values(PrinterFault{PrinterStatus::NotReady, 24},
                                           PrinterFault{PrinterStatus::OutOfPaper, 27},
                                           PrinterFault{PrinterStatus::WriteFault, 25},
                                           PrinterFault{PrinterStatus::IoError, 57},
                                           PrinterFault{PrinterStatus::Unavailable, 68}));

// --- files ----------------------------------------------------------------------------------

TEST_F(ChannelsTest, FileLinesHaveNoWidthAndEndInCrLf) {
  channels.OpenOutput(kReport, "NET.RLX");
  channels.Print(kReport, std::string(75, 'a'));
  channels.Print(kReport, "bcdefgh");
  channels.PrintChars(kReport, std::string(100, 'c'));
  channels.PrintLineEnd(kReport);
  channels.CloseAll();
  EXPECT_EQ(t.files.Contents("NET.RLX"), std::string(75, 'a') + "bcdefgh" + std::string(100, 'c') + "\r\n");
}

TEST_F(ChannelsTest, AReportFileReplacesTheOldOneOnlyWhenClosed) {
  t.files.AddFile("net.rlx", "old report");
  channels.OpenOutput(kReport, "NET.RLX     ");
  channels.Print(kReport, "new report");
  EXPECT_EQ(t.files.Contents("net.rlx"), "old report");
  channels.CloseAll();
  EXPECT_EQ(t.files.Contents("net.rlx"), "new report");
}

TEST_F(ChannelsTest, AFullDiskFailsWithDiskFullAndKeepsTheOldFile) {
  t.files.AddFile("NET.RLX", "old report");
  t.files.SetSpaceLeft(100);
  channels.OpenOutput(kReport, "NET.RLX");
  channels.PrintChars(kReport, std::string(150, 'z'));
  EXPECT_EQ(FailureOf([&] { channels.CloseAll(); }), 61);
  EXPECT_EQ(t.files.Contents("NET.RLX"), "old report");
  EXPECT_EQ(FailureOf([&] { channels.PrintLineEnd(kReport); }), 52);  // every channel is closed
}

TEST_F(ChannelsTest, AFullDiskShowsWhileTheReportIsWritten) {
  t.files.SetSpaceLeft(5000);
  channels.OpenOutput(kReport, "BIG.RLX");
  int failure = 0;
  for (int line = 0; line < 200 && failure == 0; ++line) {
    failure = FailureOf([&] {
      channels.Print(kReport, std::string(70, 'r'));
      channels.PrintLineEnd(kReport);
    });
  }
  EXPECT_EQ(failure, 61);
  EXPECT_NO_THROW(channels.CloseAll());
  EXPECT_FALSE(t.files.Exists("BIG.RLX"));
}

std::string Text(std::span<const uint8_t> bytes) { return {bytes.begin(), bytes.end()}; }

TEST_F(ChannelsTest, ReadsAFileInBlocksToItsPhysicalEnd) {
  constexpr size_t kBlock = Channels::InputFile::kBlockSize;
  std::string contents;
  for (size_t i = 0; i < 2 * kBlock + 9000; ++i) contents.push_back(static_cast<char>('0' + i % 10));
  t.files.AddFile("Net.mtx", contents);
  channels.OpenInput(kInput, "NET.MTX     ");
  Channels::InputFile& input = channels.Input(kInput);
  std::vector<size_t> blocks;
  std::string read;
  for (auto bytes = input.Buffered(); !bytes.empty(); bytes = input.Buffered()) {
    blocks.push_back(bytes.size());
    read += Text(bytes);
    input.Take(bytes.size());
  }
  EXPECT_EQ(read, contents);
  EXPECT_EQ(blocks, (std::vector<size_t>{kBlock, kBlock, 9000}));
  EXPECT_TRUE(input.Buffered().empty());
  channels.CloseAll();
}

TEST_F(ChannelsTest, BytesNotTakenAreGivenAgain) {
  t.files.AddFile("NET.MTX", "abcdef");
  channels.OpenInput(kInput, "NET.MTX");
  Channels::InputFile& input = channels.Input(kInput);
  EXPECT_EQ(Text(input.Buffered()), "abcdef");
  input.Take(2);
  EXPECT_EQ(Text(input.Buffered()), "cdef");
  input.Take(4);
  EXPECT_TRUE(input.Buffered().empty());
}

TEST_F(ChannelsTest, AnEmptyFileEndsAtOnce) {
  t.files.AddFile("EMPTY.MTX", "");
  channels.OpenInput(kInput, "EMPTY.MTX");
  EXPECT_TRUE(channels.Input(kInput).Buffered().empty());
}

TEST_F(ChannelsTest, AChannelOpenedAgainStartsAtTheTopOfItsNewFile) {
  t.files.AddFile("A.MTX", "first");
  t.files.AddFile("B.MTX", "second");
  channels.OpenInput(kInput, "A.MTX");
  channels.Input(kInput).Take(3);
  channels.Input(kInput).line() = "left over";
  channels.CloseAll();
  channels.OpenInput(kInput, "B.MTX");
  EXPECT_EQ(Text(channels.Input(kInput).Buffered()), "second");
  EXPECT_EQ(channels.Input(kInput).line(), "");
}

TEST_F(ChannelsTest, ChannelMisuseFails) {
  t.files.AddFile("A.MTX", "x");
  EXPECT_EQ(FailureOf([&] { channels.Input(kInput); }), 52);
  EXPECT_EQ(FailureOf([&] { channels.Print(kReport, "x"); }), 52);
  channels.OpenInput(kInput, "A.MTX");
  EXPECT_EQ(FailureOf([&] { channels.OpenInput(kInput, "A.MTX"); }), 55);
  EXPECT_EQ(FailureOf([&] { channels.Print(kInput, "x"); }), 54);
  channels.OpenOutput(kReport, "SCRN:");
  EXPECT_EQ(FailureOf([&] { channels.Input(kReport); }), 54);
}

// --- failure numbers ------------------------------------------------------------------------

struct HostFault {
  MemoryFileSystem::Operation operation;
  FileError error;
  int failure;
};

class HostFaultTest : public ChannelsTest, public ::testing::WithParamInterface<HostFault> {};

TEST_P(HostFaultTest, EachHostErrorGivesItsFailureNumber) {
  const HostFault& fault = GetParam();
  t.files.AddFile("NET.MTX", std::string(100, 'n'));
  t.files.FailNext(fault.operation, fault.error);
  const int failure = FailureOf([&] {
    switch (fault.operation) {
      case MemoryFileSystem::Operation::OpenRead:
        channels.OpenInput(kInput, "NET.MTX");
        break;
      case MemoryFileSystem::Operation::Read:
        channels.OpenInput(kInput, "NET.MTX");
        channels.Input(kInput).Buffered();
        break;
      case MemoryFileSystem::Operation::CreateReplace:
        channels.OpenOutput(kReport, "NET.RLX");
        break;
      default:
        channels.OpenOutput(kReport, "NET.RLX");
        channels.Print(kReport, "line");
        channels.CloseAll();
        break;
    }
  });
  EXPECT_EQ(failure, fault.failure);
}

using Op = MemoryFileSystem::Operation;
INSTANTIATE_TEST_SUITE_P(
    Errors, HostFaultTest,
    ::testing::Values(HostFault{Op::OpenRead, FileError::NotFound, 53},
                      HostFault{Op::OpenRead, FileError::BadPath, 76},
                      HostFault{Op::OpenRead, FileError::NoDescriptors, 67},
                      HostFault{Op::OpenRead, FileError::NotPermitted, 75},
                      HostFault{Op::CreateReplace, FileError::NotPermitted, 75},
                      HostFault{Op::CreateReplace, FileError::ReadOnlyMedium, 70},
                      HostFault{Op::OpenRead, FileError::NoMedium, 71},
                      HostFault{Op::Read, FileError::ReadFailed, 57},
                      HostFault{Op::Write, FileError::WriteFailed, 25},
                      HostFault{Op::Write, FileError::NoSpace, 61},
                      HostFault{Op::Commit, FileError::NoSpace, 61},
                      HostFault{Op::OpenRead, FileError::Busy, 70},
                      HostFault{Op::OpenRead, FileError::Failed, 57}));

TEST_F(ChannelsTest, AMissingFileOrDirectoryFails) {
  EXPECT_EQ(FailureOf([&] { channels.OpenInput(kInput, "GONE.MTX"); }), 53);
  EXPECT_EQ(FailureOf([&] { channels.OpenInput(kInput, "NODIR\\GONE.MTX"); }), 76);
}

TEST_F(ChannelsTest, AReadOnlyReportFileCannotBeReplaced) {
  t.files.AddFile("NET.RLX", "kept", true);
  EXPECT_EQ(FailureOf([&] { channels.OpenOutput(kReport, "NET.RLX"); }), 75);
  EXPECT_EQ(t.files.Contents("NET.RLX"), "kept");
}

struct Critical {
  FileError error;
  int failure;
};

class CriticalErrorTest : public ChannelsTest, public ::testing::WithParamInterface<Critical> {};

// Every host failure that DOS hands to the INT 24h handler, on a disk file.
TEST_P(CriticalErrorTest, EachCriticalErrorOnADiskGivesItsFailureNumber) {
  t.files.AddFile("NET.MTX", "data");
  t.files.FailNext(MemoryFileSystem::Operation::OpenRead, GetParam().error);
  EXPECT_EQ(FailureOf([&] { channels.OpenInput(kInput, "NET.MTX"); }), GetParam().failure);

  channels.OpenInput(kInput, "NET.MTX");  // the error was for one call only
  t.files.FailNext(MemoryFileSystem::Operation::Read, GetParam().error);
  EXPECT_EQ(FailureOf([&] { channels.Input(kInput).Buffered(); }), GetParam().failure);
}

INSTANTIATE_TEST_SUITE_P(
    Errors, CriticalErrorTest,
    ::testing::Values(Critical{FileError::ReadOnlyMedium, 70}, Critical{FileError::NoMedium, 71},
                      Critical{FileError::ReadFailed, 57}, Critical{FileError::WriteFailed, 25},
                      Critical{FileError::Busy, 70}, Critical{FileError::Failed, 57}));

// --- the run's handlers ---------------------------------------------------------------------

TEST(ChannelsInstallTest, RestoreLeavesTheVectorAndBreakStateAsFound) {
  for (const bool breakCheck : {true, false}) {
    fakes::TestMachine t;
    Channels channels{t.machine.memory(), t.machine.dos(), t.machine.console()};
    pc::Dos& dos = t.machine.dos();
    dos.SetBreakCheck(breakCheck);
    const pc::FarPtr found = dos.GetVector(pc::bios::kCriticalErrorVector);
    channels.Install();
    EXPECT_FALSE(dos.GetBreakCheck());
    EXPECT_NE(dos.GetVector(pc::bios::kCriticalErrorVector), found);
    channels.Install();  // a second install keeps what was found first
    channels.Restore();
    EXPECT_EQ(dos.GetBreakCheck(), breakCheck);
    EXPECT_EQ(dos.GetVector(pc::bios::kCriticalErrorVector), found);
    channels.Restore();  // nothing more to put back
    EXPECT_EQ(dos.GetVector(pc::bios::kCriticalErrorVector), found);
  }
}

TEST_F(ChannelsTest, AbandonAllNeverReplacesAndCancelsThePrintJob) {
  t.files.AddFile("NET.RLX", "old report");
  channels.OpenOutput(kReport, "NET.RLX");
  channels.Print(kReport, "half a report");
  channels.OpenOutput(5, "LPT1:");
  channels.Print(5, "half a page");
  channels.AbandonAll();
  EXPECT_EQ(t.files.Contents("NET.RLX"), "old report");
  ASSERT_EQ(t.printer.jobs().size(), 1u);
  EXPECT_TRUE(t.printer.jobs()[0].cancelled);
  EXPECT_EQ(FailureOf([&] { channels.Print(kReport, "x"); }), 52);
}

}  // namespace
}  // namespace rlx::channels
