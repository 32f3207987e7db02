/*
 * Puts gems into the hole rows of a bag item and asks the server to set them, one row per request.
 * SetItem locks the item's bag slot and draws the rows; CheckGem and FindGemSlot judge a gem
 * against that item, and PutGem shows it in a row, locks its bag slot and enables the row's
 * button. That button runs Inlay, which asks the player and then sends the request. A success
 * event reads the item again and resets all rows. The panel holds slot indexes rather than item
 * pointers, so the item is looked up afresh whenever it is needed.
 */
#include "PanelItemAlterationInlay.h"

#include <cstdio>

#include <DataRecords.h>

#include "DataTemplate.h"
#include "Datalayer.h"
#include "DlgItemAlteration.h"
#include "HUDBoxOwner.h"
#include "HUDButton.h"
#include "HUDDialog.h"
#include "HUDLabel.h"
#include "HUDMessageBox.h"
#include "HUDSlot.h"
#include "HUDStringTable.h"
#include "InlMsg.h"
#include "ItemDAO.h"
#include "KyvFormat.h"
#include "KyvText.h"
#include "ShellMessages.h"
#include "SlotObject.h"
#include "SpecPointers.h"
#include "SystemMessage.h"
#include "iltmessage.h"

namespace {

constexpr int32_t kInlayEventClick = 107;
constexpr uint32_t kInlayBag = 2;
constexpr int32_t kInlayHeld = 1;
constexpr uint32_t kInlayFlagBound = 0x2;
constexpr uint32_t kInlayFlagLocked = 0x8;
constexpr uint32_t kInlayGemType = 9;
constexpr uint32_t kInlayMessageWrongPosition = 13374;
// A position outside the 32 bits of a gem's mask fits no gem.
constexpr int32_t kInlayPositionBits = 32;

const ItemTemplate* InlayTemplate(uint32_t id)
{
    return g_pDataTemplate ? g_pDataTemplate->GetItemTemplate(id) : nullptr;
}

// An id of 0 or an unknown template empties the slot. Stones already in the item get the held
// state, which a gem placed by PutGem does not.
void ShowStoneIn(CHUDSlot* slot, uint32_t stoneId)
{
    const ItemTemplate* stone = stoneId ? InlayTemplate(stoneId) : nullptr;
    slot->SetObject(stone ? CreateItemTemplateSlotObject(stone) : nullptr);
    if (slot->GetObject())
        slot->AddObjectState(kInlayHeld);
}

std::u16string InlayName(const char* name, size_t size)
{
    // A name may fill its whole array without a closing zero, so its length is bounded by the
    // array size before the string is built.
    std::u16string wide;
    MultiByteToWide(std::string(name, strnlen(name, size)).c_str(), wide, true);
    return wide;
}

// The string behind the key is the format itself, so it needs a place for one wide name.
std::u16string FormatWithName(const char* key, const std::u16string& name)
{
    std::u16string text;
    FormatW(text, GetHUDString(key).c_str(), name);
    return text;
}

} // namespace

PanelItemAlterationInlay::PanelItemAlterationInlay(CHUDDialog* parent) : CHUDPanel(parent)
{
    // Each event registered here must also be in the destructor's list, or its callback would
    // outlive the panel.
    Datalayer* events = Datalayer::GetInstance();
    events->Register(INLMSG_ITEM_ALTERATION_INLAY_OK, NewDatalayerCallback(this, &PanelItemAlterationInlay::OnInlayOk));
    events->Register(INLMSG_ITEM_ALTERATION_INLAY_FAILED,
                     NewDatalayerCallback(this, &PanelItemAlterationInlay::OnInlayFailed));
}

PanelItemAlterationInlay::~PanelItemAlterationInlay()
{
    if (Datalayer* events = Datalayer::FindInstance())
        for (uint32_t eventId :
             {uint32_t(INLMSG_ITEM_ALTERATION_INLAY_OK), uint32_t(INLMSG_ITEM_ALTERATION_INLAY_FAILED)})
            events->Unregister(eventId, this);
}

int PanelItemAlterationInlay::OnInitPanel()
{
    m_pSlotItem = dynamic_cast<CHUDSlot*>(FindChildByName("DlgItemAlteration_PanelInlay_SlotItem"));
    if (!m_pSlotItem)
        return 0;
    // The longest name built here, the slot's, has 39 characters, so 64 leaves room for the
    // closing zero.
    char name[64];
    for (int32_t row = 0; row < kRowCount; ++row) {
        // The layout must number its rows from 0: row 2 needs LblInlay2, SlotInlay2 and BtnInlay2,
        // and one missing control fails the whole load.
        std::snprintf(name, sizeof(name), "DlgItemAlteration_PanelInlay_LblInlay%d", row);
        m_pLblInlay[row] = dynamic_cast<CHUDLabel*>(FindChildByName(name));
        std::snprintf(name, sizeof(name), "DlgItemAlteration_PanelInlay_SlotInlay%d", row);
        m_pSlotInlay[row] = dynamic_cast<CHUDSlot*>(FindChildByName(name));
        std::snprintf(name, sizeof(name), "DlgItemAlteration_PanelInlay_BtnInlay%d", row);
        m_pBtnInlay[row] = dynamic_cast<CHUDButton*>(FindChildByName(name));
        if (!m_pLblInlay[row] || !m_pSlotInlay[row] || !m_pBtnInlay[row])
            return 0;
    }
    SetAlterationDrop(m_pSlotItem, ITEMALTERATION_DROP_INLAY_ITEM, 0);
    m_pSlotItem->SetDragEnable(false);
    m_pSlotItem->AddEventHandler(this, kSlotEventRightClick, [this](CHUDMessage*) { Clear(); });
    // Handlers are attached in a second loop, after all controls are found, so a failed load
    // leaves none behind.
    for (int32_t row = 0; row < kRowCount; ++row) {
        SetAlterationDrop(m_pSlotInlay[row], ITEMALTERATION_DROP_INLAY_GEM, row);
        m_pSlotInlay[row]->SetDragEnable(false);
        // The row is captured by value, because the loop variable is gone by the time the handler
        // runs.
        m_pSlotInlay[row]->AddEventHandler(this, kSlotEventRightClick,
                                           [this, row](CHUDMessage*) { TakeGemBack(row); });
        m_pBtnInlay[row]->AddEventHandler(this, kInlayEventClick, [this, row](CHUDMessage*) { Inlay(row); });
    }
    m_bLoaded = true;
    return 1;
}

void PanelItemAlterationInlay::Show(bool show)
{
    CHUDPanel::Show(show);
    // Leaving the tab releases the item and the waiting gems by unlocking their bag slots; nothing
    // is sent.
    if (!show)
        Clear();
}

// The first failing test picks the prompt, and an unknown template is refused without one. Opened
// holes are not counted here: an item with none is accepted, and RefreshRows shows its empty rows
// disabled.
bool PanelItemAlterationInlay::CheckItem(const ItemImage* item, bool bagRequired)
{
    const ItemTemplate* itemTemplate = item ? InlayTemplate(item->nTemplateId) : nullptr;
    if (!itemTemplate)
        return false;
    const char* refusal = nullptr;
    if (itemTemplate->nPunchId == 0)
        refusal = "IDS_DLG_ITEMALTERATION_INLAY_CANNOTINLAY";
    else if (item->nLifetime != 0)
        refusal = "IDS_DLG_ITEMALTERATION_INLAY_LIFETIMEITEM";
    else if (bagRequired && item->byContainer != kInlayBag)
        refusal = "IDS_DLG_ITEMALTERATION_INLAY_NOTINPACK";
    else
        return true;
    ShowAlterationPrompt(refusal);
    return false;
}

void PanelItemAlterationInlay::SetItem(const ItemImage* item)
{
    if (!m_bLoaded)
        return;
    if (!item) {
        m_pSlotItem->SetObject(nullptr);
        return;
    }
    // The old locks are released before the new one is taken, since a refresh usually puts the
    // same bag slot in again.
    UnlockAlterationBagSlot(m_nItemIndex);
    // Gems waiting in the rows are let go as well, because RefreshRows empties every gem slot. A
    // success in one row therefore also takes back the gems waiting in the others.
    for (int32_t row = 0; row < kRowCount; ++row) {
        UnlockAlterationBagSlot(m_nGemIndex[row]);
        m_nGemIndex[row] = -1;
    }
    m_pSlotItem->SetObject(CreateItemSlotObject(item, 1));
    m_nItemIndex = item->bySlot;
    LockAlterationBagSlot(m_nItemIndex);
    RefreshRows(item);
}

void PanelItemAlterationInlay::RefreshRows(const ItemImage* item)
{
    const ItemTemplate* itemTemplate = item ? InlayTemplate(item->nTemplateId) : nullptr;
    for (int32_t row = 0; row < kRowCount; ++row) {
        CHUDSlot* slot = m_pSlotInlay[row];
        CHUDLabel* label = m_pLblInlay[row];
        CHUDButton* button = m_pBtnInlay[row];
        slot->SetObject(nullptr);
        // Remembered for later steps: TakeGemBack shows this stone again, and Inlay uses it to
        // choose between placing and replacing.
        m_nStone[row] = itemTemplate ? item->dwStones[row] : 0;
        const int64_t opened = itemTemplate ? int64_t(item->nHoles) : 0;
        const int64_t most = itemTemplate ? int64_t(itemTemplate->iMaxHole) : 0;
        // With a maximum of 3, two holes opened and a stone in the first, row 0 shows the stone,
        // row 1 is empty and open, row 2 is disabled and row 3 is hidden. A null item hides all
        // rows.
        if (!itemTemplate || row >= most) {
            slot->Show(false);
            label->Show(false);
            button->Show(false);
            continue;
        }
        slot->Show(true);
        label->Show(true);
        button->Show(true);
        // No row starts with its button enabled; PutGem enables it once a gem is waiting.
        button->Enable(false);
        if (m_nStone[row] != 0) {
            ShowStoneIn(slot, m_nStone[row]);
            slot->Enable(true);
            label->SetCaption(GetHUDString("IDS_DLG_ITEMALTERATION_INLAY_NEW"));
        } else if (row < opened) {
            slot->Enable(true);
            label->SetCaption(GetHUDString("IDS_DLG_ITEMALTERATION_HAVENOT_INLAY"));
        } else {
            slot->Enable(false);
            label->SetCaption(GetHUDString("IDS_DLG_ITEMALTERATION_INLAY_UNUSED"));
        }
    }
}

// The same field is read in two ways: for the item it is a bit number, for the gem a mask of such
// bits. An item with 3 tests the bit of value 8, so a gem with mask 12 fits and one with mask 4
// does not.
bool PanelItemAlterationInlay::GemFitsPosition(const ItemTemplate& gem) const
{
    const ItemImage* item = ReadItemAgain();
    const ItemTemplate* itemTemplate = item ? InlayTemplate(item->nTemplateId) : nullptr;
    if (!itemTemplate)
        return false;
    const int32_t position = itemTemplate->iEquipSlot;
    // Shifting by a negative count, or by 32 and more, is undefined in C++, so the range is tested
    // before the shift.
    if (position < 0 || position >= kInlayPositionBits)
        return false;
    return (uint32_t(gem.iEquipSlot) & (1u << position)) != 0;
}

bool PanelItemAlterationInlay::CheckGem(const ItemImage* gem)
{
    const ItemTemplate* gemTemplate = gem ? InlayTemplate(gem->nTemplateId) : nullptr;
    if (!gemTemplate)
        return false;
    if (gemTemplate->nItemType != kInlayGemType) {
        ShowAlterationPrompt("IDS_DLG_ITEMALTERATION_INLAY_NOTJEWEL");
        return false;
    }
    // Without an item in the panel there is nothing to compare with, and the gem is refused
    // without a prompt.
    const ItemImage* item = ReadItemAgain();
    const ItemTemplate* itemTemplate = item ? InlayTemplate(item->nTemplateId) : nullptr;
    if (!itemTemplate)
        return false;
    if (!GemFitsPosition(*gemTemplate)) {
        CSystemMessage::GetInstance()->ShowById(kInlayMessageWrongPosition);
        return false;
    }
    const int32_t level = itemTemplate->iReqMinLevel;
    // The item's required level has to lie in the gem's range; the player's level plays no part. A
    // gem from 30 to 50 goes into an item of level 45 but not of level 60, unless its iReqMaxLevel
    // is -1, which means no upper limit.
    if (gemTemplate->iReqMinLevel > level || (gemTemplate->iReqMaxLevel != -1 && gemTemplate->iReqMaxLevel < level)) {
        ShowAlterationPrompt("IDS_DLG_ITEMALTERATION_INLAY_LEVELLIMIT");
        return false;
    }
    return true;
}

CHUDSlot* PanelItemAlterationInlay::FindGemSlot(const ItemTemplate* gem)
{
    if (!m_bLoaded || !gem || !GemFitsPosition(*gem))
        return nullptr;
    // Hidden rows and closed holes drop out here. A row with a stone counts even if its slot is
    // disabled, since that stone can be replaced.
    auto usable = [this](int32_t row) {
        CHUDSlot* slot = m_pSlotInlay[row];
        return slot->IsVisible() && (slot->IsEnable() || m_nStone[row] != 0);
    };
    // Empty holes come first, and only when there are none is a filled one offered for
    // replacement. With a stone in row 0 and row 1 open and empty, the gem goes to row 1; with
    // both filled it goes to row 0.
    for (int32_t row = 0; row < kRowCount; ++row)
        if (usable(row) && !m_pSlotInlay[row]->GetObject())
            return m_pSlotInlay[row];
    for (int32_t row = 0; row < kRowCount; ++row)
        if (usable(row) && m_pSlotInlay[row]->GetObject())
            return m_pSlotInlay[row];
    return nullptr;
}

// None of CheckGem's tests are repeated here, so the caller has to run them first.
bool PanelItemAlterationInlay::PutGem(const ItemImage* gem, CHUDSlot* gemSlot)
{
    int32_t row = 0;
    while (row < kRowCount && m_pSlotInlay[row] != gemSlot)
        ++row;
    const ItemTemplate* gemTemplate = gem ? InlayTemplate(gem->nTemplateId) : nullptr;
    // All refusals come before the first change, so a false result leaves the row as it was. A
    // slot that belongs to no row ends the search at kRowCount.
    if (!m_bLoaded || !gemSlot || row == kRowCount || !gemTemplate)
        return false;
    CItemSlotObject* object = CreateItemTemplateSlotObject(gemTemplate);
    // The object is built from the template, which knows nothing of this one gem, so both marks
    // are taken from the gem's own flags.
    object->ShowBindMark((gem->dwFlags & kInlayFlagBound) != 0);
    object->ShowSecondMark((gem->dwFlags & kInlayFlagLocked) != 0);
    gemSlot->SetObject(object);
    m_pBtnInlay[row]->Enable(true);
    // Releases the gem that waited here before. This comes ahead of the new lock, because the same
    // gem may be put in twice.
    UnlockAlterationBagSlot(m_nGemIndex[row]);
    m_nGemIndex[row] = gem->bySlot;
    LockAlterationBagSlot(m_nGemIndex[row]);
    return true;
}

void PanelItemAlterationInlay::TakeGemBack(int32_t row)
{
    UnlockAlterationBagSlot(m_nGemIndex[row]);
    m_nGemIndex[row] = -1;
    m_pSlotInlay[row]->SetObject(nullptr);
    // The hole shows its old stone again, or stays empty when m_nStone is 0.
    ShowStoneIn(m_pSlotInlay[row], m_nStone[row]);
    m_pBtnInlay[row]->Enable(false);
}

void PanelItemAlterationInlay::Inlay(int32_t row)
{
    if (m_nGemIndex[row] < 0 || !g_pItemDAO)
        return;
    // The boxes pump frames: the gem and the item are looked up again after
    // each one, and nothing is sent when either changed meanwhile.
    auto readGem = [this, row]() -> const ItemImage* {
        // The index is tested on every call, since taking the gem back while a box is open sets it
        // to -1.
        return m_nGemIndex[row] < 0 ? nullptr : g_pItemDAO->GetItem(kInlayBag, uint32_t(m_nGemIndex[row]));
    };
    const ItemImage* gem = readGem();
    const ItemTemplate* gemTemplate = gem ? InlayTemplate(gem->nTemplateId) : nullptr;
    if (!gemTemplate)
        return;
    // Copied by value, because the gem pointer is not relied on once a box has run.
    const uint32_t gemId = gem->nTemplateId;
    const std::string gemKey(gem->szGuid, strnlen(gem->szGuid, sizeof(gem->szGuid)));
    const int32_t itemIndex = m_nItemIndex;
    // Compares template and szGuid, so another gem that moved into the same bag slot does not
    // pass. The panel must also still point at the same item slot, with an item in it.
    auto stillThere = [&]() {
        const ItemImage* again = readGem();
        return again && again->nTemplateId == gemId &&
               std::string(again->szGuid, strnlen(again->szGuid, sizeof(again->szGuid))) == gemKey &&
               m_nItemIndex == itemIndex && ReadItemAgain();
    };
    const std::u16string gemName = InlayName(gemTemplate->szName, sizeof(gemTemplate->szName));
    const char* question =
        m_nStone[row] != 0 ? "IDS_DLG_ITEMALTERATION_INLAY_REPLACE_PROMPT" : "IDS_DLG_ITEMALTERATION_INLAY_PROMPT";
    CHUDBoxOwner owner(this);
    if (CHUDMessageBox::Show(FormatWithName(question, gemName), std::u16string(),
                             kHUDMessageBoxYes | kHUDMessageBoxNo) != kHUDMessageBoxYes)
        return;
    // The owner is asked first, because stillThere reads members of this panel.
    if (!owner.Shown() || !stillThere())
        return;
    const ItemImage* item = ReadItemAgain();
    // stillThere has just found both the gem and the item and no box has run since, so neither
    // lookup is null here.
    const bool gemBound = (readGem()->dwFlags & kInlayFlagBound) != 0;
    // A second question is asked only when a bound gem goes into an unbound item. Other pairs go
    // straight to the request.
    if (gemBound && (item->dwFlags & kInlayFlagBound) == 0) {
        const ItemTemplate* itemTemplate = InlayTemplate(item->nTemplateId);
        const std::u16string itemName =
            itemTemplate ? InlayName(itemTemplate->szName, sizeof(itemTemplate->szName)) : std::u16string();
        if (CHUDMessageBox::Show(FormatWithName("IDS_DLG_ITEMALTERATION_INLAY_BIND_PROMPT", itemName),
                                 std::u16string(), kHUDMessageBoxYes | kHUDMessageBoxNo) != kHUDMessageBoxYes)
            return;
        if (!owner.Shown() || !stillThere())
            return;
    }
    // The order of the values is part of the message: item slot, gem slot, row. An item in slot 5
    // and a gem in slot 12 for the second row send 5, 12, 1.
    CShellRequest(INLMSG_ITEM_ALTERATION_INLAY_REQUEST)
        .U32(uint32_t(m_nItemIndex))
        .U32(uint32_t(m_nGemIndex[row]))
        .U32(uint32_t(row))
        .ToServer(0);
    // Keeps a second click from repeating the request; PutGem enables the button again.
    m_pBtnInlay[row]->Enable(false);
}

void PanelItemAlterationInlay::Clear()
{
    if (!m_bLoaded)
        return;
    m_pSlotItem->SetObject(nullptr);
    // The unlock needs the old index, so it comes before the reset.
    UnlockAlterationBagSlot(m_nItemIndex);
    m_nItemIndex = -1;
    for (int32_t row = 0; row < kRowCount; ++row) {
        UnlockAlterationBagSlot(m_nGemIndex[row]);
        m_nGemIndex[row] = -1;
    }
    // With no item this hides the rows and sets each m_nStone to 0.
    RefreshRows(nullptr);
}

const ItemImage* PanelItemAlterationInlay::ReadItemAgain() const
{
    if (m_nItemIndex < 0 || !g_pItemDAO)
        return nullptr;
    return g_pItemDAO->GetItem(kInlayBag, uint32_t(m_nItemIndex));
}

uint32_t PanelItemAlterationInlay::OnInlayOk(uint32_t, IMessageReader*)
{
    // The stones come from the item store, not from the message. When the slot is empty the panel
    // stays as it is.
    if (const ItemImage* item = ReadItemAgain())
        SetItem(item);
    return 1;
}

// A failure moves nothing: the item and the waiting gems keep their places and their locks.
uint32_t PanelItemAlterationInlay::OnInlayFailed(uint32_t, IMessageReader*)
{
    return 1;
}
