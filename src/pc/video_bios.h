#pragma once
#include <cstdint>

#include "pc/adapter.h"

namespace rlx::pc {

class Memory;

// INT 10h, the BIOS video service, over the machine's memory and adapter model. Keeps its state
// (mode, columns, active page, cursors) in the BIOS data area, as a real BIOS does.
class VideoBios {
 public:
  VideoBios(Memory& memory, AdapterModel& adapter);
  void Reset();  // power-on: 80x25 text mode of the adapter, page 0, data area filled

  struct ModeInfo { uint8_t mode; uint8_t columns; uint8_t activePage; };
  ModeInfo GetMode() const;                               // 0Fh
  void SetActivePage(uint8_t page);                       // 05h
  AdapterModel::DisplayCombination ReadDisplayCombination() const;  // 1A00h
  AdapterModel::EgaInformation ReadEgaInformation() const;          // 12h BL=10h
  // 06h: scroll the window (rows and columns 0-based, inclusive) up by lines; 0 clears it.
  void ScrollUp(uint8_t lines, uint8_t attribute, uint8_t top, uint8_t left, uint8_t bottom, uint8_t right);

  // Where the active page lies: its segment (video segment + page x regen length / 16).
  uint16_t ActivePageSegment() const;
  int rows() const { return 25; }

 private:
  Memory& memory_;
  AdapterModel& adapter_;
};

}  // namespace rlx::pc
