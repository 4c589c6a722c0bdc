/*
 * Measures sample buffers by level and by power within a frequency band. Samples are first scaled
 * to floats, and the measurements then read them through spans without changing them. Band power
 * comes from overlapping windowed frames that pass through the local FFT, scaled so that the
 * result compares directly with a mean square.
 */
#include "pc/testing/audio_analysis.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>

namespace pc::testing {
namespace {

// Has to stay a power of two for Fft, and even for the half-frame hop.
constexpr std::size_t kFrame = 4096;

// In-place radix-2 FFT; the size is a power of two.
void Fft(std::vector<std::complex<double>>& a) {
    const std::size_t n = a.size();
    for (std::size_t i = 1, j = 0; i < n; ++i) {
        std::size_t bit = n >> 1;
        for (; (j & bit) != 0; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) std::swap(a[i], a[j]);
    }
    // Each pass joins pairs of transforms of len / 2 into one of len, which works because the
    // input was put in bit-reversed order above.
    for (std::size_t len = 2; len <= n; len <<= 1) {
        const double angle = -2.0 * std::numbers::pi / static_cast<double>(len);
        const std::complex<double> step(std::cos(angle), std::sin(angle));
        for (std::size_t i = 0; i < n; i += len) {
            std::complex<double> w(1.0);
            for (std::size_t k = 0; k < len / 2; ++k) {
                const std::complex<double> u = a[i + k];
                const std::complex<double> v = a[i + k + len / 2] * w;
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
                w *= step;
            }
        }
    }
}

}  // namespace

std::vector<float> ToFloat(std::span<const std::int16_t> samples) {
    std::vector<float> out(samples.size());
    // Dividing by 32768 maps -32768 to exactly -1, while 32767 stays just below 1.
    std::transform(samples.begin(), samples.end(), out.begin(),
                   [](std::int16_t s) { return static_cast<float>(s) / 32768.0f; });
    return out;
}

double Rms(std::span<const float> samples) {
    if (samples.empty()) return 0.0;
    double sum = 0.0;
    for (float s : samples) sum += static_cast<double>(s) * s;
    return std::sqrt(sum / static_cast<double>(samples.size()));
}

double Peak(std::span<const float> samples) {
    double peak = 0.0;
    for (float s : samples) peak = std::max(peak, static_cast<double>(std::abs(s)));
    return peak;
}

// The floor keeps the logarithm finite: a ratio of 0 gives -240 dB.
double Decibels(double amplitudeRatio) { return 20.0 * std::log10(std::max(amplitudeRatio, 1e-12)); }

double BandPower(std::span<const float> samples, double rate, double lowHz, double highHz) {
    std::vector<double> window(kFrame);
    double windowPower = 0.0;
    for (std::size_t i = 0; i < kFrame; ++i) {
        // Dividing by kFrame, not kFrame - 1, makes windows half a frame apart add up to 1.
        window[i] = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * static_cast<double>(i) / kFrame);
        windowPower += window[i] * window[i];
    }
    const double binHz = rate / kFrame;
    double total = 0.0;
    std::size_t frames = 0;
    std::vector<std::complex<double>> a(kFrame);
    // A tail that fills no frame is left out: 5,000 samples give one frame, and the last 904 go
    // unread.
    for (std::size_t start = 0; start + kFrame <= samples.size(); start += kFrame / 2) {
        for (std::size_t i = 0; i < kFrame; ++i) a[i] = samples[start + i] * window[i];
        Fft(a);
        for (std::size_t k = 0; k <= kFrame / 2; ++k) {
            const double hz = static_cast<double>(k) * binHz;
            if (hz < lowHz || hz > highHz) continue;
            // One-sided: every bin but DC and Nyquist stands for two.
            const double weight = (k == 0 || k == kFrame / 2) ? 1.0 : 2.0;
            // By Parseval the squared bins sum to kFrame times the windowed energy; dividing by
            // both factors gives 1 for a constant input of 1.
            total += weight * std::norm(a[k]) / (windowPower * kFrame);
        }
        ++frames;
    }
    return frames == 0 ? 0.0 : total / static_cast<double>(frames);
}

}  // namespace pc::testing
