/*
 * Lets the player pick a game server and opens the login window after a confirmation. Refresh
 * starts two background downloads, the server list and a table of level descriptions, whose
 * threads hand over their results through SharedState. Render notices an ended thread, and only
 * then does the window's own thread rebuild the rows and tips, so the download threads touch no
 * control. The chosen server's id is kept in the machine profile as "LastServer". Account and
 * player events arrive here too, and load the account's profile or go on to the chat manager and
 * the shell.
 */
#include "DlgServerList.h"

#include <cstdio>
#include <cstdlib>
#include <tinyxml.h>

#include "ChatMgr.h"
#include "ClientInterfaces.h"
#include "Datalayer.h"
#include "DialogFactory.h"
#include "DlgLogin.h"
#include "GameOptionStore.h"
#include "GuiTextFormats.h"
#include "HUDButton.h"
#include "HUDLVItem.h"
#include "HUDLVWindow.h"
#include "HUDLabel.h"
#include "HUDListView.h"
#include "HUDMessage.h"
#include "HUDBoxOwner.h"
#include "HUDMessageBox.h"
#include "TKyvMessageBox.h"
#include "HUDPicture.h"
#include "HUDRes.h"
#include "HUDRichLabel.h"
#include "HUDRichTips.h"
#include "HUDStringTable.h"
#include "HUDText.h"
#include "HttpRequest.h"
#include "InlMsg.h"
#include "KyvClientShell.h"
#include "KyvFormat.h"
#include "KyvSystem.h"
#include "KyvText.h"
#include "ListSortOrders.h"
#include "KyvTime.h"
#include "LoginSpec.h"
#include "SpecPointers.h"
#include "LoginProfiles.h"
#include "LoginScreenHooks.h"
#include "ObjectBankMgr.h"
#include "RichTextMarkup.h"
#include "UserProfile.h"
#include "iltclient.h"
#include "kyvwin.h"
#include "XmlText.h"

// The downloads' state, shared with their threads: the list text under the
// list lock, the level table under the level lock, and the flag that ends a
// transfer early when the window goes.
struct DlgServerList::SharedState {
    // The two locks are never held together, so no order between them has to be kept.
    CRITICAL_SECTION listLock;
    CRITICAL_SECTION levelLock;
    std::string listText;
    std::vector<ServerLevelInfo> levels;
    std::atomic<bool> cancel{false};

    SharedState()
    {
        InitializeCriticalSection(&listLock);
        InitializeCriticalSection(&levelLock);
    }
    ~SharedState()
    {
        DeleteCriticalSection(&listLock);
        DeleteCriticalSection(&levelLock);
    }
};

namespace {

DlgServerList* g_pDlgServerList = nullptr;

// 300000 ms, so the repeating timer asks for a new list every 5 minutes.
constexpr uint32_t kRefreshIntervalMs = 300000;
constexpr int kListTimeoutSeconds = 300;
constexpr DWORD kAddressMax = 260;
constexpr uint32_t kCellTextFormat = 0x908;
constexpr int32_t kEventButtonClick = 107;
constexpr int32_t kEventRowActivated = 120;
constexpr int32_t kKeyReturn = 0x0D;

// The constructor and the destructor both walk this list, which keeps registering and
// unregistering in step.
const uint32_t kAccountEvents[] = {INLMSG_S2C_LOAD_ACCOUNT_PROFILE, INLMSG_S2C_ACCOUNT_LOGIN,
                                   INLMSG_S2C_ACCOUNT_LOGOUT, INLMSG_S2C_PLAYER_LOGIN, INLMSG_S2C_PLAYER_LOGOUT};

// What a download thread gets: where to read and the shared state.
struct DownloadJob {
    // A job is made with new. The thread that receives it deletes it; the starter does so when no
    // thread came up.
    std::string source;
    bool isFile = false;
    // Not owned: the window joins its threads before it frees the shared state.
    DlgServerList::SharedState* shared = nullptr;
};

void DebugLine(const char* text)
{
    if (g_pLTClient)
        g_pLTClient->DebugPrint("%s", text);
}

std::u16string Utf8Attribute(const TiXmlElement& element, const char* name)
{
    std::u16string text;
    if (const char* value = element.Attribute(name))
        MultiByteToWide(value, text, true);
    return text;
}

// A missing attribute and one that holds no number both give 0, so an entry without "workload"
// counts as workload 0.
int32_t IntAttribute(const TiXmlElement& element, const char* name)
{
    const char* value = element.Attribute(name);
    return value ? int32_t(std::atoi(value)) : 0;
}

// Returns false only when the file cannot be opened; an empty file is a success that appends
// nothing.
bool ReadWholeFile(const std::string& path, std::string& text)
{
    FILE* file = KyvOpenFile(path.c_str(), "rb");
    if (!file)
        return false;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof(buffer), file)) > 0)
        text.append(buffer, n);
    std::fclose(file);
    return true;
}

DWORD TFun_FetchServerList(void* parameter)
{
    auto* job = static_cast<DownloadJob*>(parameter);
    if (!job)
        return SERVERLIST_EXIT_NO_ARGUMENT;
    DebugLine("[THREAD]TFun_FetchServerList begin.\n");
    CHttpRequest request(job->source.c_str());
    request.SetCancelFlag(&job->shared->cancel);
    // Taken out of the job before the job is deleted. The state itself outlives this thread, as
    // the window's destructor waits for it.
    DlgServerList::SharedState* shared = job->shared;
    delete job;
    std::string body;
    const int fetched = request.GetBody(body, kListTimeoutSeconds);
    if (fetched) {
        EnterCriticalSection(&shared->listLock);
        // RequestServerList emptied the text before starting this thread, so the append leaves
        // just this download's body.
        shared->listText += body;
        LeaveCriticalSection(&shared->listLock);
        DebugLine("[THREAD]TFun_FetchServerList EXIT_SUCCESS\n");
        return SERVERLIST_EXIT_SUCCESS;
    }
    // Every fetch that GetBody reports as failed ends with this code, whatever the cause.
    DebugLine("[THREAD]TFun_FetchServerList EXIT_TIME_OUT\n");
    return SERVERLIST_EXIT_TIME_OUT;
}

// Parses on its own thread, unlike the list download: the level parser touches only local data and
// the locked table, whereas the list parser writes m_Servers, which the window uses without a
// lock.
DWORD TFun_FetchServerLevelInfo(void* parameter)
{
    auto* job = static_cast<DownloadJob*>(parameter);
    if (!job)
        return SERVERLIST_EXIT_NO_ARGUMENT;
    DebugLine("[THREAD]TFun_FetchServerLevelInfo begin.\n");
    std::string text;
    bool read = false;
    if (job->isFile) {
        // A local test file is read as a file: the HTTP client fetches only
        // web addresses.
        read = ReadWholeFile(job->source, text);
    } else {
        CHttpRequest request(job->source.c_str());
        request.SetCancelFlag(&job->shared->cancel);
        read = request.GetBody(text, -1) != 0;
    }
    DlgServerList::SharedState* shared = job->shared;
    delete job;
    if (read && DlgServerList::ParseServerLevels(*shared, text)) {
        DebugLine("[THREAD]TFun_FetchServerLevelInfo EXIT_SUCCESS\n");
        return SERVERLIST_EXIT_SUCCESS;
    }
    // A failed read and a failed parse share this code; in both cases CollectDownloads leaves the
    // tips as they are.
    DebugLine("[THREAD]TFun_FetchServerLevelInfo EXIT_PARSE_FAILED\n");
    return SERVERLIST_EXIT_PARSE_FAILED;
}

// The thread's exit code once it has ended (the handle is then closed and
// cleared); false while it runs.
bool TakeEndedThread(void*& handle, DWORD& exitCode)
{
    // A wait of 0 ms only polls, so the call can be made in every frame without holding it up.
    if (!handle || WaitForSingleObject(handle, 0) != WAIT_OBJECT_0)
        return false;
    exitCode = 0;
    GetExitCodeThread(handle, &exitCode);
    CloseHandle(handle);
    // A handle that is not null counts as a running download; clearing it lets the next request
    // start a thread.
    handle = nullptr;
    return true;
}

void JoinThread(void*& handle)
{
    if (!handle)
        return;
    WaitForSingleObject(handle, INFINITE);
    CloseHandle(handle);
    handle = nullptr;
}

// A notice the player closes: a modal box here would hold the start-up,
// which refreshes the list, until someone answers it.
void ShowToolkitBox(const char* key)
{
    ShowNoticeBox(key);
}

// Any cell of the row will do as its argument, since only the row id is taken from it. A missing
// row or cell gives 0.
int32_t CellData(CHUDListView* list, CHUDLVItem* row, int32_t column)
{
    CHUDLVItem* cell = row ? list->GetItem(row->GetRowID(), column) : nullptr;
    return cell ? int32_t(cell->GetData()) : 0;
}



} // namespace

const char* GetServerWorkloadTextKey(int32_t workload)
{
    static const char* const kKeys[] = {"IDS_EMPTY",
                                        "IDS_DLG_SERVERLIST_WORKLOAD01",
                                        "IDS_DLG_SERVERLIST_WORKLOAD02",
                                        "IDS_DLG_SERVERLIST_WORKLOAD03",
                                        "IDS_DLG_SERVERLIST_WORKLOAD04",
                                        "IDS_DLG_SERVERLIST_WORKLOAD05"};
    // Workloads 0 to 5 have their own entry; any other, such as -1 or 7, falls back to entry 0.
    return kKeys[workload >= 0 && workload <= 5 ? workload : 0];
}

int32_t GetServerWorkloadColorStyle(int32_t workload)
{
    // Has to keep the length and order of the key table above, as the same workload indexes both.
    static const int32_t kStyles[] = {10000, 1200, 1201, 1202, 1203, 1314};
    return kStyles[workload >= 0 && workload <= 5 ? workload : 0];
}

DlgServerList* DlgServerList::GetInstance()
{
    return g_pDlgServerList;
}

DlgServerList::DlgServerList(CHUDContainer* parent, int32_t id, const HUD_RECT& rect)
    : CHUDDialog(parent, id, rect), m_pShared(std::make_unique<SharedState>())
{
    ClaimWindowGlobal(g_pDlgServerList, this);
    GetLoginScreenHooks().testLocalServerLevel = [] {
        // The hook carries no window pointer, so it goes through the global and does nothing while
        // no window exists.
        if (g_pDlgServerList)
            g_pDlgServerList->TestLocalServerLevel();
    };
    for (uint32_t eventId : kAccountEvents)
        Datalayer::GetInstance()->Register(eventId, NewDatalayerCallback(this, &DlgServerList::OnAccountEvent));
}

DlgServerList::~DlgServerList()
{
    // The threads touch the shared state: they end before it goes.
    m_pShared->cancel = true;
    // The cancel flag has to be set first: the joins wait without a limit, and a list transfer may
    // otherwise run on towards its own limit of 300 seconds.
    WaitForDownloads();
    if (Datalayer* layer = Datalayer::GetInstance())
        for (uint32_t eventId : kAccountEvents)
            layer->Unregister(eventId, this);
    if (m_pListView)
        m_pListView->DeleteAllItems(true);
    // The hook goes with the global, and only while this window is the current one: a newer window
    // has put its own hook there.
    if (g_pDlgServerList == this) {
        g_pDlgServerList = nullptr;
        GetLoginScreenHooks().testLocalServerLevel = nullptr;
    }
    // The timer list was given a plain pointer, so the timer has to leave it before
    // m_pRefreshTimer frees the object.
    if (m_pRefreshTimer)
        if (CTimerList* timers = CTimerList::GetInstance())
            timers->Remove(m_pRefreshTimer.get());
}

int DlgServerList::OnInitDialog()
{
    if (!CHUDDialog::OnInitDialog())
        return 0;
    m_pListView = dynamic_cast<CHUDListView*>(GetChildByName("DlgServerList_lstvList"));
    m_pBtnOK = dynamic_cast<CHUDButton*>(GetChildByName("DlgServerList_BtnOK"));
    m_pBtnRefresh = dynamic_cast<CHUDButton*>(GetChildByName("DlgServerList_BtnRefresh"));
    m_pBtnLastSvr = dynamic_cast<CHUDButton*>(GetChildByName("DlgServerList_BtnLastSvr"));
    m_pLblSearching = dynamic_cast<CHUDLabel*>(GetChildByName("DlgServerList_LblSearching"));
    // One missing control fails the load, so the setup below can use all five without checks.
    if (!m_pListView || !m_pBtnOK || !m_pBtnRefresh || !m_pBtnLastSvr || !m_pLblSearching)
        return 0;
    m_pBtnRefresh->AddEventHandler(this, kEventButtonClick, [this](CHUDMessage*) { Refresh(); });
    m_pBtnOK->AddEventHandler(this, kEventButtonClick, [this](CHUDMessage*) { OnChooseServer(); });
    m_pBtnLastSvr->AddEventHandler(this, kEventButtonClick, [this](CHUDMessage*) { OnChooseLastServer(); });
    m_pListView->AddEventHandler(this, kEventRowActivated, [this](CHUDMessage*) {
        // Activating a row goes through the button, so it meets the same checks as a press of OK.
        if (m_pBtnOK)
            m_pBtnOK->Click();
    });
    SetListOrders(m_pListView, ServerListOrders);
    // Nothing can be chosen until FillList has rows; it enables OK and shows the last-server
    // button when that server is listed.
    m_pBtnOK->Enable(false);
    m_pBtnLastSvr->Show(false);
    return 1;
}

void DlgServerList::OnKeyDown(CHUDKeyMessage* message)
{
    // Return acts as the OK button and goes no further; other keys reach the base class.
    if (message && message->m_Key == kKeyReturn && m_pBtnOK) {
        m_pBtnOK->Click();
        return;
    }
    CHUDDialog::OnKeyDown(message);
}

int DlgServerList::Render(CHUDRenderMessage* message)
{
    // A download that ends while the window is hidden stays uncollected until the first frame in
    // which it is visible again.
    if (IsVisible()) {
        // A failed download's box runs frames: the window may be gone after.
        CHUDBoxOwner owner(this);
        CollectDownloads();
        if (!owner.Exists())
            return 0;
    }
    return CHUDDialog::Render(message);
}

void DlgServerList::OnShow()
{
    CHUDDialog::OnShow();
    // -1 stands for an id not read yet. Without a saved value it stays -1 and the profile is asked
    // again at the next show.
    if (m_nLastServerId == -1)
        if (UserProfile* profile = GetMachineProfile()) {
            int value = 0;
            if (profile->GetSetting("LastServer", value))
                m_nLastServerId = value;
        }
    Refresh();
}

void DlgServerList::OnHide()
{
    CHUDDialog::OnHide();
    // A window whose layout did not load has no choice to save.
    if (!IsLoaded())
        return;
    ServerInfo server;
    UserProfile* profile = GetMachineProfile();
    if (profile && GetSelectedServer(server)) {
        // Only the profile takes the new id here; m_nLastServerId stays as it is, and with it the
        // server that the last-server button names.
        profile->SetSetting("LastServer", server.id);
        profile->Save();
    }
}

int32_t DlgServerList::GetSelectedServer(ServerInfo& server)
{
    CHUDLVItem* row = m_pListView ? m_pListView->GetSelectedRow() : nullptr;
    if (!row)
        return 0;
    // The flag changes only which id is looked up; a selected row is needed in both cases.
    const int32_t id = m_bLastServerFlag ? m_nLastServerId : CellData(m_pListView, row, 0);
    const ServerInfo* found = FindServer(id);
    if (!found)
        return 0;
    // Handed out as a copy, because the next parsed list replaces m_Servers and would leave a
    // pointer into it stale.
    server = *found;
    return 1;
}

void DlgServerList::OnChooseServer()
{
    ServerInfo server;
    if (!m_pListView || !m_pListView->GetSelectedRow() || !GetSelectedServer(server))
        return;
    // Workload 5 means the server is not open: the player gets the server's own tip instead of the
    // confirmation.
    if (server.workload == 5) {
        ShowNotOpenBox(server);
        return;
    }
    ConfirmServer();
    // From here on the highlighted row decides again; an earlier press of the last-server button
    // may have left the flag set.
    m_bLastServerFlag = false;
}

void DlgServerList::OnChooseLastServer()
{
    const ServerInfo* last = FindServer(m_nLastServerId);
    if (!last)
        return;
    if (last->workload == 5) {
        ShowNotOpenBox(*last);
        return;
    }
    // Set before the confirmation, so that a login window asking GetSelectedServer gets the last
    // server and not the highlighted row.
    m_bLastServerFlag = true;
    ConfirmServer();
}

void DlgServerList::ShowNotOpenBox(const ServerInfo& server)
{
    // The box's OK refreshes the list, so a server that has opened in the meantime shows its new
    // state.
    TKyvMessageBox* box = ShowMessageBoxOK(
        this, [](CHUDWindow* owner, TKyvMessageBox*) { static_cast<DlgServerList*>(owner)->Refresh(); },
        GetEmptyHUDText(), server.noopentip, GetScreen());
    if (box)
        box->SetButtonText(kKyvBoxOK, GetHUDString("IDS_DLG_SERVER_NOOPEN_BTN"));
}

void DlgServerList::ConfirmServer()
{
    // Only OK has a handler: it opens the login window, while a cancel leaves the player at the
    // list.
    ShowMessageBoxOKCancel(
        this,
        [](CHUDWindow*, TKyvMessageBox*) {
            if (DlgLogin* login = DlgLogin::Instance())
                login->Show(true);
        },
        nullptr, GetEmptyHUDText(), GetHUDString("IDS_ENTERSEVER_PKCONFIRM"), GetScreen());
}

int32_t DlgServerList::Refresh()
{
    // Made at the first refresh and kept. The timer's callback comes back to Refresh, so the
    // button, the show and the timer all start the same two downloads.
    if (!m_pRefreshTimer) {
        m_pRefreshTimer = std::make_unique<CTimer>(NewTimerCallback(this, &DlgServerList::OnRefreshTimer),
                                                   kRefreshIntervalMs);
        m_pRefreshTimer->SetOneShot(false);
        if (CTimerList* timers = CTimerList::GetInstance())
            timers->FindOrAdd(m_pRefreshTimer.get());
    }
    m_pRefreshTimer->Start(false);
    RequestServerList();
    RequestServerLevel();
    return 1;
}

void DlgServerList::OnRefreshTimer(CTimer*)
{
    Refresh();
}

// Gives the prefix of both download addresses, from the environment or else from the region file.
// File names are appended directly, so the value has to bring its own final slash.
bool DlgServerList::GetBaseAddress(std::string& base)
{
    char value[kAddressMax + 1] = {};
    // A value that does not fit is no address: the region file gives it.
    const unsigned length = GetEnvVar("env_region_tag", value, sizeof(value));
    // The buffer holds 261 bytes: a length of 260 still fits with its terminating zero, and 0
    // means there is no value.
    if (length > 0 && length < sizeof(value)) {
        base = value;
        return true;
    }
    value[0] = 0;
    const int32_t province = int32_t(GetPrivateProfileIntA("province", "id", 0, "..\\update\\config.ini"));
    std::string section;
    // Sections count from 1 and ids from 0: id 0 reads PROVINCE1, and so does a missing entry,
    // because 0 is the default.
    FormatA(section, "PROVINCE%d", province + 1);
    GetPrivateProfileStringA(section.c_str(), "ADDRESS", "", value, sizeof(value), "..\\update\\region.nfo");
    base = value;
    return !base.empty();
}

void DlgServerList::RequestServerList()
{
    // The handle stays set after the thread has ended, until CollectDownloads takes the result.
    // This check therefore also keeps the text below from being cleared before it was read.
    if (m_hListThread)
        return;
    EnterCriticalSection(&m_pShared->listLock);
    m_pShared->listText.clear();
    LeaveCriticalSection(&m_pShared->listLock);
    std::string base;
    if (GetBaseAddress(base)) {
        FILETIME now{};
        GetSystemTimeAsFileTime(&now);
        // FILETIME counts steps of 100 ns, so after the epoch is subtracted a division by 10000000
        // gives whole seconds: 25000000 steps past it become 2.
        const uint64_t ticks = (uint64_t(now.dwHighDateTime) << 32) | now.dwLowDateTime;
        std::string query;
        // The time goes between quotes, written %22: a raw quote is no
        // valid URL.
        FormatA(query, "?time=%%22%I64d%%22", int64_t((ticks - KYV_FILETIME_UNIX_EPOCH) / 10000000));
        auto* job = new DownloadJob{base + "server.html" + query, false, m_pShared.get()};
        DWORD threadId = 0;
        m_hListThread = StartThread(TFun_FetchServerList, job, &threadId);
        if (!m_hListThread)
            delete job;
    } else {
        ShowToolkitBox("IDS_DLG_LOGIN_AUTH_ERR_SVRLIST");
    }
    DebugLine("RequestServerList\n");
}

void DlgServerList::RequestServerLevel()
{
    // The web table and the local test table share this handle, so only one of them loads at a
    // time.
    if (m_hLevelThread)
        return;
    std::string base;
    if (GetBaseAddress(base))
        StartLevelThread(base + "svrlevel.xml", false);
    else
        ShowToolkitBox("IDS_DLG_LOGIN_ERR_SVRLVL");
    DebugLine("RequestServerLevel\n");
}

void DlgServerList::TestLocalServerLevel()
{
    if (m_hLevelThread)
        return;
    char path[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameA(nullptr, path, sizeof(path));
    // A length equal to the buffer size means the path was cut off. The folder is then empty, and
    // the file is looked for in the current directory.
    std::string folder(path, length < sizeof(path) ? length : 0);
    const size_t separator = folder.find_last_of("\\/");
    // The separator is kept: in C:\Game\a.exe it stands at index 7, so 8 characters remain and the
    // file name can follow directly.
    folder.resize(separator == std::string::npos ? 0 : separator + 1);
    StartLevelThread(folder + "svrlevel.xml", true);
}

void DlgServerList::StartLevelThread(const std::string& source, bool isFile)
{
    auto* job = new DownloadJob{source, isFile, m_pShared.get()};
    DWORD threadId = 0;
    m_hLevelThread = StartThread(TFun_FetchServerLevelInfo, job, &threadId);
    // No thread took the job over, so it is still this method's to delete.
    if (!m_hLevelThread)
        delete job;
}

void DlgServerList::WaitForDownloads()
{
    JoinThread(m_hListThread);
    JoinThread(m_hLevelThread);
}

int32_t DlgServerList::ParseServerList(const std::string& text)
{
    TiXmlDocument document;
    ParseXmlText(document, text);
    if (document.Error())
        return 0;
    const TiXmlElement* list = document.FirstChildElement("ServerList");
    if (!list)
        return 0;
    // Cleared only once the document has proved readable; after a failed parse the former servers
    // stay and FillList shows them again.
    m_Servers.clear();
    for (const TiXmlElement* entry = list->FirstChildElement("ServerInfo"); entry;
         entry = entry->NextSiblingElement("ServerInfo")) {
        ServerInfo server;
        int id = 0;
        const char* name = entry->Attribute("name");
        const char* ip = entry->Attribute("ip");
        const char* port = entry->Attribute("port");
        // The first entry without a numeric id, a name, an ip or a port ends the reading: those
        // before it are kept, those after it are not looked at, and the result is still 1.
        if (entry->QueryIntAttribute("id", &id) != TIXML_SUCCESS || !name || !ip || !port)
            break;
        server.id = int32_t(id);
        // The attributes read from here on may be missing, which gives an empty text or 0. Name,
        // ip and port were checked above.
        server.opentime = Utf8Attribute(*entry, "opentime");
        server.agent = IntAttribute(*entry, "agent");
        server.workload = IntAttribute(*entry, "workload");
        server.isnew = IntAttribute(*entry, "isnew");
        server.Lv = IntAttribute(*entry, "Lv");
        MultiByteToWide(name, server.name, true);
        server.desc = Utf8Attribute(*entry, "desc");
        server.noopentip = Utf8Attribute(*entry, "noopentip");
        server.ip = ip;
        server.port = port;
        m_Servers.push_back(std::move(server));
    }
    return 1;
}

bool DlgServerList::ParseServerLevels(const std::string& text)
{
    // The static form takes the state as an argument, so the level thread can use it without a
    // window pointer.
    return ParseServerLevels(*m_pShared, text);
}

bool DlgServerList::ParseServerLevels(SharedState& shared, const std::string& text)
{
    TiXmlDocument document;
    ParseXmlText(document, text);
    if (document.Error())
        return false;
    const TiXmlElement* root = document.RootElement();
    if (!root)
        return false;
    // Collected in a local first: the lock is then held only for the move, and a document that
    // fails to parse leaves the old table in place.
    std::vector<ServerLevelInfo> levels;
    for (const TiXmlElement* entry = root->FirstChildElement("I"); entry; entry = entry->NextSiblingElement("I")) {
        int lv = 0;
        const char* dsc = entry->Attribute("dsc");
        // An incomplete entry is skipped and the reading goes on, unlike in the server list.
        if (entry->QueryIntAttribute("lv", &lv) == TIXML_SUCCESS && dsc)
            levels.push_back({int32_t(lv), dsc});
    }
    EnterCriticalSection(&shared.levelLock);
    shared.levels = std::move(levels);
    LeaveCriticalSection(&shared.levelLock);
    return true;
}

std::vector<ServerLevelInfo> DlgServerList::GetServerLevels() const
{
    EnterCriticalSection(&m_pShared->levelLock);
    // The caller gets a copy made under the lock and can walk it while the level thread replaces
    // the table.
    std::vector<ServerLevelInfo> levels = m_pShared->levels;
    LeaveCriticalSection(&m_pShared->levelLock);
    return levels;
}

std::string DlgServerList::GetServerListText() const
{
    EnterCriticalSection(&m_pShared->listLock);
    std::string text = m_pShared->listText;
    LeaveCriticalSection(&m_pShared->listLock);
    return text;
}

// Runs from Render on the window's thread. TakeEndedThread clears the handle, so each ended
// download is acted on once.
void DlgServerList::CollectDownloads()
{
    DWORD exitCode = 0;
    if (TakeEndedThread(m_hListThread, exitCode)) {
        if (exitCode == SERVERLIST_EXIT_SUCCESS) {
            const std::string text = GetServerListText();
            ParseServerList(text);
            FillList();
            // The received text is written to disk only when it produced no row at all.
            if (m_pListView && m_pListView->GetRowCount() == 0)
                if (FILE* dump = KyvOpenFile("SvrLstDmp.log", "wb")) {
                    std::fputs(text.c_str(), dump);
                    std::fclose(dump);
                }
            if (m_pListView)
                m_pListView->Enable(true);
            if (m_pLblSearching)
                m_pLblSearching->Show(false);
            // The rows are new and carry no level tips yet, and the level table may have arrived
            // before them.
            ApplyLevelTips();
        } else if (exitCode == SERVERLIST_EXIT_TIME_OUT) {
            ShowToolkitBox("IDS_DLG_SERVERLIST_SEARCHINGFAILED");
            // A failed list download ends the client, at a later refresh just as at the first one.
            if (g_pLTClient)
                g_pLTClient->Shutdown();
        }
    }
    // With no rows yet this changes nothing; the branch above sets the tips once the list is
    // there.
    if (TakeEndedThread(m_hLevelThread, exitCode) && exitCode == SERVERLIST_EXIT_SUCCESS)
        ApplyLevelTips();
}

const ServerInfo* DlgServerList::FindServer(int32_t id) const
{
    // The pointer leads into m_Servers and holds until the next list is parsed. Of two servers
    // with the same id the first is found.
    for (const ServerInfo& server : m_Servers)
        if (server.id == id)
            return &server;
    return nullptr;
}

void DlgServerList::FillList()
{
    if (!m_pListView)
        return;
    m_pListView->DeleteAllItems(true);
    for (const ServerInfo& server : m_Servers)
        AddServerRow(server);
    // The first row is the fallback; SelectLastServer then moves the selection when the saved
    // server is listed.
    if (m_pListView->GetRowCount() > 0)
        m_pListView->SetSelectedRow(m_pListView->GetItemAt(0, 0));
    SelectLastServer();
    if (m_pBtnOK)
        m_pBtnOK->Enable(m_pListView->GetSelectedRow() != nullptr);
    if (m_pBtnLastSvr) {
        // Hidden first, because the new list may no longer hold the last server.
        m_pBtnLastSvr->Show(false);
        if (const ServerInfo* last = FindServer(m_nLastServerId)) {
            m_pBtnLastSvr->SetCaption(last->name);
            m_pBtnLastSvr->SetWindowData(uint32_t(last->id));
            m_pBtnLastSvr->Show(true);
        }
    }
}

void DlgServerList::SelectLastServer()
{
    UserProfile* profile = GetMachineProfile();
    int value = 0;
    // Asks the profile and not m_nLastServerId, so the choice saved most recently is the one
    // selected.
    if (!profile || !profile->GetSetting("LastServer", value) || !FindServer(value))
        return;
    // Column 0 carries the server id as its data, which makes this a search by id.
    if (CHUDLVItem* cell = m_pListView->FindItem(0, uint32_t(value)))
        m_pListView->SetSelectedRow(m_pListView->GetItem(cell->GetRowID(), 0));
}

void DlgServerList::AddServerRow(const ServerInfo& server)
{
    CHUDRes* res = GetHUDRes();
    // The count before the insertion is the index after the last row, so the cells below form a
    // new row at the end.
    const int32_t row = m_pListView->GetRowCount();
    int32_t iconStyle = 0;
    switch (server.isnew) {
    case 0: iconStyle = 1000435; break;
    case 1: iconStyle = 1006; break;
    case 2: iconStyle = 1000433; break;
    case 3: iconStyle = 1000434; break;
    default: break;
    }
    CHUDPicture* picture = m_pListView->CreateCellPicture(iconStyle);
    if (server.isnew == 1)
        picture->SetSprite("hud\\Sprite\\ESNS_NEW.spr");
    picture->SetWindowData(uint32_t(server.isnew));
    // The id stored here links a row to its server: GetSelectedServer, SelectLastServer and
    // ApplyLevelTips read it back.
    m_pListView->InsertItem(row, 0, picture, uintptr_t(uint32_t(server.isnew)), uint32_t(server.id));

    // The text cells differ only in column, text and colour; the font and the text format are
    // shared.
    auto styled = [&](int32_t column, const std::u16string& text, int32_t colourStyle) {
        CHUDLabel* label = m_pListView->CreateCellLabel(column, text, kCellTextFormat);
        label->SetFontStyle(res->GetFontStyle(1040));
        label->SetColorStyle(res->GetColorStyle(colourStyle));
        return label;
    };
    CHUDLabel* name = styled(1, server.name, 1310);
    name->SetTipsText(server.opentime, true);
    m_pListView->InsertItem(row, 1, name, 0, 0);
    m_pListView->InsertItem(row, 2,
                            styled(2, GetHUDString(GetServerWorkloadTextKey(server.workload)),
                                   GetServerWorkloadColorStyle(server.workload)),
                            0, uint32_t(server.workload));
    m_pListView->InsertItem(row, 3, styled(3, server.desc, 1310), 0, 0);
    std::u16string level;
    // Level 0, which a missing "Lv" also gives, leaves the cell's text empty.
    if (server.Lv > 0)
        FormatW(level, GetHUDString("IDS_DLG_SERVERLIST_LEVEL").c_str(), NumberToWords(server.Lv));
    m_pListView->InsertItem(row, 4, styled(4, level, 1310), 0, uint32_t(server.Lv));
}

void DlgServerList::ApplyLevelTips()
{
    if (!m_pListView)
        return;
    const std::vector<ServerLevelInfo> levels = GetServerLevels();
    for (int32_t i = 0; i < m_pListView->GetRowCount(); ++i) {
        CHUDLVItem* head = m_pListView->GetItemAt(i, 0);
        // Matched by the id in the first cell and not by the row index, which need not follow the
        // order of m_Servers.
        const ServerInfo* server = head ? FindServer(int32_t(head->GetData())) : nullptr;
        if (!server)
            continue;
        const ServerLevelInfo* level = nullptr;
        // The first entry with the server's level wins: a server with Lv 3 takes the first entry
        // whose lv is 3. Without a match the row is left as it is.
        for (const ServerLevelInfo& entry : levels)
            if (entry.lv == server->Lv) {
                level = &entry;
                break;
            }
        if (!level)
            continue;
        CHUDRichTips* tips = CObjectBankMgr::GetInstance()->CreateRichTips();
        if (!tips)
            continue;
        // This loop's own reference, which keeps the tips alive until every cell has been served
        // and is given back by the Release below.
        tips->AddRef();
        tips->Init(200);
        tips->SetFrameStyle(GetHUDRes()->GetSplitStyle(1010));
        // The description comes from the web: only its String elements are
        // read, so it can neither link nor show anything else.
        if (CHUDRichLabel* label = tips->SetContent("")) {
            label->AppendContent(level->dsc, RichTagBit(kRichTagString));
            tips->SetContent("");
        }
        // Five columns, as AddServerRow makes them; the whole row shares one tips object.
        for (int32_t column = 0; column < 5; ++column)
            if (CHUDLVItem* cell = m_pListView->GetItemAt(i, column))
                if (cell->GetWindow())
                    cell->GetWindow()->SetTips(tips, true);
        tips->Release();
    }
}

uint32_t DlgServerList::OnAccountEvent(uint32_t eventId, IMessageReader*)
{
    // The option pages follow the player's login through the character
    // list, and the chat manager saves on the logouts itself.
    CKyvClientShell* shell = CKyvClientShell::GetInstance();
    // The account logout has no branch: it is accepted with 1 and nothing is done for it here.
    if (eventId == INLMSG_S2C_LOAD_ACCOUNT_PROFILE)
        LoadAccountProfile();
    else if (eventId == INLMSG_S2C_ACCOUNT_LOGIN)
        CChatMgr::GetInstance()->OnAccountLogin();
    else if (eventId == INLMSG_S2C_PLAYER_LOGIN && shell)
        shell->OnPlayerLogin();
    else if (eventId == INLMSG_S2C_PLAYER_LOGOUT && shell)
        shell->OnPlayerLogout();
    return 1;
}

void DlgServerList::LoadAccountProfile()
{
    ServerInfo server;
    if (!GetSelectedServer(server) || !g_pLoginSpec)
        return;
    const char* account = g_pLoginSpec->GetAccountName();
    if (!IsProfileAccountName(account)) {
        // The name becomes a path: one that leaves its folder loads nothing.
        DebugLine("g_ProfileAccount.LoadProfile: refused account name\n");
        return;
    }
    std::string folder, file;
    // The id is padded to two digits: server 3 and account "abc" give
    // ..\Profiles\Server03\abc.xml.
    FormatA(folder, "..\\Profiles\\Server%02d", server.id);
    FormatA(file, "%s\\%s.xml", folder.c_str(), account);
    const char* defaults = "..\\Profiles\\DefAccountSetting.xml";
    if (!g_ProfileAccount.Load(file.c_str())) {
        // Each call makes one level only, so the parent comes first. For a folder that exists the
        // call just fails, which does no harm.
        CreateDirectoryA("..\\Profiles", nullptr);
        CreateDirectoryA(folder.c_str(), nullptr);
        // A file that exists but did not load is left untouched; only a missing one is filled from
        // the defaults.
        if (FILE* existing = KyvOpenFile(file.c_str(), "rb")) {
            std::fclose(existing);
        } else {
            std::string text;
            if (ReadWholeFile(defaults, text))
                if (FILE* copy = KyvOpenFile(file.c_str(), "wb")) {
                    std::fwrite(text.data(), 1, text.size(), copy);
                    std::fclose(copy);
                }
        }
        // Second try, now with the copied defaults when the copy could be made.
        g_ProfileAccount.Load(file.c_str());
    }
    g_ProfileDefAccount.Load(defaults);
    // Each store is bound after its profile's loads; the account's follows below, whether or not
    // the second try succeeded.
    g_DefGameOptionStore.Bind(&g_ProfileDefAccount);
    if (g_pLTClient)
        g_pLTClient->DebugPrint("g_ProfileAccount.LoadProfile:%s\n", file.c_str());
    g_GameOptionStore.Bind(&g_ProfileAccount);
}
