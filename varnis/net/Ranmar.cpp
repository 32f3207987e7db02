/*
 * Seeds the table from two numbers, then draws from it by lagged subtraction, wrapping negative
 * results back up by 1. Each draw changes the state, so both ends must seed alike and draw equally
 * often.
 */
#include "Ranmar.h"

namespace {
constexpr float kCd = 7654321.0f / 16777216.0f;
constexpr float kCm = 16777213.0f / 16777216.0f;
constexpr float kC0 = 362436.0f / 16777216.0f;
} // namespace

void Ranmar::Seed(int32_t ij, int32_t kl)
{
    // The default 1802 and 9373 give i 12, j 34, k 56 and l 78.
    int32_t i = (ij / 177) % 177 + 2;
    int32_t j = ij % 177 + 2;
    int32_t k = (kl / 169) % 178 + 1;
    int32_t l = kl % 169;
    m_u[0] = 0.0f;
    for (int32_t ii = 1; ii <= 97; ++ii) {
        // Builds the fraction bit by bit, with t halving from 1/2 down to 1/16777216.
        float s = 0.0f;
        float t = 0.5f;
        for (int32_t jj = 0; jj < 24; ++jj) {
            const int32_t m = ((i * j % 179) * k) % 179;
            i = j;
            j = k;
            k = m;
            l = (53 * l + 1) % 169;
            if ((l * m) % 64 >= 32)
                s += t;
            t *= 0.5f;
        }
        m_u[ii] = s;
    }
    m_c = kC0;
    m_i97 = 97;
    m_j97 = 33;
}

void Ranmar::SeedFrom(uint32_t s)
{
    Seed(int32_t(s % 31329u), int32_t((s / 31329u) % 30082u));
}

float Ranmar::Next()
{
    float u = m_u[m_i97] - m_u[m_j97];
    if (u < 0.0f)
        u += 1.0f;
    m_u[m_i97] = u;
    if (--m_i97 == 0)
        m_i97 = 97;
    if (--m_j97 == 0)
        m_j97 = 97;
    m_c -= kCd;
    if (m_c < 0.0f)
        m_c += kCm;
    u -= m_c;
    if (u < 0.0f)
        u += 1.0f;
    return u;
}

int32_t Ranmar::NextInt(int32_t n)
{
    return int32_t(double(Next()) * double(n));
}
