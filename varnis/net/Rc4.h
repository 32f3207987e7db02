// The RC4 stream cipher: a key schedule, then a keystream XORed over the data.
#pragma once

#include <cstddef>
#include <cstdint>

// Shuffles a 256-byte table with the key, then XORs data in place with bytes drawn from it. Table
// and indices carry over between calls: 3 bytes and then 5 come out as 8 at once would, so both
// ends must process the same bytes in order.
class CRc4 {
public:
    // key: 1 to 256 bytes.
    CRc4(const uint8_t* key, size_t length)
    {
        for (int i = 0; i < 256; ++i)
            m_s[i] = uint8_t(i);
        uint8_t j = 0;
        for (int i = 0; i < 256; ++i) {
            j = uint8_t(j + m_s[i] + key[size_t(i) % length]);
            Swap(i, j);
        }
    }
    ~CRc4()
    {
        // Volatile keeps the compiler from dropping writes to a dying object.
        volatile uint8_t* s = m_s;
        for (int i = 0; i < 256; ++i)
            s[i] = 0;
    }

    void Apply(uint8_t* data, size_t length)
    {
        uint8_t i = m_i, j = m_j;
        for (size_t n = 0; n < length; ++n) {
            i = uint8_t(i + 1);
            j = uint8_t(j + m_s[i]);
            Swap(i, j);
            data[n] ^= m_s[uint8_t(m_s[i] + m_s[j])];
        }
        m_i = i;
        m_j = j;
    }

private:
    void Swap(int a, int b)
    {
        const uint8_t t = m_s[a];
        m_s[a] = m_s[b];
        m_s[b] = t;
    }

    uint8_t m_s[256];
    uint8_t m_i = 0;
    uint8_t m_j = 0;
};
