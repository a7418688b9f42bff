#pragma once

// Sixteen bytes at a time in a vector register, for the scans over memo
// texts that look at every byte (the search, the reader): compare all
// sixteen with one instruction, then take the result as sixteen bits.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace byte_lanes {

constexpr std::size_t kWidth = 16;
using Bytes = unsigned char __attribute__((vector_size(kWidth)));

inline Bytes Load(const char* p) {
    Bytes v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// The lanes of a compare: 0 or all ones each.
using Lanes = decltype(Bytes{} == Load(nullptr));

inline Bytes Broadcast(char c) {
    Bytes v;
    for (std::size_t i = 0; i < kWidth; ++i) {
        v[i] = static_cast<unsigned char>(c);
    }
    return v;
}

inline bool Any(Lanes lanes) {
    std::uint64_t half[2];
    std::memcpy(half, &lanes, sizeof half);
    return (half[0] | half[1]) != 0;
}

// Bit i set for every lane i that is all ones.
inline std::uint32_t Bits(Lanes lanes) {
#if defined(__SSE2__)
    return static_cast<std::uint32_t>(_mm_movemask_epi8(std::bit_cast<__m128i>(lanes)));
#else
    std::uint64_t half[2];
    std::memcpy(half, &lanes, sizeof half);
    auto bits = [](std::uint64_t x) {
        if constexpr (std::endian::native == std::endian::big) {
            x = __builtin_bswap64(x);  // lane 0 into the lowest byte
        }
        // The top bit of each byte, gathered into the top byte in lane order.
        return static_cast<std::uint32_t>(((x & 0x8080808080808080u) * 0x0002040810204081u) >> 56);
    };
    return bits(half[0]) | bits(half[1]) << 8;
#endif
}

// Lanes whose byte may be a CP932 lead byte (81-9F, E0-FC).
inline Lanes LeadRange(Bytes v) {
    return ((v >= 0x81) & (v <= 0x9F)) | ((v >= 0xE0) & (v <= 0xFC));
}

// Bit i set where byte i of the 64 at `p` passes `test` (Bytes -> Lanes).
template <class Test>
std::uint64_t Bits64(const char* p, Test test) {
    std::uint64_t bits = 0;
    for (std::size_t k = 0; k < 64 / kWidth; ++k) {
        bits |= std::uint64_t{Bits(test(Load(p + k * kWidth)))} << (k * kWidth);
    }
    return bits;
}

}  // namespace byte_lanes
