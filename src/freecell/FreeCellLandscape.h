#pragma once
// Where the FreeCell table lies on a screen wider than tall: the eight lines in the middle
// from the top, the free cells in a column to their left and the foundations in a column to
// their right, cards as large as the height lets.
#include "cards/ScreenFit.h"

namespace freecell {

cards::Landscape TableLandscape();

}  // namespace freecell
