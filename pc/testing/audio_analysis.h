// Measurements of rendered audio for the tests: level and the power in a
// frequency band.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace pc::testing {

std::vector<float> ToFloat(std::span<const std::int16_t> samples);  // +-1 full scale

double Rms(std::span<const float> samples);
double Peak(std::span<const float> samples);
double Decibels(double amplitudeRatio);  // 20 log10

// Mean power of the samples between lowHz and highHz: Hann-windowed frames
// of 4,096 samples, half overlapping, averaged. Over the whole band from 0
// to half the rate it is the mean square of the samples (a signal shorter
// than one frame gives 0).
double BandPower(std::span<const float> samples, double rate, double lowHz, double highHz);

}  // namespace pc::testing
