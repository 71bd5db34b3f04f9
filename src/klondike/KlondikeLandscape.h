#pragma once
// Where the Klondike table lies on a screen wider than tall: the stock with the waste fanned
// to its left at the top left, the foundations two by two under them, and the seven lines
// filling the rest of the width from the top, cards as large as the height lets.
#include "cards/ScreenFit.h"

namespace klondike {

cards::Landscape TableLandscape();

}  // namespace klondike
