// The chaos player's random source and its server messages.
#include "ChaosMessages.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "NetWireLayouts.h"

namespace {

// A payload never grows past this (the frame's length word bounds a message
// at 64 KiB, and the client's buffers need not be filled to learn anything).
constexpr size_t kMaxPayload = 12 * 1024;
// Elements of one counted list, at most, whatever the count says.
constexpr uint32_t kMaxElements = 48;
// The words of a character record, the largest a data update reaches.
constexpr uint32_t kDataUpdateWords = 332;

// Walks a layout string item by item and appends drawn values to m_Out as little-endian bytes. In
// plain mode the values are small and well formed; otherwise they lean towards extremes, false
// counts and odd text. The order of the draws is part of the result: an added or dropped draw
// changes everything a seed produces after it.
class CPayloadWriter {
public:
    CPayloadWriter(CChaosRandom& random, bool plain) : m_Random(random), m_bPlain(plain) {}

    // A soft limit, tested between items and bytes. A single Put may overshoot it by a few bytes,
    // which BuildChaosPayload trims at the end.
    bool Full() const { return m_Out.size() >= kMaxPayload; }
    std::vector<uint8_t>& Out() { return m_Out; }

    // Low byte first: 0x0102 at width 2 goes out as 02 01. Bits above the width are dropped, and
    // the width must not pass 8.
    void Put(uint64_t value, size_t width)
    {
        for (size_t i = 0; i < width; ++i)
            m_Out.push_back(uint8_t(value >> (8 * i)));
    }

    // An integer of the width: mostly the values that break arithmetic.
    void Integer(size_t width)
    {
        // Width 8 has its own branch because shifting a 64-bit value by 64 is undefined. At width
        // 1 the mask is 0xFF and the sign bit 0x80.
        const uint64_t mask = width >= 8 ? ~0ull : (1ull << (8 * width)) - 1;
        const uint64_t signBit = 1ull << (8 * width - 1);
        if (m_bPlain) {
            Put(m_Random.Below(8), width);
            return;
        }
        uint64_t value = 0;
        switch (m_Random.Below(12)) {
        case 0:
        case 1: value = 0; break;
        case 2: value = 1; break;
        case 3: value = mask; break;                 // -1, all bits
        case 4: value = signBit; break;              // the signed minimum
        case 5: value = signBit - 1; break;          // the signed maximum
        case 6: value = (mask - m_Random.Below(16)) & mask; break; // small negative
        // From -1 down to -16: at width 1, 0xFF - 15 is 0xF0.
        case 7: value = m_Random.Below(100); break;
        case 8: value = m_Random.Below(10000); break;
        // May not fit a single byte; Put then keeps the low one, so 300 goes out as 44.
        case 9: value = signBit + m_Random.Below(16); break;
        // Cases 10 and 11: any bit pattern of the width.
        default: value = m_Random.Next() & mask; break;
        }
        Put(value, width);
    }

    void Float()
    {
        float value = 0.0f;
        if (m_bPlain) {
            value = float(m_Random.Below(100));
        } else {
            // Beside the special values stand those at the edge of integer conversion: 2147483648
            // is one past the largest int32, and -2147483904 is the first float below the
            // smallest.
            static const float kOdd[] = {
                0.0f, -0.0f, 1.0f, -1.0f, 0.5f, 1e30f, -1e30f, 3.0e9f, -3.0e9f, 1e-40f,
                std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::max(),
                std::numeric_limits<float>::lowest(), 2147483648.0f, -2147483904.0f, 4294967296.0f,
            };
            if (m_Random.Chance(60)) {
                value = kOdd[m_Random.Below(uint32_t(sizeof(kOdd) / sizeof(kOdd[0])))];
            } else {
                // Any 32 bits taken as a float, so not-a-number patterns and denormals turn up
                // here too.
                const uint32_t bits = uint32_t(m_Random.Next());
                std::memcpy(&value, &bits, sizeof(value));
            }
        }
        uint32_t bits = 0;
        std::memcpy(&bits, &value, sizeof(bits));
        Put(bits, 4);
    }

    // Text bytes: plain letters, markup and format characters, GBK pairs,
    // zero bytes.
    void TextBytes(size_t length)
    {
        // The draws below use sizeof - 1 to leave out the terminating zero of these strings; zero
        // bytes come only from their own case and the any-byte case.
        static const char kPlain[] = "abcdefghijklmnopqrstuvwxyz0123456789 ";
        static const char kOdd[] = "<>&\"'%sdn/\\=;:#{}[]";
        for (size_t i = 0; i < length && !Full(); ++i) {
            if (m_bPlain) {
                m_Out.push_back(uint8_t(kPlain[m_Random.Below(sizeof(kPlain) - 1)]));
                continue;
            }
            switch (m_Random.Below(6)) {
            case 0: m_Out.push_back(uint8_t(kOdd[m_Random.Below(sizeof(kOdd) - 1)])); break;
            // 0x81 to 0xFE, the range of a GBK lead byte. The byte after it is drawn
            // independently, so a pair may be malformed or cut off by the end of the text.
            case 1: m_Out.push_back(uint8_t(0x81 + m_Random.Below(0x7E))); break;
            case 2: m_Out.push_back(uint8_t(m_Random.Below(256))); break;
            case 3: m_Out.push_back(0); break;
            default: m_Out.push_back(uint8_t(kPlain[m_Random.Below(sizeof(kPlain) - 1)])); break;
            }
        }
    }

    // A 16-bit length, then that many bytes. Mostly 0 to 11 bytes; outside plain mode 3 draws in
    // 20 allow up to 255 and 1 in 20 gives 1000 to 2999.
    void Text()
    {
        size_t length = m_Random.Below(12);
        if (!m_bPlain) {
            const uint32_t kind = m_Random.Below(20);
            if (kind == 0)
                length = 1000 + m_Random.Below(2000);
            else if (kind < 4)
                length = m_Random.Below(256);
        }
        // Cut to the room left after the length word, so that the length written stays true: with
        // 12000 bytes out, at most 12288 - 12002 = 286 remain. The inner min keeps the unsigned
        // subtraction from wrapping.
        length = std::min(length, kMaxPayload - std::min(kMaxPayload, m_Out.size() + 2));
        Put(length, 2);
        TextBytes(length);
    }

    // The count of a list with 'promised' elements: sometimes a lie.
    uint32_t Count(uint32_t promised)
    {
        // Only the number written may be false; the caller still writes the promised elements. A
        // false count is the 16-bit maximum, 1 to 8 too many, or too few.
        if (m_bPlain || m_Random.Chance(85))
            return promised;
        switch (m_Random.Below(3)) {
        case 0: return 0xFFFF;
        case 1: return promised + 1 + m_Random.Below(8);
        default: return promised ? m_Random.Below(promised) : 0;
        }
    }

    // One layout item at 'at'; 'at' moves past it.
    void Item(const char* layout, size_t& at)
    {
        // Returns without moving 'at', so a loop over items must test Full itself or it would
        // never end.
        if (Full())
            return;
        const char code = layout[at++];
        switch (code) {
        case 'b': Integer(1); return;
        case 'h': Integer(2); return;
        case 'w': Integer(4); return;
        case 'q': Integer(8); return;
        case 'f': Float(); return;
        case 's': Text(); return;
        case 'm': {
            const size_t size = Number(layout, at);
            // A memory image: mostly zeros with drawn words (a record's
            // fields are integer or float words), sometimes noise.
            const size_t start = m_Out.size();
            // The zeros go in first, and the loop below overwrites whole words in place. It
            // measures what was really written, since a full payload may cut the image short; with
            // a size of 10 the last two bytes stay zero.
            for (size_t i = 0; i < size && !Full(); ++i)
                m_Out.push_back(0);
            if (!m_bPlain)
                for (size_t i = 0; i + 4 <= m_Out.size() - start; i += 4)
                    if (m_Random.Chance(30)) {
                        const uint32_t word = ChaosRecordWord(m_Random);
                        for (size_t b = 0; b < 4; ++b)
                            m_Out[start + i + b] = uint8_t(word >> (8 * b));
                    }
            return;
        }
        // Content without a known shape: nothing in plain mode, otherwise 0 to 39 bytes of noise.
        case '?': {
            if (!m_bPlain)
                for (uint32_t i = m_Random.Below(40); i > 0 && !Full(); --i)
                    m_Out.push_back(uint8_t(m_Random.Below(256)));
            return;
        }
        case 'a':
        case 'r':
        case 'v': {
            // 'a' and 'r' carry a number before the bracket and 'v' does not: "a8(wh)" is a count
            // and eight pairs, "r8(wh)" the same pairs without a count, "v(wh)" a count and a
            // drawn number of pairs.
            const uint32_t declared = code == 'v' ? 0 : uint32_t(Number(layout, at));
            const size_t open = at; // at '('
            const size_t close = Matching(layout, open);
            uint32_t elements = declared;
            if (code == 'v')
                elements = m_bPlain ? m_Random.Below(3) : (m_Random.Chance(10) ? m_Random.Below(kMaxElements) : m_Random.Below(5));
            if (code != 'r')
                Put(Count(elements), 2);
            // A long run of bytes (a text array) is written as text bytes.
            const bool bytes = close == open + 2 && layout[open + 1] == 'b';
            if (bytes) {
                TextBytes(elements);
            } else {
                for (uint32_t i = 0; i < elements && !Full(); ++i) {
                    // Each element reads the bracket's content again from its start; a group
                    // inside it recurses through Item.
                    size_t inner = open + 1;
                    while (inner < close && !Full())
                        Item(layout, inner);
                }
            }
            // Past the whole group, even when no element was written or the payload filled up
            // midway.
            at = close + 1;
            return;
        }
        default: return;
        }
    }

private:
    // Reads decimal digits and leaves 'at' on the first character that is not one; without digits
    // the result is 0.
    static size_t Number(const char* layout, size_t& at)
    {
        size_t value = 0;
        while (layout[at] >= '0' && layout[at] <= '9')
            value = value * 10 + size_t(layout[at++] - '0');
        return value;
    }
    // The ')' that closes the '(' at 'open'.
    static size_t Matching(const char* layout, size_t open)
    {
        // Depth skips inner groups: in "a2(wr3(h))" the bracket at 2 is closed at 9, not at 8.
        int depth = 0;
        for (size_t i = open; layout[i]; ++i) {
            if (layout[i] == '(')
                ++depth;
            else if (layout[i] == ')' && --depth == 0)
                return i;
        }
        return std::strlen(layout);
    }

    // The caller's source, not a copy: its sequence goes on after the payload is built.
    CChaosRandom& m_Random;
    bool m_bPlain;
    std::vector<uint8_t> m_Out;
};

} // namespace

uint32_t ChaosRecordWord(CChaosRandom& random)
{
    // As integers: the ends of both ranges and their neighbours; as floats:
    // not-a-number of both signs, both infinities, the largest of both
    // signs, the first values past the 32-bit and 64-bit integers, a
    // denormal.
    static const uint32_t kExtremes[] = {
        0x00000000u, 0x00000001u, 0xFFFFFFFFu, 0x80000000u, 0x7FFFFFFFu, 0x80000001u, 0xFFFFFFFEu, 0x7FFFFFFEu,
        0x7FC00000u, 0xFFC00000u, 0x7F800000u, 0xFF800000u, 0x7F7FFFFFu, 0xFF7FFFFFu, 0x4F000000u, 0xCF000001u,
        0x5F000000u, 0xDF000001u, 0x7149F2CAu, 0x00000001u,
    };
    // A quarter small numbers, a quarter any bits, and half from the table.
    switch (random.Below(4)) {
    case 0: return random.Below(100);
    case 1: return uint32_t(random.Next());
    default: return kExtremes[random.Below(uint32_t(sizeof(kExtremes) / sizeof(kExtremes[0])))];
    }
}

// Writes the object id, the number of mask bits, the number of words, the mask, one value for each
// set bit in rising order, the target and a zero byte.
std::vector<uint8_t> BuildChaosDataUpdate(CChaosRandom& random, uint64_t objectId, uint8_t target)
{
    // A few words anywhere in the record, or a run of neighbours.
    std::vector<uint32_t> words;
    if (random.Chance(25)) {
        const uint32_t first = random.Below(kDataUpdateWords);
        // A run is clipped at the record's end: from word 330 it has at most 2 words. It has at
        // least one, so words.back() below is valid.
        const uint32_t count = std::min(1 + random.Below(48), kDataUpdateWords - first);
        for (uint32_t i = 0; i < count; ++i)
            words.push_back(first + i);
    } else {
        for (uint32_t i = 1 + random.Below(6); i > 0; --i)
            words.push_back(random.Below(kDataUpdateWords));
        std::sort(words.begin(), words.end());
        // A repeated index sets its mask bit only once, so a duplicate would make the word count
        // and the values disagree with the mask. The sort also puts the highest index last.
        words.erase(std::unique(words.begin(), words.end()), words.end());
    }
    // The mask reaches just past the highest word, rounded up to whole 32-bit units: word 40 gives
    // 41 bits and 8 mask bytes, with its bit the lowest of byte 5.
    const uint32_t bits = words.back() + 1;
    std::vector<uint8_t> mask((bits + 31) / 32 * 4, 0);
    for (uint32_t word : words)
        mask[word / 8] = uint8_t(mask[word / 8] | 1u << (word % 8));
    CChaosPayload payload;
    payload.U64(objectId).U16(bits).U16(uint32_t(words.size())).Bytes(mask);
    for (size_t i = 0; i < words.size(); ++i)
        payload.U32(ChaosRecordWord(random));
    return payload.U8(target).U8(0).Get();
}

// The state only steps by a constant, wrapping at 64 bits; the mixing works on a copy and never
// feeds back.
uint64_t CChaosRandom::Next()
{
    // splitmix64: one seed, one sequence, everywhere.
    uint64_t z = (m_State += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// From 0 to count - 1. A count of 0 gives 0 without a draw, so the sequence does not move.
uint32_t CChaosRandom::Below(uint32_t count)
{
    return count ? uint32_t(Next() % count) : 0;
}

const NetWireLayout* ChaosLayouts(size_t& count)
{
    count = sizeof(kNetWireLayouts) / sizeof(kNetWireLayouts[0]);
    return kNetWireLayouts;
}

// Null for an id the table lacks; callers must test for it.
const NetWireLayout* FindChaosLayout(uint16_t id)
{
    for (const NetWireLayout& layout : kNetWireLayouts)
        if (layout.wId == id)
            return &layout;
    return nullptr;
}

std::vector<uint8_t> BuildChaosPayload(const char* layout, CChaosRandom& random, bool plain)
{
    CPayloadWriter writer(random, plain);
    // A null or empty layout writes nothing here.
    for (size_t at = 0; layout && layout[at] && !writer.Full();)
        writer.Item(layout, at);
    std::vector<uint8_t>& out = writer.Out();
    if (!plain) {
        // Damage to the message as a whole: cut to a shorter length, possibly 0, or else
        // lengthened by 1 to 32 bytes of noise. Plain payloads keep their shape.
        if (random.Chance(4) && !out.empty())
            out.resize(random.Below(uint32_t(out.size())));
        else if (random.Chance(3))
            for (uint32_t i = random.Below(32) + 1; i > 0; --i)
                out.push_back(uint8_t(random.Below(256)));
    }
    if (out.size() > kMaxPayload)
        out.resize(kMaxPayload);
    return out;
}

// Each table entry is equally likely. The entry is drawn before its payload, both from the same
// sequence.
CChaosMessage DrawChaosMessage(CChaosRandom& random)
{
    size_t count = 0;
    const NetWireLayout* layouts = ChaosLayouts(count);
    const NetWireLayout& layout = layouts[random.Below(uint32_t(count))];
    CChaosMessage message;
    message.wId = layout.wId;
    message.szClass = layout.szClass;
    // Decides which connection ChaosSendCommand names.
    message.bChat = std::strcmp(layout.szTable, "ChatClanMessages") == 0;
    message.payload = BuildChaosPayload(layout.szLayout, random);
    return message;
}

CChaosPayload& CChaosPayload::U8(uint32_t value)
{
    m_Bytes.push_back(uint8_t(value));
    return *this;
}

CChaosPayload& CChaosPayload::U16(uint32_t value)
{
    for (int i = 0; i < 2; ++i)
        m_Bytes.push_back(uint8_t(value >> (8 * i)));
    return *this;
}

CChaosPayload& CChaosPayload::U32(uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        m_Bytes.push_back(uint8_t(value >> (8 * i)));
    return *this;
}

CChaosPayload& CChaosPayload::U64(uint64_t value)
{
    for (int i = 0; i < 8; ++i)
        m_Bytes.push_back(uint8_t(value >> (8 * i)));
    return *this;
}

CChaosPayload& CChaosPayload::F32(float value)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof(bits));
    return U32(bits);
}

// The length word holds 16 bits, so the text must stay below 65536 bytes for it to be true.
CChaosPayload& CChaosPayload::Str(const std::string& text)
{
    U16(uint32_t(text.size()));
    m_Bytes.insert(m_Bytes.end(), text.begin(), text.end());
    return *this;
}

// A fixed-size text array: the count is n whatever the text's length, and the text is cut or
// padded with zeros. "Brann" with n = 8 gives 08 00, five letters and three zeros.
CChaosPayload& CChaosPayload::Chars(const std::string& text, size_t n)
{
    U16(uint32_t(n));
    for (size_t i = 0; i < n; ++i)
        m_Bytes.push_back(i < text.size() ? uint8_t(text[i]) : 0);
    return *this;
}

// Raw bytes without a length in front; the caller writes any count itself.
CChaosPayload& CChaosPayload::Bytes(const std::vector<uint8_t>& bytes)
{
    m_Bytes.insert(m_Bytes.end(), bytes.begin(), bytes.end());
    return *this;
}

CChaosPayload& CChaosPayload::Zeros(size_t n)
{
    m_Bytes.insert(m_Bytes.end(), n, 0);
    return *this;
}

// The peer's command as one text line: id 32 with bytes 01 AB becomes "game send 32 hex=01ab". An
// empty payload leaves the hex part out.
std::string ChaosSendCommand(const CChaosMessage& message)
{
    static const char kHex[] = "0123456789abcdef";
    std::string line = message.bChat ? "chat send " : "game send ";
    line += std::to_string(message.wId);
    if (!message.payload.empty()) {
        line += " hex=";
        for (uint8_t byte : message.payload) {
            line += kHex[byte >> 4];
            line += kHex[byte & 15];
        }
    }
    return line;
}
