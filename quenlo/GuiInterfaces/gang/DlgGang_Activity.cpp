/*
 * Shows the gang's activities as list rows and keeps them in step with server events. A list
 * notification copies the states from g_pGangSpec into m_States, and Rebuild makes one pooled row
 * for each entry. The rows hold pointers into that copy, so they must be emptied before it
 * changes. Events are registered at the end of OnInitDialog, after the child controls have been
 * found, so OnEvent can use the date label without a check.
 */
#include "DlgGang_Activity.h"

#include "CharData.h"
#include "Datalayer.h"
#include "DialogFactory.h"
#include "DlgActivityInfo.h"
#include "DlgGang_Dispatch.h"
#include "GangMemberList.h"
#include "GangSpec.h"
#include "GuiTextFormats.h"
#include "HUDButton.h"
#include "HUDLabel.h"
#include "HUDListView.h"
#include "HUDRichLabel.h"
#include "InlMsg.h"
#include "ServerObjectMgr.h"
#include "ShellMessages.h"
#include "SpecPointers.h"
#include "iltmessage.h"

namespace {

constexpr int32_t kActivityEventClick = 107;
constexpr uint32_t kActivityPostChanged = 801;

// One table drives both Register and Unregister, so an event added here is also released in the
// destructor.
const uint32_t kActivityEvents[] = {INLMSG_S2C_PLAYER_LOGIN, INLMSG_S2C_PLAYER_LOGOUT, INLMSG_NETLAGINFO,
                                    INLMSG_ACTIVITY_ENROLL_REPONSE, INLMSG_NOTIFY_GUILD_ACT_LIST,
                                    kActivityPostChanged};

} // namespace

DlgGang_Activity::DlgGang_Activity(CHUDContainer* parent, int32_t id, const HUD_RECT& rect)
    : CHUDDialog(parent, id, rect)
{
    ClaimWindowGlobal(g_pDlgGangActivity, this);
}

DlgGang_Activity::~DlgGang_Activity()
{
    // Cleared only while it still points here, so destroying an older dialog does not drop a newer
    // one that has claimed the global.
    if (g_pDlgGangActivity == this)
        g_pDlgGangActivity = nullptr;
    if (Datalayer* events = Datalayer::FindInstance())
        for (uint32_t eventId : kActivityEvents)
            events->Unregister(eventId, this);
    // The row panels go with the list's rows window; none keeps an entry.
    for (PnlActivityAssistantItem* row : m_Rows.GetAllRows())
        row->Reset();
}

int DlgGang_Activity::OnInitDialog()
{
    m_pBtnDispatch = dynamic_cast<CHUDButton*>(FindChildByName("DlgGang_Activity_BtnDispatch"));
    m_pLblDate = dynamic_cast<CHUDLabel*>(FindChildByName("DlgGang_Activity_LblDate"));
    m_pRblDesc = dynamic_cast<CHUDRichLabel*>(FindChildByName("DlgGang_Activity_RblDesc"));
    m_pLstvList = dynamic_cast<CHUDListView*>(FindChildByName("DlgGang_Activity_LstvList"));
    m_pBtnHelp = dynamic_cast<CHUDButton*>(FindChildByName("DlgGang_Activity_BtnHelp"));
    m_pBtnClose = dynamic_cast<CHUDButton*>(FindChildByName("DlgGang_Activity_BtnClose"));
    // A missing control fails the set-up before a handler or event is registered.
    if (!m_pBtnDispatch || !m_pLblDate || !m_pRblDesc || !m_pLstvList || !m_pBtnHelp || !m_pBtnClose)
        return 0;
    // The global is looked up at click time, so the dispatch window may be created after this one.
    // Without it the click does nothing.
    m_pBtnDispatch->AddEventHandler(this, kActivityEventClick, [](CHUDMessage*) {
        if (g_pDlgGangDispatch)
            g_pDlgGangDispatch->RequestReleaseList();
    });
    m_pBtnHelp->AddEventHandler(this, kActivityEventClick, [this](CHUDMessage*) { gangwindows::ShowHelp(this); });
    m_pBtnClose->AddEventHandler(this, kActivityEventClick, [this](CHUDMessage*) { Show(false); });
    Datalayer* events = Datalayer::GetInstance();
    for (uint32_t eventId : kActivityEvents)
        events->Register(eventId, NewDatalayerCallback(this, &DlgGang_Activity::OnEvent));
    return 1;
}

// The button works only while the gang data exists and the player holds post 1. It is worked out
// again on each show and whenever event 801 arrives.
void DlgGang_Activity::EnableDispatch()
{
    if (m_pBtnDispatch)
        m_pBtnDispatch->Enable(g_pGangSpec && g_pGangSpec->IsPlayerGuildPost(1));
}

void DlgGang_Activity::OnShow()
{
    EnableDispatch();
}

void DlgGang_Activity::OnHide()
{
    CHUDDialog::OnHide();
    if (g_pDlgGangDispatch && g_pDlgGangDispatch->IsVisible())
        g_pDlgGangDispatch->Show(false);
    // The info window closes along with this one only in mode 1; in another mode it stays open.
    if (g_pDlgActivityInfo && g_pDlgActivityInfo->IsVisible() && g_pDlgActivityInfo->GetMode() == 1)
        g_pDlgActivityInfo->Show(false);
}

// Sends nothing while the player's own character data is not there yet.
void DlgGang_Activity::RequestActivityList()
{
    const CHAR_DATA* own = g_pServerObjectMgr ? g_pServerObjectMgr->GetPlayerCharData() : nullptr;
    if (own)
        CShellRequest(INLMSG_GUILD_ACT_LIST).U32(own->GetCharId()).ToServer(0);
}

// Starts by emptying the list, so repeated calls do not add an activity twice.
void DlgGang_Activity::Rebuild()
{
    m_Rows.Clear(m_pLstvList);
    if (!m_pLstvList)
        return;
    for (const ActivityEntry& entry : m_States) {
        PnlActivityAssistantItem* row = m_Rows.Take(m_pLstvList);
        // When the pool gives no row, the rebuild stops and the rows added so far stay.
        if (!row)
            return;
        row->Reset();
        row->Show(true);
        // Inserting at the current row count appends, which keeps the order of m_States.
        m_pLstvList->InsertItem(m_pLstvList->GetRowCount(), 0, row, 0, 0);
        // The duration is the entry's word 8.
        row->SetTimeSpan(entry.nStartTime, entry.nStartTime + entry.nValue2);
        row->AddActivity(&entry);
    }
}

uint32_t DlgGang_Activity::OnEvent(uint32_t eventId, IMessageReader* reader)
{
    switch (eventId) {
    case INLMSG_S2C_PLAYER_LOGIN:
        RequestActivityList();
        Show(false);
        return 1;
    case INLMSG_S2C_PLAYER_LOGOUT:
        m_Rows.Clear(m_pLstvList);
        m_States.clear();
        Show(false);
        return 1;
    case INLMSG_NETLAGINFO: {
        if (!reader)
            return 1;
        // The first word of the message is skipped; the second is the time shown. Both reads are
        // needed, in this order.
        reader->ReadBits(32);
        const int32_t time = int32_t(reader->ReadBits(32));
        std::u16string text;
        FormatDateMDHM(text, time);
        m_pLblDate->SetCaption(text);
        return 1;
    }
    case INLMSG_ACTIVITY_ENROLL_REPONSE:
        if (reader) {
            reader->ReadBits(32);
            reader->ReadBits(32);
        }
        return 1;
    case INLMSG_NOTIFY_GUILD_ACT_LIST:
        // The rows point into the copy: they are emptied before it changes.
        m_Rows.Clear(m_pLstvList);
        // Without gang data the copy becomes empty, and Rebuild then leaves an empty list.
        m_States = g_pGangSpec ? g_pGangSpec->GetActivityStates() : std::vector<ActivityEntry>();
        Rebuild();
        return 1;
    case kActivityPostChanged:
        EnableDispatch();
        return 1;
    default:
        return 0;
    }
}
