// The catalogue of the message classes that the tables in this folder
// describe: per class its id, its direction and, for the classes the server
// sends, a decoder that builds the class from a received buffer. The table
// itself (NetCatalogueTable.cpp) is generated with the classes.
#pragma once

#include "PacketBase.h"

#include <cstddef>
#include <cstdint>
#include <span>

enum class NetDirection : uint8_t {
    Sent,     // the client sends it
    Received, // the server sends it
    Both,     // one class for both directions
};

struct NetCatalogueEntry {
    uint16_t wId;
    const char* szClass;
    NetDirection eDirection;
    // Takes the buffer over, like the class's receiving constructor; null for
    // the classes that are only sent.
    PacketBase* (*pfnDecode)(CPacketBuffer* pBuffer);
    const char* szTable; // the table the class comes from
};

// Sorted by id.
std::span<const NetCatalogueEntry> NetCatalogue();

namespace Codec {
// Copies a text into a fixed character field of a message being sent: all N
// bytes are the text's (a text that fills the field has no terminator), cut
// at N; the rest of the field stays zero.
template <size_t N>
inline void CopyChars(char (&field)[N], const char* text)
{
    size_t n = 0;
    while (text && n < N && text[n]) {
        field[n] = text[n];
        ++n;
    }
    for (; n < N; ++n)
        field[n] = 0;
}
} // namespace Codec
