// A small deterministic random source: the same seed gives the same numbers on every platform.
#pragma once

#include <cmath>
#include <cstdint>

namespace korva::suitedb::demo {

/// SplitMix64. The standard library's distributions differ between implementations, so the
/// demo data draws its numbers only through these members.
class DemoRandom {
public:
    explicit DemoRandom(std::uint64_t seed) : state_(seed) {}

    std::uint64_t next() {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    /// Uniform in [0, 1).
    double unit() { return static_cast<double>(next() >> 11) * 0x1.0p-53; }
    /// Uniform integer in [low, high].
    long long between(long long low, long long high) {
        return low + static_cast<long long>(next() % static_cast<std::uint64_t>(high - low + 1));
    }
    bool chance(double probability) { return unit() < probability; }
    /// Skewed towards low indexes: a few items are used much more often than the rest.
    long long skewed(long long count) {
        const double u = unit();
        return static_cast<long long>(std::floor(u * u * static_cast<double>(count)));
    }

private:
    std::uint64_t state_;
};

} // namespace korva::suitedb::demo
