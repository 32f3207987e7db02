/*
 * Fetches the log of one partner owner over HTTP and shows it as rich text with clickable names.
 * QueryOwner joins the base URL, kept from the last URL event, with the query path and starts
 * QueryWorker, which parses the reply and swaps it into m_Records under m_Lock. Render calls Poll
 * on every draw; once the worker has ended well, Rebuild runs ComposeRecord over the records and
 * sizes the scroll bar. Controls and rich text are touched on the window's side only, so the
 * worker shares just the lock, the list and the cancel flag.
 */
#include "DlgFellowLog.h"

#include <DataRecords.h>
#include <tinyxml.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "ChatMgr.h"
#include "CharSelRecords.h"
#include "DataTemplate.h"
#include "Datalayer.h"
#include "DialogFactory.h"
#include "GameActions.h"
#include "GuiTextFormats.h"
#include "HUDButton.h"
#include "HUDFactoryMgr.h"
#include "HUDMenu.h"
#include "HUDRichLabel.h"
#include "HUDScreen.h"
#include "HUDScrollBar.h"
#include "HUDStringTable.h"
#include "HttpRequest.h"
#include "InlMsg.h"
#include "KyvFormat.h"
#include "KyvText.h"
#include "RichTextMarkup.h"
#include "SaleAgentSpec.h"
#include "SpecPointers.h"
#include "XmlText.h"
#include "iltmessage.h"

namespace {

constexpr int32_t kLogEventClick = 107;
constexpr int32_t kLogEventScroll = 122;
constexpr int32_t kLogEventNameLink = 1008;
constexpr int32_t kLogKeyEscape = 27;
constexpr uint32_t kLogColour = 0xFFFFFFFFu;
constexpr int32_t kLogFont = 10000;
// The worker's exit code is the only word Poll gets on the outcome: success means that a new list
// was swapped in, failure that the old one still stands.
constexpr DWORD kLogExitSuccess = 0;
constexpr DWORD kLogExitFailure = 1;
// The social requests of the name menu's items 2 to 4.
constexpr int32_t kLogSocialActions[3] = {1, 257, 1617};
constexpr const char* kLogSource = "GuiInterfaces\\DlgFellowLog";

// The constructor and the destructor both walk this table, so each registration has its matching
// removal. An id added here also needs a branch in OnEvent.
const uint32_t kLogEvents[] = {INLMSG_S2C_NOTIFY_URL, INLMSG_S2C_PLAYER_LOGOUT};

// A decimal attribute: 0 when missing or not a number, bounded to 32 bits.
int32_t LogNumber(const char* text)
{
    if (!text)
        return 0;
    errno = 0;
    char* end = nullptr;
    // Parsing in 64 bits lets the bounds below see the excess: "3000000000" becomes 2147483647.
    // Text too long even for 64 bits saturates in strtoll and ends at the same limits. Trailing
    // characters are ignored, so "12abc" gives 12.
    const long long value = std::strtoll(text, &end, 10);
    if (end == text)
        return 0;
    if (value > INT32_MAX)
        return INT32_MAX;
    if (value < INT32_MIN)
        return INT32_MIN;
    return int32_t(value);
}

// An attribute text cut to the field, always terminated.
template <size_t N>
void LogText(char (&field)[N], const char* text)
{
    // strncpy writes no terminator when the text fills its limit, so the field is zeroed first and
    // the last byte is left alone. A 36-byte name field takes at most 35 bytes.
    std::memset(field, 0, N);
    if (text)
        std::strncpy(field, text, N - 1);
}

std::u16string LogWide(const std::string& utf8)
{
    std::u16string wide;
    StringToWide(utf8, wide, true);
    return wide;
}

std::string LogUtf8(const std::u16string& wide)
{
    std::string utf8;
    WStringToMultiByte(wide, utf8, true);
    return utf8;
}

// A field of the reply as text for the markup.
std::string LogEscaped(const char* field, size_t size)
{
    // strnlen keeps the read inside the field. Escaping turns characters such as & and < into
    // entities, so a name that holds them stays text and does not open a tag.
    std::string text(field, strnlen(field, size));
    XmlEscape(text);
    return text;
}

// A data-table item name as escaped wide text.
std::u16string LogItemName(const ItemTemplate& item)
{
    // The order matters: the table's ANSI bytes become UTF-8 first, the markup characters are
    // escaped in that form, and the result is widened last for the formatter.
    std::string text(item.szName, strnlen(item.szName, sizeof(item.szName)));
    AnsiToUtf8(text);
    XmlEscape(text);
    return LogWide(text);
}

// Index 0 to 3 follows the order of the four product counts in a kOpTake group; ComposeRecord
// pairs count i with product i.
uint32_t LogProduceItem(const RefineTemplate& refine, int index)
{
    switch (index) {
    case 0: return refine.nProduceItemId1;
    case 1: return refine.nProduceItemId2;
    case 2: return refine.nProduceItemId3;
    default: return refine.nProduceItemId4;
    }
}

} // namespace

// What the worker is handed, and frees.
struct DlgFellowLog::WorkerBlock {
    // The address is a copy, so the worker does not depend on m_strAddress, which a logout clears.
    // The three pointers lead into the dialog, which must therefore outlive the thread.
    std::string address;
    CRITICAL_SECTION* lock;
    std::vector<FellowLogRecord>* records;
    const std::atomic<bool>* cancel;
};

// The lock is initialised before the events are registered, because the logout branch of OnEvent
// enters it.
DlgFellowLog::DlgFellowLog() : CHUDDialog(nullptr, -1, HUD_RECT())
{
    ClaimWindowGlobal(g_pDlgFellowLog, this);
    InitializeCriticalSection(&m_Lock);
    Datalayer* events = Datalayer::GetInstance();
    for (uint32_t eventId : kLogEvents)
        events->Register(eventId, NewDatalayerCallback(this, &DlgFellowLog::OnEvent));
}

DlgFellowLog::~DlgFellowLog()
{
    if (g_pDlgFellowLog == this)
        g_pDlgFellowLog = nullptr;
    // FindInstance may return null when the data layer is already gone; in that case there is
    // nothing left to unregister from.
    if (Datalayer* events = Datalayer::FindInstance())
        for (uint32_t eventId : kLogEvents)
            events->Unregister(eventId, this);
    // The worker uses the lock and the list: it ends before they go.
    if (m_hQuery) {
        // The flag is raised before the wait so that the HTTP request, which was given a pointer
        // to it, can give up early. The wait has no time limit: leaving sooner would let the
        // worker write through pointers to a destroyed dialog.
        m_bCancel = true;
        WaitForSingleObject(m_hQuery, INFINITE);
        CloseHandle(m_hQuery);
        m_hQuery = nullptr;
    }
    // The menu is detached before it is deleted, so the dialog does not keep a pointer to it. It
    // was loaded separately through the factory, and this destructor frees it.
    SetContextMenu(nullptr);
    delete m_ui.m_pMenu;
    DeleteCriticalSection(&m_Lock);
}

// Stops with 0 at the first control that is missing, which leaves the later pointers null. The
// handlers are attached at the end, when every control they use exists.
int DlgFellowLog::OnInitDialog()
{
    m_ui.m_pFrm = FindChildByName("DlgFellow_Note_Frm");
    if (!m_ui.m_pFrm) {
        LogLoadControlFailed("m_ui.m_pFrm", kLogSource, __LINE__);
        return 0;
    }
    m_ui.m_pFrmBG = FindChildByName("DlgFellow_Note_FrmBG");
    if (!m_ui.m_pFrmBG) {
        LogLoadControlFailed("m_ui.m_pFrmBG", kLogSource, __LINE__);
        return 0;
    }
    m_ui.m_pBtnClose = dynamic_cast<CHUDButton*>(FindChildByName("DlgFellow_Note_BtnClose"));
    if (!m_ui.m_pBtnClose) {
        LogLoadControlFailed("m_ui.m_pBtnClose", kLogSource, __LINE__);
        return 0;
    }
    m_ui.m_pBtnCloseMini = dynamic_cast<CHUDButton*>(FindChildByName("DlgFellow_Note_BtnCloseMini"));
    if (!m_ui.m_pBtnCloseMini) {
        LogLoadControlFailed("m_ui.m_pBtnCloseMini", kLogSource, __LINE__);
        return 0;
    }
    m_ui.m_pRbl = dynamic_cast<CHUDRichLabel*>(FindChildByName("DlgFellow_Note_Rbl"));
    if (!m_ui.m_pRbl) {
        LogLoadControlFailed("m_ui.m_pRbl", kLogSource, __LINE__);
        return 0;
    }
    m_ui.m_pMenu = GetFactoryMgr()->LoadMenu("MenuFellowLog.xml");
    if (!m_ui.m_pMenu) {
        LogLoadControlFailed("m_ui.m_pMenu", kLogSource, __LINE__);
        return 0;
    }
    SetContextMenu(m_ui.m_pMenu);
    // The scroll bar is built in code and set against the label's right edge at the label's
    // height: a label at x 20 with width 300 puts it at x 320. It stays hidden until Rebuild finds
    // text taller than the label.
    m_ui.m_pScrollBarV = new CHUDScrollBar(this, -1, HUD_RECT(), true);
    const HUD_RECT label = m_ui.m_pRbl->GetRect();
    m_ui.m_pScrollBarV->SetPos(HUD_POSITION(label.x + label.width, label.y));
    m_ui.m_pScrollBarV->SetSize(HUD_SIZE(m_ui.m_pScrollBarV->GetSize().width, label.height));
    m_ui.m_pScrollBarV->Show(false);

    m_ui.m_pBtnClose->AddEventHandler(this, kLogEventClick, [this](CHUDMessage*) { Show(false); });
    m_ui.m_pBtnCloseMini->AddEventHandler(this, kLogEventClick, [this](CHUDMessage*) { Show(false); });
    m_ui.m_pRbl->AddEventHandler(this, kLogEventNameLink, [this](CHUDMessage* message) {
        OnNameLink(static_cast<CHUDStringMessage*>(message)->m_Text);
    });
    m_ui.m_pMenu->AddEventHandler(this, kHUDEventMenuChoice, [this](CHUDMessage* message) {
        OnMenuCommand(int32_t(static_cast<CHUDNotifyMessage*>(message)->GetWord(1)));
    });
    m_ui.m_pScrollBarV->AddEventHandler(this, kLogEventScroll,
                                        [this](CHUDMessage*) { ScrollTo(m_ui.m_pScrollBarV->GetScrollPos()); });
    return 1;
}

// A call made while a query runs is dropped, not queued, so its owner's log has to be asked for
// again later.
void DlgFellowLog::QueryOwner(int32_t ownerId)
{
    if (m_hQuery)
        return;
    std::string path;
    FormatA(path, "/partnerrecordquery.php?o=%d", ownerId);
    m_strAddress = m_strBaseUrl + path;
    auto* block = new WorkerBlock{m_strAddress, &m_Lock, &m_Records, &m_bCancel};
    // The flag is cleared before the thread starts, since the worker may read it at once.
    m_bCancel = false;
    m_hQuery = StartThread(&DlgFellowLog::QueryWorker, block, nullptr);
    // Ownership of the block passes to the worker with a successful start; it is freed here only
    // when no thread took it.
    if (!m_hQuery)
        delete block;
    // The records are taken when the query ends, the window shown or not.
    SetHiddenWork(m_hQuery != nullptr);
}

// Runs on its own thread. The lock and list pointers are copied out first because the block is
// deleted before they are used, and the inner scope ends the request before the block with its
// address goes.
DWORD DlgFellowLog::QueryWorker(void* parameter)
{
    auto* block = static_cast<WorkerBlock*>(parameter);
    CRITICAL_SECTION* lock = block->lock;
    std::vector<FellowLogRecord>* records = block->records;
    std::string body;
    {
        CHttpRequest request;
        request.SetUrl(block->address.c_str());
        request.SetCancelFlag(block->cancel);
        request.GetBody(body, -1);
    }
    delete block;
    // Download and parsing work on locals without the lock, so the window is not held up by them.
    // A failed request or a bad reply returns before m_Records is touched.
    std::vector<FellowLogRecord> parsed;
    if (body.empty() || !ParseReply(body, parsed))
        return kLogExitFailure;
    EnterCriticalSection(lock);
    // The swap only exchanges the buffers, which keeps the lock short. The old records leave with
    // the local vector after the lock is released.
    records->swap(parsed);
    LeaveCriticalSection(lock);
    return kLogExitSuccess;
}

// The caller's list is left as it was on failure. A "query" element without rows is a success with
// an empty list, and a missing attribute becomes 0 or empty text without dropping its row.
bool DlgFellowLog::ParseReply(const std::string& body, std::vector<FellowLogRecord>& records)
{
    TiXmlDocument document;
    ParseXmlText(document, body);
    if (document.Error())
        return false;
    const TiXmlElement* query = document.FirstChildElement("query");
    if (!query)
        return false;
    records.clear();
    for (const TiXmlElement* row = query->FirstChildElement("row"); row; row = row->NextSiblingElement("row")) {
        FellowLogRecord record;
        record.nCharId = LogNumber(row->Attribute("char_oid"));
        record.nTime = LogNumber(row->Attribute("time"));
        LogText(record.szName, row->Attribute("char_name"));
        record.nOperation = LogNumber(row->Attribute("op_type"));
        LogText(record.szParams, row->Attribute("params"));
        records.push_back(record);
    }
    return true;
}

void DlgFellowLog::Poll()
{
    if (!m_hQuery || WaitForSingleObject(m_hQuery, 0) != WAIT_OBJECT_0)
        return;
    // Starting from failure means that an exit code which cannot be read does not trigger a
    // rebuild.
    DWORD code = kLogExitFailure;
    GetExitCodeThread(m_hQuery, &code);
    if (code == kLogExitSuccess)
        Rebuild();
    CloseHandle(m_hQuery);
    m_hQuery = nullptr;
}

int DlgFellowLog::Render(CHUDRenderMessage* message)
{
    // Polling comes first so that the hidden-work flag set next already reflects a query that has
    // just ended.
    Poll();
    SetHiddenWork(m_hQuery != nullptr);
    return CHUDDialog::Render(message);
}

size_t DlgFellowLog::GetRecordCount()
{
    // Even the count needs the lock, as the worker may be swapping the list at that moment.
    EnterCriticalSection(&m_Lock);
    const size_t count = m_Records.size();
    LeaveCriticalSection(&m_Lock);
    return count;
}

// Time and name link are put into the builder first, and the operation then decides the rest: help
// and care add their text to the same paragraph, while taken products follow in paragraphs of
// their own.
void DlgFellowLog::ComposeRecord(const FellowLogRecord& record, std::string& out)
{
    std::u16string time;
    FormatDateTime(time, record.nTime);
    m_Builder.AppendString(LogUtf8(time).c_str(), kLogColour, kLogFont);
    // The name enters the markup as escaped text and link data only.
    const std::string name = LogEscaped(record.szName, sizeof(record.szName));
    std::u16string linkText;
    FormatW(linkText, GetHUDString("IDS_DLG_FELLOW_NOTE_HELP_NAME_FMT").c_str(), LogWide(name));
    m_Builder.AppendLink(name.c_str(), LogUtf8(linkText).c_str(), kLogColour, kLogFont);

    // The parameter text is a plain number that selects the string: kOpRefine with "3" looks up
    // IDS_DLG_FELLOW_NOTE_REFINE_OPERATE3.
    if (record.nOperation == kOpRefine || record.nOperation == kOpFellow) {
        std::string key;
        FormatA(key, record.nOperation == kOpRefine ? "IDS_DLG_FELLOW_NOTE_REFINE_OPERATE%d"
                                                     : "IDS_DLG_FELLOW_NOTE_FELLOW_OPERATE%d",
                LogNumber(record.szParams));
        std::u16string text;
        FormatW(text, GetHUDString("IDS_DLG_FELLOW_NOTE_HELP_FMT").c_str(), GetHUDStringByKey(key));
        m_Builder.AppendWideString(text, kLogColour, kLogFont);
        out += m_Builder.TakeParagraph();
        return;
    }
    // The builder already holds the time and name here. For an unlisted operation they are taken
    // out and dropped, or they would lead the next record's paragraph.
    if (record.nOperation != kOpTake) {
        // Other operations leave no line.
        m_Builder.TakeParagraph();
        return;
    }
    out += m_Builder.TakeParagraph();
    std::vector<std::string> groups;
    // Groups are separated by ';' and hold seven numbers: refine template id, naza, experience and
    // four product counts. "12,50,0,2,0,0,1" gives naza 50, two of the first product and one of
    // the fourth, joined into one line. A group of another size, such as the empty one after a
    // closing ';', is skipped.
    SplitByChar(std::string(record.szParams, strnlen(record.szParams, sizeof(record.szParams))), groups, ';');
    for (const std::string& group : groups) {
        std::vector<std::string> fields;
        SplitByChar(group, fields, ',');
        if (fields.size() != 7)
            continue;
        const RefineTemplate* refine =
            g_pDataTemplate ? g_pDataTemplate->GetRefineTemplate(uint32_t(LogNumber(fields[0].c_str()))) : nullptr;
        // An unknown template ends the whole record, whereas a malformed group is merely passed
        // over. Past this point g_pDataTemplate is known to be non-null, because the template came
        // from it.
        if (!refine)
            break;
        std::vector<std::u16string> texts;
        const int32_t naza = LogNumber(fields[1].c_str());
        const int32_t experience = LogNumber(fields[2].c_str());
        std::u16string text;
        if (naza > 0) {
            FormatW(text, GetHUDString("IDS_DLG_FELLOW_NOTE_TAKE_NAZA").c_str(), naza);
            texts.push_back(text);
        }
        if (experience > 0) {
            text.clear();
            FormatW(text, GetHUDString("IDS_DLG_FELLOW_NOTE_TAKE_EXP").c_str(), experience);
            texts.push_back(text);
        }
        for (int i = 0; i < 4; ++i) {
            const int32_t count = LogNumber(fields[size_t(3 + i)].c_str());
            const uint32_t itemId = LogProduceItem(*refine, i);
            const ItemTemplate* item = itemId ? g_pDataTemplate->GetItemTemplate(itemId) : nullptr;
            if (!item || count == 0)
                continue;
            text.clear();
            FormatW(text, GetHUDString("IDS_DLG_FELLOW_NOTE_TAKE_ITEM").c_str(), LogItemName(*item), count);
            texts.push_back(text);
        }
        if (texts.empty())
            continue;
        std::u16string line;
        for (size_t i = 0; i < texts.size(); ++i) {
            if (i)
                line += GetHUDString("IDS_HINT_COMMA");
            line += texts[i];
        }
        m_Builder.AppendWideString(line, kLogColour, kLogFont);
        out += m_Builder.TakeParagraph();
    }
}

void DlgFellowLog::Rebuild()
{
    if (!m_ui.m_pRbl)
        return;
    m_ui.m_pRbl->Clear();
    m_strContent.clear();
    // The lock covers the whole walk, since a swap by the worker would invalidate the loop's
    // iterators.
    EnterCriticalSection(&m_Lock);
    for (const FellowLogRecord& record : m_Records)
        ComposeRecord(record, m_strContent);
    LeaveCriticalSection(&m_Lock);
    m_ui.m_pRbl->AppendContent(GetRichMarkupOpen(1) + m_strContent + GetRichMarkupClose(1));
    const HUD_RECT label = m_ui.m_pRbl->GetRect();
    const HUD_SIZE content = m_ui.m_pRbl->MeasureContent(label.width);
    // Text 650 high in a label 400 high gives a range of 650 with a page of 400. A label without
    // height still passes a page of 1.
    if (label.height < content.height) {
        m_ui.m_pScrollBarV->SetScrollRange(0, content.height, label.height > 0 ? label.height : 1, kScrollStep);
        m_ui.m_pScrollBarV->Show(true);
    } else {
        m_ui.m_pScrollBarV->Show(false);
    }
}

void DlgFellowLog::OnNameLink(const std::string& name)
{
    // The name is stored because the menu's answer arrives later and carries only an item number.
    m_strChosenName = name;
    if (m_ui.m_pMenu)
        m_ui.m_pMenu->Popup(GetCursorClientPos(), this);
}

void DlgFellowLog::OnMenuCommand(int32_t item)
{
    if (m_strChosenName.empty())
        return;
    const char* name = m_strChosenName.c_str();
    switch (item) {
    case 1:
        if (CChatMgr* chat = CChatMgr::GetInstance())
            chat->SetWhisperTarget(LogWide(m_strChosenName), 0);
        break;
    case 2:
    case 3:
    // Items 2, 3 and 4 index the table from 0, so item 3 sends action 257.
    case 4: SendSocietyAction(kLogSocialActions[item - 2], name, 0, ""); break;
    case 5: CopyTextToClipboard(LogWide(m_strChosenName)); break;
    default: break;
    }
}

void DlgFellowLog::ScrollTo(int32_t position)
{
    if (!m_ui.m_pRbl || !m_ui.m_pScrollBarV)
        return;
    // The offset follows the position read back from the bar, not the argument. It is negative
    // because scrolling down moves the text up: position 30 shifts it by -30.
    m_ui.m_pScrollBarV->SetScrollPos(position);
    m_ui.m_pRbl->SetClientOffset(
        HUD_POSITION(m_ui.m_pRbl->GetClientOffset().x, -m_ui.m_pScrollBarV->GetScrollPos()));
}

void DlgFellowLog::OnMouseWheel(CHUDMouseMessage* message)
{
    CHUDDialog::OnMouseWheel(message);
    // A hidden bar means that the text fits, so the wheel does nothing then. The delta is
    // subtracted: position 100 with a delta of 20 goes to 80.
    if (message && m_ui.m_pScrollBarV && m_ui.m_pScrollBarV->IsVisible())
        ScrollTo(m_ui.m_pScrollBarV->GetScrollPos() - message->m_WheelDelta);
}

void DlgFellowLog::OnKeyDown(CHUDKeyMessage* message)
{
    if (message && message->m_Key == kLogKeyEscape) {
        Show(false);
        // Setting the handler marks the key as consumed; the base class does not see Escape.
        message->m_pHandler = this;
        return;
    }
    CHUDDialog::OnKeyDown(message);
}

uint32_t DlgFellowLog::OnEvent(uint32_t eventId, IMessageReader*)
{
    if (eventId == INLMSG_S2C_NOTIFY_URL) {
        const char* base = g_pSaleAgentSpec ? g_pSaleAgentSpec->GetUrlAddress() : nullptr;
        // A std::string cannot be assigned from a null pointer, so a missing spec or address
        // becomes empty text.
        m_strBaseUrl = base ? base : "";
        return 1;
    }
    if (eventId == INLMSG_S2C_PLAYER_LOGOUT) {
        if (m_ui.m_pRbl) {
            m_ui.m_pRbl->Clear();
            m_ui.m_pRbl->SetClientOffset(HUD_POSITION(0, 0));
        }
        m_strContent.clear();
        if (m_ui.m_pScrollBarV)
            m_ui.m_pScrollBarV->SetScrollPos(0);
        m_strAddress.clear();
        // A query may still be running at logout, so clearing the list takes the lock like every
        // other access to it.
        EnterCriticalSection(&m_Lock);
        m_Records.clear();
        LeaveCriticalSection(&m_Lock);
        return 1;
    }
    return 0;
}
