// The client's block ciphers: DES (script packages) and AES (the text of
// password edit boxes, kept enciphered in memory).
#pragma once

#include <cstddef>
#include <cstdint>

// DES in ECB mode, in place, over length rounded up to a multiple of 8 (the
// buffer must hold that many bytes). The key is the first 8 bytes of the key
// text; a shorter text is filled with zero bytes. Flags bit 0 set deciphers,
// clear enciphers. Returns 0 when flags bit 1 is set, else 1.
int DesCryptBuffer(const char* keyText, void* buffer, size_t length, int flags);

struct AesContext {
    int keyLength = 0; // bytes: 16, 24 or 32
    int rounds = 0;
    uint32_t encryptKeys[60] = {};
    uint32_t decryptKeys[60] = {};
};

// -1 when the length is not 16, 24 or 32; else expands the key for both
// directions and returns 0.
int AesSetKey(AesContext* context, const uint8_t* key, int keyLength);
void AesEncryptBlock(const AesContext* context, const uint8_t in[16], uint8_t out[16]);
void AesDecryptBlock(const AesContext* context, const uint8_t in[16], uint8_t out[16]);
// Length-prefixed ECB: 4 bytes big-endian length L (a multiple of 16), then
// L / 16 cipher blocks. Encrypt returns 1 for a bad L (nothing written), else
// 0; the output holds L + 4 bytes. Decrypt returns 1 when the stored L is not
// a multiple of 16, else deciphers L bytes into the output and returns 0.
int AesEncryptPrefixed(const AesContext* context, const uint8_t* plain, uint8_t* out, uint32_t length);
int AesDecryptPrefixed(const AesContext* context, const uint8_t* block, uint8_t* out);

// The edit boxes' key. A setting: start-up may replace the default before the
// first password field is used (false afterwards: texts already enciphered
// under the old key would no longer read back).
constexpr uint8_t KYV_EDIT_BOX_KEY_DEFAULT[16] = {0x7e, 0x2a, 0x95, 0xb3, 0xc4, 0x8d, 0x01, 0x6f,
                                                  0x29, 0xe7, 0xd4, 0xa8, 0x5b, 0x1c, 0x63, 0xf0};
bool SetEditBoxCipherKey(const uint8_t key[16]);
// The edit boxes' cipher context, keyed on first use.
const AesContext* GetEditBoxCipher();
int EditBoxEncrypt(const uint8_t* plain, uint8_t* out, uint32_t length);
int EditBoxDecrypt(const uint8_t* block, uint8_t* out);

// The same functions under the names the toolkit's code uses.
inline int DesCryptBlocks(const char* keyText, void* buffer, size_t length, int mode)
{
    return DesCryptBuffer(keyText, buffer, length, mode);
}
inline const AesContext* GetPasswordCipher() { return GetEditBoxCipher(); }
inline int AesEncryptWithLength(const AesContext* context, const uint8_t* plain, uint8_t* out, uint32_t length)
{
    return AesEncryptPrefixed(context, plain, out, length);
}
inline int AesDecryptWithLength(const AesContext* context, const uint8_t* block, uint8_t* out)
{
    return AesDecryptPrefixed(context, block, out);
}
