// A chat line. Everything after the leading flag byte may travel compressed
// (the chat body compression); entry and attachments are then written and
// read from the plain bytes.
#pragma once

#include "NetMessage.h"
#include "SocialRecords.h"
#include "WorldRecords.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class ChatMessage final : public NetMessage<ChatMessage, 1082> {
public:
    ChatMessage(int32_t nSlot, const ChatMessageEntry& entry, const IntQuad* pAttachments, size_t nAttachments,
                bool compress);
    // A compressed body that does not decompress leaves the fields empty and
    // the valid flag clear.
    explicit ChatMessage(CPacketBuffer* pBuffer);
    // The same, reading the entry into 'into' instead of 'entry': a kept
    // entry's texts keep their memory, so a line read into it allocates
    // nothing. 'into' is left partly filled when the message is invalid.
    ChatMessage(CPacketBuffer* pBuffer, ChatMessageEntry& into);

    uint8_t bCompressed = 0;
    ChatMessageEntry entry = {};
    std::vector<IntQuad> vAttachments;

private:
    void ReadBody(ChatMessageEntry& into);
};
