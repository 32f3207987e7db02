/*
 * Enciphers and deciphers byte buffers in place, in independent blocks of 8 bytes, so equal blocks
 * under one key give equal results. SetKey mixes the key into the P-array and S-boxes, which
 * Encrypt and Decrypt then only read. Both directions and the key setup run through the same
 * Rounds template. SetKey must come first, since until then the tables hold just their fixed
 * initial values.
 */
#include "BlowFish.h"

#include <cstring>

#include "BlowFishTables.inc"
#include "NetWipe.h"

namespace {

inline uint32_t LoadBE32(const uint8_t* p)
{
    // Built by shifts, so neither the host's byte order nor the alignment of p matters. The casts
    // come first because shifting a promoted byte of 0x80 or more by 24 would overflow a signed
    // int.
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

inline void StoreBE32(uint8_t* p, uint32_t v)
{
    p[0] = uint8_t(v >> 24);
    p[1] = uint8_t(v >> 16);
    p[2] = uint8_t(v >> 8);
    p[3] = uint8_t(v);
}

// The 16 rounds over N blocks at once. One block's rounds form a single chain
// of dependent table loads; working on several independent blocks side by
// side keeps the processor busy while each load is under way. Deciphering
// runs the same rounds with the P-array backwards.
template <int N, bool Decipher>
[[gnu::always_inline]] inline void Rounds(const uint32_t* p, const uint32_t (*s)[256], uint32_t* l, uint32_t* r)
{
    const uint32_t *s0 = s[0], *s1 = s[1], *s2 = s[2], *s3 = s[3];
    auto f = [=](uint32_t x) { return ((s0[x >> 24] + s1[(x >> 16) & 0xFF]) ^ s2[(x >> 8) & 0xFF]) + s3[x & 0xFF]; };
#pragma GCC unroll 16
    // Each pass does two rounds with the halves trading roles, which saves swapping them.
    // Deciphering takes keys 17 and 16, then 15 and 14, down to 3 and 2, leaving 1 and 0 for the
    // end.
    for (int round = 0; round < 16; round += 2) {
        const uint32_t p0 = p[Decipher ? 17 - round : round];
        const uint32_t p1 = p[Decipher ? 16 - round : round + 1];
#pragma GCC unroll 4
        for (int k = 0; k < N; ++k) {
            l[k] ^= p0;
            r[k] ^= f(l[k]);
        }
#pragma GCC unroll 4
        for (int k = 0; k < N; ++k) {
            r[k] ^= p1;
            l[k] ^= f(r[k]);
        }
    }
    const uint32_t pl = p[Decipher ? 1 : 16], pr = p[Decipher ? 0 : 17];
#pragma GCC unroll 4
    for (int k = 0; k < N; ++k) {
        // The halves cross over here, so that deciphering, which starts by XORing entry 17 into
        // the left half, undoes this step first.
        const uint32_t left = r[k] ^ pr;
        r[k] = l[k] ^ pl;
        l[k] = left;
    }
}

// N blocks of 8 bytes in place; each block is two halves, most significant
// byte first.
template <int N, bool Decipher>
[[gnu::always_inline]] inline void CryptBlocks(const uint32_t* p, const uint32_t (*s)[256], uint8_t* bytes)
{
    uint32_t l[N], r[N];
#pragma GCC unroll 4
    for (int k = 0; k < N; ++k) {
        l[k] = LoadBE32(bytes + 8 * k);
        r[k] = LoadBE32(bytes + 8 * k + 4);
    }
    Rounds<N, Decipher>(p, s, l, r);
#pragma GCC unroll 4
    for (int k = 0; k < N; ++k) {
        StoreBE32(bytes + 8 * k, l[k]);
        StoreBE32(bytes + 8 * k + 4, r[k]);
    }
}

template <bool Decipher>
void CryptAll(const uint32_t* p, const uint32_t (*s)[256], uint8_t* bytes, int32_t length)
{
    int32_t i = 0;
    // Takes four blocks at a time, then at most one pair and one single: 56 bytes go as 32, 16 and
    // 8. Callers must pass a multiple of 8, as a shorter tail would be left unchanged.
    for (; length - i >= 32; i += 32)
        CryptBlocks<4, Decipher>(p, s, bytes + i);
    if (length - i >= 16) {
        CryptBlocks<2, Decipher>(p, s, bytes + i);
        i += 16;
    }
    if (length - i >= 8)
        CryptBlocks<1, Decipher>(p, s, bytes + i);
}

} // namespace

BlowFish::BlowFish()
{
    std::memcpy(m_P, kBlowFishInitP, sizeof(m_P));
    std::memcpy(m_S, kBlowFishInitS, sizeof(m_S));
}

BlowFish::~BlowFish()
{
    // The tables are derived from the key, so they are wiped along with the object.
    WipeBytes(m_P, sizeof(m_P));
    WipeBytes(m_S, sizeof(m_S));
}

int BlowFish::SetKey(const uint8_t* key, int32_t length)
{
    // Checked before the tables are touched, so a refused key leaves the previous one working.
    if (!key || length <= 0 || length > MAX_KEY_LENGTH)
        return -1;
    // Starts again from the initial tables; otherwise the previous key would remain mixed in.
    std::memcpy(m_P, kBlowFishInitP, sizeof(m_P));
    std::memcpy(m_S, kBlowFishInitS, sizeof(m_S));
    int32_t j = 0;
    for (uint32_t& p : m_P) {
        uint32_t data = 0;
        for (int k = 0; k < 4; ++k) {
            // The key repeats as often as needed: with three bytes A, B, C the words are ABCA,
            // BCAB, CABC and so on.
            data = (data << 8) | key[j];
            if (++j == length)
                j = 0;
        }
        p ^= data;
    }
    uint32_t left = 0, right = 0;
    for (int i = 0; i < 18; i += 2) {
        // Each result is the input of the next run and replaces two entries that the next run
        // already uses. The order is therefore fixed, P-array first and then box by box, and left
        // and right carry over between the loops.
        Rounds<1, false>(m_P, m_S, &left, &right);
        m_P[i] = left;
        m_P[i + 1] = right;
    }
    for (auto& box : m_S) {
        for (int i = 0; i < 256; i += 2) {
            Rounds<1, false>(m_P, m_S, &left, &right);
            box[i] = left;
            box[i + 1] = right;
        }
    }
    return 0;
}

int BlowFish::Encrypt(uint8_t* bytes, int32_t length) const
{
    // A length of 0 succeeds and changes nothing; padding to whole blocks is up to the caller.
    if (length < 0 || length % 8 != 0)
        return -1;
    CryptAll<false>(m_P, m_S, bytes, length);
    return 0;
}

int BlowFish::Decrypt(uint8_t* bytes, int32_t length) const
{
    if (length < 0 || length % 8 != 0)
        return -1;
    CryptAll<true>(m_P, m_S, bytes, length);
    return 0;
}
