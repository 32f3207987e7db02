/*
 * Shows the lines of the chosen server as list rows and sends the player's choice to the server.
 * The thread-list notification closes the login progress box, shows the window and rebuilds the
 * rows from g_pLoginSpec, after which SelectLine takes the line that ChooseServerLine proposes.
 * Column 0 of a row keeps the line id as its data, and finding, reading and sending the selected
 * line all depend on that. OnInitDialog has to bind the controls first, since FillLines does
 * nothing without the list. The free request functions work without the window.
 */
#include "IntroAndThreadDlg.h"

#include "ClientInterfaces.h"
#include "Datalayer.h"
#include "DialogFactory.h"
#include "DlgLogin.h"
#include "DlgServerList.h"
#include "HUDLVItem.h"
#include "HUDLabel.h"
#include "HUDListView.h"
#include "HUDMessage.h"
#include "HUDRes.h"
#include "HUDStringTable.h"
#include "InlMsg.h"
#include "KyvFormat.h"
#include "LoginSpec.h"
#include "ShellMessages.h"
#include "SpecPointers.h"
#include "iltclient.h"

namespace {

IntroAndThreadDlg* g_pIntroAndThreadDlg = nullptr;

constexpr uint32_t kCellTextFormat = 0x908;
constexpr int32_t kEventSelectionChanged = 117;

// Looks a child up by name and casts it to the wanted type. A missing child and one of another
// type both give null, and the console then names the member, provided the engine client exists.
template <typename T>
T* BindControl(CHUDContainer* dialog, const char* name, const char* member, int32_t line)
{
    T* control = dynamic_cast<T*>(dialog->GetChildByName(name));
    if (!control && g_pLTClient)
        g_pLTClient->PrintToConsole("Load Control Failed %s, File %s, Line %d", member, "IntroAndThreadDlg", line);
    return control;
}

} // namespace

std::u16string GetServerLineStateText(uint32_t state)
{
    // The state is the index, and the keys are not in number order: state 0 takes WORKLOAD04,
    // states 1 to 3 take 01 to 03. The colour table in GetServerLineStateColor is ordered the same
    // way, so the two must change together.
    static const char* const kKeys[] = {"IDS_DLG_SERVERLIST_WORKLOAD04", "IDS_DLG_SERVERLIST_WORKLOAD01",
                                        "IDS_DLG_SERVERLIST_WORKLOAD02", "IDS_DLG_SERVERLIST_WORKLOAD03"};
    return state < 4 ? GetHUDString(kKeys[state]) : std::u16string();
}

int32_t GetServerLineStateColor(uint32_t state)
{
    static const int32_t kStyles[] = {1203, 1200, 1201, 1202};
    // A state outside the table, such as 4, gets style 10000 here and an empty text from
    // GetServerLineStateText.
    return state < 4 ? kStyles[state] : 10000;
}

void RequestServerLineUpdate(uint32_t characterId)
{
    CShellRequest(INLMSG_SERVER_LINE_UPDATE_REQUEST).U32(characterId).ToServer(0);
}

void RequestServerLineSwitch(uint8_t kind, uint32_t lineId, uint32_t characterId)
{
    CShellRequest(INLMSG_SERVER_LINE_SWITCH_REQUEST).Bits(kind, 8).U32(lineId).U32(characterId).ToServer(0);
}

void RequestPickChar(uint32_t lineId, uint32_t characterId)
{
    CShellRequest(INLMSG_AUTH_REQUEST_PICK_CHAR).U32(lineId).U32(characterId).ToServer(0);
}

IntroAndThreadDlg* IntroAndThreadDlg::Instance()
{
    return g_pIntroAndThreadDlg;
}

IntroAndThreadDlg::IntroAndThreadDlg(CHUDContainer* parent, int32_t id, const HUD_RECT& rect)
    : CHUDDialog(parent, id, rect)
{
    ClaimWindowGlobal(g_pIntroAndThreadDlg, this);
    Datalayer::GetInstance()->Register(INLMSG_SERVER_THREAD_LIST,
                                       NewDatalayerCallback(this, &IntroAndThreadDlg::OnThreadList));
}

IntroAndThreadDlg::~IntroAndThreadDlg()
{
    // The registered callback points at this object, so it has to go before the object does.
    if (Datalayer* layer = Datalayer::GetInstance())
        layer->Unregister(INLMSG_SERVER_THREAD_LIST, this);
    if (m_pListView)
        m_pListView->DeleteAllItems(true);
    // Another window may have claimed the pointer since, so it is cleared only while it still
    // points here.
    if (g_pIntroAndThreadDlg == this)
        g_pIntroAndThreadDlg = nullptr;
}

int IntroAndThreadDlg::OnInitDialog()
{
    if (!CHUDDialog::OnInitDialog())
        return 0;
    m_pLblTitleThread =
        BindControl<CHUDLabel>(this, "DlgChar_IntroAndThread_LblTitleThread", "m_ui.m_pLblTitleThread", 41);
    m_pLblServerName =
        BindControl<CHUDLabel>(this, "DlgChar_IntroAndThread_LblServerName", "m_ui.m_pLblServerName", 42);
    m_pListView = BindControl<CHUDListView>(this, "DlgChar_IntroAndThread_Lstv", "m_ui.m_pListView", 43);
    // Tested after all three lookups, so that each missing control gets its own console line.
    if (!m_pLblTitleThread || !m_pLblServerName || !m_pListView)
        return 0;
    // Without this handler the label would keep the old line's name after the player picks another
    // row.
    m_pListView->GetRowsWindow()->AddEventHandler(this, kEventSelectionChanged,
                                                 [this](CHUDMessage*) { NameSelectedLine(); });
    return 1;
}

uint32_t IntroAndThreadDlg::OnThreadList(uint32_t, IMessageReader*)
{
    // The login went through: the line list is the road's next window, and
    // the login window's progress box makes way for it.
    if (DlgLogin* login = DlgLogin::Instance())
        login->CloseProgress();
    Show(true);
    // The message's reader is not used; the rows come from g_pLoginSpec.
    FillLines();
    return 1;
}

uint32_t IntroAndThreadDlg::GetSelectedLine() const
{
    CHUDLVItem* row = m_pListView ? m_pListView->GetSelectedRow() : nullptr;
    // Goes from the selected cell to column 0 of its row, because only that cell's data is the
    // line id; column 1 holds the state.
    CHUDLVItem* head = row ? m_pListView->GetItem(row->GetRowID(), 0) : nullptr;
    return head ? head->GetData() : 0;
}

int32_t IntroAndThreadDlg::IsSelectedLineOpen() const
{
    return g_pLoginSpec && g_pLoginSpec->IsServerLineOpen(GetSelectedLine()) ? 1 : 0;
}

int32_t IntroAndThreadDlg::SendSelectedLine()
{
    const uint32_t line = GetSelectedLine();
    // 0 doubles as "no selection", so a line with id 0 could not be confirmed.
    if (!line)
        return 0;
    CShellRequest(INLMSG_SERVER_THREAD_CONFIRM).U32(line).ToServer(0);
    return 1;
}

void IntroAndThreadDlg::FillLines()
{
    if (!m_pListView)
        return;
    // Old rows go first, or a second thread list would add its lines to those of the first.
    m_pListView->DeleteAllItems(true);
    ServerInfo server;
    if (DlgServerList* list = DlgServerList::GetInstance())
        list->GetSelectedServer(server);
    const uint32_t count = g_pLoginSpec ? g_pLoginSpec->GetServerLineCount() : 0;
    CHUDRes* res = GetHUDRes();
    for (uint32_t i = 0; i < count; ++i) {
        const ServerLineInfo* line = g_pLoginSpec->GetServerLine(i);
        if (!line)
            continue;
        std::u16string name;
        FormatW(name, GetHUDString("IDS_DLG_CHARSELEXIT_SERVERTHREADNAME").c_str(), server.name,
                line->nLineId);
        CHUDLabel* nameLabel = m_pListView->CreateCellLabel(0, name, kCellTextFormat);
        CHUDLabel* stateLabel =
            m_pListView->CreateCellLabel(1, GetServerLineStateText(line->nLineStatus), kCellTextFormat);
        stateLabel->SetColorStyle(res->GetColorStyle(GetServerLineStateColor(line->nLineStatus)));
        // The last argument is the cell's data: the line id here, the state in column 1.
        // FindItem(0, id) and GetSelectedLine rely on the id being in column 0.
        m_pListView->InsertItem(int32_t(i), 0, nameLabel, 0, line->nLineId);
        m_pListView->InsertItem(int32_t(i), 1, stateLabel, 0, line->nLineStatus);
    }
    SelectLine(g_pLoginSpec ? g_pLoginSpec->ChooseServerLine() : 0);
}

void IntroAndThreadDlg::SelectLine(uint32_t lineId)
{
    if (!m_pListView)
        return;
    CHUDLVItem* cell = m_pListView->FindItem(0, lineId);
    if (!cell && m_pListView->GetRowCount() > 0)
        cell = m_pListView->GetItemAt(0, 0);
    if (cell)
        m_pListView->SetSelectedRow(m_pListView->GetItem(cell->GetRowID(), 0));
    // The label names the asked line; an unknown one leaves the name empty.
    CHUDLVItem* named = m_pListView->FindItem(0, lineId);
    const CHUDLabel* caption = named ? dynamic_cast<CHUDLabel*>(named->GetWindow()) : nullptr;
    if (m_pLblServerName) {
        std::u16string text;
        FormatW(text, GetHUDString("IDS_DLG_LINE_CURRENT_LINE").c_str(),
                caption ? caption->GetCaption() : std::u16string());
        // Written after the selection, so this text stands even if the selection event has already
        // made NameSelectedLine write the row's name.
        m_pLblServerName->SetCaption(text);
    }
}

// Names the row that is really selected, where SelectLine names the line it was asked for. Without
// a selected row the text is formatted with an empty name.
void IntroAndThreadDlg::NameSelectedLine()
{
    CHUDLVItem* row = m_pListView ? m_pListView->GetSelectedRow() : nullptr;
    CHUDLVItem* head = row ? m_pListView->GetItem(row->GetRowID(), 0) : nullptr;
    const CHUDLabel* caption = head ? dynamic_cast<CHUDLabel*>(head->GetWindow()) : nullptr;
    if (!m_pLblServerName)
        return;
    std::u16string text;
    FormatW(text, GetHUDString("IDS_DLG_LINE_CURRENT_LINE").c_str(),
            caption ? caption->GetCaption() : std::u16string());
    m_pLblServerName->SetCaption(text);
}
