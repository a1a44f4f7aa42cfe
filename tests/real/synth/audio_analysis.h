// Measures on rendered or recorded audio: level, pitch by autocorrelation, and the balance of
// a note's harmonics, which tells one instrument from another.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numbers>
#include <span>
#include <vector>

namespace vornic::testing {

inline double Rms(std::span<const float> samples) {
    if (samples.empty()) {
        return 0;
    }
    double sum = 0;
    for (const float sample : samples) {
        sum += static_cast<double>(sample) * sample;
    }
    return std::sqrt(sum / static_cast<double>(samples.size()));
}

// RMS of consecutive windows of the given length.
inline std::vector<double> WindowRms(std::span<const float> samples, std::size_t window) {
    std::vector<double> levels;
    for (std::size_t at = 0; at + window <= samples.size(); at += window) {
        levels.push_back(Rms(samples.subspan(at, window)));
    }
    return levels;
}

// The fundamental between minHz and maxHz, 0 when nothing repeats. Autocorrelation peaks at
// every multiple of the period, so the shortest lag that comes close to the best peak wins;
// that also ignores a strong harmonic, which a spectrum's highest peak would pick.
inline double PitchByAutocorrelation(std::span<const float> samples, int rate, double minHz,
                                     double maxHz) {
    const auto minLag = static_cast<std::size_t>(rate / maxHz);
    const auto maxLag = static_cast<std::size_t>(rate / minHz) + 1;
    if (samples.size() < 2 * maxLag || minLag < 2) {
        return 0;
    }
    std::vector<double> r(maxLag + 2, 0.0);
    for (std::size_t lag = minLag - 1; lag <= maxLag + 1; ++lag) {
        double cross = 0;
        double first = 0;
        double second = 0;
        for (std::size_t n = 0; n + lag < samples.size(); ++n) {
            cross += static_cast<double>(samples[n]) * samples[n + lag];
            first += static_cast<double>(samples[n]) * samples[n];
            second += static_cast<double>(samples[n + lag]) * samples[n + lag];
        }
        r[lag] = (first > 0 && second > 0) ? cross / std::sqrt(first * second) : 0;
    }
    double best = 0;
    for (std::size_t lag = minLag; lag <= maxLag; ++lag) {
        best = std::max(best, r[lag]);
    }
    if (best < 0.5) {
        return 0;
    }
    for (std::size_t lag = minLag; lag <= maxLag; ++lag) {
        const bool peak = r[lag] >= r[lag - 1] && r[lag] >= r[lag + 1];
        if (peak && r[lag] >= 0.9 * best) {
            // A parabola through the peak and its neighbours finds the lag between samples.
            const double denominator = r[lag - 1] - 2 * r[lag] + r[lag + 1];
            const double shift =
                denominator != 0 ? 0.5 * (r[lag - 1] - r[lag + 1]) / denominator : 0;
            return rate / (static_cast<double>(lag) + shift);
        }
    }
    return 0;
}

// Magnitude at one frequency over a Hann window (Goertzel).
inline double MagnitudeAt(std::span<const float> samples, int rate, double hz) {
    const double step = 2 * std::numbers::pi * hz / rate;
    const double coefficient = 2 * std::cos(step);
    double previous = 0;
    double beforePrevious = 0;
    const auto size = static_cast<double>(samples.size());
    for (std::size_t n = 0; n < samples.size(); ++n) {
        const double window = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * n / (size - 1));
        const double current = window * samples[n] + coefficient * previous - beforePrevious;
        beforePrevious = previous;
        previous = current;
    }
    const double power = previous * previous + beforePrevious * beforePrevious -
                         coefficient * previous * beforePrevious;
    return std::sqrt(std::max(power, 0.0)) / size;
}

// The share of each of the first harmonics of fundamentalHz in their sum.
inline std::vector<double> HarmonicProfile(std::span<const float> samples, int rate,
                                           double fundamentalHz, int harmonics = 10) {
    std::vector<double> profile;
    double total = 0;
    for (int k = 1; k <= harmonics; ++k) {
        profile.push_back(MagnitudeAt(samples, rate, k * fundamentalHz));
        total += profile.back();
    }
    for (double& share : profile) {
        share = total > 0 ? share / total : 0;
    }
    return profile;
}

// 0 for the same balance of harmonics, up to 2 for none in common.
inline double ProfileDistance(const std::vector<double>& a, const std::vector<double>& b) {
    double distance = 0;
    for (std::size_t k = 0; k < std::min(a.size(), b.size()); ++k) {
        distance += std::abs(a[k] - b[k]);
    }
    return distance;
}

}  // namespace vornic::testing
