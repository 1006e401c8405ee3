#pragma once

// Timing shared by the benchmark programs.

#include <algorithm>
#include <chrono>
#include <cstdio>

// Every timed figure is the best of this many runs: the least disturbed one.
inline constexpr int Repetitions = 5;

// One figure, as the benchmarks print each: "bench <name> <value> ms".
inline void PrintMilliseconds(const char* name, double seconds) {
    std::printf("bench %s %.1f ms\n", name, seconds * 1000.0);
    std::fflush(stdout);
}

inline double SecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The best time of work over the runs. What work returns is freed outside the timing.
template <typename Work>
double BestSeconds(Work work) {
    double best = 1e9;
    for (int i = 0; i < Repetitions; ++i) {
        const auto start = std::chrono::steady_clock::now();
        [[maybe_unused]] const auto result = work();
        best = std::min(best, SecondsSince(start));
    }
    return best;
}
