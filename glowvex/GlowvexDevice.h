#pragma once

#include <embree3/rtcore.h>

#include <string>

// The renderer's Embree device and render thread count, shared by every GlowvexObject.
namespace GlowvexDevice {

// Creates the device; threads 0 means all. False when Embree refuses.
bool initialise(int threads);
// Releases the device; scenes still alive keep their own reference.
void release();
// The device, created with all threads when initialise() was not called; null when Embree
// refuses.
RTCDevice device();
int threads();
// Why the last try to create the device failed; empty when it did not.
std::string failure();

} // namespace GlowvexDevice
