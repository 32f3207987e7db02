/*
 * Shows the server's gangs one page at a time in a list filled from a web query, and sends the
 * player's join, enter and society requests. StartQuery builds the address from the page, sort and
 * filter members, empties the list and starts the worker. Render polls that worker each frame, and
 * Poll hands a finished reply through ParseReply to FillRows. Choosing a row stores the gang id
 * and the leader's name, which later commands use. OnInitDialog must succeed before the window is
 * shown, because OnShow uses the bound controls without checking them.
 */
#include "DlgGangInquire.h"

#include "CharData.h"
#include "ChatMgr.h"
#include "Datalayer.h"
#include "DialogFactory.h"
#include "GameActions.h"
#include "GangMemberList.h"
#include "HUDButton.h"
#include "HUDCheckBox.h"
#include "HUDFactoryMgr.h"
#include "HUDLVItem.h"
#include "HUDLabel.h"
#include "HUDListView.h"
#include "HUDMenu.h"
#include "HUDMenuItem.h"
#include "HUDMessage.h"
#include "HUDStringTable.h"
#include "InlMsg.h"
#include "KyvFormat.h"
#include "ListSortOrders.h"
#include "SaleAgentSpec.h"
#include "ServerObjectMgr.h"
#include "ShellMessages.h"
#include "SpecPointers.h"
#include "WebReplyFields.h"
#include "iltmessage.h"
#include "utlCommon.h"

namespace {

constexpr const char* kInquireSource = "DlgGangInquire";
constexpr int32_t kInquireEventClick = 107;
constexpr int32_t kInquireEventCheck = 109;
constexpr int32_t kInquireEventSelect = 117;
constexpr int32_t kInquireEventMenu = 116;
constexpr int32_t kInquireEventHeader = 121;
// Header ids run upward from this value, one for each sortable column: with three such columns,
// 5100 to 5102 are accepted and the rest are ignored.
constexpr uint32_t kInquireFirstHeader = 5100;
constexpr uint32_t kInquireCellFormat = 0x908;
constexpr uint32_t kInquireSendFlag = 1;
// Character data: the gang id.

const uint32_t kInquireEvents[] = {INLMSG_S2C_PLAYER_LOGOUT, INLMSG_GANG_INQUIRE_SHOW,
                                   INLMSG_GANG_PLAYER_MEMBER_NOTIFY};

} // namespace

DlgGangInquire::DlgGangInquire(CHUDContainer* parent, int32_t id, const HUD_RECT& rect) : CHUDDialog(parent, id, rect)
{
    ClaimWindowGlobal(g_pDlgGangInquire, this);
    Datalayer* events = Datalayer::GetInstance();
    // Each id registered here is unregistered in the destructor by walking the same array, so an
    // event added to the array needs no second edit.
    for (uint32_t eventId : kInquireEvents)
        events->Register(eventId, NewDatalayerCallback(this, &DlgGangInquire::OnEvent));
}

DlgGangInquire::~DlgGangInquire()
{
    // The worker is cancelled and joined before what it writes goes away.
    m_Worker.Stop();
    // The global is cleared only while it still names this window; if another instance has claimed
    // it since, that claim is left alone.
    if (g_pDlgGangInquire == this)
        g_pDlgGangInquire = nullptr;
    if (Datalayer* events = Datalayer::FindInstance())
        for (uint32_t eventId : kInquireEvents)
            events->Unregister(eventId, this);
    // The list is made to forget the menu before the menu is deleted below, otherwise it would
    // keep a dangling pointer. The menu comes from the factory and is owned by this window.
    if (m_pLstv) {
        m_pLstv->SetContextMenu(nullptr);
        m_pLstv->DeleteAllItems(true);
    }
    delete m_pMenu;
}

// Binds the controls and loads the menu, returning 0 at the first one that is missing. Event
// handlers are attached only after everything is found, so the lambdas can count on the pointers.
// The destructor copes with a half-finished start by testing the list before using it.
int DlgGangInquire::OnInitDialog()
{
    using gangwindows::Bind;
    if (!Bind(this, m_pBtnEnter, "DlgGang_Inquire_BtnEnter", "m_ui.m_pBtnEnter", kInquireSource, __LINE__) ||
        !Bind(this, m_pBtnPrev, "DlgGang_Inquire_BtnPrev", "m_ui.m_pBtnPrev", kInquireSource, __LINE__) ||
        !Bind(this, m_pBtnNext, "DlgGang_Inquire_BtnNext", "m_ui.m_pBtnNext", kInquireSource, __LINE__) ||
        !Bind(this, m_pPageLabel, "DlgGang_Inquire_Lbl", "m_ui.m_pPageLabel", kInquireSource, __LINE__) ||
        !Bind(this, m_pBtnHelp, "DlgGang_Inquire_BtnHelp", "m_ui.m_pBtnHelp", kInquireSource, __LINE__) ||
        !Bind(this, m_pBtnClose, "DlgGang_Inquire_BtnClose", "m_ui.m_pBtnClose", kInquireSource, __LINE__) ||
        !Bind(this, m_pPicChkFiltrateBG, "DlgGang_Inquire_PicChkFiltrateBG", "m_ui.m_pPicChkFiltrateBG",
              kInquireSource, __LINE__) ||
        !Bind(this, m_pChkFiltrate, "DlgGang_Inquire_ChkFiltrate", "m_ui.m_pChkFiltrate", kInquireSource, __LINE__) ||
        !Bind(this, m_pLstv, "DlgGang_Inquire_Lstv", "m_ui.m_pLstv", kInquireSource, __LINE__))
        return 0;
    m_pMenu = GetFactoryMgr()->LoadMenu("MenuGangInquire.xml");
    if (!m_pMenu) {
        gangwindows::LogMissing("m_pMenu", kInquireSource, __LINE__);
        return 0;
    }
    m_pLstv->SetContextMenu(m_pMenu);
    // Item 6 is the same command the Enter button runs, and both start out disabled.
    m_pMenu->EnableItemByID(6, false);
    if (!Bind(this, m_pBtnJoinGuild, "DlgGang_Inquire_Btn", "m_ui.m_pBtnJoinGuild", kInquireSource, __LINE__))
        return 0;
    m_pBtnEnter->Enable(false);
    m_pBtnPrev->AddEventHandler(this, kInquireEventClick, [this](CHUDMessage*) { StepPage(-1); });
    m_pBtnNext->AddEventHandler(this, kInquireEventClick, [this](CHUDMessage*) { StepPage(1); });
    m_pBtnHelp->AddEventHandler(this, kInquireEventClick, [this](CHUDMessage*) { gangwindows::ShowHelp(this); });
    m_pBtnClose->AddEventHandler(this, kInquireEventClick, [this](CHUDMessage*) { Show(false); });
    m_pBtnEnter->AddEventHandler(this, kInquireEventClick, [this](CHUDMessage*) { RunMenuCommand(6); });
    m_pBtnJoinGuild->AddEventHandler(this, kInquireEventClick, [this](CHUDMessage*) { Join(); });
    m_pChkFiltrate->AddEventHandler(this, kInquireEventCheck, [this](CHUDMessage*) { OnFilter(); });
    // The notification's data is the id of the clicked header, which OnHeaderClick turns into a
    // column index.
    m_pLstv->AddEventHandler(this, kInquireEventHeader, [this](CHUDMessage* message) {
        OnHeaderClick(static_cast<CHUDNotifyMessage*>(message)->GetData());
    });
    m_pLstv->AddEventHandler(this, kInquireEventSelect, [this](CHUDMessage*) { OnRowChosen(); });
    // Word 1 of the menu notification carries the item id that RunMenuCommand switches on.
    m_pMenu->AddEventHandler(this, kInquireEventMenu, [this](CHUDMessage* message) {
        RunMenuCommand(int32_t(static_cast<CHUDNotifyMessage*>(message)->GetWord(1)));
    });
    return 1;
}

// Missing character data counts as "not known to be free", so the answer is false and the Join
// button stays disabled until the player's record exists.
bool DlgGangInquire::HasNoGang() const
{
    const CHAR_DATA* own = g_pServerObjectMgr ? g_pServerObjectMgr->GetPlayerCharData() : nullptr;
    return own && own->nGangId == 0;
}

// Every showing starts afresh: first page, third column, order flag 0 for that column and 1 for
// the others. The base class runs first, and the query goes last because it reads all of these
// members.
void DlgGangInquire::OnShow()
{
    CHUDDialog::OnShow();
    m_nPage = 0;
    m_pPageLabel->SetCaption(u"1");
    m_nSortColumn = 2;
    for (int32_t& order : m_Orders)
        order = 1;
    m_Orders[2] = 0;
    m_pBtnJoinGuild->Enable(false);
    StartQuery();
}

void DlgGangInquire::OnHide()
{
    CHUDDialog::OnHide();
    // With the selected gang at zero, a later membership event does not enable Join again while no
    // row has been chosen.
    m_nSelectedGang = 0;
    if (m_pBtnJoinGuild)
        m_pBtnJoinGuild->Enable(false);
    SendGUIControl(2, kGuiControlFlag);
}

// The reply is taken before drawing, so rows that arrive this frame are drawn in it. The
// hidden-work flag is refreshed after Poll, because taking the reply may have ended the pending
// state.
int DlgGangInquire::Render(CHUDRenderMessage* message)
{
    Poll();
    SetHiddenWork(m_Worker.IsPending());
    return CHUDDialog::Render(message);
}

// Both paging buttons are disabled here and come back only in FillRows, once the reply tells which
// neighbouring pages exist.
void DlgGangInquire::StartQuery()
{
    if (!m_pLstv)
        return;
    m_pBtnPrev->Enable(false);
    m_pBtnNext->Enable(false);
    m_Reply = GangInquireReply();
    const char* base = g_pSaleAgentSpec ? g_pSaleAgentSpec->GetUrlAddress() : nullptr;
    m_strAddress.clear();
    // The sort column is sent counting from 1 and the flags as 0 or 1. Right after showing, with
    // the filter unchecked, page 0 and column 2 give p=0, s=3, o=0, m=0.
    FormatA(m_strAddress, "%s/guilddataquery.php?p=%d&s=%d&o=%d&m=%d", base ? base : "", m_nPage, m_nSortColumn + 1,
            m_Orders[m_nSortColumn] != 0 ? 1 : 0, m_pChkFiltrate->GetCheck() != 0 ? 1 : 0);
    m_pLstv->DeleteAllItems(true);
    // A running query's reply fills the emptied list.
    if (!m_Worker.IsRunning())
        m_Worker.Start(m_strAddress, -1);
    // The reply fills the list when it comes, the window shown or not.
    SetHiddenWork(m_Worker.IsPending());
}

// Called once per frame from Render. A finished query, good or bad, has its result taken from the
// worker. A failure goes on with an empty reply, whose limit of 0 leaves the list empty and both
// paging buttons disabled.
void DlgGangInquire::Poll()
{
    switch (m_Worker.Poll()) {
    case CWebQueryThread::kSucceeded:
        m_Reply = GangInquireReply();
        ParseReply(m_Worker.TakeResult(), m_Reply);
        FillRows();
        break;
    case CWebQueryThread::kFailed:
        m_Worker.TakeResult();
        m_Reply = GangInquireReply();
        FillRows();
        break;
    default: break;
    }
}

// Turns the parsed rows into list cells, five to a row, then sets the paging buttons from the
// reply's own page, count and limit.
void DlgGangInquire::FillRows()
{
    int32_t rowId = 0;
    for (const GangInquireRow& row : m_Reply.rows) {
        const bool hasDemesne = !row.demesneName.empty();
        const std::u16string cells[] = {gangwindows::Wide(row.name), gangwindows::Wide(row.leaderName),
                                        gangwindows::Number(row.level), gangwindows::Number(row.memberCount),
                                        hasDemesne ? gangwindows::Wide(row.demesneName) : GetHUDString("IDS_NULL")};
        for (int32_t column = 0; column < 5; ++column) {
            // Column 0 carries the gang id as its data, which is where OnRowChosen gets the
            // selected gang from. Column 4 carries the id as user value only when there is a
            // demesne name to show.
            const uint32_t data = column == 0 ? uint32_t(row.guildId) : 0;
            const uintptr_t user = column == 4 && hasDemesne ? uintptr_t(uint32_t(row.guildId)) : 0;
            m_pLstv->InsertItem(rowId, column, m_pLstv->CreateCellLabel(column, cells[column], kInquireCellFormat),
                                user, data);
        }
        ++rowId;
    }
    // The cells hold the texts now, so the records are dropped; the reply's numbers are still
    // needed below.
    m_Reply.rows.clear();
    if (m_Reply.limit != 0) {
        // Division rounded up, in 64 bits so that the sum cannot overflow. A count of 41 with a
        // limit of 20 gives 60 / 20 = 3 pages; on page 2, the last one counting from 0, 2 + 1
        // equals 3 and Next is disabled. A limit of 0 never reaches the division.
        const int64_t pages = (int64_t(m_Reply.count) + m_Reply.limit - 1) / m_Reply.limit;
        m_pBtnNext->Enable(int64_t(m_Reply.page) + 1 != pages);
        m_pBtnPrev->Enable(m_Reply.page != 0);
    }
}

void DlgGangInquire::ParseReply(const std::string& body, GangInquireReply& reply)
{
    // The element pointers used below point into this document, so it has to live until the last
    // row is read. The record's texts are strings of their own and outlive it.
    TiXmlDocument document;
    const TiXmlElement* query = ParseWebReplyQuery(document, body);
    if (!query)
        return;
    ReadWebReplyInt(query, "amount", reply.amount);
    ReadWebReplyInt(query, "count", reply.count);
    ReadWebReplyInt(query, "page", reply.page);
    ReadWebReplyInt(query, "limit", reply.limit);
    for (const TiXmlElement* row = query->FirstChildElement("row"); row; row = row->NextSiblingElement("row")) {
        GangInquireRow record;
        if (!ReadWebReplyInt(row, "guild_id", record.guildId))
            continue;
        ReadWebReplyInt(row, "level", record.level);
        ReadWebReplyInt(row, "man_num", record.memberCount);
        record.name = ReadWebReplyText(row, "name");
        record.leaderName = ReadWebReplyText(row, "leader_name");
        record.demesneName = ReadWebReplyText(row, "demesne_name");
        reply.rows.push_back(std::move(record));
    }
}

// Ignored while a query runs, so the page number and its label cannot move ahead of the list. The
// range is not tested here: it rests on FillRows enabling the buttons according to the reply.
void DlgGangInquire::StepPage(int32_t step)
{
    if (m_Worker.IsRunning())
        return;
    m_nPage += step;
    std::u16string text;
    // Pages count from 0 inside and from 1 on the label.
    FormatW(text, u"%d", m_nPage + 1);
    m_pPageLabel->SetCaption(text);
    StartQuery();
}

// The filter changes which gangs are counted, so an old page number would mean nothing; the query
// restarts at page 0. StartQuery reads the box itself.
void DlgGangInquire::OnFilter()
{
    m_nPage = 0;
    m_pPageLabel->SetCaption(u"1");
    StartQuery();
}

// A click on the current sort column flips its order flag; a click on another column selects it
// and sets all flags back to 1. After showing, header 5102 turns column 2 from 0 to 1, while 5101
// moves the sort to column 1 with flag 1. The page is kept.
void DlgGangInquire::OnHeaderClick(uint32_t headerId)
{
    if (headerId < kInquireFirstHeader || headerId >= kInquireFirstHeader + uint32_t(kSortColumns))
        return;
    const int32_t column = int32_t(headerId - kInquireFirstHeader);
    if (column == m_nSortColumn) {
        m_Orders[column] = m_Orders[column] ? 0 : 1;
    } else {
        m_nSortColumn = column;
        for (int32_t& order : m_Orders)
            order = 1;
    }
    StartQuery();
}

void DlgGangInquire::OnRowChosen()
{
    CHUDLVItem* row = m_pLstv ? m_pLstv->GetSelectedRow() : nullptr;
    if (!row)
        return;
    const std::u16string leader = GetCellCaption(GetRowCell(row, 1));
    // Menu item 0 serves as a title: it shows the leader's name and is disabled so it cannot be
    // picked.
    if (CHUDMenuItem* title = m_pMenu->GetItem(0)) {
        m_pMenu->SetItemCaption(title, leader);
        m_pMenu->EnableItem(title, false);
    }
    m_nSelectedGang = row->GetData();
    // Joining is addressed to the leader by name, in UTF-8, not to the gang by its id.
    m_strJoinTarget = gangwindows::Utf8(leader);
    m_pBtnJoinGuild->Enable(HasNoGang());
}

// Serves both the list's menu and the Enter button, which passes 6. Without a selected row nothing
// happens. Commands 1 to 5 act on the leader named in column 1, while 6 sends the gang id stored
// when the row was chosen.
void DlgGangInquire::RunMenuCommand(int32_t id)
{
    CHUDLVItem* row = m_pLstv ? m_pLstv->GetSelectedRow() : nullptr;
    if (!row)
        return;
    const std::u16string leader = GetCellCaption(GetRowCell(row, 1));
    const std::string name = gangwindows::Utf8(leader);
    switch (id) {
    case 1:
        if (CChatMgr* chat = CChatMgr::GetInstance())
            chat->SetWhisperTarget(leader, 1);
        break;
    case 2: SendSocietyAction(1, name.c_str(), 0, ""); break;
    case 3: SendSocietyAction(257, name.c_str(), 0, ""); break;
    case 4: SendSocietyAction(1617, name.c_str(), 0, ""); break;
    case 5: CopyTextToClipboard(leader); break;
    case 6: CShellRequest(INLMSG_ENTER_GUILD_BASE_REQ).U32(m_nSelectedGang).ToServer(kInquireSendFlag); break;
    default: break;
    }
}

// Uses the name stored by OnRowChosen, not the list's present selection, so it still works after a
// new page has replaced the rows. The name is empty until a row is first chosen.
void DlgGangInquire::Join()
{
    if (!m_strJoinTarget.empty())
        SendSocietyAction(516, m_strJoinTarget.c_str(), 0, "");
}

uint32_t DlgGangInquire::OnEvent(uint32_t eventId, IMessageReader* reader)
{
    switch (eventId) {
    case INLMSG_S2C_PLAYER_LOGOUT:
        // Only a shown window tells the server it closed.
        if (IsVisible())
            Show(false);
        return 1;
    case INLMSG_GANG_INQUIRE_SHOW: {
        // A missing reader counts as a request to hide. Hiding a window that is already hidden is
        // skipped, so OnHide does not send its closing message again.
        const bool show = reader && reader->ReadBits(32) != 0;
        if (show || IsVisible())
            Show(show);
        return 1;
    }
    case INLMSG_GANG_PLAYER_MEMBER_NOTIFY:
        // Joining or leaving a gang changes whether the player may apply, so the button is judged
        // anew, but only when a row has been chosen.
        if (m_nSelectedGang && m_pBtnJoinGuild)
            m_pBtnJoinGuild->Enable(HasNoGang());
        return 1;
    default:
        return 0;
    }
}
