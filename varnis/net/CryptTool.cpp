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
        if (!key || keyLength < 1 || keyLength > BlowFish::MAX_KEY_LENGTH)
            return nullptr;
        return new BlowFishCryptTool(key, keyLength);
    case CRYPT_NOTOR:
        if (!key || keyLength < 4)
            return nullptr;
        return new NotOrCryptTool(key, keyLength);
    case CRYPT_MIXRND:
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
    : m_pSendKey(new uint8_t[size_t(keyLength)])
    , m_pReceiveKey(new uint8_t[size_t(keyLength)])
    , m_nKeyLength(keyLength)
{
    std::memcpy(m_pSendKey, key, size_t(keyLength));
    std::memcpy(m_pReceiveKey, key, size_t(keyLength));
}

NotOrCryptTool::~NotOrCryptTool()
{
    // The keys are secrets of the connection: wipe them before the heap reuses them.
    volatile uint8_t* send = m_pSendKey;
    volatile uint8_t* receive = m_pReceiveKey;
    for (int32_t i = 0; i < m_nKeyLength; ++i) {
        send[i] = 0;
        receive[i] = 0;
    }
    delete[] m_pSendKey;
    delete[] m_pReceiveKey;
}

int NotOrCryptTool::Encrypt(uint8_t* bytes, int32_t length)
{
    if (length < 0)
        return -1;
    const uint8_t* key = m_pSendKey;
    uint8_t previous = 0;
    int32_t k = 0;
    for (int32_t i = 0; i < length; ++i) {
        const uint8_t c = bytes[i] ^ key[k] ^ previous;
        bytes[i] = c;
        previous = c;
        if (++k == m_nKeyLength)
            k = 0;
    }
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
        previous = c;
        if (++k == m_nKeyLength)
            k = 0;
    }
    StoreLE32(m_pReceiveKey, LoadLE32(m_pReceiveKey) + uint32_t(length));
    return 0;
}

// --- MixRndCryptTool ------------------------------------------------------------

MixRndCryptTool::MixRndCryptTool(const uint8_t* key, int32_t /*keyLength*/)
{
    const uint32_t seed = LoadLE32(key);
    m_sendRandom.SeedFrom(seed);
    m_receiveRandom.SeedFrom(seed);
}

MixRndCryptTool::~MixRndCryptTool()
{
    DeleteCryptTool(m_pSendTool);
    DeleteCryptTool(m_pReceiveTool);
}

void MixRndCryptTool::Rekey(Ranmar& generator, iCryptTool*& tool, int32_t& countdown)
{
    // The order of the draws is part of the protocol: the peer makes the same ones.
    countdown = 500 + generator.NextInt(500);
    DeleteCryptTool(tool);
    tool = nullptr;
    const int32_t type = generator.NextInt(256);
    const int32_t w0 = generator.NextInt(2147483647);
    const int32_t w1 = generator.NextInt(2147483647);
    uint8_t key[8];
    StoreLE32(key, uint32_t(w0));
    StoreLE32(key + 4, uint32_t(w1));
    tool = CreateCryptTool(1 + (type & 1), key, 8);
}

int MixRndCryptTool::Encrypt(uint8_t* bytes, int32_t length)
{
    if (m_nSendCountdown == 0)
        Rekey(m_sendRandom, m_pSendTool, m_nSendCountdown);
    --m_nSendCountdown;
    return m_pSendTool ? m_pSendTool->Encrypt(bytes, length) : -1;
}

int MixRndCryptTool::Decrypt(uint8_t* bytes, int32_t length)
{
    if (m_nReceiveCountdown == 0)
        Rekey(m_receiveRandom, m_pReceiveTool, m_nReceiveCountdown);
    --m_nReceiveCountdown;
    return m_pReceiveTool ? m_pReceiveTool->Decrypt(bytes, length) : -1;
}
