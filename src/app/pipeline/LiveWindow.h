#pragma once

#include <cstddef>
#include <vector>

// The audio that one live-preview pass transcribes.
namespace LiveWindow {

// 15 s at 16 kHz.
constexpr std::size_t maximumSamples = 240000;
// Half a second; a shorter buffer is not worth a pass.
constexpr std::size_t minimumSamples = 8000;

// The newest `maximumSamples` of `buffer` (all of it when shorter); empty when the buffer holds
// fewer than `minimumSamples`.
std::vector<float> newest(std::vector<float> buffer);

} // namespace LiveWindow
