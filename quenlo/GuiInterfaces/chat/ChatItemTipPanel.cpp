/*
 * Fills the chat item tip from several kinds of item source. Each Show method has a hint builder
 * write the tooltip document, returns false with the panel untouched if that fails, and otherwise
 * passes the document and an item id to SetTip. SetTip replaces the label's content, takes the
 * icon from that id's template and resizes label and panel. It refuses until OnInitPanel has found
 * both controls.
 */
#include "ChatItemTipPanel.h"

#include <cstring>

#include "DataTemplate.h"
#include "HUDPicture.h"
#include "HUDRes.h"
#include "HUDRichLabel.h"
#include "ShopGoodsHint.h"
#include "SlotRecords.h"
#include "SpecPointers.h"
#include "TipWindows.h"

namespace {

// The talisman record's look item, 0 for none (which no word of the record
// holds); read where the slot objects and the talisman tooltip read it.
uint32_t TalismanLookItem(const uint8_t* talisman)
{
    TrumpDetail detail;
    // Copied out because a byte pointer guarantees no alignment for TrumpDetail; sizeof(detail)
    // bytes must be readable there.
    std::memcpy(static_cast<void*>(&detail), talisman, sizeof(detail));
    return talisman::LookItemId(detail).value_or(0);
}

} // namespace

int ChatItemTipPanel::OnInitPanel()
{
    m_pLabel = dynamic_cast<CHUDRichLabel*>(GetChildByName("DlgChatItemTips_Panel_RblItem"));
    m_pPicture = dynamic_cast<CHUDPicture*>(GetChildByName("DlgChatItemTips_Panel_PicItem"));
    if (!m_pLabel || !m_pPicture)
        return 0;
    // The layout's difference between panel and label is kept as a margin: a panel 200 wide with a
    // label 180 wide gives 20, which SetTip adds back.
    m_MarginX = GetSize().width - m_pLabel->GetSize().width;
    m_MarginY = GetSize().height - m_pLabel->GetSize().height;
    return 1;
}

bool ChatItemTipPanel::SetTip(const std::string& document, uint32_t itemId)
{
    if (!m_pLabel || !m_pPicture)
        return false;
    m_pLabel->Clear();
    m_pPicture->Show(false);
    if (!m_pLabel->AppendContent(document))
        return false;
    // A failure here leaves the new text in the label, with the picture hidden and the sizes
    // unchanged.
    const ItemTemplate* item = g_pDataTemplate ? g_pDataTemplate->GetItemTemplate(itemId) : nullptr;
    if (!item)
        return false;
    m_pPicture->SetBGStyle(GetHUDRes()->GetBGStyle(item->iIconID));
    m_pPicture->Show(true);
    // The label keeps its width and takes the content's height; it is sized first because the
    // panel's size is computed from it.
    m_pLabel->SetSize(HUD_SIZE(m_pLabel->GetSize().width, m_pLabel->GetContentSize()->height));
    SetSize(HUD_SIZE(m_pLabel->GetSize().width + m_MarginX, m_pLabel->GetSize().height + m_MarginY));
    return true;
}

bool ChatItemTipPanel::ShowEntry(const ITEM_INSTANCE& entry)
{
    std::string document;
    if (!AppendItemEntryHint(document, &entry, m_TipFlag, 0))
        return false;
    return SetTip(document, entry.nTemplateId);
}

bool ChatItemTipPanel::ShowTemplate(uint32_t templateId)
{
    const ItemTemplate* item = g_pDataTemplate ? g_pDataTemplate->GetItemTemplate(templateId) : nullptr;
    std::string document;
    if (!item || !AppendItemTemplateHint(document, item, nullptr))
        return false;
    return SetTip(document, templateId);
}

bool ChatItemTipPanel::ShowTalisman(const ITEM_INSTANCE& entry, const uint8_t* talisman)
{
    std::string document;
    if (!AppendTalismanItemHint(document, &entry, talisman, m_TipFlag))
        return false;
    const uint32_t look = TalismanLookItem(talisman);
    // The look item changes only the icon, as the document is already built.
    return SetTip(document, look != 0 ? look : entry.nTemplateId);
}

bool ChatItemTipPanel::ShowRecordB(const uint8_t* record)
{
    std::string document;
    if (!AppendItemRecordHintB(document, record))
        return false;
    return SetTip(document, ShopGoodsHintView(record).TemplateId());
}

bool ChatItemTipPanel::ShowRecordC(const uint8_t* record)
{
    std::string document;
    if (!AppendItemRecordHintC(document, record))
        return false;
    return SetTip(document, GoodsView{record}.TemplateId());
}

bool ChatItemTipPanel::ShowPartner(const ITEM_INSTANCE& entry, const uint8_t* partner)
{
    std::string document;
    if (!AppendFellowItemHint(document, &entry, partner, m_TipFlag))
        return false;
    return SetTip(document, entry.nTemplateId);
}
