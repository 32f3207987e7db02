// RANMAR, the universal random number generator of Marsaglia, Zaman and
// Tsang: a lagged Fibonacci table of 97 values combined with an arithmetic
// sequence. Every value is a multiple of 1/16777216, so single precision is
// exact and both ends of a connection draw the same numbers.
#pragma once

#include <cstdint>

class Ranmar {
public:
    Ranmar() { Seed(1802, 9373); }
    // ij in 0..31328, kl in 0..30081.
    void Seed(int32_t ij, int32_t kl);
    // ij = s mod 31329, kl = (s div 31329) mod 30082.
    void SeedFrom(uint32_t s);
    // The next uniform value, 0 <= u < 1.
    float Next();
    // The integer part of u * n in double precision: 0 <= result < n.
    int32_t NextInt(int32_t n);

private:
    float m_u[98]; // entries 1 to 97
    float m_c;
    int32_t m_i97;
    int32_t m_j97;
};
