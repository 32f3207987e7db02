#include "BlowFish.h"

#include <cstring>

#include "BlowFishTables.inc"

namespace {

inline uint32_t LoadBE32(const uint8_t* p)
{
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

inline void StoreBE32(uint8_t* p, uint32_t v)
{
    p[0] = uint8_t(v >> 24);
    p[1] = uint8_t(v >> 16);
    p[2] = uint8_t(v >> 8);
    p[3] = uint8_t(v);
}

} // namespace

BlowFish::BlowFish()
{
    std::memcpy(m_P, kBlowFishInitP, sizeof(m_P));
    std::memcpy(m_S, kBlowFishInitS, sizeof(m_S));
}

int BlowFish::SetKey(const uint8_t* key, int32_t length)
{
    if (!key || length <= 0 || length > MAX_KEY_LENGTH)
        return -1;
    std::memcpy(m_P, kBlowFishInitP, sizeof(m_P));
    std::memcpy(m_S, kBlowFishInitS, sizeof(m_S));
    int32_t j = 0;
    for (uint32_t& p : m_P) {
        uint32_t data = 0;
        for (int k = 0; k < 4; ++k) {
            data = (data << 8) | key[j];
            if (++j == length)
                j = 0;
        }
        p ^= data;
    }
    uint32_t left = 0, right = 0;
    for (int i = 0; i < 18; i += 2) {
        EncipherBlock(left, right);
        m_P[i] = left;
        m_P[i + 1] = right;
    }
    for (auto& box : m_S) {
        for (int i = 0; i < 256; i += 2) {
            EncipherBlock(left, right);
            box[i] = left;
            box[i + 1] = right;
        }
    }
    return 0;
}

// Rounds unrolled with the boxes in locals: the frame cipher runs over every
// byte of every frame.
#define KYV_BF_F(x) (((s0[(x) >> 24] + s1[((x) >> 16) & 0xFF]) ^ s2[((x) >> 8) & 0xFF]) + s3[(x) & 0xFF])
#define KYV_BF_ROUND(a, b, n) \
    a ^= p[n];                \
    b ^= KYV_BF_F(a);

void BlowFish::EncipherBlock(uint32_t& left, uint32_t& right) const
{
    const uint32_t* p = m_P;
    const uint32_t *s0 = m_S[0], *s1 = m_S[1], *s2 = m_S[2], *s3 = m_S[3];
    uint32_t l = left, r = right;
    KYV_BF_ROUND(l, r, 0) KYV_BF_ROUND(r, l, 1) KYV_BF_ROUND(l, r, 2) KYV_BF_ROUND(r, l, 3)
    KYV_BF_ROUND(l, r, 4) KYV_BF_ROUND(r, l, 5) KYV_BF_ROUND(l, r, 6) KYV_BF_ROUND(r, l, 7)
    KYV_BF_ROUND(l, r, 8) KYV_BF_ROUND(r, l, 9) KYV_BF_ROUND(l, r, 10) KYV_BF_ROUND(r, l, 11)
    KYV_BF_ROUND(l, r, 12) KYV_BF_ROUND(r, l, 13) KYV_BF_ROUND(l, r, 14) KYV_BF_ROUND(r, l, 15)
    l ^= p[16];
    r ^= p[17];
    left = r;
    right = l;
}

void BlowFish::DecipherBlock(uint32_t& left, uint32_t& right) const
{
    const uint32_t* p = m_P;
    const uint32_t *s0 = m_S[0], *s1 = m_S[1], *s2 = m_S[2], *s3 = m_S[3];
    uint32_t l = left, r = right;
    KYV_BF_ROUND(l, r, 17) KYV_BF_ROUND(r, l, 16) KYV_BF_ROUND(l, r, 15) KYV_BF_ROUND(r, l, 14)
    KYV_BF_ROUND(l, r, 13) KYV_BF_ROUND(r, l, 12) KYV_BF_ROUND(l, r, 11) KYV_BF_ROUND(r, l, 10)
    KYV_BF_ROUND(l, r, 9) KYV_BF_ROUND(r, l, 8) KYV_BF_ROUND(l, r, 7) KYV_BF_ROUND(r, l, 6)
    KYV_BF_ROUND(l, r, 5) KYV_BF_ROUND(r, l, 4) KYV_BF_ROUND(l, r, 3) KYV_BF_ROUND(r, l, 2)
    l ^= p[1];
    r ^= p[0];
    left = r;
    right = l;
}

#undef KYV_BF_ROUND
#undef KYV_BF_F

int BlowFish::Encrypt(uint8_t* bytes, int32_t length) const
{
    if (length < 0 || length % 8 != 0)
        return -1;
    for (int32_t i = 0; i < length; i += 8) {
        uint32_t l = LoadBE32(bytes + i), r = LoadBE32(bytes + i + 4);
        EncipherBlock(l, r);
        StoreBE32(bytes + i, l);
        StoreBE32(bytes + i + 4, r);
    }
    return 0;
}

int BlowFish::Decrypt(uint8_t* bytes, int32_t length) const
{
    if (length < 0 || length % 8 != 0)
        return -1;
    for (int32_t i = 0; i < length; i += 8) {
        uint32_t l = LoadBE32(bytes + i), r = LoadBE32(bytes + i + 4);
        DecipherBlock(l, r);
        StoreBE32(bytes + i, l);
        StoreBE32(bytes + i + 4, r);
    }
    return 0;
}
