#include "BlockCiphers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

std::vector<uint8_t> Hex(const char* hex)
{
    std::vector<uint8_t> out;
    for (size_t i = 0; hex[i] && hex[i + 1]; i += 2)
        out.push_back(static_cast<uint8_t>(std::stoi(std::string(hex + i, 2), nullptr, 16)));
    return out;
}

TEST(Des, PublishedVectors)
{
    struct Case {
        const char* key;
        const char* plain;
        const char* cipher;
    };
    const Case cases[] = {
        {"133457799BBCDFF1", "0123456789ABCDEF", "85E813540F0AB405"},
        {"0123456789ABCDEF", "4E6F772069732074", "3FA40E8A984D4815"}, // "Now is t"
        {"0101010101010101", "8000000000000000", "95F8A5E5DD31D900"}, // variable plain text
        {"8001010101010101", "0000000000000000", "95A8D72813DAA94D"}, // variable key
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> key = Hex(c.key);
        std::string keyText(key.begin(), key.end());
        std::vector<uint8_t> data = Hex(c.plain);
        EXPECT_EQ(DesCryptBuffer(keyText.c_str(), data.data(), 8, 0), 1);
        EXPECT_EQ(data, Hex(c.cipher)) << c.key;
        EXPECT_EQ(DesCryptBuffer(keyText.c_str(), data.data(), 8, 1), 1);
        EXPECT_EQ(data, Hex(c.plain)) << c.key;
    }
}

TEST(Des, LengthRoundingFlagsAndKeyText)
{
    uint8_t buf[24];
    std::memset(buf, 0xAA, sizeof(buf));
    DesCryptBuffer("scriptky", buf, 13, 0);
    // 13 bytes process two blocks; the third is untouched.
    EXPECT_NE(buf[15], 0xAA);
    EXPECT_EQ(buf[16], 0xAA);
    uint8_t zero[8];
    std::memset(zero, 0x55, sizeof(zero));
    EXPECT_EQ(DesCryptBuffer("scriptky", zero, 0, 0), 1);
    EXPECT_EQ(zero[0], 0x55) << "length 0 processes nothing";

    // Flags: bit 1 only changes the answer.
    uint8_t a[8] = {1, 2, 3, 4, 5, 6, 7, 8}, b[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_EQ(DesCryptBuffer("k1k2k3k4", a, 8, 2), 0);
    EXPECT_EQ(DesCryptBuffer("k1k2k3k4", b, 8, 0), 1);
    EXPECT_EQ(0, std::memcmp(a, b, 8));
    EXPECT_EQ(DesCryptBuffer("k1k2k3k4", a, 8, 3), 0);
    EXPECT_EQ(a[0], 1);

    // Only the first 8 bytes count; parity bits are ignored.
    uint8_t c[8] = {}, d[8] = {};
    DesCryptBuffer("k1k2k3k4-more", c, 8, 0);
    DesCryptBuffer("j0j3j2j5", d, 8, 0); // each byte differs from the above in its low bit only
    EXPECT_EQ(0, std::memcmp(c, d, 8));

    // A key text shorter than 8 bytes is filled with zeros, not read past.
    uint8_t e[8] = {}, f[8] = {};
    DesCryptBuffer("ab", e, 8, 0);
    const char padded[9] = {'a', 'b', 0, 0, 0, 0, 0, 0, 0};
    DesCryptBuffer(padded, f, 8, 0);
    EXPECT_EQ(0, std::memcmp(e, f, 8));
}

TEST(Aes, Fips197Vectors)
{
    struct Case {
        const char* key;
        const char* plain;
        const char* cipher;
    };
    const Case cases[] = {
        {"2b7e151628aed2a6abf7158809cf4f3c", "3243f6a8885a308d313198a2e0370734", "3925841d02dc09fbdc118597196a0b32"},
        {"000102030405060708090a0b0c0d0e0f", "00112233445566778899aabbccddeeff", "69c4e0d86a7b0430d8cdb78070b4c55a"},
        {"000102030405060708090a0b0c0d0e0f1011121314151617", "00112233445566778899aabbccddeeff",
         "dda97ca4864cdfe06eaf70a0ec0d7191"},
        {"000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f", "00112233445566778899aabbccddeeff",
         "8ea2b7ca516745bfeafc49904b496089"},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> key = Hex(c.key);
        AesContext ctx;
        ASSERT_EQ(AesSetKey(&ctx, key.data(), static_cast<int>(key.size())), 0);
        std::vector<uint8_t> plain = Hex(c.plain), out(16), back(16);
        AesEncryptBlock(&ctx, plain.data(), out.data());
        EXPECT_EQ(out, Hex(c.cipher)) << c.key;
        AesDecryptBlock(&ctx, out.data(), back.data());
        EXPECT_EQ(back, plain) << c.key;
    }
}

TEST(Aes, KeyLengths)
{
    uint8_t key[32] = {};
    AesContext ctx;
    for (int length : {0, 8, 15, 20, 33, -16})
        EXPECT_EQ(AesSetKey(&ctx, key, length), -1) << length;
    for (int length : {16, 24, 32})
        EXPECT_EQ(AesSetKey(&ctx, key, length), 0) << length;
}

TEST(Aes, LengthPrefixedBlocks)
{
    AesContext ctx;
    std::vector<uint8_t> key = Hex("000102030405060708090a0b0c0d0e0f");
    AesSetKey(&ctx, key.data(), 16);

    uint8_t plain[32];
    std::memset(plain, ' ', sizeof(plain));
    std::memcpy(plain, "secret", 6);
    uint8_t out[40];
    std::memset(out, 0xEE, sizeof(out));
    EXPECT_EQ(AesEncryptPrefixed(&ctx, plain, out, 20), 1);
    EXPECT_EQ(out[0], 0xEE) << "nothing written";
    EXPECT_EQ(AesEncryptPrefixed(&ctx, plain, out, 32), 0);
    EXPECT_EQ(0, std::memcmp(out, "\x00\x00\x00\x20", 4));
    uint8_t block[16];
    AesEncryptBlock(&ctx, plain + 16, block);
    EXPECT_EQ(0, std::memcmp(out + 20, block, 16));
    EXPECT_EQ(out[36], 0xEE);

    uint8_t back[32];
    std::memset(back, ' ', sizeof(back));
    EXPECT_EQ(AesDecryptPrefixed(&ctx, out, back), 0);
    EXPECT_EQ(0, std::memcmp(back, plain, 32));

    // A prefix of 16 deciphers exactly one block.
    out[3] = 16;
    std::memset(back, '#', sizeof(back));
    EXPECT_EQ(AesDecryptPrefixed(&ctx, out, back), 0);
    EXPECT_EQ(0, std::memcmp(back, plain, 16));
    EXPECT_EQ(back[16], '#');
    out[3] = 17;
    EXPECT_EQ(AesDecryptPrefixed(&ctx, out, back), 1);
}

TEST(EditBoxCipher, DefaultKeyIsTheSettingsDefault)
{
    uint8_t plain[32];
    std::memset(plain, ' ', sizeof(plain));
    std::memcpy(plain, "pass1234", 8);
    uint8_t sealed[36], opened[32];
    EXPECT_EQ(EditBoxEncrypt(plain, sealed, 32), 0);
    AesContext ctx;
    AesSetKey(&ctx, KYV_EDIT_BOX_KEY_DEFAULT, 16);
    uint8_t block[16];
    AesEncryptBlock(&ctx, plain, block);
    EXPECT_EQ(0, std::memcmp(sealed + 4, block, 16));
    EXPECT_EQ(EditBoxDecrypt(sealed, opened), 0);
    EXPECT_EQ(0, std::memcmp(opened, plain, 32));
    // Once in use, the key no longer changes.
    EXPECT_FALSE(SetEditBoxCipherKey(KYV_EDIT_BOX_KEY_DEFAULT));
    EXPECT_EQ(GetPasswordCipher(), GetEditBoxCipher());
}

} // namespace
