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

void BlowFish::EncipherBlock(uint32_t& left, uint32_t& right) const
{
    uint32_t l = left, r = right;
    for (int i = 0; i < 16; i += 2) {
        l ^= m_P[i];
        r ^= F(l);
        r ^= m_P[i + 1];
        l ^= F(r);
    }
    l ^= m_P[16];
    r ^= m_P[17];
    left = r;
    right = l;
}

void BlowFish::DecipherBlock(uint32_t& left, uint32_t& right) const
{
    uint32_t l = left, r = right;
    for (int i = 17; i > 1; i -= 2) {
        l ^= m_P[i];
        r ^= F(l);
        r ^= m_P[i - 1];
        l ^= F(r);
    }
    l ^= m_P[1];
    r ^= m_P[0];
    left = r;
    right = l;
}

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
