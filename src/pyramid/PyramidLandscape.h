#pragma once
// Where the Pyramid table lies on a screen wider than tall: the pyramid at the left of the
// middle, the waste, the stock and the card turned beside it in a column at its right.
#include "cards/ScreenFit.h"

namespace pyramid {

cards::Landscape TableLandscape();

}  // namespace pyramid
