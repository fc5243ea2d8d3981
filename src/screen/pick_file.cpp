#include <string>
#include <string_view>

#include "pc/machine.h"
#include "screen/fixed_width.h"
#include "screen/highlight_window.h"
#include "screen/page_surface.h"
#include "screen/toolkit.h"

namespace rlx::screen {

namespace {

constexpr int kRowsPerColumn = 7;
constexpr int kColumns = 5;
constexpr int kWindowSize = kRowsPerColumn * kColumns;
constexpr size_t kNameWidth = 12;

// The layout is fixed to the 80-column text mode, whatever column count the BIOS reports.
constexpr uint8_t kBytesPerRow = 160;
constexpr int kScreenColumns = 80;

constexpr int kCountRow = 7, kCountColumn = 7;
constexpr int kTopFrameRow = 9, kBottomFrameRow = 17;
constexpr int kFrameLeft = 6, kFrameRight = 77;
constexpr int kWindowTop = 10, kWindowBottom = 16, kWindowLeft = 7, kWindowRight = 76;
constexpr int kFirstNameColumn = 8, kNameColumnStep = 14;
constexpr int kEchoRow = 19, kLabelColumn = 7, kEchoColumn = 18;
constexpr int kHelpRow = 24, kHelpColumn = 5;
constexpr int kFrameInside = kFrameRight - kFrameLeft - 1;

constexpr std::string_view kFoundText = " file(s) found";
constexpr std::string_view kLabel = "Filename : ";
constexpr std::string_view kHelp = "Use cursor keys to select file then press <ENTER>";

constexpr uint8_t kHorizontal = 0xC4, kVertical = 0xB3;
constexpr uint8_t kTopLeft = 0xDA, kTopRight = 0xBF, kBottomLeft = 0xC0, kBottomRight = 0xD9;

struct PickerLook {
  const std::string* items;  // item 1
  uint8_t textAttr;
  uint8_t normalAttr;
  uint8_t highlightAttr;
};

// Counts of 10000 and more are written with all their digits, one cell each, and the text
// follows the last digit as for shorter counts.
void DrawCount(Screen& screen, const PageSurface& surface, int itemCount, uint8_t textAttr) {
  const std::string digits = std::to_string(itemCount);
  pc::FarPtr at = surface.At(kCountRow, kCountColumn);
  for (const char digit : digits) {
    at = VideoPutCell(screen.machine, at, screen.globals.snowPort, Cell{static_cast<uint8_t>(digit), textAttr});
  }
  VideoPutText(screen.machine, at, screen.globals.snowPort, textAttr, kFoundText);
}

void DrawFrame(Screen& screen, const PageSurface& surface, uint8_t frameAttr) {
  pc::Machine& machine = screen.machine;
  const uint16_t snowPort = screen.globals.snowPort;
  const auto line = [&](int row, uint8_t left, uint8_t right) {
    pc::FarPtr at = VideoPutCell(machine, surface.At(row, kFrameLeft), snowPort, Cell{left, frameAttr});
    at = VideoFill(machine, at, snowPort, Cell{kHorizontal, frameAttr}, kFrameInside);
    VideoPutCell(machine, at, snowPort, Cell{right, frameAttr});
  };
  line(kTopFrameRow, kTopLeft, kTopRight);
  line(kBottomFrameRow, kBottomLeft, kBottomRight);
  for (int row = kWindowTop; row <= kWindowBottom; ++row) {
    VideoPutCell(machine, surface.At(row, kFrameLeft), snowPort, Cell{kVertical, frameAttr});
    VideoPutCell(machine, surface.At(row, kFrameRight), snowPort, Cell{kVertical, frameAttr});
  }
}

// All 35 cells anew, and the echo of the highlighted name just before its cell. With no items
// the echo shows blanks, so no name is offered that the list does not hold.
void DrawNames(Screen& screen, const PageSurface& surface, const PickerLook& look,
               const HighlightWindow& window) {
  const uint16_t snowPort = screen.globals.snowPort;
  for (int k = 0; k < kWindowSize; ++k) {
    const int item = window.firstVisible + k;
    const pc::FarPtr cell =
        surface.At(kWindowTop + k % kRowsPerColumn, kFirstNameColumn + kNameColumnStep * (k / kRowsPerColumn));
    if (item > window.itemCount) {
      VideoFill(screen.machine, cell, snowPort, Cell{' ', look.normalAttr}, kNameWidth);
      continue;
    }
    const std::string name = FixedWidth(look.items[item - 1], kNameWidth);
    uint8_t attribute = look.normalAttr;
    if (item == window.current) {
      VideoPutText(screen.machine, surface.At(kEchoRow, kEchoColumn), snowPort, look.textAttr, name);
      attribute = look.highlightAttr;
    }
    VideoPutText(screen.machine, cell, snowPort, attribute, name);
  }
  if (window.itemCount == 0) {
    VideoFill(screen.machine, surface.At(kEchoRow, kEchoColumn), snowPort, Cell{' ', look.textAttr}, kNameWidth);
  }
}

}  // namespace

// The count is taken as 16-bit unsigned, as the directory may hold more than 32767 names. A count
// of 0 is an empty list: the count line, frame, empty window and texts are drawn, the arrow keys
// do nothing, and the first other key returns with choice 0. Names shorter than 12 characters
// are shown padded with blanks.
void PickFile(Screen& screen, const std::string& items, int16_t& choice, int16_t& key,
              const int16_t& textAttr, const int16_t& normalAttr, const int16_t& highlightAttr,
              const int16_t& frameAttr) {
  EnsureDetected(screen);
  PageSurface surface = BiosPageSurface(screen, std::nullopt);
  surface.bytesPerRow = kBytesPerRow;
  surface.columns = kScreenColumns;
  pc::Machine& machine = screen.machine;

  const PickerLook look{&items, static_cast<uint8_t>(textAttr & 0xFF), static_cast<uint8_t>(normalAttr & 0xFF),
                        static_cast<uint8_t>(highlightAttr & 0xFF)};
  HighlightWindow window;
  window.itemCount = static_cast<uint16_t>(choice);
  window.rowsPerColumn = kRowsPerColumn;
  window.windowSize = kWindowSize;
  window.current = window.itemCount == 0 ? 0 : 1;
  window.firstVisible = 1;

  DrawCount(screen, surface, window.itemCount, look.textAttr);
  VideoPutText(machine, surface.At(kEchoRow, kLabelColumn), screen.globals.snowPort, look.textAttr, kLabel);
  VideoPutText(machine, surface.At(kHelpRow, kHelpColumn), screen.globals.snowPort, look.textAttr, kHelp);
  DrawFrame(screen, surface, static_cast<uint8_t>(frameAttr & 0xFF));
  machine.video().ScrollUp(0, look.normalAttr, kWindowTop - 1, kWindowLeft - 1, kWindowBottom - 1,
                           kWindowRight - 1);

  const auto redraw = [&] { DrawNames(screen, surface, look, window); };
  redraw();
  const int16_t endingKey = TrackHighlight(machine.keyboard(), window, redraw);
  choice = static_cast<int16_t>(window.current);
  key = endingKey;
}

}  // namespace rlx::screen
