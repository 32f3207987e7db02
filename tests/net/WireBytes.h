// A terse builder for the second half of the catalogue's tests: wire bytes
// field by field with distinct running values, and the payload records as
// their tables give them. Payload() and Received() come from
// CatalogueTestSupport.h.
#pragma once

#include "CatalogueTestSupport.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace wire {


class W {
public:
    W& u8(uint32_t v) { m_bytes.push_back(uint8_t(v)); return *this; }
    W& u16(uint32_t v) { return u8(v).u8(v >> 8); }
    W& u32(uint32_t v) { return u16(v & 0xFFFF).u16(v >> 16); }
    W& u64(uint64_t v) { return u32(uint32_t(v)).u32(uint32_t(v >> 32)); }
    W& f32(float f)
    {
        uint32_t bits;
        std::memcpy(&bits, &f, 4);
        return u32(bits);
    }
    W& str(const std::string& s)
    {
        u16(uint32_t(s.size()));
        m_bytes.insert(m_bytes.end(), s.begin(), s.end());
        return *this;
    }
    // char[N]: the count N, the text and zeros up to N.
    W& chars(size_t n, const std::string& s = "")
    {
        u16(uint32_t(n));
        for (size_t i = 0; i < n; ++i)
            u8(i < s.size() ? uint8_t(s[i]) : 0);
        return *this;
    }
    W& zeros(size_t n) { m_bytes.insert(m_bytes.end(), n, 0); return *this; }
    W& fill(size_t n, uint8_t v) { m_bytes.insert(m_bytes.end(), n, v); return *this; }
    W& bytes(const Bytes& b) { m_bytes.insert(m_bytes.end(), b.begin(), b.end()); return *this; }
    W& rep(size_t n, uint32_t v) // n u32 words of one value
    {
        for (size_t i = 0; i < n; ++i)
            u32(v);
        return *this;
    }
    // Distinct running values, so that a field read from the wrong place shows.
    W& n8(size_t n = 1) { for (size_t i = 0; i < n; ++i) u8(Next() & 0x7F); return *this; }
    W& n16(size_t n = 1) { for (size_t i = 0; i < n; ++i) u16(Next() | 0x100); return *this; }
    W& n32(size_t n = 1) { for (size_t i = 0; i < n; ++i) u32(Next() * 0x01010101u); return *this; }
    W& n64(size_t n = 1) { for (size_t i = 0; i < n; ++i) u64(uint64_t(Next()) << 33 | Next()); return *this; }
    // A char[N] field holding a short text of its own.
    W& text(size_t n) { return chars(n, "t" + std::to_string(Next())); }
    W& s() { return str("s" + std::to_string(Next())); }
    // A nested record written by one of the rec:: builders below.
    W& r(W& (*record)(W&)) { return record(*this); }
    // A u16 count and n records.
    W& list(size_t n, W& (*record)(W&))
    {
        u16(uint32_t(n));
        for (size_t i = 0; i < n; ++i)
            record(*this);
        return *this;
    }
    operator Bytes() const { return m_bytes; }
    const Bytes& get() const { return m_bytes; }

private:
    uint32_t Next() { return ++m_nSeq; }
    Bytes m_bytes;
    uint32_t m_nSeq = 0;
};

// The payload records, field by field as their tables give them.
namespace rec {
inline W& ItemEntry(W& w)
{
    w.n32(12).n8().n32(6).n8(4).n32(4);
    w.u16(12).n32(12);
    return w.text(36).text(37).n32(4);
}
// Raw images with their unused bytes zero, as writers send them.
inline W& ItemBlock(W& w, uint8_t v = 0x5A) { return w.fill(49, v).zeros(3).fill(165, v).zeros(3).fill(16, v); }
inline W& TrumpInfoBlock(W& w, uint8_t v = 0x6B) { return w.fill(125, v).zeros(3).fill(4, v); }
inline W& PartnerInfoBlock(W& w, uint8_t v = 0x7C) { return w.fill(140, v); }
inline W& TrumpInfoEntry(W& w) { return w.n32(22).text(37).n32(); }
inline W& PartnerInfoEntry(W& w) { return w.n32(17).text(32).text(40); }
inline W& TalentEntry(W& w) { return w.n32(5); }
inline W& IdValuePair(W& w) { return w.n32(2); }
inline W& IntTriple(W& w) { return w.n32(3); }
inline W& IntQuad(W& w) { return w.n32(4); }
inline W& SlotValueEntry(W& w) { return w.n8(2).n32(); }
inline W& ItemSlotRef(W& w) { return w.n8().n16(); }
inline W& ItemSlotRefPair(W& w) { return w.n8().n16(2); }
inline W& BuffStateEntry(W& w) { return w.n8().n32(9); }
inline W& CharCurrencyEntry(W& w) { return w.n32().n64(4); }
inline W& CharCoinSetEntry(W& w) { return w.n8(2); }
inline W& CharRelationEntry(W& w) { return w.n32(4).n8(); }
inline W& TitleEntry(W& w) { return w.n32().n8(); }
inline W& GuildBuildingEntry(W& w) { return w.n32(8); }
inline W& ShopGridEntry(W& w) { return w.n32(6); }
} // namespace rec

} // namespace wire
