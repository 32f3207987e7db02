// The frame ciphers. The server picks one by type and key in the opening
// handshake; the connection enciphers every frame body it sends and deciphers
// every one it receives with it. Each tool keeps separate state per direction.
#pragma once

#include "BlowFish.h"
#include "Ranmar.h"

#include <cstdint>

enum CryptToolType : int32_t {
    CRYPT_NONE = 0,
    CRYPT_BLOWFISH = 1,
    CRYPT_NOTOR = 2,
    CRYPT_MIXRND = 4,
};

class iCryptTool {
public:
    // Both work in place and return 0 on success.
    virtual int Encrypt(uint8_t* bytes, int32_t length) = 0;
    virtual int Decrypt(uint8_t* bytes, int32_t length) = 0;
    virtual ~iCryptTool() = default;
};

// A new tool of the given type, or null for an unknown type or a key its
// cipher cannot use (Blowfish: 1 to 56 bytes; XOR and mixer: at least 4).
iCryptTool* CreateCryptTool(int32_t type, const uint8_t* key, int32_t keyLength);
void DeleteCryptTool(iCryptTool* tool);

class NullCryptTool final : public iCryptTool {
public:
    int Encrypt(uint8_t*, int32_t) override { return 0; }
    int Decrypt(uint8_t*, int32_t) override { return 0; }
};

// Blowfish in ECB mode over the whole length (a multiple of 8).
class BlowFishCryptTool final : public iCryptTool {
public:
    // Unkeyed until SetKey.
    BlowFishCryptTool() = default;
    BlowFishCryptTool(const uint8_t* key, int32_t keyLength) { SetKey(key, keyLength); }
    void SetKey(const uint8_t* key, int32_t keyLength) { m_cipher.SetKey(key, keyLength); }
    int Encrypt(uint8_t* bytes, int32_t length) override { return m_cipher.Encrypt(bytes, length); }
    int Decrypt(uint8_t* bytes, int32_t length) override { return m_cipher.Decrypt(bytes, length); }

private:
    BlowFish m_cipher;
};

// Chained XOR: each byte is mixed with the key byte and the previous cipher
// byte; after every frame the key of that direction moves on by the frame's
// length, so both ends must see the same frames in the same order.
class NotOrCryptTool final : public iCryptTool {
public:
    // keyLength at least 4.
    NotOrCryptTool(const uint8_t* key, int32_t keyLength);
    ~NotOrCryptTool() override;
    NotOrCryptTool(const NotOrCryptTool&) = delete;
    NotOrCryptTool& operator=(const NotOrCryptTool&) = delete;
    // Both directions start again from the key (at least 4 bytes).
    void SetKey(const uint8_t* key, int32_t keyLength);
    int Encrypt(uint8_t* bytes, int32_t length) override;
    int Decrypt(uint8_t* bytes, int32_t length) override;

    const uint8_t* GetSendKey() const { return m_pSendKey; }
    const uint8_t* GetReceiveKey() const { return m_pReceiveKey; }

private:
    void WipeKeys();

    uint8_t* m_pSendKey = nullptr;
    uint8_t* m_pReceiveKey = nullptr;
    int32_t m_nKeyLength = 0;
};

// Delegates to a Blowfish or XOR tool that it replaces, every 500 to 999
// frames per direction, with one keyed from a RANMAR generator seeded by the
// first 4 key bytes. Both ends draw the same keys in the same order. Each
// direction keeps one tool of each kind and keys the one drawn afresh, so
// that a change of key costs no allocation.
class MixRndCryptTool final : public iCryptTool {
public:
    // keyLength at least 4.
    MixRndCryptTool(const uint8_t* key, int32_t keyLength);
    ~MixRndCryptTool() override;
    int Encrypt(uint8_t* bytes, int32_t length) override;
    int Decrypt(uint8_t* bytes, int32_t length) override;

    // Frames left for the current inner tool of each direction.
    int32_t GetSendCountdown() const { return m_send.countdown; }
    int32_t GetReceiveCountdown() const { return m_receive.countdown; }

private:
    struct Direction {
        Direction();
        Ranmar random;
        BlowFishCryptTool blowFish;
        NotOrCryptTool notOr;
        iCryptTool* tool = nullptr; // the one keyed last
        int32_t countdown = 0;
    };
    static void Rekey(Direction& direction);

    Direction m_send;
    Direction m_receive;
};
