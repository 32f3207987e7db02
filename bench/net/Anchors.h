// The same work as the project's frame ciphers, done with an outside library
// where one exists: Blowfish from nettle. The chained XOR exists nowhere else,
// so its anchor is the project's own tool, and the mixer's anchor draws the
// same keys in the same order and hands them to nettle's Blowfish or to that
// XOR tool. An anchor of each direction keeps its own state, as a tool does.
#pragma once

#include "CryptTool.h"
#include "PacketBuffer.h"
#include "Ranmar.h"

#include <nettle/blowfish.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>

namespace kyvbench {

struct ToolDeleter {
    void operator()(iCryptTool* tool) const { DeleteCryptTool(tool); }
};
using ToolPtr = std::unique_ptr<iCryptTool, ToolDeleter>;

class CAnchorCipher {
public:
    CAnchorCipher(int32_t type, const uint8_t* key, size_t length) : m_nType(type)
    {
        switch (type) {
        case CRYPT_BLOWFISH: SetBlowfish(m_Send.blowfish, key, length); break;
        case CRYPT_NOTOR: m_Send.xorTool.reset(CreateCryptTool(CRYPT_NOTOR, key, int32_t(length))); break;
        case CRYPT_MIXRND:
            m_Send.random.SeedFrom(LoadLE32(key));
            m_Receive.random.SeedFrom(LoadLE32(key));
            break;
        default: break;
        }
    }

    void Encrypt(uint8_t* bytes, size_t length) { Run(m_Send, bytes, length, false); }
    void Decrypt(uint8_t* bytes, size_t length) { Run(m_nType == CRYPT_MIXRND ? m_Receive : m_Send, bytes, length, true); }

private:
    struct Direction {
        blowfish_ctx blowfish{};
        ToolPtr xorTool;
        Ranmar random;
        int32_t countdown = 0;
        bool innerBlowfish = false;
    };

    static void SetBlowfish(blowfish_ctx& ctx, const uint8_t* key, size_t length)
    {
        if (!blowfish_set_key(&ctx, length, key))
            throw std::runtime_error("weak Blowfish key");
    }

    // The mixer's key change, draw for draw.
    static void Rekey(Direction& d)
    {
        d.countdown = 500 + d.random.NextInt(500);
        const int32_t type = d.random.NextInt(256);
        const int32_t w0 = d.random.NextInt(2147483647);
        const int32_t w1 = d.random.NextInt(2147483647);
        uint8_t key[8];
        StoreLE32(key, uint32_t(w0));
        StoreLE32(key + 4, uint32_t(w1));
        d.innerBlowfish = (type & 1) == 0;
        if (d.innerBlowfish)
            SetBlowfish(d.blowfish, key, 8);
        else
            d.xorTool.reset(CreateCryptTool(CRYPT_NOTOR, key, 8));
    }

    void Run(Direction& d, uint8_t* bytes, size_t length, bool decipher)
    {
        bool blowfish = m_nType == CRYPT_BLOWFISH;
        if (m_nType == CRYPT_MIXRND) {
            if (d.countdown == 0)
                Rekey(d);
            --d.countdown;
            blowfish = d.innerBlowfish;
        }
        if (blowfish) {
            if (decipher)
                blowfish_decrypt(&d.blowfish, length, bytes, bytes);
            else
                blowfish_encrypt(&d.blowfish, length, bytes, bytes);
        } else if (m_nType == CRYPT_NOTOR || m_nType == CRYPT_MIXRND) {
            if (decipher)
                d.xorTool->Decrypt(bytes, int32_t(length));
            else
                d.xorTool->Encrypt(bytes, int32_t(length));
        }
    }

    int32_t m_nType;
    Direction m_Send;
    Direction m_Receive;
};

} // namespace kyvbench
