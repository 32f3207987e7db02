// Decodes hostile bytes as a received message class of the catalogue: the
// first two input bytes pick the class, the rest is its payload. Shared by the
// libFuzzer target and the deterministic random-input test.
#pragma once

#include "NetCatalogue.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace fuzz {

inline const std::vector<const NetCatalogueEntry*>& ReceivedClasses()
{
    static const std::vector<const NetCatalogueEntry*> classes = [] {
        std::vector<const NetCatalogueEntry*> v;
        for (const NetCatalogueEntry& e : NetCatalogue())
            if (e.pfnDecode)
                v.push_back(&e);
        return v;
    }();
    return classes;
}

// A frame in a block of exactly its size, so that any read past its end
// touches memory the address sanitizer guards.
inline CPacketBuffer* Frame(uint16_t id, const uint8_t* payload, size_t n)
{
    PacketBlock* block = CPacketBuffer::AllocBlock(int32_t(16 + n));
    if (!block)
        return nullptr;
    std::memset(block->Data(), 0, 16);
    StoreLE16(block->Data(), uint16_t(16 + n));
    StoreLE16(block->Data() + 2, id);
    if (n)
        std::memcpy(block->Data() + 16, payload, n);
    block->nLength = int32_t(16 + n);
    return CPacketBuffer::AttachBlock(block, 0);
}

// Decodes the payload as the given class; the read offset must stay within
// the frame. Returns false when it did not.
inline bool DecodeAs(const NetCatalogueEntry& e, const uint8_t* payload, size_t n)
{
    std::unique_ptr<PacketBase> m(e.pfnDecode(Frame(e.wId, payload, n)));
    const CPacketBuffer* b = m->GetBuffer();
    return b->GetReadOffset() >= 0 && b->GetReadOffset() <= b->GetLength() && b->GetLength() <= b->GetCapacity();
}

inline bool DecodeInput(const uint8_t* data, size_t size)
{
    const auto& classes = ReceivedClasses();
    if (size < 2 || classes.empty())
        return true;
    const size_t pick = (size_t(data[0]) | size_t(data[1]) << 8) % classes.size();
    // Payloads beyond a frame's u16 size cannot arrive.
    const size_t n = size - 2 < 0xFFFF - 16 ? size - 2 : 0xFFFF - 16;
    return DecodeAs(*classes[pick], data + 2, n);
}

} // namespace fuzz
