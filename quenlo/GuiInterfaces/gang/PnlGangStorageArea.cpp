/*
 * Runs one page of the gang storage: it turns the item records held by g_pGangStorageDAO into slot
 * objects and sends the player's takes and renames as operations. Area and side form the page key,
 * which selects the records and filters the messages meant for this page. Refresh fills the page
 * from the records, or asks for them when there is no list, and OnEvent redraws the parts a
 * message concerns. Take-all is a chain rather than a loop: each successful withdraw response
 * triggers the next request. OnInitPanel must bind the places before any of this has an effect.
 */
#include "PnlGangStorageArea.h"

#include <algorithm>
#include <cstring>

#include "BagItemActions.h"
#include "CharSelRecords.h"
#include "Datalayer.h"
#include "DlgGangStorage.h"
#include "DlgGangStorageAuthority.h"
#include "GameActions.h"
#include "GangStorageDAO.h"
#include "HUDBoxOwner.h"
#include "HUDButton.h"
#include "HUDInputBox.h"
#include "HUDLabel.h"
#include "HUDMessage.h"
#include "HUDMessageBox.h"
#include "HUDRes.h"
#include "HUDSlot.h"
#include "InlMsg.h"
#include "ItemHelpers.h"
#include "KyvCodePage.h"
#include "PnlGangStorage_.h"
#include "SlotObject.h"
#include "SpecPointers.h"
#include "iltmessage.h"
#include "utlCommon.h"

namespace {

constexpr int32_t kAreaEventClick = 107;
constexpr int32_t kAreaEventSlotPress = 7;
// Derived from the offset of nGangPost inside CHAR_DATA, so the event id follows the field if the
// record layout changes.
constexpr uint32_t kAreaEventPostUpdate = CHAR_DATA::UpdateEventOf(offsetof(CHAR_DATA, nGangPost));
// This and the next value are compared with byFlag in FillItems and decide whether szText is read
// as a TrumpDetail or as a PartnerRecord.
constexpr uint8_t kAreaClassEquip = 11;
constexpr uint8_t kAreaClassInstance = 47;
constexpr int32_t kAreaColorCant = 1108;
constexpr int32_t kAreaColorNoLimit = 10000;
constexpr int32_t kAreaColorDaily = 1110;
constexpr int32_t kAreaTitleLength = 24;
// The constructor and the destructor both walk this list, which keeps registering and
// unregistering in step. An id added here also needs a case in OnEvent, or it ends in the default
// branch.
const uint32_t kAreaEvents[] = {kAreaEventPostUpdate,
                                INLMSG_GANGSTOR_HEADER_NOTIFY,
                                INLMSG_GANGSTOR_OP_RESPONSE_AREA_OPEN,
                                INLMSG_GANGSTOR_AREA_INIT,
                                INLMSG_GANGSTOR_AREA_ITEM_UPDATE,
                                INLMSG_GANGSTOR_OP_RESPONSE_TITLE_UP,
                                INLMSG_GANGSTOR_OP_RESPONSE_WITHDRAW_ITEM,
                                INLMSG_GANGSTOR_QUOTA_NOTIFY,
                                INLMSG_GANGSTOR_OP_RESPONSE_ITEM_AUTH_UPDATE,
                                INLMSG_GUILD_STORE_CHAR_ITEM_QUOTA_UPDATE};

// Null means that there is no item list for the page, which is not the same as an empty list:
// FillItems reports the first as false and the second as true.
const std::vector<GANG_STORE_ITEM>* AreaItems(uint16_t key)
{
    return g_pGangStorageDAO ? g_pGangStorageDAO->GetAreaItems(key) : nullptr;
}

void AreaColor(CHUDWindow* window, int32_t style)
{
    if (CHUDRes* res = GetHUDRes())
        window->SetColorStyle(res->GetColorStyle(style));
}

} // namespace

using namespace gang_storage;

// The callbacks are registered before the controls are bound, so OnEvent has to check Bound()
// before it touches a control.
PnlGangStorageArea::PnlGangStorageArea(CHUDContainer* parent, int32_t side) : CHUDPanel(parent), m_nSide(side)
{
    Datalayer* events = Datalayer::GetInstance();
    for (uint32_t eventId : kAreaEvents)
        events->Register(eventId, NewDatalayerCallback(this, &PnlGangStorageArea::OnEvent));
}

// The callbacks refer to this object and must be gone before it is. FindInstance may give null, in
// which case there is nothing to unregister from.
PnlGangStorageArea::~PnlGangStorageArea()
{
    if (Datalayer* events = Datalayer::FindInstance())
        for (uint32_t eventId : kAreaEvents)
            events->Unregister(eventId, this);
}

// The handlers are attached and m_pPlaces is filled only after every control has passed its check.
// Bound() looks at the last place, so a failed first binding leaves the panel unbound and the
// refresh methods return at once.
int PnlGangStorageArea::OnInitPanel()
{
    auto find = [this](const char* name) { return FindChildByName(name); };
    m_pFrm = find("DlgGangStorage_Piece_Frm");
    m_pLblTips = dynamic_cast<CHUDLabel*>(find("DlgGangStorage_Piece_LblTips"));
    m_pLblTitle = dynamic_cast<CHUDLabel*>(find("DlgGangStorage_Piece_LblTitle"));
    m_pBtnReName = dynamic_cast<CHUDButton*>(find("DlgGangStorage_Piece_BtnReName"));
    m_pBtnSet = dynamic_cast<CHUDButton*>(find("DlgGangStorage_Piece_BtnSet"));
    m_pBtnGetAll = dynamic_cast<CHUDButton*>(find("DlgGangStorage_Piece_BtnGetAll"));
    m_pSlotPanel = dynamic_cast<CHUDPanel*>(find("DlgGangStorage_Slot"));
    const struct {
        const CHUDWindow* window;
        const char* member;
        int line;
    } binds[] = {{m_pFrm, "m_pFrm", __LINE__},
                 {m_pLblTips, "m_pLblTips", __LINE__},
                 {m_pLblTitle, "m_pLblTitle", __LINE__},
                 {m_pBtnReName, "m_pBtnReName", __LINE__},
                 {m_pBtnSet, "m_pBtnSet", __LINE__},
                 {m_pBtnGetAll, "m_pBtnGetAll", __LINE__},
                 {m_pSlotPanel, "m_pSlotPanel", __LINE__}};
    for (const auto& bind : binds)
        if (!bind.window) {
            LogLoadControlFailed(bind.member, "PnlGangStorageArea.cpp", bind.line);
            return 0;
        }
    // The places are loaded into a local array first and checked to be slots, which is what makes
    // the static_cast further down valid.
    CHUDWindow* places[kPlaces] = {};
    if (!LoadControlArray(m_pSlotPanel, places, "DlgGangStorage_Slot_Slot%02d", 0, kPlaces - 1))
        return 0;
    for (int32_t i = 0; i < kPlaces; ++i)
        if (!dynamic_cast<CHUDSlot*>(places[i])) {
            LogLoadControlFailed("m_pPlaces", "PnlGangStorageArea.cpp", __LINE__);
            return 0;
        }
    m_pBtnReName->AddEventHandler(this, kAreaEventClick, [this](CHUDMessage*) { Rename(); });
    // The page key is read at the time of the click, so the rights dialog opens for the area shown
    // then and not for the one set at binding.
    m_pBtnSet->AddEventHandler(this, kAreaEventClick, [this](CHUDMessage*) {
        if (g_pDlgGangStorageAuthority) {
            g_pDlgGangStorageAuthority->SetPage(GetPageKey());
            g_pDlgGangStorageAuthority->Show(true);
        }
    });
    m_pBtnGetAll->AddEventHandler(this, kAreaEventClick, [this](CHUDMessage*) { TakeAll(); });
    for (int32_t i = 0; i < kPlaces; ++i) {
        auto* slot = static_cast<CHUDSlot*>(places[i]);
        SetSlotPlace(slot, kContainer, i);
        slot->AddEventHandler(this, kAreaEventSlotPress, [this, i](CHUDMessage*) { OnPlaceClick(i); });
        // A right-click only sends the request. The item stays in its place until the withdraw
        // response arrives and FillItems draws the page again.
        slot->AddEventHandler(this, kSlotEventRightClick, [this, slot, i](CHUDMessage*) {
            if (slot->GetObject())
                SendOperation(kOpTakeItem, GetPageKey(), uint32_t(i), 0);
        });
        m_pPlaces[i] = slot;
    }
    return 1;
}

void PnlGangStorageArea::EmptyPlaces()
{
    for (CHUDSlot* place : m_pPlaces)
        if (place)
            place->SetObject(nullptr);
}

// UpdateEnable has to run before RefreshTexts, because the title and the tips depend on
// IsEnable(). When FillItems finds no list the page is requested, and INLMSG_GANGSTOR_AREA_INIT
// with this page key fills it later.
void PnlGangStorageArea::Refresh()
{
    if (!Bound())
        return;
    EmptyPlaces();
    UpdateEnable();
    RefreshTexts();
    if (!FillItems())
        SendOperation(kOpAskPage, GetPageKey());
}

void PnlGangStorageArea::UpdateEnable()
{
    // Both flags start at 0, so the page is disabled when there is no g_pGangStorageDAO. Side 1
    // uses the second flag and any other side the first.
    int open[2] = {0, 0};
    if (g_pGangStorageDAO)
        g_pGangStorageDAO->GetAreaRights(m_nArea, open[0], open[1]);
    Enable(open[m_nSide == 1 ? 1 : 0] != 0);
}

// For members other than the leader the rename button is hidden, while the rights button is only
// disabled. The take-all button follows the member's own right to take from the page.
void PnlGangStorageArea::UpdateLeaderButtons()
{
    const bool leader = IsGangLeader();
    m_pBtnGetAll->Enable(CanTakeFromPage(GetPageKey()));
    m_pBtnReName->Show(leader);
    m_pBtnSet->Enable(leader);
}

void PnlGangStorageArea::RefreshTexts()
{
    if (!Bound())
        return;
    // The closed text is set as a fallback, since UpdateTitle returns without touching the label
    // when the page has no header record.
    const std::u16string& closed = GetHUDString("IDS_DLG_GANGSTORAGE_STOR_DOESNOT_OPEN");
    m_pLblTitle->SetCaption(closed);
    m_pLblTitle->SetTipsText(closed, true);
    m_pLblTips->SetCaption(std::u16string());
    UpdateTitle();
    UpdateTakeTips();
    UpdateLeaderButtons();
}

void PnlGangStorageArea::UpdateTitle()
{
    if (!Bound() || !g_pGangStorageDAO)
        return;
    const GANG_STORE_AREA_HEADER* record = g_pGangStorageDAO->GetAreaHeader(GetPageKey());
    if (!record)
        return;
    std::u16string title;
    // strnlen stops at the end of the array, so a title that fills szTitle without a terminating
    // zero is still read within bounds. A length of 0 selects the default title for an enabled
    // page and the closed text for a disabled one.
    const size_t length = strnlen(record->szTitle, sizeof(record->szTitle));
    if (length > 0)
        KyvUtf8ToWide(record->szTitle, length, title);
    else if (IsEnable())
        title = FormatKey("IDS_DLG_GANGSTORAGE_STOR_AREA_TITLE", m_nSide);
    else
        title = GetHUDString("IDS_DLG_GANGSTORAGE_STOR_DOESNOT_OPEN");
    m_pLblTitle->SetCaption(title);
    m_pLblTitle->SetTipsText(title, true);
}

void PnlGangStorageArea::UpdateTakeTips()
{
    if (!Bound())
        return;
    // Cleared first, so that each early return below leaves the tip blank instead of showing the
    // state of an earlier page or post.
    m_pLblTips->SetCaption(std::u16string());
    PlayerGang gang;
    const GANG_STORE_RIGHT* rights = PageRights(GetPageKey());
    // The tips follow the devotion; without it they show nothing.
    if (!IsEnable() || !rights || !ReadPlayerGang(gang) || gang.gangId == 0 || !gang.devotion)
        return;
    const GANG_STORE_RIGHT& right = rights[RightsRow(gang.post)];
    if (!RightAllows(right, gang.devotion)) {
        m_pLblTips->SetCaption(GetHUDString("IDS_DLG_GANGSTORAGE_STOR_TAKE_CANT"));
        AreaColor(m_pLblTips, kAreaColorCant);
    } else if (right.nValueB == 0) {
        // A daily value of 0 stands for no limit, not for nothing allowed, so it must be handled
        // before the remainder is worked out.
        m_pLblTips->SetCaption(GetHUDString("IDS_DLG_GANGSTORAGE_STOR_TAKE_NOLIMIT"));
        AreaColor(m_pLblTips, kAreaColorNoLimit);
    } else {
        // The subtraction is done in 64 bits so that it cannot overflow, and a negative result is
        // shown as 0. With a limit of 5 and a used quota of 7 the remainder is -2 and the tip is
        // given 0 and 5.
        const int64_t left = int64_t(right.nValueB) - int64_t(g_pGangStorageDAO->GetTakeQuota(GetPageKey()));
        m_pLblTips->SetCaption(
            FormatKey("IDS_DLG_GANGSTORAGE_STOR_TAKE_DAILY", int32_t(left > 0 ? left : 0), right.nValueB));
        AreaColor(m_pLblTips, kAreaColorDaily);
    }
}

// The places are emptied before the list is looked up, so a page without a list ends up blank.
// Emptying first also detaches the slot objects from m_Items, m_Equip and m_Instance before those
// are overwritten.
bool PnlGangStorageArea::FillItems(int32_t taken)
{
    if (!Bound())
        return false;
    EmptyPlaces();
    const std::vector<GANG_STORE_ITEM>* items = AreaItems(GetPageKey());
    if (!items)
        return false;
    for (const GANG_STORE_ITEM& record : *items) {
        // Items outside the page's places are not shown.
        const int32_t position = record.stItem.bySlot;
        // Valid places run from 0 to 34. The default of -1 for 'taken' excludes nothing further,
        // because negative positions are already skipped.
        if (position < 0 || position >= kPlaces || position == taken)
            continue;
        m_Items[position] = record.stItem;
        CSlotObject* object = nullptr;
        // The stated length is limited to the size of szText and, at each copy, also to the size
        // of the target struct. Neither the source nor the target can be overrun by a large
        // wTextLength.
        const size_t extra = std::min<size_t>(record.wTextLength, sizeof(record.szText));
        if (record.byFlag == kAreaClassEquip) {
            // Reset before the copy, because a block shorter than the struct would otherwise leave
            // bytes of the item shown here before.
            m_Equip[position] = TrumpDetail{};
            std::memcpy(static_cast<void*>(&m_Equip[position]), record.szText,
                        std::min(extra, sizeof(TrumpDetail)));
            object = CreateEquipSlotObject(&m_Items[position], &m_Equip[position]);
        } else if (record.byFlag == kAreaClassInstance) {
            m_Instance[position] = PartnerRecord{};
            std::memcpy(static_cast<void*>(&m_Instance[position]), record.szText,
                        std::min(extra, sizeof(PartnerRecord)));
            object = CreateItemInstanceSlotObject(&m_Instance[position], &m_Items[position]);
        } else {
            object = CreateItemSlotObject(&m_Items[position], 2);
        }
        // If no object could be created the place simply stays empty, and the remaining records
        // are still handled.
        if (object) {
            m_pPlaces[position]->SetObject(object);
            UpdateSlotUsableState(m_pPlaces[position], &m_Items[position]);
        }
    }
    return true;
}

CHUDSlot* PnlGangStorageArea::FindFreeSlot()
{
    if (!Bound() || !IsEnable())
        return nullptr;
    // The search starts at the selected place and wraps around, so the selection decides where a
    // free place is looked for first. With 33 selected the order is 33, 34, 0, 1 and so on up to
    // 32. Without a selection it starts at 0.
    const int32_t start = m_nSelected >= 0 && m_nSelected < kPlaces ? m_nSelected : 0;
    for (int32_t n = 0; n < kPlaces; ++n) {
        CHUDSlot* place = m_pPlaces[(start + n) % kPlaces];
        if (!place->GetObject())
            return place;
    }
    return nullptr;
}

void PnlGangStorageArea::OnPlaceClick(int32_t position)
{
    if (position < 0 || position >= kPlaces)
        return;
    // Must be read before the selection is cleared, as the clearing can reset m_nSelected. A click
    // on the place that was already selected stops after the clearing and so works as a toggle.
    const bool wasSelected = m_nSelected == position;
    if (g_pPnlGangStorage)
        g_pPnlGangStorage->ClearSelection();
    else
        m_nSelected = -1;
    if (wasSelected)
        return;
    m_nSelected = position;
    m_pPlaces[position]->SetSelected(true);
}

void PnlGangStorageArea::Rename()
{
    std::u16string text;
    // The page being renamed is the one shown when asked.
    const uint16_t page = GetPageKey();
    CHUDBoxOwner owner(this);
    const int32_t answer =
        CHUDInputBox::Show(text, GetHUDString("IDS_DLG_GANGSTORAGE_STOR_SET_TITLE_PROMPT"), std::u16string(),
                           kHUDMessageBoxOK | kHUDMessageBoxCancel, std::u16string(), kAreaTitleLength);
    // Any answer but OK drops the text, and so does an owner that is no longer shown once the box
    // returns. After that only the local page and text are used.
    if (answer != kHUDMessageBoxOK || !owner.Shown())
        return;
    SendTitle(page, text);
}

void PnlGangStorageArea::TakeAll()
{
    // The key is remembered apart from the shown area, so the run stays with its page when another
    // area is selected. The member is 32 bits wide, which keeps -1 distinct from every 16-bit page
    // key.
    m_nTakeAllKey = GetPageKey();
    TakeNext();
}

void PnlGangStorageArea::TakeNext(int32_t taken)
{
    if (m_nTakeAllKey == -1)
        return;
    const std::vector<GANG_STORE_ITEM>* items = AreaItems(uint16_t(m_nTakeAllKey));
    if (!items)
        return;
    // The list may still hold the item that was just given, so asking for the first entry could
    // request it twice. With items at 3 and 7 and 3 just taken, 7 is requested next.
    const auto next = std::find_if(items->begin(), items->end(),
                                   [taken](const GANG_STORE_ITEM& item) { return item.stItem.bySlot != taken; });
    // Nothing is left except perhaps the item just taken, so the run ends here and later withdraw
    // responses no longer continue it.
    if (next == items->end()) {
        m_nTakeAllKey = -1;
        return;
    }
    // Exactly one request is sent per call. The next one waits for the withdraw response, which
    // calls this method again with the place that was emptied.
    SendOperation(kOpTakeItem, uint16_t(m_nTakeAllKey), next->stItem.bySlot, 0);
}

bool PnlGangStorageArea::CanTakeFromPage(uint16_t pageKey)
{
    PlayerGang gang;
    const GANG_STORE_RIGHT* rights = PageRights(pageKey);
    if (!rights || !ReadPlayerGang(gang) || gang.gangId == 0)
        return false;
    // Post 1 passes without a look at its rights row or devotion, but only after the checks above:
    // without a rights record or a gang even this post is refused.
    if (gang.post == 1)
        return true;
    return RightAllows(rights[RightsRow(gang.post)], gang.devotion);
}

uint32_t PnlGangStorageArea::OnEvent(uint32_t eventId, IMessageReader* reader)
{
    if (!Bound())
        return 1;
    // The key is area * 256 + side, so area 2 and side 1 give 513. Messages that carry a key are
    // compared with it, which keeps the two pages from reacting to each other's data.
    const uint16_t key = GetPageKey();
    switch (eventId) {
    case INLMSG_GANGSTOR_HEADER_NOTIFY:
    case INLMSG_GANGSTOR_OP_RESPONSE_AREA_OPEN:
        UpdateEnable();
        return 1;
    case INLMSG_GANGSTOR_AREA_INIT:
        if (reader && reader->ReadBits(16) == key) {
            FillItems();
            RefreshTexts();
        }
        return 1;
    case INLMSG_GANGSTOR_AREA_ITEM_UPDATE:
        FillItems();
        return 1;
    case INLMSG_GANGSTOR_OP_RESPONSE_TITLE_UP:
        if (reader && reader->ReadBits(16) == key)
            UpdateTitle();
        return 1;
    case INLMSG_GANGSTOR_OP_RESPONSE_ITEM_AUTH_UPDATE:
        if (reader && reader->ReadBits(8) == 1)
            UpdateTakeTips();
        return 1;
    case INLMSG_GANGSTOR_OP_RESPONSE_WITHDRAW_ITEM: {
        if (!reader)
            return 1;
        // The fields have to be read in this order: 16 bits of page key, 32 bits of position, then
        // 8 bits of result. The position is compared unsigned with kPlaces, so 34 is kept while 35
        // and above become -1, meaning no place.
        const uint32_t pageKey = reader->ReadBits(16);
        const uint32_t position = reader->ReadBits(32);
        // A refused take ends a running take-all, whichever page it was for, so the same request
        // is not repeated.
        if (reader->ReadBits(8) != 1) {
            m_nTakeAllKey = -1;
            return 1;
        }
        // The spec lets the item go after this notice.
        const int32_t taken = position < uint32_t(kPlaces) ? int32_t(position) : -1;
        if (pageKey == key)
            FillItems(taken);
        // Compared with the page of the message and not with the shown one, so a take-all goes on
        // after the player has switched to another area.
        if (m_nTakeAllKey != -1 && uint32_t(m_nTakeAllKey) == pageKey)
            TakeNext(taken);
        UpdateTakeTips();
        return 1;
    }
    case INLMSG_GANGSTOR_QUOTA_NOTIFY:
    case INLMSG_GUILD_STORE_CHAR_ITEM_QUOTA_UPDATE:
        UpdateTakeTips();
        return 1;
    // The post selects the rights row and decides who is the leader, so both the tips and the
    // buttons have to be worked out again.
    case kAreaEventPostUpdate:
        UpdateTakeTips();
        UpdateLeaderButtons();
        return 1;
    default:
        return 0;
    }
}
