// Pacing points of animations that set no pace of their own.
#pragma once

namespace platform {

// One step of an animation has been drawn and should be visible for about one frame: a window
// presents it and sleeps until the frame is over; a headless run only advances its virtual
// clock by one frame and never waits.
void PaceFrame();

}  // namespace platform
