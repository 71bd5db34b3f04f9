#pragma once
// Every screen's scene is laid out for the design screen; its camera is fitted to this one.
#include "platform/Components.h"

namespace cards {

// Divides the camera's orthographic size (as the scene sets it) by the screen's aspect ratio
// over the design screen's. A ratio that is not a positive number, as a screen with no width
// or no height gives, leaves the camera as the scene sets it.
void FitCamera(engine::Camera& camera, float ratio);

}  // namespace cards
