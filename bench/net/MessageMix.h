// Messages as the game server sends them, for the frame benchmarks: a 16-byte
// header, then fields of the kinds the catalogue is made of. Small messages
// (50 to 500 bytes) mix ids near one another, small counts, zeros, world
// positions, names and chat lines in GBK and 64-bit times; large ones (4 to
// 16 KB) are lists of item-like records, mostly small numbers and zero-padded
// name fields. Deterministic: the same seed gives the same bytes.
#pragma once

#include "PacketBuffer.h"

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

namespace kyvbench {

using Bytes = std::vector<uint8_t>;

class CMessageMaker {
public:
    explicit CMessageMaker(uint32_t seed) : m_random(seed) {}

    // A message of exactly `size` bytes (at least the header).
    Bytes Message(size_t size)
    {
        Bytes m(PACKET_HEADER_SIZE, 0);
        StoreLE16(m.data(), uint16_t(size));
        StoreLE16(m.data() + PACKET_HDR_MSGID, uint16_t(1000 + Draw(400)));
        StoreLE64(m.data() + PACKET_HDR_TIME, 1700000000000ull + Draw(1000000));
        if (size >= 4096)
            AppendRecords(m, size);
        else
            while (m.size() < size)
                AppendField(m);
        m.resize(size);
        return m;
    }

    // 90% of 50 to 500 bytes, 10% of 4 to 16 KB.
    std::vector<Bytes> Mix(size_t count)
    {
        std::vector<Bytes> out;
        for (size_t i = 0; i < count; ++i)
            out.push_back(Message(Draw(10) == 0 ? 4096 + Draw(12289) : 50 + Draw(451)));
        return out;
    }

    std::vector<Bytes> Fixed(size_t count, size_t size)
    {
        std::vector<Bytes> out;
        for (size_t i = 0; i < count; ++i)
            out.push_back(Message(size));
        return out;
    }

private:
    uint32_t Draw(uint32_t n) { return uint32_t(m_random() % n); }

    static void Put32(Bytes& m, uint32_t v)
    {
        uint8_t b[4];
        StoreLE32(b, v);
        m.insert(m.end(), b, b + 4);
    }

    // A GBK text: two-byte characters from a few hundred common ones, with
    // some ASCII (digits, a name tag) among them.
    void PutText(Bytes& m, size_t characters)
    {
        const size_t at = m.size();
        m.resize(at + 2);
        for (size_t i = 0; i < characters; ++i) {
            if (Draw(6) == 0) {
                m.push_back(uint8_t('0' + Draw(10)));
            } else {
                m.push_back(uint8_t(0xB0 + Draw(24)));
                m.push_back(uint8_t(0xA1 + Draw(16)));
            }
        }
        StoreLE16(m.data() + at, uint16_t(m.size() - at - 2));
    }

    void AppendField(Bytes& m)
    {
        const uint32_t kind = Draw(100);
        if (kind < 30) {
            Put32(m, 100000 + Draw(8000)); // an item, spell or NPC id
        } else if (kind < 50) {
            Put32(m, Draw(100)); // a count, a level, a slot
        } else if (kind < 58) {
            Put32(m, 0);
        } else if (kind < 73) {
            float x = float(Draw(200000)) / 16.0f; // a world position
            uint32_t bits;
            std::memcpy(&bits, &x, 4);
            Put32(m, bits);
        } else if (kind < 88) {
            PutText(m, 2 + Draw(6)); // a character or item name
        } else if (kind < 94) {
            Put32(m, 1700000000u + Draw(86400));
            Put32(m, 0); // a 64-bit time in seconds
        } else {
            PutText(m, 10 + Draw(50)); // a chat line
        }
    }

    // A list: count, then records of a fixed layout (ids, counts,
    // durability, gems, flags, a zero-padded name, enchantment values).
    void AppendRecords(Bytes& m, size_t size)
    {
        constexpr size_t kRecord = 96;
        const size_t count = (size - m.size() - 2) / kRecord + 1;
        const size_t at = m.size();
        m.resize(at + 2);
        StoreLE16(m.data() + at, uint16_t(count));
        const uint32_t owner = 5000000 + Draw(100000);
        for (size_t i = 0; i < count; ++i) {
            Put32(m, owner + uint32_t(i) * 3 + Draw(3)); // unique id
            Put32(m, 100000 + Draw(8000));                // template
            Put32(m, 1 + Draw(Draw(4) == 0 ? 99 : 1));     // count
            Put32(m, Draw(2) ? 100 : Draw(101));          // durability
            for (int g = 0; g < 4; ++g)
                Put32(m, Draw(5) == 0 ? 200000 + Draw(300) : 0); // gems
            Put32(m, Draw(4) == 0 ? 1u << Draw(8) : 0);   // flags
            Put32(m, uint32_t(i));                        // bag slot
            uint8_t name[32] = {};
            const size_t letters = 4 + 2 * Draw(6);
            for (size_t c = 0; c < letters; c += 2) {
                name[c] = uint8_t(0xB0 + Draw(24));
                name[c + 1] = uint8_t(0xA1 + Draw(16));
            }
            m.insert(m.end(), name, name + sizeof(name));
            for (int e = 0; e < 6; ++e)
                Put32(m, Draw(3) == 0 ? Draw(500) : 0); // enchantments
        }
    }

    std::mt19937 m_random;
};

} // namespace kyvbench
