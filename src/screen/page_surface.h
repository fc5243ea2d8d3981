#pragma once
// A display page as one drawing call sees it: where it lies in video memory and the shape of its
// rows, read from the BIOS at the start of the call. Runs stored through it are cut to the part
// that lies on the screen, so no drawing call stores outside its page.
#include <cstdint>
#include <optional>
#include <string_view>

#include "pc/memory.h"
#include "screen/video_address.h"
#include "screen/video_globals.h"
#include "screen/video_primitives.h"

namespace rlx::screen {

struct PageSurface {
  uint8_t page = 0;
  uint16_t base = 0;         // segment of the page
  uint8_t bytesPerRow = 160;
  int rows = 25;
  int columns = 80;

  bool Contains(int row, int column) const {
    return row >= 1 && row <= rows && column >= 1 && column <= columns;
  }
  pc::FarPtr At(int row, int column) const { return {base, CellOffset(row, column, bytesPerRow)}; }
};

// The first drawing call of the run detects the adapter.
void EnsureDetected(Screen& screen);

// The page named, or the active page that the BIOS reports; the row length from the BIOS
// column count. Detection must have run.
PageSurface BiosPageSurface(Screen& screen, std::optional<uint8_t> page);

// A run of text, or of one cell repeated, from (row, column) rightwards with VideoPutText or
// VideoFill; only the cells that lie on the screen are stored.
void PutTextOnPage(Screen& screen, const PageSurface& surface, int row, int column,
                   uint8_t attribute, std::string_view text);
void FillOnPage(Screen& screen, const PageSurface& surface, int row, int column, Cell cell, int count);

}  // namespace rlx::screen
