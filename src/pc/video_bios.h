#pragma once
#include <cstdint>

#include "pc/adapter.h"

namespace rlx::pc {

class Memory;

// INT 10h, the BIOS video service, over the machine's memory and adapter model. Keeps its state
// (mode, columns, active page, cursors) in the BIOS data area, as a real BIOS does.
class VideoBios {
 public:
  static constexpr uint16_t kRegenLength = 4096;  // one 80x25 text page, rounded up to 4 KiB
  static constexpr int kColumns = 80;
  static constexpr int kRows = 25;

  VideoBios(Memory& memory, AdapterModel& adapter);
  void Reset();  // power-on: 80x25 text mode of the adapter, page 0, data area filled, pages blank

  struct ModeInfo { uint8_t mode; uint8_t columns; uint8_t activePage; };
  ModeInfo GetMode() const;                               // 0Fh
  void SetActivePage(uint8_t page);                       // 05h; a page the adapter lacks is ignored
  AdapterModel::DisplayCombination ReadDisplayCombination() const;  // 1A00h
  AdapterModel::EgaInformation ReadEgaInformation() const;          // 12h BL=10h
  // 06h: scroll the window (rows and columns 0-based, inclusive) up by lines on the active page;
  // 0, or more lines than the window has, clears it. The lines that come in at the bottom are
  // blanks in the attribute. A window reaching past the screen is cut at its edge.
  void ScrollUp(uint8_t lines, uint8_t attribute, uint8_t top, uint8_t left, uint8_t bottom, uint8_t right);

  // 02h and 03h: the cursor of a page, 0-based, kept at 0040:0050.
  void SetCursorPosition(uint8_t page, uint8_t row, uint8_t column);
  struct CursorPosition { uint8_t row; uint8_t column; };
  CursorPosition GetCursorPosition(uint8_t page) const;
  // 01h: the cursor shape at 0040:0060; bit 5 of the start line hides the cursor.
  void SetCursorVisible(bool visible);
  bool CursorVisible() const;

  // Where the active page lies: its segment (video segment + page x regen length / 16).
  uint16_t ActivePageSegment() const;
  int rows() const { return kRows; }

 private:
  Memory& memory_;
  AdapterModel& adapter_;
};

}  // namespace rlx::pc
