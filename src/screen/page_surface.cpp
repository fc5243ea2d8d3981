/*
 * Describes a display page from the BIOS mode and the detected video segment, then cuts runs of
 * cells to it before passing them to the video primitives. EnsureDetected must come before
 * BiosPageSurface, which reads the segment.
 */
#include "screen/page_surface.h"

#include <algorithm>

#include "pc/machine.h"
#include "screen/toolkit.h"

namespace rlx::screen {

namespace {

// The columns [first, last] of a run that lie on the screen; empty when first > last.
struct Span {
  int first;
  int last;
};

// An 11-cell run from column -6 ends at 4 and gives {1, 4}. A run wholly off one side gives first
// > last.
Span VisiblePart(const PageSurface& surface, int row, int column, int count) {
  if (row < 1 || row > surface.rows || count <= 0) return {1, 0};
  return {std::max(column, 1), std::min(column + count - 1, surface.columns)};
}

}  // namespace

void EnsureDetected(Screen& screen) {
  // Segment 0 means that detection has not run yet.
  if (screen.globals.videoSegment == 0) DetectMonitor(screen);
}

PageSurface BiosPageSurface(Screen& screen, std::optional<uint8_t> page) {
  pc::Machine& machine = screen.machine;
  const uint16_t paragraphs = PageParagraphs(machine.memory());
  const auto mode = machine.video().GetMode();
  PageSurface surface;
  surface.page = page.value_or(mode.activePage);
  surface.base = PageBase(screen.globals.videoSegment, surface.page, paragraphs);
  surface.bytesPerRow = BytesPerRow(mode.columns);
  surface.rows = machine.video().rows();
  surface.columns = mode.columns;
  return surface;
}

void PutTextOnPage(Screen& screen, const PageSurface& surface, int row, int column,
                   uint8_t attribute, std::string_view text) {
  // The length is capped before the conversion to int.
  const Span span = VisiblePart(surface, row, column, static_cast<int>(std::min<size_t>(text.size(), 0x7FFF)));
  // Must precede substr, which throws when the offset is past the end of the text.
  if (span.first > span.last) return;
  // Skips the characters cut off at the left: 7 for column -6.
  const auto shown = text.substr(static_cast<size_t>(span.first - column),
                                 static_cast<size_t>(span.last - span.first + 1));
  VideoPutText(screen.machine, surface.At(row, span.first), screen.globals.snowPort, attribute, shown);
}

void FillOnPage(Screen& screen, const PageSurface& surface, int row, int column, Cell cell, int count) {
  const Span span = VisiblePart(surface, row, column, count);
  if (span.first > span.last) return;
  VideoFill(screen.machine, surface.At(row, span.first), screen.globals.snowPort, cell,
            static_cast<uint16_t>(span.last - span.first + 1));
}

}  // namespace rlx::screen
