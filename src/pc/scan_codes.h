#pragma once
#include <cstdint>
#include <string_view>

// The scan codes of the PC keyboard and the US layout of its typing keys: the one table the
// keyboard's translation of key events (pc/key_translation.h) and the menus share.
namespace rlx::pc::scan {

inline constexpr uint8_t kEsc = 0x01, kBackspace = 0x0E, kTab = 0x0F, kEnter = 0x1C, kSpace = 0x39;
inline constexpr uint8_t kF1 = 0x3B, kF11 = 0x85;  // F1-F10 and F11-F12 follow in order
inline constexpr uint8_t kShiftF1 = 0x54, kShiftF11 = 0x87;
inline constexpr uint8_t kCtrlF1 = 0x5E, kCtrlF11 = 0x89;
inline constexpr uint8_t kAltF1 = 0x68, kAltF11 = 0x8B;
inline constexpr uint8_t kHome = 0x47, kUp = 0x48, kPgUp = 0x49, kLeft = 0x4B, kRight = 0x4D;
inline constexpr uint8_t kEnd = 0x4F, kDown = 0x50, kPgDn = 0x51, kIns = 0x52, kDel = 0x53;
inline constexpr uint8_t kCtrlLeft = 0x73, kCtrlRight = 0x74, kCtrlEnd = 0x75, kCtrlPgDn = 0x76;
inline constexpr uint8_t kCtrlHome = 0x77, kCtrlPgUp = 0x84, kCtrlUp = 0x8D, kCtrlDown = 0x91;
inline constexpr uint8_t kAlt1 = 0x78;  // Alt+1 .. Alt+9, Alt+0, Alt+-, Alt+= follow in order
inline constexpr uint8_t kDigitRowFirst = 0x02, kDigitRowLast = 0x0D;  // 1 .. 9, 0, -, =

// The US layout by rows: a row's keys have consecutive scan codes from its first.
struct KeyRow {
  std::string_view keys;
  uint8_t firstScan;
};
inline constexpr KeyRow kUsLayout[] = {
    {"1234567890-=", 0x02}, {"qwertyuiop[]", 0x10}, {"asdfghjkl;'`", 0x1E}, {"\\zxcvbnm,./", 0x2B},
    {"!@#$%^&*()_+", 0x02}, {"QWERTYUIOP{}", 0x10}, {"ASDFGHJKL:\"~", 0x1E}, {"|ZXCVBNM<>?", 0x2B},
};

// The scan code of the key that types the printable ASCII character c on a US keyboard, with or
// without Shift (0 when no key types it).
constexpr uint8_t OfAscii(char c) {
  if (c == ' ') return kSpace;
  for (const KeyRow& row : kUsLayout) {
    const size_t at = row.keys.find(c);
    if (at != std::string_view::npos) return static_cast<uint8_t>(row.firstScan + at);
  }
  return 0;
}

}  // namespace rlx::pc::scan
