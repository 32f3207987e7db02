/*
 * Shows the server's revenge records as list rows and turns a click on a row's transport button
 * into a transmit request. Messages arrive in OnEvent: a list message rebuilds the rows from
 * g_pDAOPVPRevenge, a notify message adds the newest record, and a lag message supplies the server
 * time by which rows expire. A transport click parks the record id in m_nPendingRecord, then sends
 * it at once or after the player confirms the cost. OnInitDialog has to bind the list, the model
 * buttons and the timer label before rows can be built.
 */
#include "DlgPVPRevenge.h"

#include <cstring>
#include <string>

#include "CharData.h"
#include "DAOPVPRevenge.h"
#include "Datalayer.h"
#include "DialogFactory.h"
#include "DlgGuideSystem.h"
#include "GuiTextFormats.h"
#include "CharSelRecords.h"
#include "DlgPlayerHint.h"
#include "ClientHUDBinding.h"
#include "HUDWindowManager.h"
#include "HUDButton.h"
#include "HUDLVItem.h"
#include "HUDLabel.h"
#include "HUDListView.h"
#include "HUDMessage.h"
#include "HUDStringTable.h"
#include "HUDTimerLabel.h"
#include "InlMsg.h"
#include "KyvFormat.h"
#include "KyvText.h"
#include "ListSortOrders.h"
#include "ServerObjectMgr.h"
#include "ShellMessages.h"
#include "SpecPointers.h"
#include "TKyvMessageBox.h"
#include "iltmessage.h"

namespace {

constexpr int32_t kRevengeEventClick = 107;
constexpr int32_t kRevengeKeyEscape = 27;
constexpr uint32_t kRevengeCellFormat = 0x908;
// The change of the gang post in the character data.
constexpr uint32_t kRevengeEventGangPost = CHAR_DATA::UpdateEventOf(offsetof(CHAR_DATA, nGangPost));
constexpr int32_t kRevengeCostCurrency = 3;

// The constructor registers and the destructor unregisters from this one table, so the two cannot
// drift apart. An id added here also needs a case in OnEvent, which returns 0 for ids it does not
// know.
const uint32_t kRevengeEvents[] = {INLMSG_PVP_REVENGE_TELEPORT_LIST, INLMSG_PVP_REVENGE_TELEPORT_NOTIFY,
                                   INLMSG_PVP_REVENGE_TELEPORT_RES,  INLMSG_NETLAGINFO,
                                   kRevengeEventGangPost,             INLMSG_S2C_PLAYER_LOGOUT,
                                   INLMSG_S2C_PLAYER_LOGIN};

std::u16string RevengeName(const char* text, size_t size)
{
    std::u16string wide;
    // strnlen stops at the end of the array, so a name that fills its field without a terminating
    // zero is still read within bounds.
    MultiByteToWide(std::string(text, strnlen(text, size)).c_str(), wide, true);
    return wide;
}

bool RevengeHasBits(IMessageReader* reader, uint32_t bits)
{
    // The position is compared with the size first, because a reader already past its end would
    // otherwise make the subtraction wrap or go negative. With a size of 96 and a position of 32,
    // a request for 64 bits passes and one for 65 fails.
    return reader && reader->Size() >= reader->Tell() && reader->Size() - reader->Tell() >= bits;
}

// Posts 1 and 2 lead the gang, 7 to 14 are its elites: they go without
// being asked for the cost.
bool RevengeGoesAtOnce()
{
    // Without a character record the answer is false, so the player gets the cost prompt rather
    // than an immediate transport.
    const CHAR_DATA* record = g_pServerObjectMgr ? g_pServerObjectMgr->GetPlayerCharData() : nullptr;
    if (!record)
        return false;
    const uint32_t post = record->nGangPost;
    return post == 1 || post == 2 || (post >= 7 && post <= 14);
}

// Builds a row's button from one of the dialog's own buttons, taking its size and styles, so the
// look of the row buttons is set in the layout. The parent is the list's rows window; the caption
// comes from the string table and not from the model.
CHUDButton* CopyRevengeButton(CHUDListView* list, CHUDButton* model, const char* captionKey)
{
    auto* button = new CHUDButton(list->GetRowsWindow(), -1,
                                  HUD_RECT(0, 0, model->GetSize().width, model->GetSize().height));
    button->SetBGStyle(model->GetBGStyle());
    button->SetColorStyle(model->GetColorStyle());
    button->SetSplitStyle(model->GetSplitStyle());
    button->SetFontStyle(model->GetFontStyle());
    std::u16string caption;
    FormatW(caption, u"%s", GetHUDString(captionKey).c_str());
    button->SetCaption(caption);
    return button;
}

} // namespace

DlgPVPRevenge::DlgPVPRevenge() : CHUDDialog(nullptr, -1, HUD_RECT())
{
    ClaimWindowGlobal(g_pDlgPVPRevenge, this);
    Datalayer* events = Datalayer::GetInstance();
    for (uint32_t eventId : kRevengeEvents)
        events->Register(eventId, NewDatalayerCallback(this, &DlgPVPRevenge::OnEvent));
}

DlgPVPRevenge::~DlgPVPRevenge()
{
    // Cleared only while it still points here, so destroying an older dialog leaves the pointer of
    // a newer one alone.
    if (g_pDlgPVPRevenge == this)
        g_pDlgPVPRevenge = nullptr;
    // FindInstance is tested for null, unlike GetInstance in the constructor, and the callbacks
    // bound to this object are taken out before it goes away.
    if (Datalayer* events = Datalayer::FindInstance())
        for (uint32_t eventId : kRevengeEvents)
            events->Unregister(eventId, this);
}

int DlgPVPRevenge::OnInitDialog()
{
    // The casts give null both for a name that is not in the layout and for a control of another
    // type. The table below turns either case into a logged failure and a return of 0, so the code
    // after it can use the six pointers unchecked.
    m_pLstRevengeRecord = dynamic_cast<CHUDListView*>(GetChildByName("DlgPVPRevenge_Lstv"));
    m_pBtnTransmit = dynamic_cast<CHUDButton*>(GetChildByName("DlgPVPRevenge_BtnTransport"));
    m_pBtnObserver = dynamic_cast<CHUDButton*>(GetChildByName("DlgPVPRevenge_Btn"));
    m_pBtnHelp = dynamic_cast<CHUDButton*>(GetChildByName("DlgPVPRevenge_BtnHelp"));
    m_pBtnClose = dynamic_cast<CHUDButton*>(GetChildByName("DlgPVPRevenge_BtnClose"));
    m_pLblCD = dynamic_cast<CHUDTimerLabel*>(GetChildByName("DlgPVPRevenge_LblCD"));
    const struct {
        CHUDWindow* window;
        const char* member;
        int line;
    } binds[] = {{m_pLstRevengeRecord, "m_ui.m_pLstRevengeRecord", __LINE__},
                 {m_pBtnTransmit, "m_ui.m_pBtnTransmit", __LINE__},
                 {m_pBtnObserver, "m_ui.m_pBtnObserver", __LINE__},
                 {m_pBtnHelp, "m_ui.m_pBtnHelp", __LINE__},
                 {m_pBtnClose, "m_ui.m_pBtnClose", __LINE__},
                 {m_pLblCD, "m_ui.m_pLblCD", __LINE__}};
    for (const auto& bind : binds)
        if (!bind.window) {
            LogLoadControlFailed(bind.member, "DlgPVPRevenge", bind.line);
            return 0;
        }
    // RebuildRows and AddNewestRow both sort by this column, so its order function has to be in
    // place before the first rows arrive.
    m_pLstRevengeRecord->SetColumnSortFunc(kColumnTime, RevengeListOrders[kColumnTime]);
    m_pBtnHelp->AddEventHandler(this, kRevengeEventClick, [this](CHUDMessage*) {
        int32_t topic = 0;
        // Help opens only when the layout carries a HelpID property; otherwise the click does
        // nothing.
        if (GetProperties().GetInt("HelpID", topic))
            ShowGuideBookHelp(topic);
    });
    m_pBtnClose->AddEventHandler(this, kRevengeEventClick, [this](CHUDMessage*) { Show(false); });
    m_pLblCD->SetFormatText(GetHUDString("IDS_DLG_PVPREVENGE_VALID"));
    m_pLblCD->Show(false);
    Show(false);
    return 1;
}

void DlgPVPRevenge::OnShow()
{
    // Showing only refreshes the buttons: no sound, no shown event.
    RefreshTransportButtons();
}

void DlgPVPRevenge::OnKeyDown(CHUDKeyMessage* message)
{
    if (message && message->m_Key == kRevengeKeyEscape) {
        Show(false);
        // Names this dialog as the handler of the key, and the base class does not get to see it.
        message->m_pHandler = this;
        return;
    }
    CHUDDialog::OnKeyDown(message);
}

// The index is the current display position, so it goes stale after a sort, an insertion or a
// deletion. Null comes back when the list is unbound, the cell is missing or the cell holds no
// button.
CHUDButton* DlgPVPRevenge::GetTransportButton(int32_t rowIndex) const
{
    CHUDLVItem* cell = m_pLstRevengeRecord ? m_pLstRevengeRecord->GetItemAt(rowIndex, kColumnTransport) : nullptr;
    return cell ? dynamic_cast<CHUDButton*>(cell->GetWindow()) : nullptr;
}

CHUDButton* DlgPVPRevenge::GetViewButton(int32_t rowIndex) const
{
    CHUDLVItem* cell = m_pLstRevengeRecord ? m_pLstRevengeRecord->GetItemAt(rowIndex, 1) : nullptr;
    return cell ? dynamic_cast<CHUDButton*>(cell->GetWindow()) : nullptr;
}

// Appends one row of seven cells, columns 0 to 6, without sorting; the callers sort afterwards.
// The data of the time cell and of the transport cell matter beyond display: the first decides
// expiry and which row is oldest, the second is how a row is found by its record id.
void DlgPVPRevenge::AddRow(const PvpRevengeEntry& entry)
{
    CHUDListView* list = m_pLstRevengeRecord;
    // Row ids keep counting up across rebuilds and are not reused, so a new row cannot share an id
    // with one deleted earlier.
    const int32_t rowId = m_nNextRowId++;
    // A cell's value is its control's window data, which the list's order
    // reads.
    auto label = [list](int32_t column, const std::u16string& text, uint32_t value) {
        CHUDLabel* cell = list->CreateCellLabel(column, text, kRevengeCellFormat);
        cell->SetWindowData(value);
        return cell;
    };
    const std::u16string second = RevengeName(entry.szSecondName, sizeof(entry.szSecondName));
    list->InsertItem(rowId, 0, label(0, RevengeName(entry.szFirstName, sizeof(entry.szFirstName)), entry.nFirstId), 0, entry.nFirstId);

    CHUDButton* view = CopyRevengeButton(list, m_pBtnObserver, "IDS_DLG_RANK_OBSERVER");
    // The handler outlives the entry reference, so it captures its own copy of the name. An empty
    // name makes the click do nothing.
    std::string secondName(entry.szSecondName, strnlen(entry.szSecondName, sizeof(entry.szSecondName)));
    view->SetWindowName(secondName.c_str());
    view->AddEventHandler(this, kRevengeEventClick, [secondName](CHUDMessage*) {
        if (!secondName.empty())
            RequestViewPlayer(secondName.c_str());
    });
    list->InsertItem(rowId, 1, view, 0, 0);
    list->InsertItem(rowId, 2, label(2, second, entry.nSecondId), 0, entry.nSecondId);
    list->InsertItem(rowId, 3, label(3, RevengeName(entry.szThirdName, sizeof(entry.szThirdName)), entry.nThirdId), 0, entry.nThirdId);
    std::u16string when;
    FormatDateTime(when, int32_t(entry.nTime));
    list->InsertItem(rowId, 4, label(4, when, entry.nTime), 0, entry.nTime);
    std::u16string line;
    FormatW(line, GetHUDString("IDS_DLG_SOCIALITY_LINE").c_str(), entry.nLine);
    list->InsertItem(rowId, 5, label(5, line, entry.nLine), 0, entry.nLine);

    CHUDButton* transport = CopyRevengeButton(list, m_pBtnTransmit, "IDS_DLGPVPREVENGE_TRANSPORT");
    // Captured by value for the same reason: the click needs the id after the entry may have left
    // the spec's list.
    const uint32_t recordId = entry.nRecordId;
    transport->SetWindowData(recordId);
    transport->AddEventHandler(this, kRevengeEventClick,
                               [this, recordId](CHUDMessage*) { OnTransportClick(recordId); });
    list->InsertItem(rowId, kColumnTransport, transport, 0, recordId);
}

void DlgPVPRevenge::RebuildRows()
{
    if (!m_pLstRevengeRecord)
        return;
    // The rows are cleared even when the spec is absent, which leaves an empty list.
    m_pLstRevengeRecord->DeleteAllItems(true);
    // The newest record sits at the back of m_List, so walking backwards adds the rows newest
    // first, before the sort by time.
    if (g_pDAOPVPRevenge)
        for (auto it = g_pDAOPVPRevenge->m_List.rbegin(); it != g_pDAOPVPRevenge->m_List.rend(); ++it)
            AddRow(*it);
    m_pLstRevengeRecord->SortByColumn(kColumnTime);
}

// Expects the spec to have stored the new record already, since it takes the row from the back of
// m_List. The argument is the number read from the notify message; only the value 1 removes a row.
void DlgPVPRevenge::AddNewestRow(uint32_t dropped)
{
    if (!m_pLstRevengeRecord || !g_pDAOPVPRevenge || g_pDAOPVPRevenge->m_List.empty())
        return;
    CHUDListView* list = m_pLstRevengeRecord;
    if (dropped == 1 && list->GetRowCount() > 0) {
        // The spec dropped its oldest record: so does the list, whatever the
        // order it shows.
        CHUDLVItem* oldest = nullptr;
        uint32_t oldestTime = 0;
        for (int32_t i = 0; i < list->GetRowCount(); ++i) {
            CHUDLVItem* time = list->GetItemAt(i, kColumnTime);
            // Finds the smallest time; the strict comparison keeps the first of several equal
            // ones. For times 500, 300 and 300 the second row is deleted.
            if (time && (!oldest || time->GetData() < oldestTime)) {
                oldest = list->GetItemAt(i, 0);
                oldestTime = time->GetData();
            }
        }
        if (oldest)
            list->DeleteRow(oldest, true);
    }
    // Rows are appended; the sort below gives the new one its place.
    AddRow(g_pDAOPVPRevenge->m_List.back());
    // Must come before the sort: only now is the new row certain to be the last one.
    if (CHUDButton* button = GetTransportButton(list->GetRowCount() - 1))
        button->Enable(true);
    list->SortByColumn(kColumnTime);
}

// Sets each transport button by the age of its record and shows the timer label while at least one
// is usable. It runs when the dialog is shown, when the gang post changes and, if the dialog is
// visible, on each server time update.
void DlgPVPRevenge::RefreshTransportButtons()
{
    if (!m_pLstRevengeRecord)
        return;
    bool anyEnabled = false;
    for (int32_t i = 0; i < m_pLstRevengeRecord->GetRowCount(); ++i) {
        CHUDLVItem* time = m_pLstRevengeRecord->GetItemAt(i, kColumnTime);
        CHUDButton* button = GetTransportButton(i);
        if (!time || !button)
            continue;
        // A record of time 1000 is usable up to and including server time 1300 and expires at
        // 1301. The sum is made in 64 bits so that a large time cannot wrap round to a small one.
        // While m_nServerTime is 0, no record counts as expired.
        const bool usable = !(uint64_t(time->GetData()) + kUsableSeconds < uint64_t(m_nServerTime));
        button->Enable(usable);
        anyEnabled = anyEnabled || usable;
    }
    m_pLblCD->Show(anyEnabled);
}

void DlgPVPRevenge::SendTransport(uint32_t recordId)
{
    CShellRequest(INLMSG_PVP_REVENGE_REQUEST_TRANSMIT).U32(recordId).ToServer(0);
}

void DlgPVPRevenge::OnTransportClick(uint32_t recordId)
{
    // Stored before the branch because the message box callbacks capture nothing: they reach the
    // id only through the dialog. Zero means that no request is pending.
    m_nPendingRecord = recordId;
    if (RevengeGoesAtOnce()) {
        SendTransport(m_nPendingRecord);
        m_nPendingRecord = 0;
        return;
    }
    std::u16string prompt;
    // The cost is the list value held by the spec, and the prompt shows 0 when there is no spec.
    const int64_t cost = g_pDAOPVPRevenge ? int64_t(g_pDAOPVPRevenge->m_nListValue) : 0;
    FormatW(prompt, GetHUDString("IDS_DLG_PVPREVENGE_PROMPT_FMT").c_str(),
            FormatCost(kRevengeCostCurrency, cost, 0).c_str());
    ShowMessageBoxOKCancel(
        this,
        [](CHUDWindow* owner, TKyvMessageBox*) {
            auto* self = static_cast<DlgPVPRevenge*>(owner);
            // The pending id is read when the player confirms, not when the box opens, and is
            // cleared on either answer so that it cannot be sent twice.
            if (self->m_nPendingRecord != 0)
                SendTransport(self->m_nPendingRecord);
            self->m_nPendingRecord = 0;
        },
        [](CHUDWindow* owner, TKyvMessageBox*) { static_cast<DlgPVPRevenge*>(owner)->m_nPendingRecord = 0; },
        GetEmptyHUDText(), prompt, GetWindowManager()->FindScreen(kScreenWorld));
}

void DlgPVPRevenge::TransportByRecordId(uint32_t recordId)
{
    // The lookup uses the record id stored as the transport cell's data, so it works whatever the
    // sort order. A found row goes through the same cost check as a click.
    CHUDLVItem* cell = m_pLstRevengeRecord ? m_pLstRevengeRecord->FindItem(kColumnTransport, recordId) : nullptr;
    if (cell && cell->GetWindow())
        OnTransportClick(recordId);
}

uint32_t DlgPVPRevenge::OnEvent(uint32_t eventId, IMessageReader* reader)
{
    switch (eventId) {
    case INLMSG_PVP_REVENGE_TELEPORT_LIST:
        RebuildRows();
        return 1;
    case INLMSG_PVP_REVENGE_TELEPORT_NOTIFY:
        if (RevengeHasBits(reader, 32))
            AddNewestRow(reader->ReadBits(32));
        return 1;
    case INLMSG_PVP_REVENGE_TELEPORT_RES: {
        // Both values are checked for together, so a short message is dropped before anything is
        // read.
        if (!RevengeHasBits(reader, 64))
            return 1;
        const uint32_t recordId = reader->ReadBits(32);
        const uint32_t result = reader->ReadBits(32);
        // The countdown starts only for result 0 and for a record that still has a row here.
        if (result == 0 && m_pLstRevengeRecord && m_pLstRevengeRecord->FindItem(kColumnTransport, recordId)) {
            // The end text stays the one set at start-up.
            m_pLblCD->SetTimeFormat(GetHUDString("IDS_DLG_PVPREVENGE_COOL_TIME_FMT"));
            m_pLblCD->SetTime(kCoolDownSeconds);
        }
        return 1;
    }
    case INLMSG_NETLAGINFO:
        if (RevengeHasBits(reader, 64)) {
            // The first 32 bits are not used, but must be read to bring the reader to the server
            // time.
            reader->ReadBits(32);
            m_nServerTime = reader->ReadBits(32);
            if (IsVisible())
                RefreshTransportButtons();
        }
        return 1;
    case kRevengeEventGangPost:
        RefreshTransportButtons();
        return 1;
    case INLMSG_S2C_PLAYER_LOGOUT:
        // A time from the ended session must not expire rows in the next one; the next lag message
        // sets it again.
        m_nServerTime = 0;
        Show(false);
        return 1;
    case INLMSG_S2C_PLAYER_LOGIN:
        return 1;
    default:
        return 0;
    }
}
