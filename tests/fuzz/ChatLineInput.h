// Hostile bytes into the chat line readers: the first byte picks the
// reader, the second the channel, the rest is the input:
//   0 the chat view's line formatting of the input as a line's content;
//   1 the loudspeaker view's line markup of it;
//   2 the chat line message reader on the input as an engine message;
//   3 other players' content filter, colour codes and the coin token.
// Shared by the random-input test and the libFuzzer target.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

#include <DataRecords.h>
#include <tinyxml.h>

#include "ChatLineFormat.h"
#include "ChatMgr.h"
#include "DataTemplate.h"
#include "HudTestBed.h"
#include "iltcommon.h"
#include "iltmessage.h"

namespace fuzz {

// The look of channel 0, 8 and the loudspeaker, and two titles.
class CChatLineData : public CDataTemplate {
public:
    CChatLineData()
    {
        for (uint32_t channel : {0u, 8u, 0x8000u}) {
            ChannelTemplate& row = m_Channels[channel == 0 ? 0 : channel == 8 ? 1 : 2];
            std::memset(static_cast<void*>(&row), 0, sizeof(row));
            row.nChannelId = channel;
            row.nBGStyleId = 900;
            row.nColorStyleId = 10000;
            row.nFontStyle = 10000;
        }
        std::memset(static_cast<void*>(&m_Title), 0, sizeof(m_Title));
        m_Title.nTitleId = 1;
        m_Title.nColor = 7001;
    }
    const ChannelTemplate* GetChannelTemplate(uint32_t id) const override
    {
        for (const ChannelTemplate& row : m_Channels)
            if (row.nChannelId == id)
                return &row;
        return nullptr;
    }
    const TitleTemplate* GetTitleTemplate(uint32_t id) const override { return id == 1 ? &m_Title : nullptr; }
    ChannelTemplate m_Channels[3];
    TitleTemplate m_Title;
};

struct ChatLineWorld {
    ChatLineWorld() { g_pDataTemplate = &data; }
    ~ChatLineWorld() { g_pDataTemplate = nullptr; }
    CHudTestBed bed;
    CChatLineData data;
};

// A formatted line is a document again, with its paragraph.
inline bool IsChatDocument(const std::string& markup)
{
    TiXmlDocument document;
    document.Parse(markup.c_str());
    const TiXmlElement* content = document.Error() ? nullptr : document.FirstChildElement("Content");
    return content && content->FirstChildElement("Paragraph");
}

// True unless a reader broke its contract.
inline bool FeedChatLineInput(ChatLineWorld& world, const uint8_t* data, size_t size)
{
    if (size < 2)
        return true;
    const uint32_t channels[] = {0, 1, 2, 8, 16, 256, 0x2000, 0x8000, 0x100002, 0x100010, 0x4000, 2048};
    ChatLine line;
    line.nChannel = int32_t(channels[data[1] % (sizeof(channels) / sizeof(channels[0]))]);
    line.strSender = "Ann";
    line.nSenderId = 5;
    line.nTitleA = 1;
    line.nExtra = data[1] & 1;
    const std::string text(reinterpret_cast<const char*>(data + 2), size - 2);
    line.strContent = text;
    switch (data[0] % 4) {
    case 0: {
        std::string out;
        if (FormatChatLine(line, out) && !IsChatDocument(out))
            return false;
        break;
    }
    case 1: {
        std::string out;
        if (BuildLineMarkup(out, line, 10000) && !IsChatDocument(out))
            return false;
        break;
    }
    case 2: {
        IMessageWriter* writer = nullptr;
        if (world.bed.Engine().GetCommon()->CreateMessage(&writer) != LT_OK || !writer)
            return false;
        writer->AddRef();
        writer->WriteData(data + 2, uint32_t(size - 2) * 8);
        IMessageReader* reader = writer->CreateReader();
        reader->AddRef();
        ChatLine read;
        const bool ok = ReadChatLine(read, reader);
        reader->Release();
        writer->Release();
        // No text is longer than the message.
        if (ok && (read.strContent.size() > size || read.strSender.size() > size || read.strTarget.size() > size))
            return false;
        break;
    }
    case 3: {
        std::string markup = text;
        if (FilterPeerContent(markup) && !markup.empty()) {
            TiXmlDocument document;
            document.Parse(markup.c_str());
            if (document.Error() || !document.FirstChildElement("Content"))
                return false;
        }
        std::string coloured = text;
        ReplaceColorCodes(coloured, 0xFF00FF00u);
        if (coloured.size() != text.size())
            return false;
        std::string coins = text;
        ExpandCoinTokens(coins);
        break;
    }
    }
    return true;
}

} // namespace fuzz
