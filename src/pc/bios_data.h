#pragma once
#include <cstdint>

namespace rlx::pc::bios {

// The BIOS data area at segment 0040h, as the program and the toolkit read it.
inline constexpr uint16_t kDataSegment = 0x0040;
inline constexpr uint16_t kPrinterPort1 = 0x0008;    // word: I/O port of LPT1, 0 when none
inline constexpr uint16_t kVideoMode = 0x0049;       // byte
inline constexpr uint16_t kColumns = 0x004A;         // word: character columns
inline constexpr uint16_t kRegenLength = 0x004C;     // word: bytes in one video page
inline constexpr uint16_t kPageStart = 0x004E;       // word: offset of the active page
inline constexpr uint16_t kCursorPositions = 0x0050; // 8 words: column (low), row (high) per page
inline constexpr uint16_t kCursorShape = 0x0060;     // word
inline constexpr uint16_t kActivePage = 0x0062;      // byte
inline constexpr uint16_t kCrtPort = 0x0063;         // word: CRT controller base port (3B4h or 3D4h)
inline constexpr uint16_t kTimerTicks = 0x006C;      // dword: ticks since midnight
inline constexpr uint16_t kRows = 0x0084;            // byte: rows minus one (EGA and later)

inline constexpr uint16_t kMonoSegment = 0xB000;
inline constexpr uint16_t kColourSegment = 0xB800;
inline constexpr uint16_t kMonoStatusPort = 0x3BA;
inline constexpr uint16_t kColourStatusPort = 0x3DA;

inline constexpr uint8_t kCriticalErrorVector = 0x24;

}  // namespace rlx::pc::bios
