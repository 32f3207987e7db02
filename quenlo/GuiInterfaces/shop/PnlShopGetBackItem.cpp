/*
 * Builds one buy-back entry from an XML layout, fills it from the item storage and turns a right
 * click on its slot into a shop request. CreateIn loads the layout and places the entry,
 * OnInitPanel binds the controls, and ShowItem then writes the item, name, grade colour and price.
 * The slot's object and index together with m_nStackCount are the state BuyBack reads, so ShowItem
 * has to update them together.
 */
#include "PnlShopGetBackItem.h"

#include <cstring>
#include <string>

#include <DataRecords.h>

#include "DataTemplate.h"
#include "GuiServices.h"
#include "GuiTextFormats.h"
#include "HUDFactoryMgr.h"
#include "HUDInterface.h"
#include "HUDLabel.h"
#include "HUDPicture.h"
#include "HUDRes.h"
#include "HUDSlot.h"
#include "HUDStringTable.h"
#include "HintBase.h"
#include "ItemDAO.h"
#include "ItemHelpers.h"
#include "KyvText.h"
#include "SpecPointers.h"
#include "TrumpSpec.h"

namespace {

constexpr uint32_t kGetBackContainer = 24;
constexpr uint32_t kGetBackTalismanType = 11;
constexpr uint32_t kGetBackRequest = 8;

std::u16string GetBackItemName(const ItemTemplate& data)
{
    std::u16string name;
    // The name field may fill its array without a terminator, so strnlen bounds the copy before
    // the conversion reads it as a C string.
    MultiByteToWide(std::string(data.szName, strnlen(data.szName, sizeof(data.szName))).c_str(), name, true);
    return name;
}

} // namespace

PnlShopGetBackItem::PnlShopGetBackItem(CHUDContainer* parent) : CHUDPanel(parent) {}

PnlShopGetBackItem::~PnlShopGetBackItem() = default;

PnlShopGetBackItem* PnlShopGetBackItem::CreateIn(CHUDContainer* parent, const CHUDWindow* frame)
{
    if (!parent || !frame)
        return nullptr;
    auto* item = new PnlShopGetBackItem(parent);
    if (!GetFactoryMgr()->LoadPanelLayout(item, "DlgNPCShop_GetBack_Item.xml")) {
        // The item was constructed with this parent, so it is removed through the parent and not
        // with a plain delete.
        parent->DeleteChild(item);
        return nullptr;
    }
    CHUDInterface* root = CHUDInterface::GetInstance();
    item->AddEventHandler(root->GetEventSink(), 105, [root](CHUDMessage* message) { root->OnPanelShown(message); });
    item->AddEventHandler(root->GetEventSink(), 106, [root](CHUDMessage* message) { root->OnPanelHidden(message); });
    item->SetPos(frame->GetPos());
    return item;
}

int PnlShopGetBackItem::OnInitPanel()
{
    // m_pSlot is bound last, and a failed lookup ends the chain; a set m_pSlot therefore means the
    // three other controls exist too, which is why ShowItem tests it alone.
    if (!(m_pLblName = dynamic_cast<CHUDLabel*>(FindChildByName("DlgNPCShop_GetBack_Item_LblName"))) ||
        !(m_pLblMoney = dynamic_cast<CHUDLabel*>(FindChildByName("DlgNPCShop_GetBack_Item_LblMoney"))) ||
        !(m_pPicMoneyType = dynamic_cast<CHUDPicture*>(FindChildByName("DlgNPCShop_GetBack_Item_PicMoneyType"))) ||
        !(m_pSlot = dynamic_cast<CHUDSlot*>(FindChildByName("DlgNPCShop_GetBack_Item_Slot"))))
        return 0;
    m_pSlot->SetSlotKind(int32_t(kGetBackContainer));
    m_pSlot->SetSlotIndex(0);
    // Not dragged, but clicked: the slot stays active.
    m_pSlot->EnableDrag(false);
    m_pSlot->AddEventHandler(this, kSlotEventRightClick, [this](CHUDMessage*) { BuyBack(); });
    return 1;
}

void PnlShopGetBackItem::ShowItem(uint32_t container, uint32_t position)
{
    if (!m_pSlot)
        return;
    const ITEM_INSTANCE* item = g_pItemDAO ? g_pItemDAO->GetItem(container, position) : nullptr;
    const ItemTemplate* data =
        item && g_pDataTemplate ? g_pDataTemplate->GetItemTemplate(item->nTemplateId) : nullptr;
    // An empty position or an unknown template clears the slot object, which is what makes BuyBack
    // do nothing for this entry.
    if (!item || !data) {
        m_pSlot->SetObject(nullptr);
        m_pSlot->SetSlotIndex(0);
        m_nStackCount = 0;
        m_pLblName->SetCaption(std::u16string());
        m_pPicMoneyType->Show(false);
        m_pLblMoney->SetCaption(GetHUDString("IDS_TITL_EUNITPRICE"));
        return;
    }
    SetItemSlot(m_pSlot, item);
    m_pSlot->SetSlotIndex(int32_t(position));
    m_nStackCount = item->nStackCount;

    int32_t grade = int32_t(data->iQuality);
    // Items of type 11 take their grade from the record found by the item's GUID; without
    // g_pTrumpSpec the template's quality stays.
    if (data->nItemType == kGetBackTalismanType && g_pTrumpSpec) {
        const std::string key(item->szGuid, strnlen(item->szGuid, sizeof(item->szGuid)));
        grade = GetTalismanGrade(g_pTrumpSpec->GetTrumpInfo(key.c_str()));
    }
    m_pLblName->SetCaption(GetBackItemName(*data));
    m_pLblName->SetColorStyle(GetGradeColorStyle(grade));
    m_pLblMoney->SetCaption(GetHUDString("IDS_TITL_EUNITPRICE") +
                            FormatMoney(int64_t(item->nPrice), false, int32_t(data->iCoinType)));
    const int32_t style = GetCurrencyIconStyle(int32_t(data->iCoinType));
    if (style != 0 && GetHUDRes())
        m_pPicMoneyType->SetBGStyle(GetHUDRes()->GetBGStyle(style));
    m_pPicMoneyType->Show(style != 0);
}

void PnlShopGetBackItem::BuyBack()
{
    if (!m_pSlot || !m_pSlot->GetObject())
        return;
    // The count is the one stored when the entry was shown, not a fresh lookup.
    SendShopRequest(kGetBackRequest, kGetBackContainer, uint32_t(m_pSlot->GetSlotIndex()), m_nStackCount, false);
}
