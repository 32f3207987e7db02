/*
 * Guides the removal of one stone from an equipment item: equipment first, then a stone, then a
 * tool that is checked against that stone. The three choices are kept as two bag indexes and a
 * stone number, with -1 for none, and the request to the server consists of just these. A change
 * of equipment runs through Refresh, which drops the stone, the fee and the tool, as each depends
 * on the one before. ShowFee sets m_bCanPay, which the methods that enable the button consult. On
 * success the equipment is read from the bag again and the selection starts over.
 */
#include "PanelItemAlterationTakeOff.h"

#include <cstdio>

#include <DataRecords.h>

#include "DataTemplate.h"
#include "Datalayer.h"
#include "DlgItemAlteration.h"
#include "GuiTextFormats.h"
#include "HUDButton.h"
#include "HUDDialog.h"
#include "HUDLabel.h"
#include "HUDRes.h"
#include "HUDSlot.h"
#include "HUDStringTable.h"
#include "InlMsg.h"
#include "ItemDAO.h"
#include "KyvFormat.h"
#include "ShellMessages.h"
#include "SlotObject.h"
#include "SoundSamples.h"
#include "SpecPointers.h"
#include "SystemMessage.h"
#include "iltmessage.h"

namespace {

constexpr int32_t kTakeOffEventClick = 107;
constexpr int32_t kTakeOffEventPress = 7;
constexpr uint32_t kTakeOffBag = 2;
constexpr uint32_t kTakeOffEquipmentType = 1;
constexpr uint32_t kTakeOffToolType = 55;
constexpr int32_t kTakeOffSilver = 3;
constexpr int32_t kTakeOffStyleEnough = 10009;
constexpr int32_t kTakeOffStyleLacking = 10010;
constexpr int32_t kTakeOffSoundSuccess = 110;
constexpr uint32_t kTakeOffMessageCannot = 17600;
constexpr uint32_t kTakeOffMessageWrongTool = 17601;
constexpr uint32_t kTakeOffMessageBagFull = 17605;
constexpr uint32_t kTakeOffMessageSelectStone = 17606;

const ItemTemplate* TakeOffTemplate(uint32_t id)
{
    return g_pDataTemplate ? g_pDataTemplate->GetItemTemplate(id) : nullptr;
}

// Negative means that nothing is chosen. The test has to precede the cast, which would turn -1
// into a huge slot number.
const ItemImage* BagItem(int32_t index)
{
    if (index < 0 || !g_pItemDAO)
        return nullptr;
    return g_pItemDAO->GetItem(kTakeOffBag, uint32_t(index));
}

} // namespace

PanelItemAlterationTakeOff::PanelItemAlterationTakeOff(CHUDDialog* parent) : CHUDPanel(parent) {}

PanelItemAlterationTakeOff::~PanelItemAlterationTakeOff()
{
    if (Datalayer* events = Datalayer::FindInstance())
        for (uint32_t eventId :
             {uint32_t(INLMSG_S2C_PLAYER_LOGIN), uint32_t(INLMSG_S2C_PLAYER_LOGOUT),
              uint32_t(INLMSG_ITEM_ALTERATION_TAKEOFF_OK), uint32_t(INLMSG_ITEM_ALTERATION_TAKEOFF_FAILED),
              uint32_t(INLMSG_CURRENCY_NOTIFY)})
            events->Unregister(eventId, this);
}

// Returns 0 as soon as a control is missing. The events are registered only after all controls
// were found, so a panel that failed to load gets no callbacks.
int PanelItemAlterationTakeOff::OnInitPanel()
{
    m_pSlotEquipment = dynamic_cast<CHUDSlot*>(FindChildByName("DlgItemAlteration_StoneGetDown_SlotEquipment"));
    m_pSlotItem = dynamic_cast<CHUDSlot*>(FindChildByName("DlgItemAlteration_StoneGetDown_SlotItem"));
    m_pLblPay = dynamic_cast<CHUDLabel*>(FindChildByName("DlgItemAlteration_StoneGetDown_LblPay"));
    m_pBtnGetDown = dynamic_cast<CHUDButton*>(FindChildByName("DlgItemAlteration_StoneGetDown_BtnGetDown"));
    if (!m_pSlotEquipment || !m_pSlotItem || !m_pLblPay || !m_pBtnGetDown)
        return 0;
    char name[64];
    for (int32_t i = 0; i < kStoneCount; ++i) {
        std::snprintf(name, sizeof(name), "DlgItemAlteration_StoneGetDown_SlotStone_%d", i);
        m_pSlotStone[i] = dynamic_cast<CHUDSlot*>(FindChildByName(name));
        if (!m_pSlotStone[i])
            return 0;
        m_pSlotStone[i]->SetDragEnable(false);
        // The index is captured by value, so each slot keeps its own number after the loop has
        // moved on.
        m_pSlotStone[i]->AddEventHandler(this, kTakeOffEventPress, [this, i](CHUDMessage*) { SelectStone(i); });
    }
    SetAlterationDrop(m_pSlotEquipment, ITEMALTERATION_DROP_TAKEOFF_EQUIPMENT, 0);
    m_pSlotEquipment->SetDragEnable(false);
    m_pSlotEquipment->AddEventHandler(this, kSlotEventRightClick, [this](CHUDMessage*) { ClearEquipment(); });
    SetAlterationDrop(m_pSlotItem, ITEMALTERATION_DROP_TAKEOFF_TOOL, 0);
    m_pSlotItem->SetDragEnable(false);
    m_pSlotItem->AddEventHandler(this, kSlotEventRightClick, [this](CHUDMessage*) { ClearTool(); });
    m_pBtnGetDown->AddEventHandler(this, kTakeOffEventClick, [this](CHUDMessage*) { Remove(); });

    Datalayer* events = Datalayer::GetInstance();
    events->Register(INLMSG_S2C_PLAYER_LOGIN, NewDatalayerCallback(this, &PanelItemAlterationTakeOff::OnIgnored));
    events->Register(INLMSG_S2C_PLAYER_LOGOUT, NewDatalayerCallback(this, &PanelItemAlterationTakeOff::OnIgnored));
    events->Register(INLMSG_ITEM_ALTERATION_TAKEOFF_OK,
                     NewDatalayerCallback(this, &PanelItemAlterationTakeOff::OnTakeOffOk));
    events->Register(INLMSG_ITEM_ALTERATION_TAKEOFF_FAILED,
                     NewDatalayerCallback(this, &PanelItemAlterationTakeOff::OnIgnored));
    events->Register(INLMSG_CURRENCY_NOTIFY, NewDatalayerCallback(this, &PanelItemAlterationTakeOff::OnCurrency));
    m_bLoaded = true;
    return 1;
}

// Starts each showing empty: ClearEquipment runs Refresh, which also clears the stones, the fee
// and the tool.
void PanelItemAlterationTakeOff::OnPanelShow()
{
    CHUDPanel::OnPanelShow();
    ClearEquipment();
}

// Frees both bag slots, which would otherwise stay locked while the tab is closed. The slot
// pictures remain until OnPanelShow clears them.
void PanelItemAlterationTakeOff::OnPanelHide()
{
    CHUDPanel::OnPanelHide();
    UnlockAlterationBagSlot(m_nEquipmentIndex);
    UnlockAlterationBagSlot(m_nToolIndex);
    m_nEquipmentIndex = -1;
    m_nToolIndex = -1;
}

// Null or an unknown template is refused without a message; an item of another type, or one whose
// own nLifetime is not 0, is refused with one.
bool PanelItemAlterationTakeOff::CheckEquipment(const ItemImage* item)
{
    const ItemTemplate* itemTemplate = item ? TakeOffTemplate(item->nTemplateId) : nullptr;
    if (!itemTemplate)
        return false;
    if (itemTemplate->nItemType == kTakeOffEquipmentType && item->nLifetime == 0)
        return true;
    CSystemMessage::GetInstance()->ShowById(kTakeOffMessageCannot);
    return false;
}

// The level is the stone template's iQuality. The result 0 is ambiguous by itself, so known tells
// a real level 0 from no equipment, no selection or an empty hole.
int32_t PanelItemAlterationTakeOff::SelectedStoneLevel(bool* known) const
{
    *known = false;
    const ItemImage* equipment = BagItem(m_nEquipmentIndex);
    if (!equipment || m_nSelected < 0)
        return 0;
    // m_nSelected is a valid index here: SelectStone accepts only 0 to kStoneCount - 1, and
    // negative values were turned away above.
    const ItemTemplate* stone = TakeOffTemplate(equipment->dwStones[m_nSelected]);
    if (!equipment->dwStones[m_nSelected] || !stone)
        return 0;
    *known = true;
    return stone->iQuality;
}

// The stone must be selected first, because it sets the level that the tool has to reach. Each
// refusal has its message, except for null or an unknown template.
bool PanelItemAlterationTakeOff::CheckTool(const ItemImage* item)
{
    if (m_nSelected < 0) {
        CSystemMessage::GetInstance()->ShowById(kTakeOffMessageSelectStone);
        return false;
    }
    const ItemTemplate* itemTemplate = item ? TakeOffTemplate(item->nTemplateId) : nullptr;
    if (!itemTemplate)
        return false;
    if (itemTemplate->nItemType != kTakeOffToolType) {
        CSystemMessage::GetInstance()->ShowById(kTakeOffMessageWrongTool);
        return false;
    }
    bool known = false;
    const int32_t level = SelectedStoneLevel(&known);
    if (!known) {
        CSystemMessage::GetInstance()->ShowById(kTakeOffMessageSelectStone);
        return false;
    }
    // For a tool, iReuseA is the highest stone level it can remove: 4 serves stones of level 4 and
    // below, but not level 5.
    if (itemTemplate->iReuseA >= level)
        return true;
    CSystemMessage::GetInstance()->ShowById(kTakeOffMessageWrongTool);
    return false;
}

void PanelItemAlterationTakeOff::ClearEquipment()
{
    if (!m_bLoaded)
        return;
    m_pSlotEquipment->SetObject(nullptr);
    // The unlock needs the old index, and Refresh must see -1 afterwards, so these steps keep this
    // order.
    UnlockAlterationBagSlot(m_nEquipmentIndex);
    m_nEquipmentIndex = -1;
    Refresh(nullptr);
}

// Does not call CheckEquipment, so the caller has to do that first. Null only removes the picture
// and leaves the index and the lock as they are.
void PanelItemAlterationTakeOff::SetEquipment(const ItemImage* item)
{
    if (!m_bLoaded)
        return;
    if (!item) {
        m_pSlotEquipment->SetObject(nullptr);
        return;
    }
    // The old slot is unlocked before the new one is locked. If the same item is put in again, the
    // reverse order would leave it unlocked.
    UnlockAlterationBagSlot(m_nEquipmentIndex);
    m_pSlotEquipment->SetObject(CreateItemSlotObject(item, 1));
    m_nEquipmentIndex = item->bySlot;
    LockAlterationBagSlot(m_nEquipmentIndex);
    Refresh(item);
}

void PanelItemAlterationTakeOff::SetTool(const ItemImage* item)
{
    if (!m_bLoaded)
        return;
    if (!item) {
        m_pSlotItem->SetObject(nullptr);
        return;
    }
    UnlockAlterationBagSlot(m_nToolIndex);
    m_pSlotItem->SetObject(CreateItemSlotObject(item, 1));
    m_nToolIndex = item->bySlot;
    LockAlterationBagSlot(m_nToolIndex);
    // The fee was worked out when the stone was selected, so m_bCanPay already tells whether the
    // button may be used.
    m_pBtnGetDown->Enable(m_bCanPay);
}

// Rebuilds the stone slots from the item and resets what was chosen after it. Callers set
// m_nEquipmentIndex and the equipment picture beforehand, since both are tested here; null leaves
// the stone slots empty and disabled.
void PanelItemAlterationTakeOff::Refresh(const ItemImage* item)
{
    for (CHUDSlot* slot : m_pSlotStone) {
        slot->SetObject(nullptr);
        slot->Enable(false);
    }
    const ItemTemplate* itemTemplate = item ? TakeOffTemplate(item->nTemplateId) : nullptr;
    if (m_nEquipmentIndex >= 0 && itemTemplate && m_pSlotEquipment->GetObject()) {
        for (int32_t i = 0; i < kStoneCount; ++i) {
            // Suppose nHoles is 2 and only the first place holds a stone. Slot 0 then shows it,
            // slot 1 is enabled but empty, and slots 2 and 3 stay disabled. A stone id without a
            // template also leaves its slot disabled.
            const ItemTemplate* stone = item->dwStones[i] ? TakeOffTemplate(item->dwStones[i]) : nullptr;
            if (stone) {
                m_pSlotStone[i]->SetObject(CreateItemTemplateSlotObject(stone));
                m_pSlotStone[i]->Enable(true);
            } else if (item->dwStones[i] == 0 && uint32_t(i) < item->nHoles) {
                m_pSlotStone[i]->Enable(true);
            }
        }
    }
    // The mark is removed while m_nSelected still names the old slot.
    if (m_nSelected >= 0)
        m_pSlotStone[m_nSelected]->SetSelected(false);
    m_nSelected = -1;
    ShowFee(nullptr);
    // The tool was accepted for the stone that was selected before, so it can't stay. This also
    // turns off the button.
    ClearTool();
}

void PanelItemAlterationTakeOff::ClearTool()
{
    if (!m_bLoaded)
        return;
    m_pSlotItem->SetObject(nullptr);
    UnlockAlterationBagSlot(m_nToolIndex);
    m_nToolIndex = -1;
    m_pBtnGetDown->Enable(false);
}

void PanelItemAlterationTakeOff::SelectStone(int32_t index)
{
    // An enabled slot can be an empty hole, so the test for an object is what keeps a hole from
    // being selected.
    if (!m_bLoaded || index < 0 || index >= kStoneCount || !m_pSlotStone[index]->GetObject())
        return;
    if (m_nSelected >= 0)
        m_pSlotStone[m_nSelected]->SetSelected(false);
    m_pSlotStone[index]->SetSelected(true);
    m_nSelected = index;
    // Must come before the button is set, because it renews m_bCanPay for the new stone.
    RefreshFee();
    if (!m_bCanPay)
        m_pBtnGetDown->Enable(false);
    else if (m_nEquipmentIndex >= 0 && m_nToolIndex >= 0)
        m_pBtnGetDown->Enable(true);
}

void PanelItemAlterationTakeOff::RefreshFee()
{
    const ItemImage* equipment = BagItem(m_nEquipmentIndex);
    const ItemTemplate* stone =
        equipment && m_nSelected >= 0 ? TakeOffTemplate(equipment->dwStones[m_nSelected]) : nullptr;
    if (!stone) {
        ShowFee(nullptr);
        return;
    }
    // For a stone, iReuseA is the removal fee, whereas CheckTool reads the same field of a tool as
    // a level.
    const int32_t fee = stone->iReuseA;
    ShowFee(&fee);
}

// The amount is a pointer so that null can mean no stone, which differs from a fee of 0. Null
// shows zero in the normal style but leaves m_bCanPay false, so the style alone does not tell
// whether the player can pay.
void PanelItemAlterationTakeOff::ShowFee(const int32_t* amount)
{
    m_bCanPay = false;
    std::u16string money;
    int32_t style = kTakeOffStyleEnough;
    if (!amount) {
        FormatW(money, GetHUDString("IDS_DLG_CURRENCY_UNIT_FROMAT_WEN").c_str(), 0);
        money += GetCurrencyName(kTakeOffSilver);
    } else {
        money = FormatMoney(*amount, false, kTakeOffSilver);
        if (HasEnoughSilver(*amount))
            m_bCanPay = true;
        else
            style = kTakeOffStyleLacking;
    }
    m_nPayStyle = style;
    if (CHUDRes* res = GetHUDRes())
        if (const HUDColorStyle* colour = res->GetColorStyle(style))
            m_pLblPay->SetColorStyle(colour);
    std::u16string text;
    FormatW(text, GetHUDString("IDS_DLG_ITEMALTERATION_STONEGETDOWN_LBLPAY").c_str(), money);
    m_pLblPay->SetCaption(text);
}

void PanelItemAlterationTakeOff::Remove()
{
    if (m_nEquipmentIndex < 0 || m_nToolIndex < 0 || m_nSelected < 0)
        return;
    // The stone will need a free place in the bag, so a full bag is reported before anything is
    // sent. A missing DAO is treated in the same way.
    if (!g_pItemDAO || g_pItemDAO->GetFirstEmptySlot(kTakeOffBag) == -1) {
        CSystemMessage::GetInstance()->ShowById(kTakeOffMessageBagFull);
        return;
    }
    // The order is equipment, tool, stone number. Nothing changes in the panel here; that waits
    // for OnTakeOffOk.
    CShellRequest(INLMSG_ITEM_ALTERATION_TAKEOFF_REQUEST)
        .U32(uint32_t(m_nEquipmentIndex))
        .U32(uint32_t(m_nToolIndex))
        .U32(uint32_t(m_nSelected))
        .ToServer(0);
}

uint32_t PanelItemAlterationTakeOff::OnTakeOffOk(uint32_t, IMessageReader*)
{
    // The answer can arrive after the tab was hidden, when OnPanelHide has already set the index
    // to -1.
    if (m_nEquipmentIndex < 0)
        return 1;
    const int32_t index = m_nEquipmentIndex;
    // The item is read anew so that the stone slots show it without the removed stone.
    // SetEquipment also resets the selection, the fee and the tool, ready for the next removal.
    if (const ItemImage* equipment = BagItem(index))
        SetEquipment(equipment);
    m_pSlotEquipment->SetSprite("hud\\Sprite\\StoneGetSuccess.spr");
    m_pSlotEquipment->SetSpriteLoop(false);
    m_pSlotEquipment->ShowSprite(true);
    if (g_pSoundSampleMgr)
        g_pSoundSampleMgr->PlaySoundEx(kTakeOffSoundSuccess, 0, -1, 0);
    return 1;
}

// The new balance may or may not cover the fee, so the fee label and m_bCanPay are worked out
// again.
uint32_t PanelItemAlterationTakeOff::OnCurrency(uint32_t, IMessageReader*)
{
    if (m_bLoaded)
        RefreshFee();
    return 1;
}

// Registered for login, logout and a failed removal. After a failure the equipment, stone and tool
// therefore stay as chosen.
uint32_t PanelItemAlterationTakeOff::OnIgnored(uint32_t, IMessageReader*)
{
    return 1;
}
