/*
 * Runs the storage tab: it binds the controls of the layout, keeps two page panels on one chosen
 * area and turns button presses and dropped items into storehouse requests. The checked tab is the
 * one record of the current area, and the methods read it again through GetSelectedArea instead of
 * keeping a copy. Page rights and contents come from g_pGangStorageDAO, while datalayer events
 * tell the panel when to redraw tabs, buttons and the count. OnCreate must make both pages before
 * OnInitPanel runs, because binding takes the places from them. Until the last place is bound, the
 * refresh methods return without doing anything.
 */
#include "PnlGangStorage_.h"

#include <DataRecords.h>

#include "BagItemActions.h"
#include "CharSelRecords.h"
#include "DataTemplate.h"
#include "Datalayer.h"
#include "DialogFactory.h"
#include "DlgGangStorage.h"
#include "GameActions.h"
#include "GangStorageDAO.h"
#include "GuiTextFormats.h"
#include "HUDBoxOwner.h"
#include "HUDButton.h"
#include "HUDLabel.h"
#include "HUDMessage.h"
#include "HUDMessageBox.h"
#include "HUDRadioButton.h"
#include "HUDSlot.h"
#include "InlMsg.h"
#include "PnlGangStorageArea.h"
#include "SpecPointers.h"
#include "utlCommon.h"

namespace {

constexpr int32_t kStorEventClick = 107;
constexpr int32_t kStorEventCheck = 109;
constexpr uint32_t kStorEventPostUpdate = CHAR_DATA::UpdateEventOf(offsetof(CHAR_DATA, nGangPost));
// The constructor and the destructor both walk this array, so an event added here is registered
// and unregistered together. It also needs a case in OnEvent, which otherwise returns 0 for it.
const uint32_t kStorEvents[] = {kStorEventPostUpdate,           INLMSG_GANGSTOR_HEADER_NOTIFY,
                                INLMSG_GANGSTOR_OP_RESPONSE_AREA_OPEN, INLMSG_GANGSTOR_AREA_INIT,
                                INLMSG_GANGSTOR_AREA_ITEM_UPDATE,      INLMSG_GANGSTOR_OP_RESPONSE_WITHDRAW_ITEM};

} // namespace

using namespace gang_storage;

PnlGangStorage_::PnlGangStorage_(CHUDContainer* parent) : CHUDPanel(parent)
{
    ClaimWindowGlobal(g_pPnlGangStorage, this);
    Datalayer* events = Datalayer::GetInstance();
    for (uint32_t eventId : kStorEvents)
        events->Register(eventId, NewDatalayerCallback(this, &PnlGangStorage_::OnEvent));
}

PnlGangStorage_::~PnlGangStorage_()
{
    // The global is cleared only while it still points to this panel, so destroying an old
    // instance leaves the claim of a newer one alone.
    if (g_pPnlGangStorage == this)
        g_pPnlGangStorage = nullptr;
    if (Datalayer* events = Datalayer::FindInstance())
        for (uint32_t eventId : kStorEvents)
            events->Unregister(eventId, this);
}

int PnlGangStorage_::OnCreate()
{
    // Both pages use the same layout file and differ by the last argument, 0 for left and 1 for
    // right. A page that cannot be made returns 0 and fails the creation, so OnInitPanel can use
    // both pointers without testing them.
    m_pLeft = CreatePanel<PnlGangStorageArea>(this, "DlgGangStorage_Piece.xml", 0);
    if (!m_pLeft)
        return 0;
    m_pRight = CreatePanel<PnlGangStorageArea>(this, "DlgGangStorage_Piece.xml", 1);
    return m_pRight ? CHUDPanel::OnCreate() : 0;
}

int PnlGangStorage_::OnInitPanel()
{
    auto find = [this](const char* name) { return FindChildByName(name); };
    m_pLblCount = dynamic_cast<CHUDLabel*>(find("DlgGangStorage_Stor_LblCount"));
    m_pLeftHolder = find("DlgGangStorage_Stor_BnkLeftPlaceHolder");
    m_pRightHolder = find("DlgGangStorage_Stor_BnkRightPlaceHolder");
    const struct {
        const CHUDWindow* window;
        const char* member;
        int line;
    } binds[] = {{m_pLblCount, "m_pLblCount", __LINE__},
                 {m_pLeftHolder, "m_pLeftPlaceHolder", __LINE__},
                 {m_pRightHolder, "m_pRightPlaceHolder", __LINE__}};
    for (const auto& bind : binds)
        if (!bind.window) {
            LogLoadControlFailed(bind.member, "PnlGangStorage_.cpp", bind.line);
            return 0;
        }
    // The name pattern is filled with 0 to 6, giving one control for each area. The array index is
    // later used as the area number, so the numbering in the layout must match the areas.
    CHUDWindow* tabs[kAreas] = {};
    if (!LoadControlArray(this, tabs, "DlgGangStorage_Stor_Rad%d", 0, kAreas - 1))
        return 0;
    for (int32_t i = 0; i < kAreas; ++i)
        if (!(m_pRadAreas[i] = dynamic_cast<CHUDRadioButton*>(tabs[i]))) {
            LogLoadControlFailed("m_pRadAreas", "PnlGangStorage_.cpp", __LINE__);
            return 0;
        }
    m_pBtnOpenLeft = dynamic_cast<CHUDButton*>(find("DlgGangStorage_Stor_BtnOpenLeft"));
    m_pBtnOpenRight = dynamic_cast<CHUDButton*>(find("DlgGangStorage_Stor_BtnOpenRight"));
    m_pFrm = find("DlgGangStorage_Stor_Frm");
    const struct {
        const CHUDWindow* window;
        const char* member;
        int line;
    } more[] = {{m_pBtnOpenLeft, "m_pBtnOpenLeft", __LINE__},
                {m_pBtnOpenRight, "m_pBtnOpenRight", __LINE__},
                {m_pFrm, "m_pFrm", __LINE__}};
    for (const auto& bind : more)
        if (!bind.window) {
            LogLoadControlFailed(bind.member, "PnlGangStorage_.cpp", bind.line);
            return 0;
        }
    // The tabs share one handler that does not say which of them changed; SelectArea finds the
    // checked one itself.
    for (CHUDRadioButton* tab : m_pRadAreas)
        tab->AddEventHandler(this, kStorEventCheck, [this](CHUDMessage*) { SelectArea(); });
    m_pBtnOpenLeft->AddEventHandler(this, kStorEventClick, [this](CHUDMessage*) { OpenPage(0); });
    m_pBtnOpenRight->AddEventHandler(this, kStorEventClick, [this](CHUDMessage*) { OpenPage(1); });
    m_pLeft->SetPos(m_pLeftHolder->GetPos());
    m_pRight->SetPos(m_pRightHolder->GetPos());
    SendChildToBack(m_pFrm);
    // The two pages are joined into one flat list: the left page fills 0 to 34 and the right page
    // 35 to 69. Entry 69 is written last, and Bound() tests exactly that entry, so this loop has
    // to stay the final step of the binding.
    for (int32_t i = 0; i < PnlGangStorageArea::kPlaces; ++i) {
        m_pPlaces[i] = m_pLeft->GetPlace(i);
        m_pPlaces[PnlGangStorageArea::kPlaces + i] = m_pRight->GetPlace(i);
    }
    return 1;
}

void PnlGangStorage_::OnPanelShow()
{
    CHUDPanel::OnPanelShow();
    UpdateAreaTabs();
}

void PnlGangStorage_::Reset()
{
    if (!Bound())
        return;
    m_pRadAreas[0]->SetCheck(1);
    // Called directly, so the pages are refreshed even if the first tab was already checked.
    SelectArea();
    UpdateAreaTabs();
}

int32_t PnlGangStorage_::GetSelectedArea() const
{
    for (int32_t i = 0; i < kAreas; ++i)
        if (m_pRadAreas[i] && m_pRadAreas[i]->GetCheck())
            return i;
    return 0;
}

void PnlGangStorage_::SelectArea()
{
    if (!Bound())
        return;
    const int32_t area = GetSelectedArea();
    // The selection goes before the pages change area, otherwise a place chosen in the old area
    // would stay marked in the new one.
    ClearSelection();
    for (PnlGangStorageArea* page : {m_pLeft, m_pRight}) {
        page->SetArea(area);
        page->Refresh();
    }
    UpdateOpenButtons();
    UpdateCount();
}

void PnlGangStorage_::UpdateAreaTabs()
{
    if (!Bound())
        return;
    // Without storehouse data every tab is disabled.
    for (int32_t i = 0; i < kAreas; ++i)
        m_pRadAreas[i]->Enable(g_pGangStorageDAO && g_pGangStorageDAO->IsAreaOpen(i));
}

void PnlGangStorage_::UpdateOpenButtons()
{
    if (!Bound())
        return;
    // A side whose right stays 0 counts as closed and shows its open button. Members other than
    // the leader see the button too, but disabled.
    int left = 0;
    int right = 0;
    if (g_pGangStorageDAO)
        g_pGangStorageDAO->GetAreaRights(GetSelectedArea(), left, right);
    const bool leader = IsGangLeader();
    m_pBtnOpenLeft->Show(!left);
    m_pBtnOpenLeft->Enable(leader);
    m_pBtnOpenRight->Show(!right);
    m_pBtnOpenRight->Enable(leader);
}

void PnlGangStorage_::UpdateCount()
{
    if (!Bound())
        return;
    const int32_t area = GetSelectedArea();
    int open[2] = {0, 0};
    if (g_pGangStorageDAO)
        g_pGangStorageDAO->GetAreaRights(area, open[0], open[1]);
    int32_t capacity = 0;
    int32_t used = 0;
    // Only open pages count. With the left page open and holding 10 items and the right one
    // closed, the capacity is 35 and the caption gets 25 and 35. The DAO pointer needs no test
    // here, since a side can be open only if the DAO set it above.
    for (int32_t side = 0; side < 2; ++side) {
        if (!open[side])
            continue;
        capacity += PnlGangStorageArea::kPlaces;
        if (const std::vector<GANG_STORE_ITEM>* items = g_pGangStorageDAO->GetAreaItems(PageKey(area, side)))
            used += int32_t(items->size());
    }
    m_pLblCount->SetCaption(FormatKey("IDS_DLG_GANGSTORAGE_STOR_LBLCOUNT", capacity - used, capacity));
}

void PnlGangStorage_::ClearSelection()
{
    // The mark is kept in two places, on each slot and as an index in each page, and both are
    // reset. The null tests let this run before the controls are bound.
    for (CHUDSlot* place : m_pPlaces)
        if (place)
            place->SetSelected(false);
    if (m_pLeft)
        m_pLeft->SetSelected(-1);
    if (m_pRight)
        m_pRight->SetSelected(-1);
}

void PnlGangStorage_::OpenPage(int32_t side)
{
    const int32_t area = GetSelectedArea();
    // Fee records are numbered two to an area, left before right: the right page of area 3 is
    // record 3 * 2 + 1 = 7. Without a record nothing is asked or sent.
    const OpenSlotsCost* fee =
        g_pDataTemplate ? g_pDataTemplate->GetOpenSlotsCost(int32_t(kContainer), area * 2 + side) : nullptr;
    if (!fee)
        return;
    const std::u16string text =
        FormatKey("IDS_DLG_GANGSTORAGE_STOR_AREAOPEN_FEE", FormatMoney(int64_t(fee->iCost), false, 0));
    CHUDBoxOwner owner(this);
    if (CHUDMessageBox::Show(text, std::u16string(), kHUDMessageBoxOK | kHUDMessageBoxCancel) != kHUDMessageBoxOK ||
        !owner.Shown())
        return;
    // The area was read before the box opened, so the request names the page whose fee was shown,
    // even if another tab was chosen meanwhile.
    SendOperation(kOpOpenPage, PageKey(area, side));
}

void PnlGangStorage_::DepositFromPackage(CHUDSlot* packageSlot, CHUDSlot* target)
{
    if (!packageSlot || !target)
        return;
    // The flat index gives both the page and the place: index 40 is side 1, place 40 % 35 = 5. A
    // slot that is not one of this panel's places leaves the index at -1 and nothing is sent.
    int32_t index = -1;
    for (int32_t i = 0; i < kPlaces; ++i)
        if (m_pPlaces[i] == target) {
            index = i;
            break;
        }
    if (index < 0)
        return;
    const int32_t side = index < PnlGangStorageArea::kPlaces ? 0 : 1;
    SendOperation(kOpDepositItem, PageKey(GetSelectedArea(), side), uint32_t(GetSlotIndex(packageSlot)),
                  uint32_t(index % PnlGangStorageArea::kPlaces));
}

CHUDSlot* PnlGangStorage_::FindDepositSlot()
{
    if (!Bound())
        return nullptr;
    const int32_t selectedRight = m_pRight->GetSelected();
    CHUDSlot* left = m_pLeft->FindFreeSlot();
    CHUDSlot* right = m_pRight->FindFreeSlot();
    // The right page is preferred only when a place is selected there and its free slot is at or
    // after it. With place 10 selected, free slot 12 is taken, while free slot 4 sends the item to
    // the left page. If the left page has no free slot, the right one is used anyway.
    if (selectedRight != -1 && right && GetSlotIndex(right) >= selectedRight)
        return right;
    return left ? left : right;
}

uint32_t PnlGangStorage_::OnEvent(uint32_t eventId, IMessageReader*)
{
    switch (eventId) {
    case INLMSG_GANGSTOR_HEADER_NOTIFY:
    case INLMSG_GANGSTOR_OP_RESPONSE_AREA_OPEN:
        UpdateAreaTabs();
        UpdateOpenButtons();
        UpdateCount();
        return 1;
    case INLMSG_GANGSTOR_AREA_INIT:
    case INLMSG_GANGSTOR_AREA_ITEM_UPDATE:
    case INLMSG_GANGSTOR_OP_RESPONSE_WITHDRAW_ITEM:
        UpdateCount();
        return 1;
    case kStorEventPostUpdate:
        return 1;
    default:
        return 0;
    }
}
