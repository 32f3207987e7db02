// Builders and checks shared by the message-table tests: bytes worked out by
// hand from a layout, the payload of a sent message, and the decoding of a
// received payload (whole, then one byte short) through the catalogue.
#pragma once

#include "NetCatalogue.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace wire {

using Bytes = std::vector<uint8_t>;

// Little-endian bytes in the order they are appended.
class Builder {
public:
    Builder& u8(uint8_t v) { return raw(&v, 1); }
    Builder& u16(uint16_t v) { return le(v, 2); }
    Builder& u32(uint32_t v) { return le(v, 4); }
    Builder& u64(uint64_t v) { return le(v, 8); }
    Builder& f32(float v)
    {
        uint32_t bits;
        std::memcpy(&bits, &v, 4);
        return u32(bits);
    }
    // n words of the same value, or the values given.
    Builder& u32s(size_t n, uint32_t v = 0)
    {
        for (size_t i = 0; i < n; ++i)
            u32(v);
        return *this;
    }
    Builder& str(std::string_view s)
    {
        u16(uint16_t(s.size()));
        return raw(s.data(), s.size());
    }
    // A char[n] field: the count n, the text, zeros up to n.
    Builder& chars(size_t n, std::string_view s = {})
    {
        u16(uint16_t(n));
        raw(s.data(), s.size());
        return zeros(n - s.size());
    }
    Builder& zeros(size_t n)
    {
        bytes_.insert(bytes_.end(), n, 0);
        return *this;
    }
    Builder& raw(const void* p, size_t n)
    {
        const uint8_t* b = static_cast<const uint8_t*>(p);
        bytes_.insert(bytes_.end(), b, b + n);
        return *this;
    }
    Builder& add(const Bytes& b) { return raw(b.data(), b.size()); }
    const Bytes& bytes() const { return bytes_; }
    operator Bytes() const { return bytes_; }

private:
    Builder& le(uint64_t v, int n)
    {
        for (int i = 0; i < n; ++i)
            bytes_.push_back(uint8_t(v >> (8 * i)));
        return *this;
    }
    Bytes bytes_;
};

inline Bytes Payload(const PacketBase& m)
{
    const CPacketBuffer* b = m.GetBuffer();
    return Bytes(b->GetData() + 16, b->GetData() + b->GetLength());
}

// A received frame in a block of exactly its size, so that a read past the
// end is caught by the address sanitizer.
inline CPacketBuffer* Received(uint16_t id, const Bytes& payload)
{
    PacketBlock* block = CPacketBuffer::AllocBlock(int32_t(16 + payload.size()));
    std::memset(block->Data(), 0, 16);
    StoreLE16(block->Data(), uint16_t(16 + payload.size()));
    StoreLE16(block->Data() + 2, id);
    if (!payload.empty())
        std::memcpy(block->Data() + 16, payload.data(), payload.size());
    block->nLength = int32_t(16 + payload.size());
    return CPacketBuffer::AttachBlock(block, 0);
}

inline const NetCatalogueEntry* FindReceived(uint16_t id)
{
    for (const NetCatalogueEntry& e : NetCatalogue())
        if (e.wId == id && e.pfnDecode)
            return &e;
    return nullptr;
}

inline const NetCatalogueEntry* FindSent(uint16_t id)
{
    for (const NetCatalogueEntry& e : NetCatalogue())
        if (e.wId == id && e.eDirection != NetDirection::Received)
            return &e;
    return nullptr;
}

// Decodes a payload by its catalogue entry. The whole payload must read valid
// and, unless the layout leaves a tail unread, be consumed to its end; the
// same payload one byte short must clear the valid flag and read nothing past
// its end.
inline std::unique_ptr<PacketBase> Decode(uint16_t id, const Bytes& payload, bool consumesAll = true)
{
    const NetCatalogueEntry* e = FindReceived(id);
    if (!e) {
        ADD_FAILURE() << "no received class for id " << id;
        return nullptr;
    }
    std::unique_ptr<PacketBase> m(e->pfnDecode(Received(id, payload)));
    EXPECT_TRUE(m->IsValid()) << e->szClass;
    if (consumesAll) {
        EXPECT_EQ(m->GetBuffer()->Remaining(), 0) << e->szClass;
    }
    EXPECT_EQ(m->GetMessageId(), id) << e->szClass;
    if (!payload.empty()) {
        const Bytes shorter(payload.begin(), payload.end() - 1);
        std::unique_ptr<PacketBase> s(e->pfnDecode(Received(id, shorter)));
        EXPECT_FALSE(s->IsValid()) << e->szClass << " one byte short";
        EXPECT_LE(s->GetBuffer()->GetReadOffset(), s->GetBuffer()->GetLength()) << e->szClass;
    }
    return m;
}

template <class M>
std::unique_ptr<M> DecodeAs(const Bytes& payload, bool consumesAll = true)
{
    std::unique_ptr<PacketBase> m = Decode(M::kId, payload, consumesAll);
    return std::unique_ptr<M>(static_cast<M*>(m.release()));
}

// Reads one payload record from the bytes: all of them must be consumed with
// the valid flag kept, and the bytes one short must clear it.
template <class R>
R ReadRecord(const Bytes& bytes)
{
    R r{};
    CPacketBuffer* b = Received(1, bytes);
    Get(*b, r);
    EXPECT_TRUE(b->IsValid());
    EXPECT_EQ(b->Remaining(), 0);
    CPacketBuffer::Free(b);
    if (!bytes.empty()) {
        R s{};
        CPacketBuffer* shorter = Received(1, Bytes(bytes.begin(), bytes.end() - 1));
        Get(*shorter, s);
        EXPECT_FALSE(shorter->IsValid());
        CPacketBuffer::Free(shorter);
    }
    return r;
}

template <class R>
Bytes WriteRecord(const R& r)
{
    CPacketBuffer b;
    b.InitForSend(0, 1, 0);
    Put(b, r);
    return Bytes(b.GetData() + 16, b.GetData() + b.GetLength());
}

// Every class of the table is covered: the sent ones by the ids of the golden
// cases, the received ones by the ids of the decode rows.
inline void ExpectCovered(const char* table, const std::set<uint16_t>& sentIds, const std::set<uint16_t>& receivedIds)
{
    size_t classes = 0;
    for (const NetCatalogueEntry& e : NetCatalogue()) {
        if (std::string_view(e.szTable) != table)
            continue;
        ++classes;
        if (e.eDirection != NetDirection::Received) {
            EXPECT_TRUE(sentIds.count(e.wId)) << e.szClass << " has no golden bytes";
        }
        if (e.eDirection != NetDirection::Sent) {
            EXPECT_TRUE(receivedIds.count(e.wId)) << e.szClass << " has no decode row";
        }
    }
    EXPECT_GT(classes, 0u) << table;
}

} // namespace wire
