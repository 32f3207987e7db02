/*
 * Fills and runs one list row for a talisman, and lets it be dragged onto a talisman card or
 * charged with two buttons. PostAttachXML must succeed first, since it binds the controls the
 * other methods work on. SetTrump then puts an object for the item into the slot, and that object
 * is the row's memory of its item: the buttons and UpdateButtons go back through FindItem to the
 * item DAO instead of keeping a pointer. A drag is first tested by the target's window type, and
 * on the drop the card itself decides.
 */
#include "HUDTrumpItem.h"

#include <string>

#include <DataRecords.h>

#include "DataTemplate.h"
#include "GuiServices.h"
#include "HUDButton.h"
#include "HUDLabel.h"
#include "HUDMessage.h"
#include "HUDSlot.h"
#include "HUDStringTable.h"
#include "HUDTrumpCard.h"
#include "HintBase.h"
#include "ItemDAO.h"
#include "KyvFormat.h"
#include "SlotObject.h"
#include "SpecPointers.h"
#include "TalismanTemplate.h"
#include "TalismanLevel.h"
#include "TrumpRecord.h"
#include "TrumpSynthRows.h"
#include "TrumpSpec.h"

namespace {

constexpr int32_t kTrumpItemClick = 107;
constexpr int32_t kTrumpItemDragTest = 1;
constexpr int32_t kTrumpItemDrop = 2;
constexpr uint32_t kTrumpItemDragAccepted = 1;
constexpr int32_t kTrumpItemGreyBit = 0x1;

// Gives null for a missing item, a missing spec or an empty key, so callers test one pointer for
// the three cases. The key is copied into a string because GetTrumpInfo takes a C string.
const TrumpDetail* TrumpItemTalismanOf(const ItemImage* item)
{
    if (!item || !g_pTrumpSpec)
        return nullptr;
    const std::string key(ItemView{item}.Key());
    return key.empty() ? nullptr : g_pTrumpSpec->GetTrumpInfo(key.c_str());
}

// The kind is tested before the static_cast, which checks nothing itself; an object of another
// kind gives null, as an empty slot does.
const CItemSlotObject* TrumpItemObject(const CSlotObject* object)
{
    return object && object->GetKind() == kSlotItem ? static_cast<const CItemSlotObject*>(object) : nullptr;
}

} // namespace

CHUDTrumpItem::CHUDTrumpItem(CHUDContainer* parent, int32_t id, const HUD_RECT& rect)
    : CHUDPanel(kWindowType, parent, id, rect)
{
}

CHUDTrumpItem::~CHUDTrumpItem() = default;

// A control of the wrong class counts as missing, because dynamic_cast gives null for it. Handlers
// are added after the whole set is found, so a row that fails to bind has none.
int CHUDTrumpItem::PostAttachXML()
{
    m_pSlot = dynamic_cast<CHUDSlot*>(FindChildByName("DlgTrumpSynthesize_Item_Slot"));
    m_pLblName = dynamic_cast<CHUDLabel*>(FindChildByName("DlgTrumpSynthesize_Item_LblName"));
    m_pPicMain = FindChildByName("DlgTrumpSynthesize_Item_PicMain");
    m_pPicSub = FindChildByName("DlgTrumpSynthesize_Item_PicSub");
    m_pBtnBody = dynamic_cast<CHUDButton*>(FindChildByName("DlgTrumpSynthesize_Item_BtnBody"));
    m_pBtnBook = dynamic_cast<CHUDButton*>(FindChildByName("DlgTrumpSynthesize_Item_BtnBook"));
    m_pLblLevel = dynamic_cast<CHUDLabel*>(FindChildByName("DlgTrumpSynthesize_Item_LblLevel"));
    if (!m_pSlot || !m_pLblName || !m_pPicMain || !m_pPicSub || !m_pBtnBody || !m_pBtnBook || !m_pLblLevel)
        return 0;
    m_pSlot->SetSlotKind(kSlotKind);
    m_pSlot->AddEventHandler(this, kTrumpItemDragTest, [this](CHUDMessage* message) { OnDragTest(message); });
    m_pSlot->AddEventHandler(this, kTrumpItemDrop, [this](CHUDMessage* message) { OnDrop(message); });
    // Both buttons look the item up and read the synthesis kind at the moment of the click, so
    // they follow later SetTrump and SetSynthKind calls without being bound again.
    m_pBtnBody->AddEventHandler(this, kTrumpItemClick,
                                [this](CHUDMessage*) { ChargeTalismanFromPool(FindItem(), m_nSynthKind); });
    m_pBtnBook->AddEventHandler(this, kTrumpItemClick,
                                [this](CHUDMessage*) { ChargeTalismanFromItem(FindItem(), m_nSynthKind); });
    SetTrump(nullptr, nullptr);
    return 1;
}

// Leaves the two role marks alone; SetTrump sets those itself. The controls are used unchecked, so
// the row must be bound before this runs.
void CHUDTrumpItem::Clear()
{
    m_pSlot->SetObject(nullptr);
    m_pLblName->SetCaption(std::u16string());
    m_pLblLevel->SetCaption(std::u16string());
    m_pBtnBody->Show(false);
    m_pBtnBook->Show(false);
}

// The row is cleared before the arguments are looked at, so nothing of the previous talisman's
// name, level or icon stays when the new one can't be shown.
int CHUDTrumpItem::SetTrump(const TrumpDetail* talisman, const ItemImage* item)
{
    if (!m_pSlot)
        return 0;
    Clear();
    if (!talisman || !item) {
        m_pPicMain->Show(false);
        m_pPicSub->Show(false);
        return 0;
    }
    const TrumpTemplate* trump = GetTalismanTemplate(item);
    const ItemTemplate* data = GetTalismanItemTemplate(item);
    if (!trump || !data)
        return 0;
    // The object must be in the slot before UpdateButtons runs below, because that finds the item
    // through the slot.
    m_pSlot->SetObject(CreateTrumpKeySlotObject(item, talisman));
    m_pSlot->SetSlotIndex(ItemView{item}.Slot());
    // strnlen stops at the end of the array, so a name that fills the field without a terminator
    // is still read within bounds.
    m_pLblName->SetCaption(std::string(data->szName, strnlen(data->szName, sizeof(data->szName))).c_str());
    m_pLblName->SetColorStyle(GetGradeColorStyle(TrumpRecordGrade(talisman)));
    // A mix limit of 0 shows both marks, 1 the main mark alone, 2 the sub mark alone; another
    // value shows neither.
    m_pPicMain->Show(trump->iMixLimit == 0 || trump->iMixLimit == 1);
    m_pPicSub->Show(trump->iMixLimit == 0 || trump->iMixLimit == 2);
    std::u16string level;
    FormatW(level, GetHUDString("IDS_DLGTRUMPCARD_LBLLEVEL").c_str(), TrumpRecord{talisman}.Level());
    m_pLblLevel->SetCaption(level);
    UpdateButtons();
    return 1;
}

// Dragging and the grey state change together, so a greyed icon can't be dragged. The object stays
// in the slot either way.
void CHUDTrumpItem::SetEnabled(int flag)
{
    if (!m_pSlot)
        return;
    m_pSlot->SetDragEnable(flag != 0);
    if (flag)
        m_pSlot->RemoveObjectState(kTrumpItemGreyBit);
    else
        m_pSlot->AddObjectState(kTrumpItemGreyBit);
}

// The level cap depends on the kind, so the buttons are worked out again.
void CHUDTrumpItem::SetSynthKind(int32_t kind)
{
    m_nSynthKind = kind;
    UpdateButtons();
}

// Looks the item up afresh by the key in the slot's object; null when the slot is empty, holds
// another kind of object or there is no DAO.
const ItemImage* CHUDTrumpItem::FindItem() const
{
    const CItemSlotObject* object = TrumpItemObject(m_pSlot ? m_pSlot->GetObject() : nullptr);
    return object && g_pItemDAO ? g_pItemDAO->FindItemByGuidInAll(object->GetItemKey()) : nullptr;
}

void CHUDTrumpItem::UpdateButtons()
{
    if (!m_pBtnBody)
        return;
    m_pBtnBody->Show(false);
    m_pBtnBook->Show(false);
    const TrumpDetail* talisman = TrumpItemTalismanOf(FindItem());
    if (!talisman)
        return;
    // The comparison is strict: with a cap of 40, a level 39 talisman shows both buttons and a
    // level 40 one shows neither.
    const bool below = TrumpRecord{talisman}.Level() < GetTrumpLevelCap(m_nSynthKind);
    m_pBtnBody->Show(below);
    m_pBtnBook->Show(below);
}

// Sets the accept flag to 1 over a talisman card and to 0 over another window or none. Whether the
// card takes this talisman is left to OnDrop.
void CHUDTrumpItem::OnDragTest(CHUDMessage* message)
{
    auto* drag = static_cast<CHUDDragMessage*>(message);
    const CHUDWindow* target = drag->GetTarget();
    drag->SetResultFlags(kTrumpItemDragAccepted, target && target->GetType() == kHUDTypeTrumpCard ? 1 : 0);
}

// Works from the drag's source slot, not from m_pSlot, and looks the item up again, so an item
// that is gone by the time of the drop ends it quietly.
void CHUDTrumpItem::OnDrop(CHUDMessage* message)
{
    auto* drag = static_cast<CHUDDragMessage*>(message);
    auto* card = dynamic_cast<CHUDTrumpCard*>(drag->GetTarget());
    auto* source = dynamic_cast<CHUDSlot*>(drag->GetSource());
    const CItemSlotObject* object = TrumpItemObject(source ? source->GetObject() : nullptr);
    if (!card || !object || !g_pItemDAO)
        return;
    const ItemImage* item = g_pItemDAO->FindItemByGuidInAll(object->GetItemKey());
    const TrumpDetail* talisman = TrumpItemTalismanOf(item);
    if (!item || !talisman)
        return;
    // The card is told the container and slot of the item, not its pointer, and only after it has
    // agreed to take it.
    if (card->CanAccept(talisman, item, 1))
        card->NotifyItemDropped(ItemView{item}.Container(), ItemView{item}.Slot());
}
