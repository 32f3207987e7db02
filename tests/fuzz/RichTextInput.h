// Hostile bytes into the rich text's readers: the first byte picks the
// reader, the rest is the input:
//   0 a rich label's AppendContent (and a rich tooltip's content);
//   1 the rich edit box's paste of its clipboard format;
//   2 the item-link tag check, the second byte the record type;
//   3 the same with a record part whose digest is made here, so that the
//     record decoding behind the digest is reached;
//   4 the document reader alone, and the nesting it measures against the
//     tree the XML reader builds (only when within the limit).
// Shared by the random-input test and the libFuzzer target.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <utility>
#include <string>
#include <vector>

#include <DataRecords.h>
#include <tinyxml.h>

#include "DataTemplate.h"
#include "HUDDialog.h"
#include "HUDRes.h"
#include "HUDRichEditBox.h"
#include "HUDRichLabel.h"
#include "HudTestBed.h"
#include "ItemLinkTag.h"
#include "RichTextMarkup.h"
#include "Base64.h"
#include "KyvText.h"
#include "kyvwin.h"

namespace fuzz {

// One item template (100), so that valid links resolve.
class CRichTextData : public CDataTemplate {
public:
    CRichTextData()
    {
        std::memset(static_cast<void*>(&m_Item), 0, sizeof(m_Item));
        m_Item.nTemplateId = 100;
        std::strcpy(m_Item.szName, "Herb");
    }
    const ItemTemplate* GetItemTemplate(uint32_t id) const override { return id == 100 ? &m_Item : nullptr; }
    ItemTemplate m_Item;
};

struct RichTextWorld {
    RichTextWorld()
    {
        TiXmlBase::SetCondenseWhiteSpace(false);
        g_pDataTemplate = &data;
        label = new CHUDRichLabel(nullptr, 1, HUD_RECT(0, 0, 200, 0));
        box = new CHUDRichEditBox(nullptr, 2, HUD_RECT(0, 0, 200, 20));
        box->SetFontStyle(GetHUDRes()->GetFontStyle(10000));
        box->SetMaxLength(200);
    }
    ~RichTextWorld()
    {
        delete label;
        delete box;
        g_pDataTemplate = nullptr;
    }
    CHudTestBed bed;
    CRichTextData data;
    CHUDRichLabel* label = nullptr;
    CHUDRichEditBox* box = nullptr;
};

// The deepest element level of a parsed tree, walked without recursion.
inline int ParsedNesting(const TiXmlNode& root)
{
    int deepest = 0;
    std::vector<std::pair<const TiXmlNode*, int>> pending{{&root, 0}};
    while (!pending.empty()) {
        auto [node, depth] = pending.back();
        pending.pop_back();
        if (node->ToElement())
            deepest = std::max(deepest, ++depth);
        for (const TiXmlNode* child = node->FirstChild(); child; child = child->NextSibling())
            pending.emplace_back(child, depth);
    }
    return deepest;
}

// Only a record that fits its type passes; the rest of the buffer is zero.
inline bool CheckedRecordFits(int32_t type, const std::string& tag)
{
    std::vector<uint8_t> record(kItemLinkRecordCapacity, 0xAA);
    if (!CheckItemLinkTag(type, tag.c_str(), record.data(), record.size()))
        return true;
    for (size_t i = size_t(GetItemRecordSize(type)); i < record.size(); ++i)
        if (record[i] != 0)
            return false;
    return true;
}

// True unless a reader broke its contract.
inline bool FeedRichTextInput(RichTextWorld& world, const uint8_t* data, size_t size)
{
    if (size == 0)
        return true;
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    switch (data[0] % 5) {
    case 0: {
        world.label->Clear();
        const int result = world.label->AppendContent(text.c_str());
        if (!result && !world.label->GetParagraphs().empty())
            return false;
        world.label->SetMaxParagraphs(50);
        break;
    }
    case 1: {
        world.box->SetText(u"");
        if (!OpenClipboard(nullptr))
            return false;
        EmptyClipboard();
        HGLOBAL block = GlobalAlloc(GMEM_ZEROINIT, text.size() + 1);
        std::memcpy(GlobalLock(block), text.data(), text.size());
        GlobalUnlock(block);
        SetClipboardData(RegisterClipboardFormatA(kRichEditClipboardFormat), block);
        CloseClipboard();
        world.box->Paste();
        if (world.box->GetLength() > 200 || world.box->CountItems() > 3 || world.box->CountChatFaces() > 10)
            return false;
        break;
    }
    case 2:
        if (!text.empty() && !CheckedRecordFits(int32_t(uint8_t(text[0]) % 8), text.substr(1)))
            return false;
        break;
    case 3: {
        if (text.empty())
            break;
        // The record part as given, the digest part as a client makes it.
        const std::string recordPart = text.substr(1, text.find('\0', 1) - 1);
        std::string digest = Md5Hex(recordPart.data(), recordPart.size());
        Rc4CryptText(GetItemLinkKey(), digest.data(), digest.size());
        std::string digestPart;
        if (!Base64Encode(digest.data(), digest.size(), digestPart))
            return false;
        if (!CheckedRecordFits(int32_t(uint8_t(text[0]) % 8), recordPart + "*" + digestPart))
            return false;
        break;
    }
    default: {
        struct CountingSink : IRichMarkupSink {
            bool ReadElement(ERichTag, const TiXmlElement&) override { return true; }
        } sink;
        const int read = ReadRichDocument(text.data(), text.size(), sink);
        std::string copy = text.substr(0, text.find('\0'));
        copy.append(4, '\0');
        const int32_t measured = MeasureRichMarkupNesting(copy.c_str());
        if (measured > kRichMaxNesting)
            return read == 0;
        // Within the limit the parse is shallow: the measure must not be
        // below what the reader builds.
        TiXmlDocument parsed;
        parsed.Parse(copy.c_str(), nullptr, TIXML_ENCODING_UTF8);
        if (measured < ParsedNesting(parsed))
            return false;
        break;
    }
    }
    return true;
}

} // namespace fuzz
