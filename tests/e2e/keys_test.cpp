#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>
#include <thread>

#include "journey.h"
#include "pty_session.h"

namespace rlx::e2e {
namespace {

// The place in the list of the name under the bar, counted from 0 (seven names to a column, the
// columns 14 apart from column 8), -1 when no bar shows.
int BarIndex(const PtySession& session) {
  for (int row = 10; row <= 16; ++row) {
    for (int column = 2; column < 79; ++column) {
      if (session.Cell(row, column).background == 4) return (column - 2) / 14 * 7 + (row - 10);
    }
  }
  return -1;
}

// The row of the bar, 0 when none shows.
int BarRow(const PtySession& session) {
  const int index = BarIndex(session);
  return index < 0 ? 0 : 10 + index % 7;
}

class KeysAtTheFileList : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int i = 0; i < 20; ++i) directory.Write("net" + std::to_string(10 + i) + ".mtx", kSampleNetwork);
    ReachFileSelection(session);
    ASSERT_TRUE(session.WaitFor([&] { return BarRow(session) == 10; })) << session.Screen();
  }
  // Input that is no key leaves the program where it was: Down still moves the bar by one.
  void ExpectNoKey(std::string_view bytes) {
    session.Type(bytes);
    session.Settle(100ms);
    ASSERT_TRUE(session.Running()) << session.Screen();
    EXPECT_EQ(BarRow(session), 10);
    session.Type(keys::kDown);
    EXPECT_TRUE(session.WaitFor([&] { return BarRow(session) == 11; })) << session.Screen();
  }
  TempDirectory directory;
  PtySession session{directory.path()};
};

TEST_F(KeysAtTheFileList, AltEnterIsNoKey) { ExpectNoKey("\x1b\r"); }
TEST_F(KeysAtTheFileList, ColourReportIsNoKey) { ExpectNoKey("\x1b]11;rgb:ffff/ffff/ffff\x1b\\"); }
TEST_F(KeysAtTheFileList, MouseReportIsNoKey) { ExpectNoKey("\x1b[M #$"); }

TEST_F(KeysAtTheFileList, SequenceSplitAcrossReadsIsOneKey) {
  session.Type("\x1b[");
  std::this_thread::sleep_for(5ms);
  session.Type("B");
  EXPECT_TRUE(session.WaitFor([&] { return BarRow(session) == 11; })) << session.Screen();
  session.Settle(100ms);
  EXPECT_TRUE(session.Running());
}

TEST_F(KeysAtTheFileList, LoneEscEndsTheRunAfterOneWait) {
  session.Type(keys::kEsc);
  EXPECT_EQ(session.WaitForExit(), 0);
}

// A paste queues no more than the keyboard buffer holds: of 100 Downs the bar moves 15 or 16
// times (one key may be taken at once, 15 are buffered), from the first name to the 16th or 17th,
// not to the last of the 20.
TEST_F(KeysAtTheFileList, PasteActsOnFifteenKeysAtMost) {
  std::string paste;
  for (int i = 0; i < 100; ++i) paste += keys::kDown;
  session.Type(paste);
  session.Settle(300ms);
  const int index = BarIndex(session);
  EXPECT_GE(index, 15) << session.Screen();
  EXPECT_LE(index, 16) << session.Screen();
  EXPECT_TRUE(session.Running());
}

// ESC ESC is two Esc keys: the first leaves the title screen, the second ends the run.
TEST(Keys, EscEscIsTwoEscKeys) {
  TempDirectory directory;
  directory.Write("sample.mtx", kSampleNetwork);
  PtySession session(directory.path());
  ASSERT_TRUE(TitleShown(session));
  session.Type("\x1b\x1b");
  EXPECT_EQ(session.WaitForExit(), 0);
}

// The size is the terminal's own: COLUMNS and LINES say nothing about it.
TEST(TerminalSize, ColumnsAndLinesAreIgnored) {
  TempDirectory directory;
  PtySession::Options options;
  options.environment["COLUMNS"] = "40";
  options.environment["LINES"] = "10";
  PtySession session(directory.path(), options);
  EXPECT_TRUE(TitleShown(session)) << session.Screen();

  PtySession::Options small;
  small.rows = 20;
  small.columns = 60;
  small.environment["COLUMNS"] = "80";
  small.environment["LINES"] = "25";
  PtySession tooSmall(directory.path(), small);
  EXPECT_TRUE(tooSmall.WaitForTextAnywhere("at least 80 columns")) << tooSmall.Screen();
}

// A locale with an 8-bit character set: frames in the terminal's line-drawing set, no byte that
// the set does not hold (and so no C1 control) on the wire.
TEST(Locale, Latin1DrawsFramesWithLineDrawingCharacters) {
  TempDirectory locales;
  const std::string make = "localedef -i en_US -f ISO-8859-1 '" + (locales.path() / "en_US.ISO-8859-1").string() +
                           "' >/dev/null 2>&1";
  const int made = std::system(make.c_str());
  if (!WIFEXITED(made) || WEXITSTATUS(made) > 1) GTEST_SKIP() << "localedef cannot make an ISO 8859-1 locale here";
  TempDirectory directory;
  PtySession::Options options;
  options.environment["LOCPATH"] = locales.path().string();
  options.environment["LANG"] = "en_US.ISO-8859-1";
  PtySession session(directory.path(), options);
  ASSERT_TRUE(session.WaitForText(14, 21, "NETHERLOOM")) << session.Screen();
  EXPECT_TRUE(session.WaitForText(23, 78, "\u2518")) << session.Screen();  // a corner of the frame
  for (unsigned char byte : session.Output()) {
    ASSERT_FALSE(byte >= 0x80 && byte < 0xA0) << "a C1 byte reached the terminal";
  }
}

}  // namespace
}  // namespace rlx::e2e
