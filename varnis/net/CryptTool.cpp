/*
 * Builds the cipher chosen by type and runs it in place, one call per frame. The XOR tool and the
 * mixer keep separate state for sending and receiving, and their calls move it on, so a frame lost
 * or reordered at one end garbles those after it. The mixer passes each frame to whichever of its
 * inner tools was keyed last.
 */
#include "CryptTool.h"

#include "PacketBuffer.h"

#include <cstring>

iCryptTool* CreateCryptTool(int32_t type, const uint8_t* key, int32_t keyLength)
{
    // A key the cipher cannot use gives no tool rather than a cipher that
    // divides by its key length or reads past it.
    switch (type) {
    case CRYPT_NONE:
        return new NullCryptTool;
    case CRYPT_BLOWFISH:
        // BlowFishCryptTool drops the result of the cipher's SetKey, so a bad length has to be
        // caught here.
        if (!key || keyLength < 1 || keyLength > BlowFish::MAX_KEY_LENGTH)
            return nullptr;
        return new BlowFishCryptTool(key, keyLength);
    case CRYPT_NOTOR:
        // After each frame the first 4 key bytes are updated as one word, hence the minimum.
        if (!key || keyLength < 4)
            return nullptr;
        return new NotOrCryptTool(key, keyLength);
    case CRYPT_MIXRND:
        // Only the first 4 bytes are used, as the seed.
        if (!key || keyLength < 4)
            return nullptr;
        return new MixRndCryptTool(key, keyLength);
    default:
        return nullptr;
    }
}

void DeleteCryptTool(iCryptTool* tool)
{
    delete tool;
}

// --- NotOrCryptTool -----------------------------------------------------------

NotOrCryptTool::NotOrCryptTool(const uint8_t* key, int32_t keyLength)
{
    SetKey(key, keyLength);
}

NotOrCryptTool::~NotOrCryptTool()
{
    WipeKeys();
    delete[] m_pSendKey;
    delete[] m_pReceiveKey;
}

void NotOrCryptTool::WipeKeys()
{
    // The keys are secrets of the connection: wipe them before the heap reuses them.
    volatile uint8_t* send = m_pSendKey;
    volatile uint8_t* receive = m_pReceiveKey;
    // The length is 0 before the first key, so the null arrays are not touched.
    for (int32_t i = 0; i < m_nKeyLength; ++i) {
        send[i] = 0;
        receive[i] = 0;
    }
}

void NotOrCryptTool::SetKey(const uint8_t* key, int32_t keyLength)
{
    // Wiping comes first, while m_nKeyLength still matches the old arrays; key must therefore not
    // point into them.
    WipeKeys();
    if (keyLength != m_nKeyLength) {
        delete[] m_pSendKey;
        delete[] m_pReceiveKey;
        m_pSendKey = new uint8_t[size_t(keyLength)];
        m_pReceiveKey = new uint8_t[size_t(keyLength)];
        m_nKeyLength = keyLength;
    }
    std::memcpy(m_pSendKey, key, size_t(keyLength));
    std::memcpy(m_pReceiveKey, key, size_t(keyLength));
}

int NotOrCryptTool::Encrypt(uint8_t* bytes, int32_t length)
{
    if (length < 0)
        return -1;
    const uint8_t* key = m_pSendKey;
    uint8_t previous = 0;
    int32_t k = 0;
    for (int32_t i = 0; i < length; ++i) {
        // With key 01 02 03 04 (hex), the bytes 10 20 become 11 (10^01^00) and 33 (20^02^11).
        const uint8_t c = bytes[i] ^ key[k] ^ previous;
        bytes[i] = c;
        previous = c;
        if (++k == m_nKeyLength)
            k = 0;
    }
    // The sum wraps at 32 bits: after that 2-byte frame the key 01 02 03 04 is 03 02 03 04.
    StoreLE32(m_pSendKey, LoadLE32(m_pSendKey) + uint32_t(length));
    return 0;
}

int NotOrCryptTool::Decrypt(uint8_t* bytes, int32_t length)
{
    if (length < 0)
        return -1;
    const uint8_t* key = m_pReceiveKey;
    uint8_t previous = 0;
    int32_t k = 0;
    for (int32_t i = 0; i < length; ++i) {
        const uint8_t c = bytes[i];
        bytes[i] = c ^ key[k] ^ previous;
        // The chain runs on the cipher byte, saved in c before the plain byte overwrites it.
        previous = c;
        if (++k == m_nKeyLength)
            k = 0;
    }
    StoreLE32(m_pReceiveKey, LoadLE32(m_pReceiveKey) + uint32_t(length));
    return 0;
}

// --- MixRndCryptTool ------------------------------------------------------------

namespace {
// The XOR tool of a mixer direction holds this until its first key.
const uint8_t kUnkeyed[8] = {};
} // namespace

// The placeholder has the 8-byte length Rekey uses, so later keys reuse the arrays.
MixRndCryptTool::Direction::Direction() : notOr(kUnkeyed, sizeof(kUnkeyed)) {}

MixRndCryptTool::MixRndCryptTool(const uint8_t* key, int32_t /*keyLength*/)
{
    const uint32_t seed = LoadLE32(key);
    // Both directions start from one seed, so this end's sending draws match the peer's receiving
    // draws.
    m_send.random.SeedFrom(seed);
    m_receive.random.SeedFrom(seed);
}

MixRndCryptTool::~MixRndCryptTool() = default;

void MixRndCryptTool::Rekey(Direction& d)
{
    // The order of the draws is part of the protocol: the peer makes the same ones.
    d.countdown = 500 + d.random.NextInt(500);
    const int32_t type = d.random.NextInt(256);
    const int32_t w0 = d.random.NextInt(2147483647);
    const int32_t w1 = d.random.NextInt(2147483647);
    uint8_t key[8];
    StoreLE32(key, uint32_t(w0));
    StoreLE32(key + 4, uint32_t(w1));
    // The low bit decides: a draw of 6 gives 1, Blowfish; 7 gives 2, XOR.
    if (1 + (type & 1) == CRYPT_BLOWFISH) {
        d.blowFish.SetKey(key, 8);
        d.tool = &d.blowFish;
    } else {
        d.notOr.SetKey(key, 8);
        d.tool = &d.notOr;
    }
}

int MixRndCryptTool::Encrypt(uint8_t* bytes, int32_t length)
{
    // The countdown starts at 0, so the first frame keys the tool before the pointer is used.
    if (m_send.countdown == 0)
        Rekey(m_send);
    --m_send.countdown;
    return m_send.tool->Encrypt(bytes, length);
}

int MixRndCryptTool::Decrypt(uint8_t* bytes, int32_t length)
{
    if (m_receive.countdown == 0)
        Rekey(m_receive);
    // The frame is counted even if the inner tool then refuses it.
    --m_receive.countdown;
    return m_receive.tool->Decrypt(bytes, length);
}
