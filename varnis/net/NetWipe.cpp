#include "NetWipe.h"

#include <string.h>

void WipeBytes(void* bytes, size_t n)
{
    if (bytes && n)
        explicit_bzero(bytes, n);
}

void WipeString(std::string& text)
{
    // The whole capacity: a shorter assignment may have left older bytes behind.
    WipeBytes(text.data(), text.capacity());
    text.clear();
}

void WipeBlock(PacketBlock* block)
{
    if (block && block->nCapacity > 0)
        WipeBytes(block->Data(), size_t(block->nCapacity));
}

void WipeBuffer(CPacketBuffer* buffer)
{
    if (buffer)
        WipeBlock(buffer->GetBlock());
}
