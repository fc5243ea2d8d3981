#pragma once
// The screen toolkit's entry points, as the program calls them. Arguments are by reference, in
// the toolkit's fixed order; an array is given as its first item, its items consecutive.
#include <cstdint>
#include <string>

#include "screen/video_globals.h"

namespace rlx::screen {

int16_t DetectMonitor(Screen& screen);

void DrawBox(Screen& screen, const int16_t& topRow, const int16_t& leftColumn, const int16_t& bottomRow,
             const int16_t& rightColumn, const int16_t& frameStyle, const int16_t& attribute,
             const int16_t& page);

void MenuSelect(Screen& screen, const std::string& items, const int16_t& initialChoice, int16_t& choice,
                int16_t& key, const int16_t& normalAttr, const int16_t& highlightAttr,
                const int16_t& rowsPerColumn, const int16_t& columns, const int16_t& columnGap,
                const int16_t& topRow, const int16_t& leftColumn);

void PickFile(Screen& screen, const std::string& items, int16_t& choice, int16_t& key,
              const int16_t& textAttr, const int16_t& normalAttr, const int16_t& highlightAttr,
              const int16_t& frameAttr);

}  // namespace rlx::screen
