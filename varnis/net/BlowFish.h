// The Blowfish block cipher (16 rounds, 64-bit blocks), in electronic-codebook
// mode over whole buffers. Each 8-byte block is two 32-bit halves read most
// significant byte first.
#pragma once

#include <cstdint>

class BlowFish {
public:
    static constexpr int32_t MAX_KEY_LENGTH = 56;

    BlowFish();
    // The key schedule is the key in another form: wiped when the cipher
    // goes (a new key overwrites it whole).
    ~BlowFish();
    BlowFish(const BlowFish&) = default;
    BlowFish& operator=(const BlowFish&) = default;
    // 0, or -1 when the key is empty or longer than 56 bytes (nothing is
    // initialised then).
    int SetKey(const uint8_t* key, int32_t length);
    // 0, or -1 (nothing changed) when the length is not a multiple of 8.
    int Encrypt(uint8_t* bytes, int32_t length) const;
    int Decrypt(uint8_t* bytes, int32_t length) const;

private:
    uint32_t m_P[18];
    uint32_t m_S[4][256];
};
