/*
 * Builds the warehouse window from its named controls, tags its hundred slots with container and
 * position, and then lives on messages: OnEvent turns server and item updates into slot pictures,
 * lock marks, the opened count and the tidy pause. The opened count and the page boxes are the
 * shared state; a change to either ends in PlaceOpenButton, which puts the open button over the
 * first closed place. Player actions change nothing locally: they send a request or go through
 * UseSlotItem, and the window follows the updates that come back. OnInitDialog must have found the
 * controls before layout can work.
 */
#include "DlgStorage.h"

#include <string>
#include <vector>

#include <DataRecords.h>

#include "BagItemActions.h"
#include "CharData.h"
#include "DataTemplate.h"
#include "Datalayer.h"
#include "DialogFactory.h"
#include "DlgGuideSystem.h"
#include "DlgPackage.h"
#include "GuiTextFormats.h"
#include "HUDBoxOwner.h"
#include "HUDButton.h"
#include "HUDCheckBox.h"
#include "HUDMessage.h"
#include "HUDMessageBox.h"
#include "HUDPanel.h"
#include "HUDSlot.h"
#include "HUDStringTable.h"
#include "HUDWindowManager.h"
#include "InlMsg.h"
#include "ItemDAO.h"
#include "ItemHelpers.h"
#include "KyvFormat.h"
#include "KyvTime.h"
#include "LoginProfiles.h"
#include "PlayerStatus.h"
#include "PnlPackageBottom.h"
#include "ServerObjectMgr.h"
#include "ShellMessages.h"
#include "SpecPointers.h"
#include "SystemMessage.h"
#include "UserProfile.h"
#include "iltmessage.h"
#include "kyvwin.h"
#include "utlCommon.h"

namespace {

constexpr int32_t kStorageEventClick = 107;
constexpr int32_t kStorageEventCheck = 109;
constexpr int32_t kStorageEventCheckKey = 10;
constexpr int32_t kStorageEventDropQuery = 1;
constexpr int32_t kStorageEventDrop = 2;
// OnSlotDropQuery ignores drags that carry another payload id.
constexpr int32_t kStorageSlotPayload = 101;
constexpr uint32_t kStorageDragAccepted = 1;
constexpr uint32_t kStorageDropDone = 4;
constexpr uint32_t kStorageStatus = 1006;
constexpr uint32_t kStorageOpenAction = 306;
constexpr uint64_t kStorageGuiFlag = 4;
constexpr uint8_t kStorageGuiClosed = 2;
// The bag's container number, the other end of item moves; the warehouse itself is
// DlgStorage::kContainer.
constexpr uint32_t kStorageBag = 2;
constexpr int32_t kStorageLockedState = 2;
// CHAR_DATA word 25 (event 768 + 25) is the warehouse size, word 34 the
// level.
constexpr uint32_t kStorageSizeEvent = CHAR_DATA::UpdateEventOf(offsetof(CHAR_DATA, nStorageSize));
constexpr uint32_t kStorageLevelEvent = CHAR_DATA::UpdateEventOf(offsetof(CHAR_DATA, nLevel));
constexpr const char* kStorageOpenSprite = "HUD\\Sprite\\OpenSlots.spr";
constexpr const char* kStoragePageKey = "Char_%d_LastStoragePageFlag";

// The pages: first control id, slot count and first position.
struct StoragePage {
    // Control firstId + n on the page shows warehouse position firstPosition + n.
    int32_t firstId, count, firstPosition;
};
// The ranges must follow on without gap or overlap and add up to kSlotCount (30 + 30 + 20 + 20 =
// 100), since they fill m_pSlots by position. Control 40005 is position 35.
constexpr StoragePage kStoragePages[DlgStorage::kPageCount] = {
    {30000, 30, 0}, {40000, 30, 30}, {50000, 20, 60}, {60000, 20, 80}};

// Both the constructor and the destructor walk this list, so registering and unregistering stay in
// step. A new entry also needs a case in OnEvent.
const uint32_t kStorageEvents[] = {INLMSG_S2C_PLAYER_LOGIN,       INLMSG_S2C_PLAYER_LOGOUT,
                                   INLMSG_GS2C_GUI_STORAGE_CONTROL, INLMSG_ITEM_INSTANCE_UPDATE,
                                   INLMSG_TRUMP_INFO_UPDATE,      INLMSG_ITEM_CONTAINER_UPDATE,
                                   INLMSG_ITEM_LOCK_INFO_UPDATE,  INLMSG_TIDY_ITEM_RESPONSE,
                                   kStorageSizeEvent,             kStorageLevelEvent,
                                   INLMSG_CHAR_RENOWN,            INLMSG_SPELL_BOOKCHANGE,
                                   INLMSG_NOTIFY_TITLE_INFO,      INLMSG_NOTIFY_TITLE_UPDATE};

// Takes the next 32 bits of the message, so the order of calls must match the order of the fields.
// Without a reader the answer is 0.
uint32_t StorageWord(IMessageReader* reader)
{
    return reader ? reader->ReadBits(32) : 0;
}

const CHAR_DATA* StoragePlayer()
{
    return g_pServerObjectMgr ? g_pServerObjectMgr->GetPlayerCharData() : nullptr;
}

// Gives each character its own page setting: id 15 yields "Char_15_LastStoragePageFlag". Without a
// player record the id is 0.
std::string StoragePageKey()
{
    const CHAR_DATA* player = StoragePlayer();
    std::string key;
    FormatA(key, kStoragePageKey, int32_t(player ? player->GetCharId() : 0));
    return key;
}

// The string-table text has to take two strings in this order: the formatted amount, then the
// currency name.
std::u16string StorageCostText(const char* key, const OpenSlotsCost& cost)
{
    std::u16string text;
    FormatW(text, GetHUDString(key).c_str(), FormatMoney(cost.iCost, false, 0).c_str(),
            GetCurrencyName(cost.iCoinType).c_str());
    return text;
}

// The price depends on the position being opened. Null means that no price is known, and callers
// then offer no purchase.
const OpenSlotsCost* StorageOpenCost(int32_t position)
{
    return g_pDataTemplate ? g_pDataTemplate->GetOpenSlotsCost(int32_t(DlgStorage::kContainer), position) : nullptr;
}

void StorageMessage(const char* key)
{
    if (CSystemMessage* messages = CSystemMessage::GetInstance())
        messages->ShowStringTableText(key);
}

// Climbs the parent chain starting at the window itself, so a window counts as inside itself; a
// null window is inside nothing.
bool StorageInside(CHUDWindow* window, const CHUDWindow* outer)
{
    for (CHUDWindow* at = window; at; at = at->GetParent())
        if (at == outer)
            return true;
    return false;
}

} // namespace

// The timer is created here and belongs to the dialog, so OnEvent can start it without a null test
// even if OnInitDialog failed.
DlgStorage::DlgStorage() : CHUDDialog(nullptr, -1, HUD_RECT())
{
    ClaimWindowGlobal(g_pDlgStorage, this);
    Datalayer* events = Datalayer::GetInstance();
    for (uint32_t eventId : kStorageEvents)
        events->Register(eventId, NewDatalayerCallback(this, &DlgStorage::OnEvent));
    m_pTidyTimer = new CTimer(NewTimerCallback(this, &DlgStorage::OnTidyTimer), kTidyPauseMs);
    if (CTimerList* timers = CTimerList::GetInstance())
        timers->FindOrAdd(m_pTidyTimer);
}

DlgStorage::~DlgStorage()
{
    // The global is cleared only while it still points here, so a newer dialog that has claimed it
    // keeps it.
    if (g_pDlgStorage == this)
        g_pDlgStorage = nullptr;
    if (Datalayer* events = Datalayer::FindInstance())
        for (uint32_t eventId : kStorageEvents)
            events->Unregister(eventId, this);
    // The timer leaves the list before it is deleted; otherwise the list would hold a pointer to
    // freed memory.
    if (CTimerList* timers = CTimerList::GetInstance())
        timers->Remove(m_pTidyTimer);
    delete m_pTidyTimer;
}

// Returns 0 at the first missing control, before handlers are attached. The tidy button is looked
// up last, so a non-null m_pBtnTidy proves that the boxes, pages, slots and other buttons were
// found too; LayoutPages relies on that.
int DlgStorage::OnInitDialog()
{
    // Every control is required; none logs its absence.
    for (int32_t page = 0; page < kPageCount; ++page) {
        std::string name;
        FormatA(name, "DlgStorage_ChkPage%d", page + 1);
        m_pPageBoxes[size_t(page)] = dynamic_cast<CHUDCheckBox*>(FindChildByName(name.c_str()));
        FormatA(name, "DlgStorage_%d", page + 1);
        m_pPages[size_t(page)] = dynamic_cast<CHUDPanel*>(FindChildByName(name.c_str()));
        if (!m_pPageBoxes[size_t(page)] || !m_pPages[size_t(page)])
            return 0;
        const StoragePage& setup = kStoragePages[page];
        for (int32_t n = 0; n < setup.count; ++n) {
            auto* slot = dynamic_cast<CHUDSlot*>(m_pPages[size_t(page)]->GetChildByID(setup.firstId + n));
            if (!slot)
                return 0;
            m_pSlots[size_t(setup.firstPosition + n)] = slot;
        }
    }
    if (!(m_pBtnHelp = dynamic_cast<CHUDButton*>(FindChildByName("DlgStorage_BtnHelp"))) ||
        !(m_pBtnClose = dynamic_cast<CHUDButton*>(FindChildByName("DlgStorage_BtnClose"))) ||
        !(m_pBtnOpenSlot = dynamic_cast<CHUDButton*>(FindChildByName("DlgStorage_BtnOpenSlot"))) ||
        !(m_pBtnTidy = dynamic_cast<CHUDButton*>(FindChildByName("DlgStorage_BtnTidy"))))
        return 0;

    for (int32_t position = 0; position < kSlotCount; ++position) {
        CHUDSlot* slot = m_pSlots[size_t(position)];
        // The slot carries its own place from here on. The click and drop handlers read it back
        // with GetSlotContainer and GetSlotIndex instead of searching m_pSlots.
        SetSlotPlace(slot, kContainer, position);
        // The handlers capture the slot pointer by value, because the loop variable is gone by the
        // time they run.
        slot->AddEventHandler(this, kSlotEventRightClick, [this, slot](CHUDMessage*) { OnSlotRightClick(slot); });
        slot->AddEventHandler(this, kStorageEventDropQuery,
                              [this](CHUDMessage* m) { OnSlotDropQuery(static_cast<CHUDDragMessage*>(m)); });
        slot->AddEventHandler(this, kStorageEventDrop,
                              [this](CHUDMessage* m) { OnSlotDrop(static_cast<CHUDDragMessage*>(m)); });
        slot->AddEventHandler(this, kSlotEventShiftClick,
                              [this, slot](CHUDMessage* m) { OnSlotShiftClick(slot, m); });
    }
    for (int32_t page = 0; page < kPageCount; ++page)
        for (int32_t eventId : {kStorageEventCheck, kStorageEventCheckKey})
            m_pPageBoxes[size_t(page)]->AddEventHandler(this, eventId,
                                                        [this, page](CHUDMessage*) { OnPageToggled(page); });
    m_pBtnHelp->AddEventHandler(this, kStorageEventClick, [this](CHUDMessage*) { ShowHelp(); });
    m_pBtnClose->AddEventHandler(this, kStorageEventClick, [this](CHUDMessage*) { Show(false); });
    m_pBtnOpenSlot->SetSprite(kStorageOpenSprite);
    m_pBtnOpenSlot->AddEventHandler(this, kStorageEventClick, [this](CHUDMessage*) { OpenSlot(); });
    m_pBtnTidy->AddEventHandler(this, kStorageEventClick, [this](CHUDMessage*) { Tidy(); });

    // The spacing is measured from the layout as loaded, so this must come before LayoutPages
    // moves the pages and resizes the window. With page 1 at y 40 and 200 high and page 2 at y
    // 246, the gap is 6.
    const HUD_RECT& first = m_pPages[0]->GetRect();
    m_nGap = m_pPages[1]->GetRect().y - (first.y + first.height);
    const HUD_RECT& last = m_pPages[kPageCount - 1]->GetRect();
    // The space below the last page, which holds the tidy button. It is kept as a fixed strip
    // under whichever page ends up lowest.
    m_nMargin = GetRect().height - (last.y + last.height);
    m_pPageBoxes[0]->SetCheck(1);
    LayoutPages();
    return 1;
}

// Escape is consumed here and hides the window; other keys, and a null message, go on to the base
// dialog.
void DlgStorage::OnKeyDown(CHUDKeyMessage* message)
{
    if (message && message->m_Key == VK_ESCAPE) {
        Show(false);
        return;
    }
    CHUDDialog::OnKeyDown(message);
}

void DlgStorage::OnShow()
{
    // Tested before the base call, so a refused opening neither sets the player status nor brings
    // up the inventory.
    if (IsActionBlocked(kStorageOpenAction, true)) {
        Show(false);
        return;
    }
    CHUDDialog::OnShow();
    AddPlayerStatus(kStorageStatus);
    if (g_pDlgPackage)
        g_pDlgPackage->Show(true);
}

void DlgStorage::OnHide()
{
    CHUDDialog::OnHide();
    // While the action is blocked the inventory is left as it is, which keeps a refused opening
    // from closing a bag the player had open.
    if (g_pDlgPackage && !IsActionBlocked(kStorageOpenAction, false))
        g_pDlgPackage->Show(false);
    // Tells the server that the window is closed, whichever path led here: the close button,
    // Escape, logout or the server's own order.
    SendGUIControl(kStorageGuiClosed, kStorageGuiFlag);
    // Ends a drag still under way, so that an item picked up here is not left hanging on the
    // cursor after its window has gone.
    if (CHUDWindowManager* manager = PeekWindowManager())
        manager->EndDrag();
    // Takes back the status that OnShow added; the two must stay paired.
    RemovePlayerStatus(kStorageStatus);
}

// Positions outside 0 to 99 give null, and so does a valid position whose control has not been
// found yet.
CHUDSlot* DlgStorage::GetSlot(int32_t position) const
{
    return position >= 0 && position < kSlotCount ? m_pSlots[size_t(position)] : nullptr;
}

CHUDPanel* DlgStorage::GetPage(int32_t page) const
{
    return page >= 0 && page < kPageCount ? m_pPages[size_t(page)] : nullptr;
}

CHUDCheckBox* DlgStorage::GetPageBox(int32_t page) const
{
    return page >= 0 && page < kPageCount ? m_pPageBoxes[size_t(page)] : nullptr;
}

void DlgStorage::ShowHelp()
{
    // The topic number comes from the dialog's HelpID property; without that property the help
    // button does nothing.
    int32_t topic = 0;
    if (GetProperties().GetInt("HelpID", topic))
        ShowGuideBookHelp(topic);
}

// --- pages ------------------------------------------------------------------------------

void DlgStorage::OnPageToggled(int32_t page)
{
    // Page 1 cannot be folded.
    if (page == 0 && m_pPageBoxes[0])
        m_pPageBoxes[0]->SetCheck(1);
    // The boxes hold the only record of which pages are open, so one layout pass serves both
    // folding and unfolding.
    LayoutPages();
}

// Stacks the checked pages under page 1, y being the bottom of what is placed so far. With page 1
// ending at 240, gap 6, pages 2 and 4 open and 100 high each: page 2 goes to 246, page 4 to 352, y
// ends at 452, and with a margin of 40 the window becomes 492 high.
void DlgStorage::LayoutPages()
{
    // A login event can reach this before the controls exist. Past this test the page boxes are
    // known to be present, since the tidy button is found after them.
    if (!m_pPages[0] || !m_pBtnTidy)
        return;
    const HUD_RECT& first = m_pPages[0]->GetRect();
    int32_t y = first.y + first.height;
    for (int32_t page = 1; page < kPageCount; ++page) {
        CHUDPanel* panel = m_pPages[size_t(page)];
        if (m_pPageBoxes[size_t(page)]->GetCheck()) {
            // The gap is added just for an open page, so a folded one leaves no empty band.
            y += m_nGap;
            panel->Show(true);
            panel->SetPos(HUD_POSITION(panel->GetRect().x, y));
            y += panel->GetRect().height;
        } else {
            panel->Show(false);
        }
    }
    // The tidy button starts right at the bottom of the lowest open page, inside the margin strip
    // added next.
    m_pBtnTidy->SetPos(HUD_POSITION(m_pBtnTidy->GetRect().x, y));
    y += m_nMargin;
    SetSize(HUD_SIZE(GetRect().width, y));
    // The page under the open button may have moved, appeared or been folded, so the button has to
    // be placed again after the pages.
    PlaceOpenButton();
}

// Bit n of the setting stands for page index n. A value of 5 (binary 101) opens page 3 and folds
// pages 2 and 4; bit 0 is not read, as page 1 stays open. With no stored setting just page 1 is
// open.
void DlgStorage::RestorePageFlags()
{
    int flags = 0;
    if (!g_ProfileAccount.GetSetting(StoragePageKey().c_str(), flags))
        flags = 0;
    for (int32_t page = 1; page < kPageCount; ++page)
        if (m_pPageBoxes[size_t(page)])
            m_pPageBoxes[size_t(page)]->SetCheck((flags >> page) & 1);
    LayoutPages();
}

// The reverse of RestorePageFlags: bit 0 is set from the start, then one bit per checked box.
// Pages 2 and 4 open give 1 + 2 + 8 = 11.
void DlgStorage::SavePageFlags()
{
    int flags = 1;
    for (int32_t page = 1; page < kPageCount; ++page)
        if (m_pPageBoxes[size_t(page)] && m_pPageBoxes[size_t(page)]->GetCheck())
            flags |= 1 << page;
    // The key is built from the current player record, so this must run while the record of the
    // character leaving is still there.
    g_ProfileAccount.SetSetting(StoragePageKey().c_str(), flags);
    g_ProfileAccount.Save();
}

// --- opened places ---------------------------------------------------------------------

void DlgStorage::SetOpenedCount(int32_t count)
{
    // Places open in order from 0, so the count is also the position of the next closed place.
    // With 35 opened, positions 0 to 34 are enabled and the open button goes to position 35, the
    // sixth slot of page 2.
    m_nOpened = count;
    for (int32_t position = 0; position < kSlotCount; ++position)
        if (m_pSlots[size_t(position)])
            m_pSlots[size_t(position)]->Enable(position < count);
    PlaceOpenButton();
}

// Sets m_pOpenTarget and the button together. The target is cleared first, so with every place
// open, or a negative count, OpenSlot finds nothing to buy.
void DlgStorage::PlaceOpenButton()
{
    if (!m_pBtnOpenSlot)
        return;
    m_pOpenTarget = nullptr;
    if (m_nOpened >= kSlotCount || m_nOpened < 0) {
        m_pBtnOpenSlot->Show(false);
        return;
    }
    m_pOpenTarget = m_pSlots[size_t(m_nOpened)];
    // The slot's parent is its page panel. When that page is folded the button is hidden with it,
    // but the target stays set.
    CHUDWindow* page = m_pOpenTarget ? m_pOpenTarget->GetParent() : nullptr;
    if (!page || !page->IsVisible()) {
        m_pBtnOpenSlot->Show(false);
    } else {
        // The slot's position is relative to its page and the page's to the dialog, while the
        // button sits in the dialog itself; hence the sum. A slot at (8, 44) on a page at (12,
        // 246) puts the button at (20, 290).
        const HUD_POSITION at = m_pOpenTarget->GetPos();
        const HUD_POSITION origin = page->GetPos();
        m_pBtnOpenSlot->SetPos(HUD_POSITION(at.x + origin.x, at.y + origin.y));
        m_pBtnOpenSlot->Show(true);
    }
    // The tip is refreshed even while the button is hidden, and keeps its former text when no
    // price is found.
    const OpenSlotsCost* cost = StorageOpenCost(m_nOpened);
    if (!cost)
        return;
    m_pBtnOpenSlot->SetTipsText(cost->iCost == 0 ? GetHUDString("IDS_DLG_PACKAGE_OPENSLOTFREE_TIPS")
                                                 : StorageCostText("IDS_DLG_PACKAGE_OPENSLOTCOST_TIPS", *cost),
                                true);
}

void DlgStorage::OpenSlot()
{
    if (!m_pOpenTarget)
        return;
    // Copied before the question, because events handled while the box is open can change
    // m_nOpened.
    const int32_t position = m_nOpened;
    const OpenSlotsCost* cost = StorageOpenCost(position);
    if (!cost)
        return;
    const std::u16string text = cost->iCost == 0 ? GetHUDString("IDS_DLG_PACKAGE_OPENSLOTFREE")
                                                 : StorageCostText("IDS_DLG_PACKAGE_OPENSLOTCOST", *cost);
    // The warehouse may close, and another position open, while the price is
    // asked: the position paid for is the one asked about, in the
    // warehouse the player still looks at.
    CHUDBoxOwner owner(this);
    const int32_t answer = CHUDMessageBox::Show(text, std::u16string(), kHUDMessageBoxOK | kHUDMessageBoxCancel);
    // If position 35 was asked about and the count has become 36 meanwhile, nothing is sent. The
    // count is not raised here: the slot opens when the size or container update arrives.
    if (answer == kHUDMessageBoxOK && owner.Shown() && m_nOpened == position)
        CShellRequest(INLMSG_REQUEST_OPENSLOT).U32(kContainer).U32(uint32_t(position)).ToServer();
}

// Leaves the button enabled. The pause starts when the response reports a non-zero result, so a
// refused request costs the player no waiting time.
void DlgStorage::Tidy()
{
    CShellRequest(INLMSG_C2D_ARRANGE_PACK).U32(kContainer).ToServer();
}

// Ends the pause of kTidyPauseMs (60 seconds) that the tidy response began.
void DlgStorage::OnTidyTimer(CTimer*)
{
    if (m_pBtnTidy)
        m_pBtnTidy->Enable(true);
}

// --- slots ------------------------------------------------------------------------------

void DlgStorage::OnSlotRightClick(CHUDSlot* slot)
{
    // A slot without an object is an empty place, so there is nothing to take out.
    if (!slot || !slot->GetObject() || !g_pItemDAO)
        return;
    const ItemImage* item = g_pItemDAO->GetItem(kContainer, uint32_t(GetSlotIndex(slot)));
    if (!item || !CItemDAO::IsValidItem(*item))
        return;
    // A negative answer means that the bag has no free place; the click then does nothing.
    const int32_t free = g_pItemDAO->GetFirstEmptySlot(kStorageBag);
    if (free >= 0)
        UseSlotItem(item, kStorageBag, uint32_t(free));
}

// Decides whether the slot under the cursor may take the item. Acceptance is given by setting the
// result flag; a return without it refuses, with or without a message.
void DlgStorage::OnSlotDropQuery(CHUDDragMessage* message)
{
    if (!message || !message->GetDragData() || message->GetDragData()->GetPayloadID() != kStorageSlotPayload)
        return;
    CHUDWindow* target = message->GetTarget();
    // Letting go over the slot the drag came from is no move, and gets no message either.
    if (target == message->GetSource())
        return;
    if (!target) {
        StorageMessage("IDS_DRAG_CANNOT_DROP");
        return;
    }
    if (auto* slot = dynamic_cast<CHUDSlot*>(target)) {
        // The target must itself allow dragging, so the test that guards taking an item out also
        // guards putting one in.
        if (!slot->CanDrag()) {
            StorageMessage("IDS_DRAG_SLOT_NOT_ENABLE");
            return;
        }
        const uint32_t container = GetSlotContainer(slot);
        // Moves are accepted within the warehouse and to the bag; slots of other containers refuse
        // silently.
        if (container == kStorageBag || container == kContainer)
            message->SetResultFlags(kStorageDragAccepted, 1);
        return;
    }
    // Reached for a target that is not a slot, such as a panel. The message appears when it lies
    // within the inventory window; elsewhere the refusal is silent.
    if (g_pDlgPackage && StorageInside(target, g_pDlgPackage))
        StorageMessage("IDS_DRAG_SLOT_NOT_ENABLE");
}

void DlgStorage::OnSlotDrop(CHUDDragMessage* message)
{
    if (!message)
        return;
    CHUDWindow* source = message->GetSource();
    CHUDWindow* target = message->GetTarget();
    // With either end missing there is nothing to move, and the drop is answered with 0.
    if (!source || !target) {
        message->SetResultFlags(kStorageDropDone, 0);
        return;
    }
    // The item is looked up again at the source place at the moment of dropping, as the container
    // may have changed since the drag began.
    const ItemImage* item = g_pItemDAO ? g_pItemDAO->GetItem(GetSlotContainer(source), uint32_t(GetSlotIndex(source)))
                                       : nullptr;
    // The target's container and index are taken as they stand, relying on OnSlotDropQuery having
    // let through just bag and warehouse slots.
    if (item && CItemDAO::IsValidItem(*item))
        UseSlotItem(item, GetSlotContainer(target), uint32_t(GetSlotIndex(target)));
    // Also answered with 1 when the source place turned out to be empty and no move was made.
    message->SetResultFlags(kStorageDropDone, 1);
}

// Splitting a stack is left to the inventory's bottom panel. The click is marked handled only when
// that panel really began a split; the cast relies on the shift-click event carrying a
// CHUDSlotClickMessage.
void DlgStorage::OnSlotShiftClick(CHUDSlot* slot, CHUDMessage* message)
{
    PnlPackageBottom* split = g_pDlgPackage ? g_pDlgPackage->GetBottomPanel() : nullptr;
    if (split && split->BeginSplit(slot))
        static_cast<CHUDSlotClickMessage*>(message)->m_Handled = 1;
}

void DlgStorage::RefreshUsableStates()
{
    if (!g_pItemDAO)
        return;
    // The slot is chosen by the place stored in the item, not by its index in the container;
    // GetSlot drops a place that is out of range.
    for (const ItemImage& item : g_pItemDAO->GetContainer(kContainer))
        if (CItemDAO::IsValidItem(item))
            if (CHUDSlot* slot = GetSlot(item.bySlot))
                UpdateSlotUsableState(slot, &item);
}

// Answers 1 for an event it knows, even if it concerned another container, and 0 otherwise.
uint32_t DlgStorage::OnEvent(uint32_t eventId, IMessageReader* reader)
{
    switch (eventId) {
    case INLMSG_S2C_PLAYER_LOGIN:
        RestorePageFlags();
        return 1;
    case INLMSG_S2C_PLAYER_LOGOUT:
        // Saved first, while the boxes and the player's key still belong to the character leaving.
        SavePageFlags();
        Show(false);
        for (CHUDSlot* slot : m_pSlots)
            if (slot) {
                // The slot controls outlive the character, so lock marks and the drag ban must not
                // carry over to the next one. The mask 1 | 2 includes kStorageLockedState.
                slot->SetDragEnable(true);
                slot->RemoveObjectState(1 | 2);
            }
        // The next character should not inherit a tidy pause. A timer still running does no harm,
        // as it merely enables the button again.
        if (m_pBtnTidy)
            m_pBtnTidy->Enable(true);
        return 1;
    case INLMSG_GS2C_GUI_STORAGE_CONTROL:
        // A non-zero word shows the window and zero hides it.
        Show(StorageWord(reader) != 0);
        return 1;
    case INLMSG_ITEM_INSTANCE_UPDATE:
    case INLMSG_TRUMP_INFO_UPDATE: {
        // Two separate statements fix the reading order; as arguments of one call the two words
        // could be read in either order.
        const uint32_t container = StorageWord(reader);
        const uint32_t position = StorageWord(reader);
        if (container == kContainer && position < uint32_t(kSlotCount))
            UpdateItemSlot(m_pSlots[position], kContainer, position);
        return 1;
    }
    case INLMSG_ITEM_CONTAINER_UPDATE:
        if (StorageWord(reader) == kContainer) {
            for (int32_t position = 0; position < kSlotCount; ++position)
                UpdateItemSlot(m_pSlots[size_t(position)], kContainer, uint32_t(position));
            // The container holds one entry per opened place, empty ones included, so its size
            // gives the opened count.
            SetOpenedCount(g_pItemDAO ? int32_t(g_pItemDAO->GetContainer(kContainer).size()) : 0);
        }
        return 1;
    case INLMSG_ITEM_LOCK_INFO_UPDATE:
        if (StorageWord(reader) == kContainer && g_pItemDAO)
            for (int32_t position = 0; position < kSlotCount; ++position) {
                // The event names just the container, so the lock state is asked anew for each of
                // its places.
                CHUDSlot* slot = m_pSlots[size_t(position)];
                if (!slot)
                    continue;
                const bool locked = g_pItemDAO->IsSlotLocked(kContainer, uint32_t(position));
                slot->SetDragEnable(!locked);
                if (locked)
                    slot->AddObjectState(kStorageLockedState);
                else
                    slot->RemoveObjectState(kStorageLockedState);
            }
        return 1;
    case INLMSG_TIDY_ITEM_RESPONSE:
        // Skips the first word to reach the second, which holds the result.
        StorageWord(reader);
        if (StorageWord(reader) != 0) {
            if (m_pBtnTidy)
                m_pBtnTidy->Enable(false);
            // Begins the pause; OnTidyTimer enables the button again.
            m_pTidyTimer->Start(true);
        }
        return 1;
    case kStorageSizeEvent: {
        const CHAR_DATA* player = StoragePlayer();
        // The event is a signal that the size changed; the value is taken from the player record,
        // not from the message.
        SetOpenedCount(player ? int32_t(player->nStorageSize) : 0);
        return 1;
    }
    case kStorageLevelEvent:
    case INLMSG_CHAR_RENOWN:
    case INLMSG_SPELL_BOOKCHANGE:
    case INLMSG_NOTIFY_TITLE_INFO:
    case INLMSG_NOTIFY_TITLE_UPDATE:
        // Level, renown, spells and titles can decide whether the player may use an item, so the
        // usable marks are worked out again without redrawing the slots.
        RefreshUsableStates();
        return 1;
    default:
        return 0;
    }
}
