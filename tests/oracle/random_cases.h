// Random inputs for the oracle sweeps. Every case draws from its own
// generator, seeded from the sweep's seed and the case's index, so a
// mismatch reported as "seed S case I" can be rerun alone and the cases can
// be split among threads without changing them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace roots::oracle {

class CaseRandom {
public:
    CaseRandom(std::uint64_t seed, std::uint64_t index) : state_(seed ^ (index * 0x9E3779B97F4A7C15ULL)) { Next(); }

    // SplitMix64: fast, and the same sequence with every compiler.
    std::uint64_t Next() {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    // In [0, n), n > 0; the bias of the remainder is far too small to matter.
    std::uint64_t Below(std::uint64_t n) { return Next() % n; }
    // The same for lengths and indices, whose type is narrower on 32-bit targets.
    std::size_t Size(std::size_t n) { return static_cast<std::size_t>(Below(n)); }
    // Uniform in [lo, hi].
    long Between(long lo, long hi) { return lo + static_cast<long>(Below(static_cast<std::uint64_t>(hi - lo) + 1)); }
    // True with probability percent / 100.
    bool Percent(unsigned percent) { return Below(100) < percent; }
    char Digit() { return static_cast<char>('0' + Below(10)); }
    char NonZeroDigit() { return static_cast<char>('1' + Below(9)); }

private:
    std::uint64_t state_;
};

// Bytes as a C-like literal, for reports: "1,5\t" -> "\"1,5\\x09\"".
inline std::string Quoted(std::string_view text) {
    std::string out = "\"";
    for (const char ch : text) {
        const auto byte = static_cast<unsigned char>(ch);
        if (byte >= 0x20 && byte < 0x7F && ch != '"' && ch != '\\') {
            out += ch;
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", byte);
            out += hex;
        }
    }
    return out + '"';
}

// A value from the environment, or the fallback when it is not set.
inline std::uint64_t EnvironmentNumber(const char* name, std::uint64_t fallback) {
    const char* text = std::getenv(name);
    return text != nullptr && *text != '\0' ? std::strtoull(text, nullptr, 0) : fallback;
}

}  // namespace roots::oracle
