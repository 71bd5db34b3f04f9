#include "cards/LineFan.h"

#include <algorithm>

namespace cards {

LineSteps LineFan::Fit(int faceDown, int faceUp, float length) const {
  LineSteps s{step, step};
  // Every card but the last is followed by a step of its own face.
  const int downSteps = faceUp > 0 ? faceDown : std::max(faceDown - 1, 0);
  const int upSteps = std::max(faceUp - 1, 0);
  auto reach = [&] { return cardHeight + s.faceDown * downSteps + s.faceUp * upSteps; };
  if (reach() <= length) return s;
  if (upSteps > 0)
    s.faceUp =
        std::clamp((length - cardHeight - s.faceDown * downSteps) / upSteps, std::min(minFaceUp, step), step);
  if (reach() > length && downSteps > 0)
    s.faceDown =
        std::clamp((length - cardHeight - s.faceUp * upSteps) / downSteps, std::min(minFaceDown, step), step);
  return s;
}

}  // namespace cards
