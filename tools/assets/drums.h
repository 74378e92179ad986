// The module's percussion, synthesized at kDrumRate (played at that rate on C-4).
#pragma once

#include <cstdint>
#include <vector>

namespace assets::drums {

inline constexpr int kDrumRate = 33452;  // 8363 Hz two octaves up: relative note +24

std::vector<std::int16_t> kick();
std::vector<std::int16_t> snare();
std::vector<std::int16_t> closedHat();
std::vector<std::int16_t> openHat();
std::vector<std::int16_t> crash();
// A noise sweep climbing for four seconds into the intro's drop.
std::vector<std::int16_t> riser();

}  // namespace assets::drums
