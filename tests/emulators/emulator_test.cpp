// The real binary in real terminal emulators, beside the libvterm tests: what each emulator shows
// is captured from a virtual X display (Xvfb, xwd) or, for GNU screen, from its own hardcopy. Each
// check waits for the picture it needs; a test whose emulator is not installed is skipped, saying
// which. One case per trait of a terminal.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "x_display.h"

namespace rlx::emulators {
namespace {

namespace fs = std::filesystem;

// One small network, so that the file list shows one name and the bar behind it.
constexpr const char* kNetwork = "weights 0 3 1 1 1 \r\n    1.0\r\n-------\r\n    1.0\r\n";

// Cells of the file list (rows and columns from 1): the frame's top-left corner, the light grey
// box, a blank of the bar behind the one name, a cleared cell below the box, and one right of
// the picture on a window of 100 columns.
constexpr int kFrameRow = 9, kFrameColumn = 6;
constexpr int kBoxRow = 12, kBoxColumn = 30;
constexpr int kBarRow = 10, kBarColumn = 15;
constexpr int kClearedRow = 21, kClearedColumn = 40;
constexpr int kOutsideRow = 5, kOutsideColumn = 90;
constexpr int kWindowRows = 30, kWindowColumns = 100;
const Rgb kWhite{255, 255, 255};

class TempDirectory {
 public:
  TempDirectory() {
    std::string pattern = (fs::temp_directory_path() / "rlx-emulator-XXXXXX").string();
    if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~TempDirectory() {
    std::error_code ignored;
    if (!path_.empty()) fs::remove_all(path_, ignored);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

std::string Read(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

size_t Occurrences(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++count;
  return count;
}

// An xterm window at the top-left corner of a fresh virtual display, in the 6x13 font, without
// border or scroll bar, so that cell (r, c) is at a known place; it stays open after its program
// ends, showing what the program left.
class XtermTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* program : {"Xvfb", "xwd", "xterm"}) {
      if (FindProgram(program).empty()) GTEST_SKIP() << program << " is not installed";
    }
    ASSERT_FALSE(directory_.path().empty());
    std::ofstream(directory_.path() / "a.mtx") << kNetwork;
    display_.emplace();
    ASSERT_TRUE(display_->started()) << "Xvfb did not start";
  }

  void StartXterm(const std::vector<std::string>& options, const std::vector<std::string>& command,
                  std::map<std::string, std::string> environment) {
    std::vector<std::string> arguments = {FindProgram("xterm"), "-geometry",
                                          std::to_string(kWindowColumns) + "x" + std::to_string(kWindowRows) + "+0+0",
                                          "-b", "0", "-bw", "0", "+sb", "-fn", "6x13", "-hold"};
    arguments.insert(arguments.end(), options.begin(), options.end());
    arguments.push_back("-e");
    arguments.insert(arguments.end(), command.begin(), command.end());
    environment["DISPLAY"] = display_->name();
    xterm_.emplace(arguments, environment, directory_.path());
  }

  // rlx in the window, typed into through the key relay's pipe.
  void StartRlx(const std::vector<std::string>& options, std::map<std::string, std::string> environment) {
    keys_ = directory_.path() / "keys";
    ASSERT_EQ(mkfifo(keys_.c_str(), 0600), 0);
    StartXterm(options, {KEY_RELAY, keys_.string(), RLX_BINARY}, std::move(environment));
  }

  void Type(const std::string& bytes) { std::ofstream(keys_, std::ios::binary) << bytes; }

  // Waits until the capture shows what `condition` looks for, and the same in the next capture
  // (the picture has stopped changing); nothing when it does not come.
  std::optional<Capture> WaitForPicture(const std::function<bool(const Capture&)>& condition) {
    std::optional<Capture> shot, previous;
    const bool shown = WaitUntil([&] {
      previous = std::move(shot);
      shot = display_->Shoot();
      return shot && previous && *shot == *previous && condition(*shot);
    });
    return shown ? shot : std::nullopt;
  }

  // The file list, reached with a key once the title is drawn whole (its last cell, the frame's
  // bottom-right corner, in light grey).
  std::optional<Capture> ReachFileList(const Rgb& lightGrey) {
    if (!WaitForPicture([&](const Capture& shot) { return shot.CellHas(23, 78, lightGrey); })) return std::nullopt;
    Type("\r");
    return WaitForPicture([&](const Capture& shot) { return shot.CellBackground(kBoxRow, kBoxColumn) == lightGrey; });
  }

  TempDirectory directory_;
  std::optional<VirtualDisplay> display_;
  std::optional<Process> xterm_;
  fs::path keys_;
};

// The PC's colours as each colour mode sends them: the nearest entries of the 256-colour palette,
// or the values themselves in direct colour (black as 010101, which the description cannot send as
// a value).
struct ColourMode {
  const char* name;
  const char* term;
  const char* colorterm;  // "" for unset
  uint32_t lightGrey, blue, brown, black;
};
void PrintTo(const ColourMode& mode, std::ostream* os) { *os << mode.name; }

class XtermColourTest : public XtermTest, public ::testing::WithParamInterface<ColourMode> {};

TEST_P(XtermColourTest, ShowsTheColoursTheModeSends) {
  const ColourMode& mode = GetParam();
  StartRlx({"-tn", mode.term}, {{"TERM", mode.term}, {"COLORTERM", mode.colorterm}});
  const auto shot = ReachFileList(RgbOf(mode.lightGrey));
  ASSERT_TRUE(shot) << "no file list in light grey " << Describe(RgbOf(mode.lightGrey));
  EXPECT_EQ(Describe(shot->CellBackground(kBoxRow, kBoxColumn)), Describe(RgbOf(mode.lightGrey))) << "the box";
  EXPECT_EQ(Describe(shot->CellBackground(kBarRow, kBarColumn)), Describe(RgbOf(mode.blue))) << "the bar";
  EXPECT_TRUE(shot->CellHas(kFrameRow, kFrameColumn, RgbOf(mode.brown))) << "the frame in brown";
  EXPECT_EQ(Describe(shot->CellBackground(kFrameRow, kFrameColumn)), Describe(RgbOf(mode.lightGrey))) << "the frame";
  EXPECT_EQ(Describe(shot->CellBackground(kOutsideRow, kOutsideColumn)), Describe(RgbOf(mode.black))) << "outside";
}

const ColourMode kModes[] = {
    {"Palette256", "xterm-256color", "", 0xA8A8A8, 0x0000AF, 0xAF5F00, 0x000000},
    {"DirectColour", "xterm-direct", "truecolor", 0xAAAAAA, 0x0000AA, 0xAA5500, 0x010101},
};

INSTANTIATE_TEST_SUITE_P(Modes, XtermColourTest, ::testing::ValuesIn(kModes),
                         [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

// On a light theme the picture left at the end is the one the program showed: every row of it
// in the PC's black to column 80, the terminal's own white only beyond and below.
TEST_F(XtermTest, LightThemeKeepsTheLastPictureRowsWhole) {
  StartRlx({"-tn", "xterm-256color", "-bg", "white", "-fg", "black"}, {{"TERM", "xterm-256color"}, {"COLORTERM", ""}});
  ASSERT_TRUE(ReachFileList(RgbOf(0xA8A8A8)));
  Type("\x1b");
  // Back on the normal screen: the rows below the picture in the terminal's white.
  const auto shot =
      WaitForPicture([](const Capture& seen) { return seen.CellBackground(kClearedRow + 2, 40) == kWhite; });
  ASSERT_TRUE(shot) << "the picture did not end";
  EXPECT_EQ(Describe(shot->CellBackground(kBoxRow, kBoxColumn)), "A8A8A8") << "the box";
  for (int row = 1; row <= 18; ++row) {
    EXPECT_EQ(Describe(shot->CellBackground(row, 80)), "000000") << "row " << row << ", column 80";
  }
  EXPECT_EQ(shot->CellBackground(8, 90), kWhite) << "beyond column 80";
}

// GNU screen inside xterm: keys go in through screen's own command, and screen's settings are
// those of a fresh configuration file.
class GnuScreenTest : public XtermTest {
 protected:
  void SetUp() override {
    XtermTest::SetUp();
    if (IsSkipped()) return;
    if (FindProgram("screen").empty()) GTEST_SKIP() << "screen is not installed";
    screenDirectory_ = directory_.path() / "sockets";
    fs::create_directory(screenDirectory_);
    fs::permissions(screenDirectory_, fs::perms::owner_all, fs::perm_options::replace);
  }

  // rlx in a screen session with these settings, in a light xterm; the window stays after rlx
  // ends, saying so.
  void StartScreen(const std::string& settings) {
    const fs::path configuration = directory_.path() / "screenrc";
    std::ofstream(configuration) << "startup_message off\nautodetach off\ndefscrollback 1000\n" << settings;
    started_ = true;
    StartXterm({"-tn", "xterm-256color", "-bg", "white", "-fg", "black"},
               {FindProgram("screen"), "-U", "-S", session_, "-c", configuration.string(), "/bin/sh", "-c",
                std::string(RLX_BINARY) + "; echo rlx ended; exec sleep 600"},
               ScreenEnvironment());
  }

  void TearDown() override {
    if (started_) Command({"quit"});  // nothing of the session outlives the test
  }

  std::map<std::string, std::string> ScreenEnvironment() const {
    return {{"SCREENDIR", screenDirectory_.string()}, {"TERM", "xterm-256color"}, {"COLORTERM", ""}};
  }

  int Command(const std::vector<std::string>& command) {
    std::vector<std::string> arguments = {FindProgram("screen"), "-S", session_, "-X"};
    arguments.insert(arguments.end(), command.begin(), command.end());
    return RunToEnd(arguments, ScreenEnvironment());
  }

  void Type(const std::string& bytes) { Command({"stuff", bytes}); }

  // What the window holds (with its history), as screen itself writes it out. Screen writes the
  // file after its command has returned, so a second copy is asked for in the same command list:
  // once that one exists, the first is whole.
  std::string Hardcopy(bool history) {
    const fs::path file = directory_.path() / "hardcopy";
    const fs::path written = directory_.path() / "hardcopy-written";
    fs::remove(file);
    fs::remove(written);
    const std::string copy = std::string("hardcopy ") + (history ? "-h " : "") + Quoted(file);
    if (Command({"eval", copy, "hardcopy " + Quoted(written)}) != 0) return {};  // no session yet
    if (!WaitUntil([&] { return fs::exists(written); })) return {};
    return Read(file);
  }

  static std::string Quoted(const fs::path& path) { return "\"" + path.string() + "\""; }

  bool WaitForText(const std::string& text, bool history = false) {
    return WaitUntil([&] { return Hardcopy(history).find(text) != std::string::npos; });
  }

  bool ReachFileList() {
    if (!WaitForText("VARIABLE")) return false;
    Type("\r");
    return WaitForText("File selection");
  }

  fs::path screenDirectory_;
  bool started_ = false;
  std::string session_ = "rlx-" + std::to_string(getpid());
};

// Without background colour erase (screen's default) the cells the program clears, and those
// outside its picture, are in the PC's black, not in the terminal's own white.
TEST_F(GnuScreenTest, WithoutBackgroundEraseTheClearedCellsAreBlack) {
  StartScreen("defbce off\n");
  ASSERT_TRUE(ReachFileList()) << Hardcopy(false);
  const auto shot =
      WaitForPicture([](const Capture& seen) { return seen.CellBackground(kBoxRow, kBoxColumn) != kWhite; });
  ASSERT_TRUE(shot);
  EXPECT_EQ(Describe(shot->CellBackground(kClearedRow, kClearedColumn)), "000000") << "cleared inside the picture";
  EXPECT_EQ(Describe(shot->CellBackground(kOutsideRow, kOutsideColumn)), "000000") << "outside the picture";
  EXPECT_EQ(Describe(shot->CellBackground(kWindowRows - 1, 50)), "000000") << "below the picture";
}

// Without an alternate screen (altscreen off) the picture the program leaves is drawn where it
// stands: once in the window's history, not a second time below it.
TEST_F(GnuScreenTest, WithoutAlternateScreenTheLastPictureStandsOnce) {
  StartScreen("altscreen off\n");
  ASSERT_TRUE(ReachFileList()) << Hardcopy(false);
  Type("\x1b");
  ASSERT_TRUE(WaitForText("rlx ended", true)) << Hardcopy(true);
  const std::string history = Hardcopy(true);
  EXPECT_EQ(Occurrences(history, "NETHERLOOM VARIABLE EVALUATOR: File selection"), 1u) << history;
}

}  // namespace
}  // namespace rlx::emulators
