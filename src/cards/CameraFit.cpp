/*
 * Changes the camera's size in place, so repeated calls compound.
 */
#include "cards/CameraFit.h"

#include <cmath>

namespace cards {

void FitCamera(engine::Camera& camera, float ratio) {
  if (std::isfinite(ratio) && ratio > 0) camera.orthographicSize /= ratio;
}

}  // namespace cards
