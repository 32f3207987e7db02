// Hostile bytes into the rich text's readers: the first byte picks the
// reader (0 a rich label's AppendContent, 1 the rich edit box's paste of
// its clipboard format, 2 the item-link tag check with the second byte as
// the record type), the rest is the input. Shared by the random-input test
// and the libFuzzer target.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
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

// True unless a reader broke its contract.
inline bool FeedRichTextInput(RichTextWorld& world, const uint8_t* data, size_t size)
{
    if (size == 0)
        return true;
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    switch (data[0] % 3) {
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
    default: {
        if (text.empty())
            break;
        const int32_t type = int32_t(uint8_t(text[0]) % 8);
        std::vector<uint8_t> record(kItemLinkRecordCapacity, 0xAA);
        const std::string tag = text.substr(1);
        if (CheckItemLinkTag(type, tag.c_str(), record.data(), record.size())) {
            // Only a record that fits its type passes; the rest stays zero.
            for (size_t i = size_t(GetItemRecordSize(type)); i < record.size(); ++i)
                if (record[i] != 0)
                    return false;
        }
        break;
    }
    }
    return true;
}

} // namespace fuzz
