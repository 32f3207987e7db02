/*
 * Runs the window in which two players exchange items and money. The player's actions go out as
 * requests, and OnEvent brings the slots, money and lock states up to date from the notifications
 * that come back. Agreement takes two steps: each side locks its offer, and only when both are
 * locked does the same button submit the trade. m_bSelfLocked and m_bOppositeLocked carry that
 * state, and refreshed slots get their locked look from them again. m_TakenFromBag links an
 * offered item to the bag place it came from until it is removed or the trade ends. Hiding the
 * window in whatever way sends the trade's finish.
 */
#include "DlgP2PTrade.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include <DataRecords.h>

#include "BagItemActions.h"
#include "CharData.h"
#include "CharSelRecords.h"
#include "ClientInterfaces.h"
#include "DAOPartner.h"
#include "Datalayer.h"
#include "DialogFactory.h"
#include "DlgMoneyInputBox.h"
#include "DlgPackage.h"
#include "DlgSystemPrompt.h"
#include "GuiTextFormats.h"
#include "HUDBoxOwner.h"
#include "HUDButton.h"
#include "HUDLabel.h"
#include "HUDMessage.h"
#include "HUDPanel.h"
#include "HUDSlot.h"
#include "HUDSprite.h"
#include "HUDStringTable.h"
#include "InlMsg.h"
#include "ItemDAO.h"
#include "ItemHelpers.h"
#include "KyvCodePage.h"
#include "PlayerStatus.h"
#include "ServerObjectMgr.h"
#include "ShellMessages.h"
#include "SlotObject.h"
#include "SpecPointers.h"
#include "TrumpSpec.h"
#include "iltclient.h"
#include "iltmessage.h"
#include "kyvwin.h"

namespace {

constexpr const char* kTradeSource = "GuiInterfaces\\DlgP2PTrade";
constexpr int32_t kTradeEventClick = 107;
// Child id of the first slot in both panels; slot 3 has id 30005 on either side.
constexpr int32_t kTradeFirstSlotId = 30002;
constexpr uint32_t kTradeStatus = 1003;
constexpr uint32_t kTradeAction = 119;
constexpr uint32_t kTradeBag = 2;
// Object state that gives a slot its locked look. It must be added again after a slot's content
// was replaced, as the refresh methods do.
constexpr int32_t kTradeLockedState = 1;
// The two requests of the agreement go out with send flag 1.
constexpr uint32_t kTradeAgreementFlags = 1;
// The key text of INLMSG_OTHER_PLAYER_TRUMP_UPD.
constexpr uint32_t kTradeKeyBytes = 37;

// Used for registering and for unregistering, so the two cannot drift apart. A new case in OnEvent
// also needs its id in this list.
const uint32_t kTradeEvents[] = {
    INLMSG_TRADE_START,           INLMSG_TRADE_OFFERGOLDCONFIRM, INLMSG_TRADE_OPPOSITEUPDATE,
    INLMSG_TRADE_SERVER_CONFIRM,  INLMSG_TRADE_SERVER_SUBMIT,    INLMSG_TRADE_SERVER_FINISH,
    INLMSG_TRADE_SELF_ADD,        INLMSG_TRADE_SELF_REMOVE,      INLMSG_UNLOCK_TRADE,
    INLMSG_ITEM_INSTANCE_UPDATE,  INLMSG_TRUMP_INFO_UPDATE,      INLMSG_ITEM_CONTAINER_UPDATE,
    INLMSG_OTHER_PLAYER_TRUMP_UPD, INLMSG_S2C_ITEMCOOLING_UPDATE, INLMSG_S2C_PLAYER_LOGIN,
    INLMSG_S2C_PLAYER_LOGOUT,     INLMSG_TRADE_STATUS};


// Each call takes the next field, so callers must keep to the order of the message. A missing
// reader yields 0.
uint32_t TradeWord(IMessageReader* reader, uint32_t bits = 32)
{
    return reader ? reader->ReadBits(bits) : 0;
}

// The text of a string handle of the message, freed after reading.
std::u16string TradeHandleText(IMessageReader* reader)
{
    HSTRING handle = reader ? reader->ReadStringHandle() : nullptr;
    const char* text = handle && g_pLTClient ? g_pLTClient->GetStringData(handle) : nullptr;
    std::u16string wide;
    // The text is converted into a string of its own before the handle is freed, because text must
    // not be used after FreeString.
    if (text)
        KyvUtf8ToWide(text, std::strlen(text), wide);
    if (handle && g_pLTClient)
        g_pLTClient->FreeString(handle);
    return wide;
}

std::u16string TradeMoneyText(int64_t amount)
{
    return FormatMoney(amount, true, 0);
}

// Gives null for an absent item store, an absent record and an invalid one alike. A non-null
// answer therefore also proves that g_pItemDAO is set.
const ItemImage* TradeItem(uint32_t container, uint32_t index)
{
    const ItemImage* item = g_pItemDAO ? g_pItemDAO->GetItem(container, index) : nullptr;
    return item && CItemDAO::IsValidItem(*item) ? item : nullptr;
}

// The trading partner's item: a talisman with its talisman record, a
// partner with its partner record, any other item plainly.
void ShowTradeItemInSlot(CHUDSlot* slot, const ItemImage* item)
{
    if (!slot)
        return;
    if (!item) {
        slot->SetObject(nullptr);
        return;
    }
    // One byte longer than the record's field and filled with zeros, so the key ends properly even
    // when it uses the field's full length.
    char key[sizeof(item->szGuid) + 1] = {};
    std::memcpy(key, item->szGuid, sizeof(item->szGuid));
    CItemSlotObject* object = nullptr;
    // The talisman record is tried first and the partner record only when there is none. An item
    // without a key skips both lookups and is shown plainly through SetItemSlot.
    if (const TrumpDetail* talisman = g_pTrumpSpec && key[0] ? g_pTrumpSpec->GetTrumpInfo(key) : nullptr)
        object = CreateEquipSlotObject(item, talisman);
    else if (const PartnerRecord* partner = g_pDaoFellow && key[0] ? g_pDaoFellow->GetPartnerByItemGuid(key) : nullptr)
        object = CreateItemInstanceSlotObject(partner, item);
    if (!object) {
        SetItemSlot(slot, item);
        return;
    }
    // The state is read before the object is replaced and then added to the new one, so a locked
    // slot still looks locked.
    const int32_t saved = slot->GetObjectState();
    slot->SetObject(object);
    slot->AddObjectState(saved);
    UpdateSlotUsableState(slot, item);
}

// Indexed by the server's result minus 1; the range test in OnServerFinish depends on there being
// eight entries.
const char* const kTradeFailureKeys[] = {"IDS_DLG_P2PTRADE_FAILED_01", "IDS_DLG_P2PTRADE_FAILED_02",
                                         "IDS_DLG_P2PTRADE_FAILED_03", "IDS_DLG_P2PTRADE_FAILED_04",
                                         "IDS_DLG_P2PTRADE_FAILED_05", "IDS_DLG_P2PTRADE_FAILED_06",
                                         "IDS_DLG_P2PTRADE_FAILED_07", "IDS_DLG_P2PTRADE_FAILED_08"};

} // namespace

DlgP2PTrade::DlgP2PTrade() : CHUDDialog(nullptr, -1, HUD_RECT())
{
    ClaimWindowGlobal(g_pDlgP2PTrade, this);
    Datalayer* events = Datalayer::GetInstance();
    for (uint32_t eventId : kTradeEvents)
        events->Register(eventId, NewDatalayerCallback(this, &DlgP2PTrade::OnEvent));
}

DlgP2PTrade::~DlgP2PTrade()
{
    // Left alone if another instance has claimed the pointer in the meantime.
    if (g_pDlgP2PTrade == this)
        g_pDlgP2PTrade = nullptr;
    if (Datalayer* events = Datalayer::FindInstance())
        for (uint32_t eventId : kTradeEvents)
            events->Unregister(eventId, this);
}

int DlgP2PTrade::OnInitDialog()
{
    // Logs the missing control and yields the 0 that makes the dialog fail. The line number is
    // passed in, since __LINE__ inside the lambda would be the same for each control.
    const auto fail = [](const char* member, int line) {
        LogLoadControlFailed(member, kTradeSource, line);
        return 0;
    };
    if (!(m_pPanelSelf = dynamic_cast<CHUDPanel*>(FindChildByName("DlgP2PTrade_Self"))))
        return fail("m_pPanelSelf", __LINE__);
    if (!(m_pPanelOpposite = dynamic_cast<CHUDPanel*>(FindChildByName("DlgP2PTrade_Trader"))))
        return fail("m_pPanelOpposite", __LINE__);
    if (!(m_pBtnLock = dynamic_cast<CHUDButton*>(FindChildByName("DlgP2PTrade_Button_Lock"))))
        return fail("m_ui.m_pBtnLock", __LINE__);
    if (!(m_pBtnCancel = dynamic_cast<CHUDButton*>(FindChildByName("DlgP2PTrade_Button_Cancel"))))
        return fail("m_ui.m_pBtnCancel", __LINE__);
    if (!(m_pBtnInputMoney =
              dynamic_cast<CHUDButton*>(m_pPanelSelf->FindChildByName("DlgP2PTrade_Self_Button_MoneyEdit"))))
        return fail("m_ui.m_pBtnInputMoney", __LINE__);
    if (!(m_pBtnInputMoney2 =
              dynamic_cast<CHUDButton*>(m_pPanelSelf->FindChildByName("DlgP2PTrade_Self_Button_Money"))))
        return fail("m_ui.m_pBtnInputMoney2", __LINE__);
    if (!(m_pLblSelfName = dynamic_cast<CHUDLabel*>(m_pPanelSelf->FindChildByName("DlgP2PTrade_Self_Label_Name"))))
        return fail("m_ui.m_pLblSelfName", __LINE__);
    if (!(m_pLblOppositeMoney =
              dynamic_cast<CHUDLabel*>(m_pPanelOpposite->FindChildByName("DlgP2PTrade_Trader_Label_Money"))))
        return fail("m_ui.m_pLblOppositeMoney", __LINE__);
    if (!(m_pLblOppositeName =
              dynamic_cast<CHUDLabel*>(m_pPanelOpposite->FindChildByName("DlgP2PTrade_Trader_Label_Name"))))
        return fail("m_ui.m_pLblOppositeName", __LINE__);
    if (!(m_pLblOppositeState =
              dynamic_cast<CHUDLabel*>(m_pPanelOpposite->FindChildByName("DlgP2PTrade_Trader_Label_State"))))
        return fail("m_ui.m_pLblOppositeState", __LINE__);
    // Slots are stored only in pairs: when either side lacks number n, loading fails before that
    // pair is recorded or wired.
    for (int32_t n = 0; n < kSlotCount; ++n) {
        CHUDSlot* own = dynamic_cast<CHUDSlot*>(m_pPanelSelf->GetChildByID(kTradeFirstSlotId + n));
        if (!own)
            return fail("m_ui.m_aSelfSlots[nIdx]", __LINE__);
        CHUDSlot* other = dynamic_cast<CHUDSlot*>(m_pPanelOpposite->GetChildByID(kTradeFirstSlotId + n));
        if (!other)
            return fail("m_ui.m_aOtherPlayerSlots[nIdx]", __LINE__);
        m_aSelfSlots[size_t(n)] = own;
        m_aOtherPlayerSlots[size_t(n)] = other;
        // Drag and drop reads the place from either pair.
        SetSlotPlace(own, kContainerSelf, n);
        own->SetSlotKind(int32_t(kContainerSelf));
        own->SetSlotIndex(n);
        own->EnableDrag(false);
        // The lambda captures the slot pointer by value, so each handler keeps its own slot after
        // the loop variable has moved on.
        own->AddEventHandler(this, kSlotEventRightClick, [this, own](CHUDMessage*) { OnSelfSlotRightClick(own); });
        SetSlotPlace(other, kContainerOpposite, n);
        other->SetSlotKind(int32_t(kContainerOpposite));
        other->SetSlotIndex(n);
        other->SetDragEnable(false);
        other->EnableDrag(false);
    }
    m_pBtnLock->AddEventHandler(this, kTradeEventClick, [this](CHUDMessage*) { OnLockButton(); });
    m_pBtnCancel->AddEventHandler(this, kTradeEventClick, [this](CHUDMessage*) { Show(false); });
    // Two buttons open the same money box; only m_pBtnInputMoney shows the offered sum as its
    // caption.
    for (CHUDButton* money : {m_pBtnInputMoney, m_pBtnInputMoney2})
        money->AddEventHandler(this, kTradeEventClick, [this](CHUDMessage*) { OnMoneyButton(); });
    return 1;
}

void DlgP2PTrade::OnKeyDown(CHUDKeyMessage* message)
{
    // Escape ends the trade through OnHide and is not passed on to the base dialog.
    if (message && message->m_Key == VK_ESCAPE) {
        Show(false);
        return;
    }
    CHUDDialog::OnKeyDown(message);
}

void DlgP2PTrade::OnShow()
{
    CHUDDialog::OnShow();
    AddPlayerStatus(kTradeStatus);
    // Each opening starts from an empty, unlocked offer, so whatever is filled in for a new trade
    // must be set after the window is shown.
    Reset();
}

void DlgP2PTrade::OnHide()
{
    CHUDDialog::OnHide();
    // Covers the Cancel button, Escape and the closing after the server's finish alike, so none of
    // them has to send the request itself.
    SendTradeFinish();
    // Its run ends with "cancelled", so no offer goes out.
    if (DlgMoneyInputBox* box = m_MoneyBox.Get())
        box->OnCancel();
    RemovePlayerStatus(kTradeStatus);
}

void DlgP2PTrade::SendTradeFinish()
{
    CShellRequest(INLMSG_TRADE_FINISH).ToServer();
}

CHUDSlot* DlgP2PTrade::GetSelfSlot(int32_t index) const
{
    return index >= 0 && index < kSlotCount ? m_aSelfSlots[size_t(index)] : nullptr;
}

CHUDSlot* DlgP2PTrade::GetOppositeSlot(int32_t index) const
{
    return index >= 0 && index < kSlotCount ? m_aOtherPlayerSlots[size_t(index)] : nullptr;
}

// Gives the lowest free index, or -1 when the side is full. It goes by what the slots show, so a
// place counts as taken only once an object has been set in it, not when a move was merely
// requested.
int32_t DlgP2PTrade::FindFreeSelfSlot() const
{
    for (int32_t n = 0; n < kSlotCount; ++n)
        if (m_aSelfSlots[size_t(n)] && !m_aSelfSlots[size_t(n)]->GetObject())
            return n;
    return -1;
}

// --- the two sides ---------------------------------------------------------------------

void DlgP2PTrade::Reset()
{
    m_bSelfLocked = false;
    ShowSelfUnlocked();
    std::u16string name;
    // strnlen keeps the read inside the name field even when no zero closes it. Without character
    // data the caption becomes empty.
    if (const CHAR_DATA* player = g_pServerObjectMgr ? g_pServerObjectMgr->GetPlayerCharData() : nullptr)
        KyvUtf8ToWide(player->szName, strnlen(player->szName, sizeof(player->szName)), name);
    if (m_pLblSelfName)
        m_pLblSelfName->SetCaption(name);
    if (m_pBtnInputMoney)
        m_pBtnInputMoney->SetCaption(GetHUDString("IDS_DLG_P2PTRADE_INPUTMONEY"));
    if (m_pLblOppositeMoney)
        m_pLblOppositeMoney->SetCaption(TradeMoneyText(0));
    if (m_pLblOppositeName)
        m_pLblOppositeName->SetCaption(std::u16string());
    m_bOppositeLocked = false;
    ShowOppositeLocked(false);
    for (int32_t n = 0; n < kSlotCount; ++n) {
        if (m_aSelfSlots[size_t(n)])
            m_aSelfSlots[size_t(n)]->SetObject(nullptr);
        if (m_aOtherPlayerSlots[size_t(n)])
            m_aOtherPlayerSlots[size_t(n)]->SetObject(nullptr);
    }
}

// Undoes ShowSelfLocked: slots lose the locked state, both money buttons work again and the lock
// button gets back its first caption. It does not change m_bSelfLocked; callers clear that
// themselves.
void DlgP2PTrade::ShowSelfUnlocked()
{
    const std::u16string tips = GetHUDString("IDS_DLG_P2PTRADE_SELFSLOT_TIPS");
    for (CHUDSlot* slot : m_aSelfSlots)
        if (slot) {
            slot->RemoveObjectState(kTradeLockedState);
            slot->SetDefaultTips(tips, true);
        }
    for (CHUDButton* money : {m_pBtnInputMoney, m_pBtnInputMoney2})
        if (money) {
            money->Enable(true);
            money->SetTipsText(GetHUDString("IDS_DLG_P2PTRADE_SELFMONEYEDIT_TIPS"), true);
        }
    if (m_pBtnLock) {
        m_pBtnLock->SetCaption(GetHUDString("IDS_DLG_P2PTRADE_LOCK"));
        m_pBtnLock->SetTipsText(GetHUDString("IDS_DLG_P2PTRADE_BTNUNLOCK_TIPS"), true);
        m_pBtnLock->Enable(true);
    }
}

void DlgP2PTrade::ShowSelfLocked()
{
    const std::u16string tips = GetHUDString("IDS_DLG_P2PTRADE_SLOTLOCK_TIPS");
    for (CHUDSlot* slot : m_aSelfSlots)
        if (slot) {
            slot->AddObjectState(kTradeLockedState);
            slot->SetDefaultTips(tips, true);
        }
    for (CHUDButton* money : {m_pBtnInputMoney, m_pBtnInputMoney2})
        if (money) {
            money->Enable(false);
            money->SetTips(nullptr, false);
        }
    if (!m_pBtnLock)
        return;
    // The button's look depends on who locked first. If the other side is already locked, it turns
    // into the trade button at once; otherwise it is disabled until OnServerConfirm enables it.
    if (m_bOppositeLocked) {
        m_pBtnLock->Enable(true);
        m_pBtnLock->SetCaption(GetHUDString("IDS_DLG_P2PTRADE"));
        m_pBtnLock->SetTipsText(GetHUDString("IDS_DLG_P2PTRADE_BTNTRADE_TIPS"), true);
    } else {
        m_pBtnLock->Enable(false);
        m_pBtnLock->SetTipsText(GetHUDString("IDS_DLG_P2PTRADE_BTNLOCK_TIPS"), true);
    }
}

// Changes only the look. The flag m_bOppositeLocked is set by the callers, which lets
// ShowOppositeItems use this to restore the look of new objects.
void DlgP2PTrade::ShowOppositeLocked(bool locked)
{
    if (m_pLblOppositeState)
        m_pLblOppositeState->SetCaption(GetHUDString(locked ? "IDS_DLG_P2PTRADE_LOCK" : "IDS_DLG_P2PTRADE_UNLOCK"));
    for (CHUDSlot* slot : m_aOtherPlayerSlots)
        if (slot) {
            if (locked)
                slot->AddObjectState(kTradeLockedState);
            else
                slot->RemoveObjectState(kTradeLockedState);
        }
}

// --- buttons ----------------------------------------------------------------------------

void DlgP2PTrade::OnLockButton()
{
    // First step: the click locks the own offer and reports it. The button works again for the
    // second step only when the other side has locked too.
    if (!m_bSelfLocked) {
        m_bSelfLocked = true;
        ShowSelfLocked();
        if (!IsActionBlocked(kTradeAction, true))
            CShellRequest(INLMSG_TRADE_CONFIRM).ToServer(kTradeAgreementFlags);
        return;
    }
    if (!m_bOppositeLocked)
        return;
    if (m_pBtnLock) {
        // Disabled before the request goes out, so a second click cannot submit the same trade
        // again.
        m_pBtnLock->Enable(false);
        m_pBtnLock->SetTipsText(GetHUDString("IDS_DLG_P2PTRADE_BTNLOCKTRADE_TIPS"), true);
    }
    if (!IsActionBlocked(kTradeAction, true))
        CShellRequest(INLMSG_TRADE_SUBMIT).ToServer(kTradeAgreementFlags);
}

void DlgP2PTrade::OnMoneyButton()
{
    int32_t amount = 0;
    CHUDBoxOwner owner(this);
    // Blocks in a modal loop. m_MoneyBox receives the box meanwhile, which is how OnHide reaches
    // and cancels it when the trade closes first.
    const int32_t result = DlgMoneyInputBox::DoModal(&amount, DlgMoneyInputBox::kFocusWen, std::u16string(),
                                                     std::u16string(), &m_MoneyBox);
    // Besides a cancelled box, this stops an offer for a window that was hidden or destroyed while
    // the box was open.
    if (result != DlgMoneyInputBox::kConfirmed || !owner.Shown())
        return;
    // The box hands back 0 .. 2^31 - 1; never more than the player holds.
    int64_t offer = std::max<int64_t>(amount, 0);
    const uint64_t silver = GetSilverAmount();
    // A holder of 500 who enters 7 liang 50 wen, which is 750, offers 500. The offer is already at
    // least 0, so the unsigned comparison cannot misread it.
    if (silver < uint64_t(offer))
        offer = int64_t(silver);
    CShellRequest(INLMSG_TRADE_OFFERGOLD).U32(uint32_t(offer)).ToServer();
    // Shown at once without waiting; a later INLMSG_TRADE_OFFERGOLDCONFIRM for the own side writes
    // the server's amount over it.
    if (m_pBtnInputMoney)
        m_pBtnInputMoney->SetCaption(TradeMoneyText(offer));
}

// --- the offers -------------------------------------------------------------------------

void DlgP2PTrade::OnSelfSlotRightClick(CHUDSlot* slot)
{
    if (!slot)
        return;
    // Only an item with a remembered bag place can be sent back, and it goes to that very place
    // with its whole stack. The slot itself is not cleared here; that happens when
    // INLMSG_TRADE_SELF_REMOVE arrives.
    const int32_t index = slot->GetSlotIndex();
    const auto taken = std::find_if(m_TakenFromBag.begin(), m_TakenFromBag.end(),
                                    [index](const TakenFromBag& entry) { return entry.selfSlot == index; });
    if (taken == m_TakenFromBag.end())
        return;
    if (const ItemImage* item = TradeItem(kContainerSelf, uint32_t(index)))
        SendItemMove(kContainerSelf, uint32_t(index), kTradeBag, taken->bagSlot, item->nStackCount);
}

void DlgP2PTrade::OnSelfAdd(uint32_t selfSlot, uint32_t bagSlot)
{
    // The item is read from the store, not from the message, so its record must be there before
    // this notification. Otherwise nothing is shown or remembered.
    const ItemImage* item = TradeItem(kContainerSelf, selfSlot);
    CHUDSlot* slot = GetSelfSlot(int32_t(selfSlot));
    if (!item || !slot)
        return;
    SetItemSlot(slot, item);
    if (m_bSelfLocked)
        slot->AddObjectState(kTradeLockedState);
    // kNoBagSlot marks an item without a bag place. It is shown like the others, but a right click
    // finds no entry for it and does nothing.
    if (bagSlot != kNoBagSlot)
        m_TakenFromBag.push_back({uint16_t(selfSlot), uint16_t(bagSlot)});
}

void DlgP2PTrade::OnSelfRemove(uint32_t selfSlot)
{
    // The slot is emptied even when no bag place was recorded for it; only the unlocking in the
    // bag needs the entry.
    if (CHUDSlot* slot = GetSelfSlot(int32_t(selfSlot)))
        slot->SetObject(nullptr);
    const auto taken = std::find_if(m_TakenFromBag.begin(), m_TakenFromBag.end(),
                                    [selfSlot](const TakenFromBag& entry) { return entry.selfSlot == selfSlot; });
    if (taken == m_TakenFromBag.end())
        return;
    // Copied out first, because erase makes the iterator unusable. The entry is also gone before
    // the bag is told.
    const int32_t bagSlot = taken->bagSlot;
    m_TakenFromBag.erase(taken);
    if (g_pDlgPackage)
        g_pDlgPackage->UnlockItem(bagSlot);
}

void DlgP2PTrade::ShowOppositeItems()
{
    for (int32_t n = 0; n < kSlotCount; ++n)
        ShowTradeItemInSlot(m_aOtherPlayerSlots[size_t(n)], TradeItem(kContainerOpposite, uint32_t(n)));
    // The slots may have received new objects without the locked state, so it is applied again
    // over the whole side.
    if (m_bOppositeLocked)
        ShowOppositeLocked(true);
}

void DlgP2PTrade::RefreshSide(uint32_t container, int32_t index)
{
    // Any container other than the own side's means the other side here; OnEvent lets only these
    // two through. An index out of range gives a null slot and ends the call.
    CHUDSlot* slot = container == kContainerSelf ? GetSelfSlot(index) : GetOppositeSlot(index);
    if (!slot)
        return;
    // Fills the slot from the store, whatever it showed before. The lock is then put back from the
    // flag of that side, since the update is not relied on to keep it.
    UpdateItemSlot(slot, container, uint32_t(index));
    const bool locked = container == kContainerSelf ? m_bSelfLocked : m_bOppositeLocked;
    if (locked)
        slot->AddObjectState(kTradeLockedState);
}

// Restarts the cooldown sweep on the own offer only. The elapsed part is set before the restart:
// with 30 in total and 12 elapsed, the sweep begins at 12 and not at the start.
void DlgP2PTrade::RefreshCooldowns()
{
    for (int32_t n = 0; n < kSlotCount; ++n) {
        const CHUDSlot* slot = m_aSelfSlots[size_t(n)];
        CSlotObject* object = slot ? slot->GetObject() : nullptr;
        CHUDSprite* sweep = object && object->GetKind() == kSlotItem ? object->GetMarkSprite() : nullptr;
        const ItemImage* item = TradeItem(kContainerSelf, uint32_t(n));
        float total = 0.0f, elapsed = 0.0f;
        // g_pItemDAO needs no test of its own, because item is non-null only when TradeItem found
        // the store. Slots without a sweep or a cooldown are passed over.
        if (!sweep || !item || !g_pItemDAO->GetItemCooldown(&total, &elapsed, item->nTemplateId))
            continue;
        sweep->SetPlayTime(total);
        sweep->SetElapsedOffset(elapsed);
        sweep->Restart();
        sweep->Show(true);
    }
}

// --- the agreement ----------------------------------------------------------------------

void DlgP2PTrade::OnServerConfirm()
{
    // A repeated confirmation is ignored, so it cannot enable the button again after the player
    // has already submitted.
    if (m_bOppositeLocked)
        return;
    m_bOppositeLocked = true;
    ShowOppositeLocked(true);
    // The counterpart of the branch in ShowSelfLocked, for the case where the player locked first
    // and has been waiting with a disabled button.
    if (m_bSelfLocked && m_pBtnLock) {
        m_pBtnLock->Enable(true);
        m_pBtnLock->SetCaption(GetHUDString("IDS_DLG_P2PTRADE"));
        m_pBtnLock->SetTipsText(GetHUDString("IDS_DLG_P2PTRADE_BTNTRADE_TIPS"), true);
    }
}

void DlgP2PTrade::OnServerFinish(int32_t result)
{
    CShellRequest(INLMSG_C2D_TRADE_ROLLBACK).ToServer();
    // Results 1 to 8 name a failure: result 3 shows the key at index 2,
    // IDS_DLG_P2PTRADE_FAILED_03. Another value closes the window without a text.
    if (result >= 1 && result <= 8 && g_pDlgSystemPrompt)
        g_pDlgSystemPrompt->AddText(GetHUDString(kTradeFailureKeys[result - 1]), 0xFFFFFFFFu);
    // The list is moved out and the member emptied before the bag is called, so the loop runs over
    // a list of its own even if unlocking leads back into this window.
    const std::vector<TakenFromBag> taken = std::move(m_TakenFromBag);
    m_TakenFromBag.clear();
    if (g_pDlgPackage)
        for (const TakenFromBag& entry : taken)
            g_pDlgPackage->UnlockItem(entry.bagSlot);
    Show(false);
}

uint32_t DlgP2PTrade::OnEvent(uint32_t eventId, IMessageReader* reader)
{
    switch (eventId) {
    case INLMSG_TRADE_START: {
        // Must come before the name is set: showing runs Reset through OnShow, which clears the
        // other player's name again.
        Show(true);
        if (g_pDlgPackage)
            g_pDlgPackage->Show(true);
        const std::u16string name = TradeHandleText(reader);
        // The message carries a second string. It is read only so that its handle is freed; the
        // text is dropped.
        TradeHandleText(reader);
        if (m_pLblOppositeName)
            m_pLblOppositeName->SetCaption(name);
        return 1;
    }
    case INLMSG_TRADE_OFFERGOLDCONFIRM: {
        const uint32_t own = TradeWord(reader);
        const uint32_t amount = TradeWord(reader);
        // The first word names the side: 1 is the player's own offer, 0 the partner's. Another
        // value changes nothing, though both words have been read.
        if (own == 1 && m_pBtnInputMoney)
            m_pBtnInputMoney->SetCaption(TradeMoneyText(amount));
        else if (own == 0 && m_pLblOppositeMoney)
            m_pLblOppositeMoney->SetCaption(TradeMoneyText(amount));
        return 1;
    }
    case INLMSG_TRADE_OPPOSITEUPDATE:
        ShowOppositeItems();
        return 1;
    case INLMSG_TRADE_SERVER_CONFIRM:
        OnServerConfirm();
        return 1;
    case INLMSG_TRADE_SERVER_SUBMIT:
        // Only the partner's state label changes. The lock flags stay set until the trade ends or
        // is unlocked.
        if (m_pLblOppositeState)
            m_pLblOppositeState->SetCaption(GetHUDString("IDS_DLG_P2PTRADE_WAITFORTRADE"));
        return 1;
    case INLMSG_TRADE_SERVER_FINISH:
        OnServerFinish(int32_t(TradeWord(reader)));
        return 1;
    case INLMSG_TRADE_SELF_ADD: {
        // Both places are 16 bits wide, and the own slot comes before the bag place.
        const uint32_t selfSlot = TradeWord(reader, 16);
        const uint32_t bagSlot = TradeWord(reader, 16);
        OnSelfAdd(selfSlot, bagSlot);
        return 1;
    }
    case INLMSG_TRADE_SELF_REMOVE:
        OnSelfRemove(TradeWord(reader, 16));
        return 1;
    case INLMSG_UNLOCK_TRADE:
        // Only a set bit unlocks the own side; the partner's flag and look are not touched here.
        if (TradeWord(reader, 1)) {
            m_bSelfLocked = false;
            ShowSelfUnlocked();
        }
        return 1;
    case INLMSG_ITEM_INSTANCE_UPDATE:
    case INLMSG_TRUMP_INFO_UPDATE: {
        const uint32_t container = TradeWord(reader);
        const uint32_t index = TradeWord(reader);
        // The index is checked while still unsigned, so a huge value cannot turn into a negative
        // slot number in the cast.
        if ((container == kContainerSelf || container == kContainerOpposite) && index < uint32_t(kSlotCount))
            RefreshSide(container, int32_t(index));
        return 1;
    }
    case INLMSG_ITEM_CONTAINER_UPDATE: {
        const uint32_t container = TradeWord(reader);
        if (container == kContainerSelf || container == kContainerOpposite)
            for (int32_t n = 0; n < kSlotCount; ++n)
                RefreshSide(container, n);
        return 1;
    }
    case INLMSG_OTHER_PLAYER_TRUMP_UPD: {
        // ReadData counts in bits, hence 37 x 8 = 296. The extra zero byte closes the text, and
        // without a reader the key stays empty and no item is looked up.
        char key[kTradeKeyBytes + 1] = {};
        if (reader)
            reader->ReadData(key, kTradeKeyBytes * 8);
        const ItemImage* item = g_pItemDAO && key[0] ? g_pItemDAO->FindItemByGuid(kContainerOpposite, key) : nullptr;
        // bySlot comes from the item record and is checked before it serves as an index. A slot
        // still without an object is left alone, so only an item already on show is rebuilt with
        // its new talisman record.
        if (item && item->bySlot < kSlotCount && m_aOtherPlayerSlots[item->bySlot] &&
            m_aOtherPlayerSlots[item->bySlot]->GetObject())
            ShowTradeItemInSlot(m_aOtherPlayerSlots[item->bySlot], item);
        return 1;
    }
    case INLMSG_S2C_ITEMCOOLING_UPDATE:
        RefreshCooldowns();
        return 1;
    case INLMSG_S2C_PLAYER_LOGIN:
        Show(false);
        return 1;
    case INLMSG_S2C_PLAYER_LOGOUT:
        return 1;
    default:
        return 0;
    }
}
