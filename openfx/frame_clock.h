// OpenFX gives a frame's time in frames of its clip, fractional under
// retiming, and the clip's rate in frames a second. Frame n of a clip at
// N/D frames a second renders as After Effects renders it, with a current
// time of n*D in units of 1/N second (`vornel render --time n*D,D,N`); the
// NTSC rates (29.97, 23.976, ...) mean N*1000/1001 and other rates count to
// millionths, as for `vornel --fps`. A fractional time t has its own start,
// t*D/N seconds, and the number of the frame it falls in, floor(t).
#pragma once

#include "render/frame_time.h"

// A rate that is not a positive number stands for 24 frames a second, the
// vornel tool's default; a time that is not a number for frame 0. Times are
// held to +-2^31 frames.
FrameTime FrameTimeOfOfxTime(double time, double framesPerSecond);
