#include "ChatMessage.h"

#include "ChatCompression.h"

ChatMessage::ChatMessage(int32_t nSlot, const ChatMessageEntry& entryIn, const IntQuad* pAttachments,
                         size_t nAttachments, bool compress)
    : NetMessage(nSlot), bCompressed(compress ? 1 : 0), entry(entryIn)
{
    if (pAttachments && nAttachments)
        vAttachments.assign(pAttachments, pAttachments + nAttachments);
    WriteFields(bCompressed);
    const int32_t bodyStart = m_pBuffer->GetLength();
    WriteFields(entry, vAttachments);
    // A body the compression refuses (too large for its area) goes out plain,
    // with the flag saying so, rather than flagged and uncompressed.
    if (bCompressed && !CompressBufferTail(*m_pBuffer, bodyStart)) {
        bCompressed = 0;
        m_pBuffer->GetData()[bodyStart - 1] = 0;
    }
}

ChatMessage::ChatMessage(CPacketBuffer* pBuffer) : NetMessage(pBuffer)
{
    ReadBody(entry);
}

ChatMessage::ChatMessage(CPacketBuffer* pBuffer, ChatMessageEntry& into) : NetMessage(pBuffer)
{
    ReadBody(into);
}

void ChatMessage::ReadBody(ChatMessageEntry& into)
{
    ReadFields(bCompressed);
    // The rest is replaced by its plain form before the fields are read; a
    // body that does not decompress leaves nothing to read.
    if (bCompressed == 1 && !UncompressBufferTail(*m_pBuffer))
        return;
    ReadFields(into, vAttachments);
}
