/*
 * Keeps a client-side copy of the server's instance queue state and draws it. User actions such as
 * signing up, pressing the operate button or closing the window send a small operation request,
 * and the server's answers arrive in OnEvent, which sets m_nState and then redraws through
 * Refresh, ShowState and FillRow. The state moves forward in OnEvent alone; elsewhere it can only
 * fall back to kNone, through ForgetQueue. One reusable timer runs beside the countdown label and,
 * on expiry, signs up again or quits depending on the state. Member rows are copied from the list
 * that g_pTeamManage holds, so m_nState, m_Queue and m_bQueued must be set before a redraw.
 */
#include "DlgInstanceQueue.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <DataRecords.h>

#include "ActivityDAO.h"
#include "CharData.h"
#include "CharSelRecords.h"
#include "ChatMgr.h"
#include "CMapMgr.h"
#include "DataTemplate.h"
#include "Datalayer.h"
#include "DialogFactory.h"
#include "DlgMiniMap.h"
#include "DlgMiddlePrompt.h"
#include "GameActions.h"
#include "GuiTextFormats.h"
#include "HUDButton.h"
#include "HUDFactoryMgr.h"
#include "HUDLabel.h"
#include "HUDMenu.h"
#include "HUDMenuItem.h"
#include "HUDMessage.h"
#include "HUDPicture.h"
#include "HUDRes.h"
#include "HUDScreen.h"
#include "HUDStringTable.h"
#include "HUDTimerLabel.h"
#include "HUDWindowManager.h"
#include "InlMsg.h"
#include "KyvCodePage.h"
#include "KyvFormat.h"
#include "KyvSystem.h"
#include "KyvTime.h"
#include "ServerObjectMgr.h"
#include "ShellMessages.h"
#include "SpecPointers.h"
#include "SystemInfoSpec.h"
#include "TKyvMessageBox.h"
#include "WindowHook.h"
#include "iltmessage.h"
#include "kyvwin.h"

namespace {

constexpr const char* kQueueSource = "DlgInstanceQueue";
constexpr int32_t kQueueEventLeftClick = 8;
constexpr int32_t kQueueEventRightClick = 10;
constexpr int32_t kQueueEventClick = 107;
constexpr int32_t kQueueWorldScreen = 2;
constexpr uint32_t kQueuePromptColour = 0xFFFF0000u;
// The layout's control ids run in blocks by row: job pictures from 30010, three labels per row
// from 30016, chat buttons from 30039. OnInitDialog computes each id from these bases, so they
// must match the dialog's layout.
constexpr int32_t kQueueFirstJobPicture = 30010;
constexpr int32_t kQueueFirstRowLabel = 30016;
constexpr int32_t kQueueFirstChatButton = 30039;
// The profession number is added to this base, so profession 1 uses style 80100.
constexpr int32_t kQueueJobStyleBase = 80099;
constexpr int32_t kQueueReadyStyle = 1000437;
constexpr int32_t kQueueEmptyStyle = 2309;
constexpr uint8_t kQueueMemberReady = 2;
constexpr uint8_t kQueueMemberEntered = 3;
constexpr uint32_t kQueueBlockedMaps[] = {800, 801};
constexpr uint32_t kQueueActivityType = 2;
// A re-queue answer with this result is handled like result 0: the re-queue wait starts.
constexpr uint32_t kQueueRequeueDone = 9;
constexpr int32_t kQueueSocietyChat = 1617;
// The constructor registers and the destructor unregisters from this one list, which keeps the two
// matched. An event added to OnEvent must be added here too, or it is not registered.
const uint32_t kQueueEvents[] = {INLMSG_S2C_PLAYER_LOGIN,
                                 INLMSG_S2C_PLAYER_LOGOUT,
                                 INLMSG_INSTANCE_QUEUE_REGISTER_COOLING_RESPONSE,
                                 INLMSG_INSTANCE_QUEUE_REGISTER_RESPONSE,
                                 INLMSG_INSTANCE_QUEUE_RE_REGISTER_RESPONSE,
                                 INLMSG_INSTANCE_QUEUE_BACK_TO_WAITING_RESPONSE,
                                 INLMSG_INSTANCE_QUEUE_QUIT_RESPONSE,
                                 INLMSG_INSTANCE_QUEUE_REQUEUE_RESPONSE,
                                 INLMSG_INSTANCE_QUEUE_PREPARE_RESPONSE,
                                 INLMSG_INSTANCE_QUEUE_READY_RESPONSE,
                                 INLMSG_INSTANCE_QUEUE_ENTER_RESPONSE,
                                 INLMSG_INSTANCE_QUEUE_MEMBER_LIST_NOTICE};

// Decodes a fixed-size text field. strnlen stops at the field's end, so a name that fills the
// field without a terminator is still read within bounds.
std::u16string QueueUtf8(const char* text, size_t size)
{
    std::u16string wide;
    KyvUtf8ToWide(text, strnlen(text, size), wide);
    return wide;
}

std::u16string QueueFormat(const char* key, const std::u16string& name)
{
    std::u16string text;
    FormatW(text, GetHUDString(key).c_str(), name);
    return text;
}

const CHAR_DATA* QueuePlayer()
{
    return g_pServerObjectMgr ? g_pServerObjectMgr->GetPlayerCharData() : nullptr;
}

// Gives 0 while there is no player data; OnEvent compares it with the character ids in server
// answers.
uint32_t QueueLocalId()
{
    const CHAR_DATA* player = QueuePlayer();
    return player ? player->GetCharId() : 0;
}

const HUDBGStyle* QueueStyle(int32_t id)
{
    return GetHUDRes() ? GetHUDRes()->GetBGStyle(id) : nullptr;
}

// Hours and minutes of "H:M" in seconds; 0 without the colon.
int32_t QueueStartSeconds(const std::string& field)
{
    const size_t colon = field.find(':');
    if (colon == std::string::npos)
        return 0;
    // "19:30" gives 19 * 3600 + 30 * 60 = 70200. The second atoi starts just after the colon and
    // stops at the first character that is not a digit.
    return std::atoi(field.substr(0, colon).c_str()) * 3600 + std::atoi(field.c_str() + colon + 1) * 60;
}

// The mini map's queue indicator, while the mini map exists.
void ShowMiniMapQueueButton(bool show)
{
    if (g_pDlgMiniMap)
        g_pDlgMiniMap->ShowInstanceQueueButton(show);
}

} // namespace

DlgInstanceQueue::DlgInstanceQueue() : CHUDDialog(nullptr, -1, HUD_RECT())
{
    ClaimWindowGlobal(g_pDlgInstanceQueue, this);
    Datalayer* events = Datalayer::GetInstance();
    // Events can arrive from here on, before OnInitDialog has bound any control. That is why the
    // drawing and reset methods test their control pointers first.
    for (uint32_t eventId : kQueueEvents)
        events->Register(eventId, NewDatalayerCallback(this, &DlgInstanceQueue::OnEvent));
}

DlgInstanceQueue::~DlgInstanceQueue()
{
    // The global is cleared only while it still names this window, so a newer instance that has
    // taken it over stays reachable.
    if (g_pDlgInstanceQueue == this)
        g_pDlgInstanceQueue = nullptr;
    if (Datalayer* events = Datalayer::FindInstance())
        for (uint32_t eventId : kQueueEvents)
            events->Unregister(eventId, this);
    // The timer list was given a raw pointer, so the timer has to leave the list before
    // m_pCountdownTimer destroys it after this body.
    if (m_pCountdownTimer)
        if (CTimerList* timers = CTimerList::GetInstance())
            timers->Remove(m_pCountdownTimer.get());
    // The instance menu is created without a parent, and both menus are freed here by the dialog.
    delete m_pInstanceMenu;
    delete m_pMemberMenu;
}

// Binds the controls, checks them all, and only then attaches handlers. Returns 0 when a control
// or the member menu is missing, 1 on success.
int DlgInstanceQueue::OnInitDialog()
{
    m_pLblTitle = dynamic_cast<CHUDLabel*>(FindChildByName("DlgInstanceTeam_Lbl"));
    m_pLblInfo = dynamic_cast<CHUDTimerLabel*>(FindChildByName("DlgInstanceTeam_Lbl1"));
    m_pBtnOperate = dynamic_cast<CHUDButton*>(FindChildByName("DlgInstanceTeam_Btn"));
    for (int32_t row = 0; row < kRows; ++row) {
        RowUI& ui = m_Rows[row];
        // For row 2 this gives job picture 30012, labels 30022, 30023 and 30024, and chat button
        // 30041.
        ui.pPicJob = FindChildByID(kQueueFirstJobPicture + row);
        ui.pLblName = dynamic_cast<CHUDLabel*>(FindChildByID(kQueueFirstRowLabel + 3 * row));
        ui.pLblAttack = dynamic_cast<CHUDLabel*>(FindChildByID(kQueueFirstRowLabel + 1 + 3 * row));
        ui.pLblLevel = dynamic_cast<CHUDLabel*>(FindChildByID(kQueueFirstRowLabel + 2 + 3 * row));
        ui.pBtnChat = dynamic_cast<CHUDButton*>(FindChildByID(kQueueFirstChatButton + row));
    }
    m_pBtnMin = dynamic_cast<CHUDButton*>(FindChildByName("DlgInstanceTeam_BtnMin"));
    m_pBtnClose = dynamic_cast<CHUDButton*>(FindChildByName("DlgInstanceTeam_BtnClose"));
    struct Bind {
        const CHUDWindow* window;
        std::string member;
        int line;
    };
    // Each pointer is listed with a name and its source line, so the log can tell which control
    // failed to load. A failed dynamic_cast also gives null, so a control of the wrong type counts
    // as missing.
    std::vector<Bind> binds = {{m_pLblTitle, "m_ui.m_pLblTitle", __LINE__},
                               {m_pLblInfo, "m_ui.m_pLblInfo", __LINE__},
                               {m_pBtnOperate, "m_ui.m_pBtnOperate", __LINE__}};
    for (int32_t row = 0; row < kRows; ++row) {
        const std::string at = "aQueuePlayerUI[" + std::to_string(row) + "].";
        binds.push_back({m_Rows[row].pPicJob, at + "m_pPicJob", __LINE__});
        binds.push_back({m_Rows[row].pLblName, at + "m_pLblName", __LINE__});
        binds.push_back({m_Rows[row].pLblAttack, at + "m_pLblAttack", __LINE__});
        binds.push_back({m_Rows[row].pLblLevel, at + "m_pLblLevel", __LINE__});
        binds.push_back({m_Rows[row].pBtnChat, at + "m_pBtnChat", __LINE__});
    }
    binds.push_back({m_pBtnMin, "m_ui.m_pBtnMin", __LINE__});
    binds.push_back({m_pBtnClose, "m_ui.m_pBtnClose", __LINE__});
    // Stops at the first missing control. The wiring below and FillRow use these pointers without
    // testing them again, so a new control belongs in this list as well.
    for (const Bind& bind : binds)
        if (!bind.window) {
            LogLoadControlFailed(bind.member.c_str(), kQueueSource, bind.line);
            return 0;
        }
    m_pInstanceMenu = new CHUDMenu(nullptr, -1, HUD_RECT());
    m_pMemberMenu = GetFactoryMgr()->LoadMenu("MenuChatRightClick.xml");
    if (!m_pMemberMenu) {
        LogLoadControlFailed("m_pMemberMenu", kQueueSource, __LINE__);
        return 0;
    }

    for (int32_t row = 0; row < kRows; ++row) {
        RowUI& ui = m_Rows[row];
        // The casts give the list one element type, since the job picture is a plain CHUDWindow
        // and the others are labels. A right click on any of the four opens the same member menu.
        for (CHUDWindow* control : {ui.pPicJob, static_cast<CHUDWindow*>(ui.pLblName),
                                    static_cast<CHUDWindow*>(ui.pLblAttack), static_cast<CHUDWindow*>(ui.pLblLevel)}) {
            control->SetWindowData(uint32_t(row));
            control->AddEventHandler(this, kQueueEventRightClick, [this, row](CHUDMessage*) { OnRowRightClick(row); });
        }
        ui.pBtnChat->SetWindowData(uint32_t(row));
        // The handler captures the row number and looks up the member at click time, because rows
        // are refilled as the queue changes. A row with character id 0 is empty and does nothing.
        ui.pBtnChat->AddEventHandler(this, kQueueEventClick, [this, row](CHUDMessage*) {
            if (m_Rows[row].member.nCharId != 0) {
                const std::string name(m_Rows[row].member.szName,
                                       strnlen(m_Rows[row].member.szName, sizeof(m_Rows[row].member.szName)));
                SendSocietyAction(kQueueSocietyChat, name.c_str(), 0, "");
            }
        });
    }
    m_pBtnOperate->AddEventHandler(this, kQueueEventClick, [this](CHUDMessage*) { OnOperate(); });
    m_pBtnMin->AddEventHandler(this, kQueueEventLeftClick, [this](CHUDMessage*) { OnMinimize(); });
    m_pBtnClose->AddEventHandler(this, kQueueEventLeftClick, [this](CHUDMessage*) { OnClose(); });
    // Word 1 of the notification is the chosen item's id, which ShowInstanceMenu set to the item's
    // index.
    m_pInstanceMenu->AddEventHandler(this, kHUDEventMenuChoice, [this](CHUDMessage* message) {
        OnInstanceMenuChoice(static_cast<CHUDNotifyMessage*>(message)->GetWord(1));
    });
    m_pMemberMenu->AddEventHandler(this, kHUDEventMenuChoice, [this](CHUDMessage* message) {
        if (CChatMgr* chat = CChatMgr::GetInstance())
            chat->OnNameMenuCommand(m_pMemberMenu, int32_t(static_cast<CHUDNotifyMessage*>(message)->GetWord(1)));
    });
    ClearDisplay();
    return 1;
}

// The mini map indicator stands in for the hidden window, so it goes away when the window appears;
// OnMinimize does the reverse.
void DlgInstanceQueue::OnShow()
{
    ShowMiniMapQueueButton(false);
    CHUDDialog::OnShow();
}

// Yields nothing when the help id has no template, and callers treat that as no queue. The
// template pointer is borrowed from g_pDataTemplate, while the name is decoded once and kept.
std::optional<DlgInstanceQueue::QueueInfo> DlgInstanceQueue::MakeQueueInfo(uint32_t helpId)
{
    const InstanceHelpTemplate* help = g_pDataTemplate ? g_pDataTemplate->GetInstanceHelp(helpId) : nullptr;
    if (!help)
        return std::nullopt;
    return QueueInfo{helpId, help, QueueUtf8(help->szName, sizeof(help->szName))};
}

// Writes the operation in 8 bits followed by the 32-bit help id. Nothing changes locally here;
// callers leave the outcome to the answer in OnEvent.
void DlgInstanceQueue::SendOperation(uint32_t operation, uint32_t helpId)
{
    CShellRequest(INLMSG_INSTANCE_QUEUE_OPERATE_REQUEST).Bits(operation, 8).U32(helpId).ToServer();
}

void DlgInstanceQueue::SendUIClickStat(const char* category, const char* name)
{
    // Null parts count as empty text. The length sent includes the terminator:
    // "InstanceBtnMenu_Foo" has 19 bytes, so 20 is sent.
    const std::string text = std::string(category ? category : "") + "_" + (name ? name : "");
    CShellRequest(INLMSG_SEND_UICLICK_STAT).U32(uint32_t(text.size() + 1)).Text(text.c_str()).ToServer();
}

void DlgInstanceQueue::ShowPrompt(const std::u16string& text)
{
    if (g_pDlgMiddlePrompt)
        g_pDlgMiddlePrompt->AddMessage(text, kQueuePromptColour);
}

// Opens an OK/Cancel box on the world screen and remembers it in the slot. Callers test the slot
// first so that the same question is not asked twice at once; the close handler empties it again.
TKyvMessageBox* DlgInstanceQueue::AskBox(TKyvMessageBox*& slot, const std::u16string& text,
                                         void (DlgInstanceQueue::*onOK)())
{
    TKyvMessageBox* box =
        ShowMessageBoxOKCancel(this, [onOK](CHUDWindow* owner, TKyvMessageBox*) {
            (static_cast<DlgInstanceQueue*>(owner)->*onOK)();
        }, nullptr, std::u16string(), text, GetWindowManager()->FindScreen(kQueueWorldScreen));
    slot = box;
    if (box) {
        // A box forgotten with the queue may close later: it clears only
        // its own slot.
        TKyvMessageBox** where = &slot;
        // Captures the slot's address, not its value. If ForgetQueue has emptied the slot and a
        // new box has taken it, the old box finds a different pointer there and leaves it alone.
        box->SetCloseHandler(this, [where](CHUDWindow*, TKyvMessageBox* closing) {
            if (*where == closing)
                *where = nullptr;
        });
    }
    return box;
}

// Entry point for the instance menu, for other windows and for the automatic repeat after a
// countdown. The chosen instance is put in m_Queue, where SignUpNow finds it once the user agrees.
void DlgInstanceQueue::RequestSignUp(uint32_t helpId)
{
    if (helpId == 0)
        return;
    // This check comes before m_Queue is replaced, so a refusal on a blocked map leaves the
    // current queue as it was.
    if (const MapData* map = CMapMgr::GetInstance()->GetSavedMapRecord())
        if (std::find(std::begin(kQueueBlockedMaps), std::end(kQueueBlockedMaps), map->nMapId) !=
            std::end(kQueueBlockedMaps)) {
            ShowPrompt(GetHUDString("IDS_DLGINSTANCEQUEUE_MAP_ERROR"));
            return;
        }
    m_Queue = MakeQueueInfo(helpId);
    if (!m_Queue || m_pSignUpBox)
        return;
    // OnCountdownTimer sets this flag for one sign-up without a question. It is cleared before
    // sending, so the next request asks again.
    if (m_bAutoSignUp) {
        m_bAutoSignUp = false;
        SignUpNow();
        return;
    }
    AskBox(m_pSignUpBox,
           m_bQueued ? GetHUDString("IDS_DLGINSTANCEQUEUE_RESIGNUP_MSGBOX")
                     : QueueFormat("IDS_DLGINSTANCEQUEUE_SIGNUP_FMT", m_Queue->strName),
           &DlgInstanceQueue::SignUpNow);
}

// Chooses among three cases: not queued sends a plain sign-up; a running cooling or re-queue
// countdown is dropped locally and then a plain sign-up is sent; any other queued state sends
// kOpSignUpOther.
void DlgInstanceQueue::SignUpNow()
{
    if (!m_Queue)
        return;
    // The id is copied because ForgetQueue empties m_Queue before the request goes out. OnEvent
    // builds m_Queue again from the id in the server's answer.
    const uint32_t helpId = m_Queue->nHelpId;
    if (!m_bQueued) {
        SendOperation(kOpSignUp, helpId);
    } else if ((m_nState == kCooling || m_nState == kRequeueWait) && IsCountdownRunning()) {
        StopCountdown();
        ForgetQueue();
        SendOperation(kOpSignUp, helpId);
    } else {
        SendOperation(kOpSignUpOther, helpId);
    }
}

// Returns the queue data to its starting values. It neither stops the timer nor closes open boxes:
// callers stop the countdown first, and a box confirmed later finds m_Queue empty and does
// nothing. m_bAutoSignUp is left untouched.
void DlgInstanceQueue::ForgetQueue()
{
    m_Queue.reset();
    m_pSignUpBox = nullptr;
    m_pQuitBox = nullptr;
    m_pRequeueBox = nullptr;
    m_bQueued = false;
    m_nState = kNone;
    m_nCoolingId = 0;
    m_nCountdown = kDefaultCountdown;
}

void DlgInstanceQueue::ClearRows()
{
    for (RowUI& ui : m_Rows) {
        if (!ui.pPicJob)
            continue;
        ui.pPicJob->SetBGStyle(QueueStyle(kQueueEmptyStyle));
        // The ready picture is blanked, not deleted, so that FillRow can use it again.
        if (ui.pPicReady)
            ui.pPicReady->SetBGStyle(QueueStyle(kQueueEmptyStyle));
        ui.pLblName->SetCaption(std::u16string());
        ui.pLblAttack->SetCaption(std::u16string());
        ui.pLblLevel->SetCaption(std::u16string());
        ui.pBtnChat->Show(false);
        // An empty member has character id 0, which makes the row's right-click and chat handlers
        // do nothing.
        ui.member = INSTANCE_QUEUE_MEMBER();
    }
}

void DlgInstanceQueue::ClearDisplay()
{
    // The title label stands for all bound controls; without it OnInitDialog has not bound them
    // yet.
    if (!m_pLblTitle)
        return;
    ClearRows();
    m_pLblTitle->SetCaption(std::u16string());
    m_pLblInfo->SetFormatText(std::u16string());
    m_pBtnOperate->Show(false);
    m_pBtnOperate->Enable(false);
}

// Ends the queue completely and hides both the window and the indicator. Unlike QuitLocally it
// also clears the member list in g_pTeamManage. It serves login, logout, failed registration or
// prepare answers, and a successful entry.
void DlgInstanceQueue::FullReset()
{
    // A login event may come before the dialog has its controls, so the label is tested here.
    if (m_pLblInfo) {
        m_pLblInfo->SetTime(0);
        m_pLblInfo->SetFormatText(std::u16string());
    }
    StopCountdown();
    ClearDisplay();
    ForgetQueue();
    Show(false);
    ShowMiniMapQueueButton(false);
    if (g_pTeamManage)
        g_pTeamManage->ClearInstanceQueue();
}

// Leaves the queue on this side while keeping the shared member list. The countdown is stopped
// first, since ForgetQueue does not do it.
void DlgInstanceQueue::QuitLocally()
{
    StopCountdown();
    ClearDisplay();
    ForgetQueue();
    Show(false);
    ShowMiniMapQueueButton(false);
}

// A full refresh redraws title, button and countdown through ShowState; a partial one refills only
// the rows. Member changes use the partial form, because ShowState would start a prepare countdown
// again from 30 seconds.
void DlgInstanceQueue::Refresh(bool full)
{
    if (!m_bQueued || !m_Queue || !m_pLblTitle)
        return;
    if (full) {
        ClearDisplay();
        ShowState(m_nState);
    } else {
        ClearRows();
    }
    // No members are shown while cooling or waiting to re-queue, even if the shared list still
    // holds some.
    if (m_nState == kCooling || m_nState == kRequeueWait || !g_pTeamManage)
        return;
    const std::vector<INSTANCE_QUEUE_MEMBER>& members = g_pTeamManage->GetInstanceQueueMembers();
    // Rows follow list positions: an entry with id 0 leaves its own row blank, and entries past
    // the sixth are not shown.
    for (int32_t row = 0; row < kRows && size_t(row) < members.size(); ++row)
        if (members[size_t(row)].nCharId != 0)
            FillRow(row, members[size_t(row)]);
}

// Draws the title, status text and button for a state without storing it. m_nState must already
// hold the same value, because StartCountdown reads it.
void DlgInstanceQueue::ShowState(int32_t state)
{
    if (!m_pLblTitle || !m_Queue)
        return;
    const std::u16string& name = m_Queue->strName;
    // Cooling and the re-queue wait keep these defaults: the waiting caption, no tips and a
    // disabled button.
    const char* button = "IDS_DLGINSTANCEQUEUE_BTN_WAITING";
    const char* tips = nullptr;
    bool enable = false;
    switch (state) {
    case kCooling:
        m_pLblTitle->SetCaption(std::u16string());
        StartCountdown("IDS_DLGINSTANCEQUEUE_REGISTER_COOLING_FMT", m_nCountdown);
        break;
    case kWaiting:
        m_pLblTitle->SetCaption(QueueFormat("IDS_DLGINSTANCEQUEUE_WAITING_FMT", name));
        m_pLblInfo->SetTime(0);
        m_pLblInfo->SetFormatText(GetHUDString("IDS_DLGINSTANCEQUEUE_FINDING"));
        button = "IDS_DLGINSTANCEQUEUE_BTN_REQUEUE";
        tips = "IDS_DLGINSTANCEQUEUE_BTN_REQUEUE_TIPS";
        enable = true;
        break;
    case kRequeueWait:
        m_pLblTitle->SetCaption(QueueFormat("IDS_DLGINSTANCEQUEUE_WAITING_FMT", name));
        StartCountdown("IDS_DLGINSTANCEQUEUE_REQUEUE_TIME_FMT", m_nCountdown);
        break;
    case kPrepare:
        m_pLblTitle->SetCaption(QueueFormat("IDS_DLGINSTANCEQUEUE_PREPARE_FMT", name));
        // Prepare uses a fixed 30 seconds, whereas cooling and the re-queue wait use the seconds
        // OnEvent took from the server.
        m_nCountdown = kPrepareSeconds;
        StartCountdown("IDS_DLGINSTANCEQUEUE_PREPARE_TIME_FMT", kPrepareSeconds);
        button = "IDS_DLGINSTANCEQUEUE_BTN_PREPARE";
        tips = "IDS_DLGINSTANCEQUEUE_BTN_PREPARE_TIPS";
        enable = true;
        break;
    case kReady: {
        m_pLblTitle->SetCaption(QueueFormat("IDS_DLGINSTANCEQUEUE_PREPARE_FMT", name));
        m_pLblInfo->SetTime(0);
        m_pLblInfo->SetFormatText(std::u16string());
        button = "IDS_DLGINSTANCEQUEUE_BTN_ENTER";
        const std::vector<INSTANCE_QUEUE_MEMBER>* members =
            g_pTeamManage ? &g_pTeamManage->GetInstanceQueueMembers() : nullptr;
        // Entering needs every member to be ready (2) or already entered (3): states 2, 3, 2
        // enable the button and 2, 1, 2 do not. The empty test is needed because all_of is true
        // for an empty list.
        enable = members && !members->empty() &&
                 std::all_of(members->begin(), members->end(), [](const INSTANCE_QUEUE_MEMBER& member) {
                     return member.byState == kQueueMemberReady || member.byState == kQueueMemberEntered;
                 });
        break;
    }
    // kNone has nothing to draw, so the button stays as ClearDisplay left it.
    default:
        return;
    }
    m_pBtnOperate->SetCaption(GetHUDString(button));
    m_pBtnOperate->SetTipsText(tips ? GetHUDString(tips) : std::u16string(), false);
    m_pBtnOperate->Enable(enable);
    m_pBtnOperate->Show(true);
}

// Starts two clocks together: the label that shows the seconds and the timer that acts when they
// end. Thirty seconds become 30000 for the timer, which counts in milliseconds.
void DlgInstanceQueue::StartCountdown(const char* formatKey, uint32_t seconds)
{
    if (m_nState == kCooling || m_nState == kRequeueWait)
        ClearRows();
    m_pLblInfo->SetTimeFormat(GetHUDString(formatKey));
    m_pLblInfo->SetTime(seconds);
    // The timer is created and listed once, on first use; later countdowns only restart it with a
    // new length.
    if (!m_pCountdownTimer) {
        m_pCountdownTimer = std::make_unique<CTimer>(
            new TTimerCallback<DlgInstanceQueue>(this, &DlgInstanceQueue::OnCountdownTimer), seconds * 1000);
        if (CTimerList* timers = CTimerList::GetInstance())
            timers->FindOrAdd(m_pCountdownTimer.get());
    }
    m_pCountdownTimer->Restart(seconds * 1000);
    m_pCountdownTimer->Start(true);
}

void DlgInstanceQueue::StopCountdown()
{
    if (m_pCountdownTimer)
        m_pCountdownTimer->Stop();
}

bool DlgInstanceQueue::IsCountdownRunning() const
{
    return m_pCountdownTimer && m_pCountdownTimer->IsActive();
}

// Acts on an expired countdown by state: cooling and the re-queue wait sign up again without
// asking, prepare gives up the place, and ready does nothing.
void DlgInstanceQueue::OnCountdownTimer(CTimer*)
{
    if (m_pLblInfo) {
        m_pLblInfo->SetTime(0);
        m_pLblInfo->SetFormatText(std::u16string());
    }
    StopCountdown();
    if (!m_Queue || m_nState == kReady)
        return;
    const uint32_t helpId = m_Queue->nHelpId;
    if (m_nState == kCooling || m_nState == kRequeueWait) {
        // Forgetting the queue first makes the repeat count as a fresh sign-up. With m_bQueued
        // still set, SignUpNow would send kOpSignUpOther, and a sign-up box still in its slot
        // would stop RequestSignUp early.
        ForgetQueue();
        m_bAutoSignUp = true;
        RequestSignUp(helpId);
    } else if (m_nState == kPrepare) {
        ShowPrompt(GetHUDString("IDS_DLGINSTANCEQUEUE_TIME_OUT_NOT_READY"));
        // Only the request is sent here; the window is cleared when the quit answer with the
        // player's own id arrives.
        SendOperation(kOpQuit, helpId);
    }
}

// Draws one member and keeps a copy in the row. Refresh clears the rows beforehand and passes only
// members with a character id.
void DlgInstanceQueue::FillRow(int32_t row, const INSTANCE_QUEUE_MEMBER& member)
{
    RowUI& ui = m_Rows[row];
    ui.pPicJob->SetBGStyle(QueueStyle(kQueueJobStyleBase + member.byProfession));
    // The ready mark belongs to the prepare and ready states alone; a member with the same byte in
    // another state gets none.
    if (member.byState == kQueueMemberReady && (m_nState == kPrepare || m_nState == kReady)) {
        // Created the first time a row needs it, with the job picture's position and size so that
        // it covers it exactly.
        if (!ui.pPicReady) {
            const HUD_POSITION at = ui.pPicJob->GetPos();
            const HUD_SIZE size = ui.pPicJob->GetSize();
            ui.pPicReady = new CHUDPicture(this, -1, HUD_RECT(at.x, at.y, size.width, size.height));
        }
        ui.pPicReady->SetBGStyle(QueueStyle(kQueueReadyStyle));
    } else if (ui.pPicReady) {
        ui.pPicReady->SetBGStyle(QueueStyle(kQueueEmptyStyle));
    }
    // The name is read within its 36-byte field.
    const std::string name(member.szName, strnlen(member.szName, sizeof(member.szName)));
    ui.pLblName->SetCaption(QueueUtf8(member.szName, sizeof(member.szName)));
    std::u16string text;
    FormatW(text, GetHUDString("IDS_DLGINSTANCEQUEUE_ATTACK_FMT").c_str(), int32_t(member.nAttack));
    ui.pLblAttack->SetCaption(text);
    text.clear();
    FormatW(text, GetHUDString("IDS_DLGINSTANCEQUEUE_LEVEL_JOB_FMT").c_str(), int32_t(member.nLevel),
            GetProfessionName(member.byProfession));
    ui.pLblLevel->SetCaption(text);
    const CHAR_DATA* player = QueuePlayer();
    const std::string own = player ? std::string(player->szName, strnlen(player->szName, sizeof(player->szName)))
                                   : std::string();
    // The player's own row gets no chat button. Without player data the own name is empty, so
    // every named member gets one.
    ui.pBtnChat->Show(name != own);
    // The handlers work from this copy, so they do not depend on the shared list staying
    // unchanged.
    ui.member = member;
}

void DlgInstanceQueue::OnRowRightClick(int32_t row)
{
    const INSTANCE_QUEUE_MEMBER& member = m_Rows[row].member;
    if (member.nCharId == 0)
        return;
    if (CChatMgr* chat = CChatMgr::GetInstance())
        chat->ShowNameMenu(m_pMemberMenu, this, std::string(member.szName, strnlen(member.szName, sizeof(member.szName))));
}

// One button with a meaning per state: while waiting it asks about re-queueing, in prepare it
// reports ready, and in ready it enters. Other states ignore it.
void DlgInstanceQueue::OnOperate()
{
    if (!m_Queue)
        return;
    if (m_nState == kWaiting) {
        if (!m_pRequeueBox)
            AskBox(m_pRequeueBox, GetHUDString("IDS_DLGINSTANCEQUEUE_REQUEUE_MSGBOX"),
                   &DlgInstanceQueue::OnRequeueConfirmed);
        return;
    }
    if (m_nState != kPrepare && m_nState != kReady)
        return;
    const int32_t reason = GetInstanceQueueBlockReason();
    // A reason of -1 means nothing blocks the player. Any other number selects the message, so 3
    // looks up the key ending in NOTICE_3, and is also passed to its format.
    if (reason != -1) {
        char key[64];
        std::snprintf(key, sizeof(key), "IDS_DLGINSTANCEQUEUE_ERROR_NOTICE_%d", reason);
        std::u16string text;
        FormatW(text, GetHUDString(key).c_str(), reason);
        ShowPrompt(text);
        return;
    }
    // Disabled until the server answers, which prevents a second request; OnEvent enables it again
    // when the answer is a failure.
    m_pBtnOperate->Enable(false);
    SendOperation(m_nState == kPrepare ? kOpPrepare : kOpEnter, m_Queue->nHelpId);
}

void DlgInstanceQueue::OnClose()
{
    if (m_pQuitBox)
        return;
    AskBox(m_pQuitBox, GetHUDString("IDS_DLGINSTANCEQUEUE_QUIT_CONFIRM"), &DlgInstanceQueue::OnQuitConfirmed);
}

void DlgInstanceQueue::OnRequeueConfirmed()
{
    if (!m_Queue)
        return;
    m_pBtnOperate->Enable(false);
    SendOperation(kOpRequeue, m_Queue->nHelpId);
}

void DlgInstanceQueue::OnQuitConfirmed()
{
    if (!m_Queue)
        return;
    // Cooling and the re-queue wait end locally without a request. In other states the window
    // stays until the server confirms the quit.
    if (m_nState == kCooling || m_nState == kRequeueWait)
        QuitLocally();
    else
        SendOperation(kOpQuit, m_Queue->nHelpId);
}

void DlgInstanceQueue::OnMinimize()
{
    ShowMiniMapQueueButton(true);
    Show(false);
}

// Builds the menu anew on each call, because the entries depend on counts, level and the current
// time.
void DlgInstanceQueue::ShowInstanceMenu()
{
    if (!m_pInstanceMenu)
        return;
    while (m_pInstanceMenu->GetItemCount() > 0)
        m_pInstanceMenu->RemoveItem(0);
    if (!g_pActivityDao)
        return;
    std::vector<uint32_t> ids;
    for (const InstanceCountEntry& entry : g_pActivityDao->GetInstanceList())
        if (entry.nValue1 < entry.nValue2)
            ids.push_back(entry.nInstanceId);
    if (ids.empty())
        return;
    std::sort(ids.begin(), ids.end());
    const CHAR_DATA* player = QueuePlayer();
    const uint32_t level = player ? player->nLevel : 0;
    std::tm now{};
    // The server time is divided by 1000 because win_localtime64 takes seconds. If the conversion
    // fails, no instance counts as open.
    const bool haveNow =
        win_localtime64(g_pSystemInfoSpec ? int64_t(g_pSystemInfoSpec->GetServerTime() / 1000) : 0, &now);
    for (uint32_t id : ids) {
        const InstanceHelpTemplate* help = g_pDataTemplate ? g_pDataTemplate->GetInstanceHelp(id) : nullptr;
        const ActivityTypeTemplate* activity =
            g_pDataTemplate ? g_pDataTemplate->GetActivityType(id, kQueueActivityType) : nullptr;
        if (!help || !activity || level < activity->nLimitLevel || help->iLimitId == 0 || help->nTeamIntentId == 0)
            continue;
        if (!haveNow || !IsInstanceOpen(*help, now))
            continue;
        const std::u16string name = QueueUtf8(help->szName, sizeof(help->szName));
        const int32_t index = m_pInstanceMenu->GetItemCount();
        // The item's index doubles as its id for the later lookup, and the help id travels in the
        // item's data.
        if (CHUDMenuItem* item = m_pInstanceMenu->InsertItem(name, index, index)) {
            item->SetData(id);
            m_pInstanceMenu->SetItemTips(item, QueueFormat("IDS_DLGDAILYASSISTANT_MENU_ITEM_TIP_FMT", name));
        }
    }
    if (m_pInstanceMenu->GetItemCount() > 0)
        m_pInstanceMenu->Popup(GetCursorClientPos(), this);
    else
        ShowPrompt(GetHUDString("IDS_DLGINSTANCEQUEUE_NO_INSTANCE_QUEUE"));
}

// Finds the item by id and looks its template up again. The click is reported before the sign-up,
// so it counts even when the sign-up is refused or cancelled.
void DlgInstanceQueue::OnInstanceMenuChoice(uint32_t itemId)
{
    CHUDMenuItem* item = m_pInstanceMenu ? m_pInstanceMenu->FindItem(int32_t(itemId)) : nullptr;
    if (!item)
        return;
    const uint32_t helpId = item->GetData();
    const InstanceHelpTemplate* help = g_pDataTemplate ? g_pDataTemplate->GetInstanceHelp(helpId) : nullptr;
    if (!help)
        return;
    const std::string name(help->szName, strnlen(help->szName, sizeof(help->szName)));
    SendUIClickStat("InstanceBtnMenu", name.c_str());
    RequestSignUp(helpId);
}

// Understands "0" or no fields as always open, "day,H:M" as daily and "week,N,H:M" as one weekday.
// Any other form counts as closed.
bool DlgInstanceQueue::IsInstanceOpen(const InstanceHelpTemplate& help, const std::tm& now)
{
    const std::string start(help.szStartTime, strnlen(help.szStartTime, sizeof(help.szStartTime)));
    if (start == "0")
        return true;
    std::vector<std::string> fields;
    for (size_t at = 0; at <= start.size();) {
        // Without a further comma, find gives npos and min turns it into the text's length, so the
        // last piece is taken and the loop ends. Empty pieces are skipped: "day,,19:30" still
        // gives two fields.
        const size_t comma = std::min(start.find(',', at), start.size());
        if (comma > at)
            fields.push_back(start.substr(at, comma - at));
        at = comma + 1;
    }
    if (fields.empty())
        return true;
    std::string startField;
    if (fields[0] == "day" && fields.size() >= 2) {
        startField = fields[1];
    } else if (fields[0] == "week" && fields.size() >= 3) {
        // tm_wday counts Sunday as 0, while the field counts Monday as 1 through Sunday as 7.
        const int32_t today = now.tm_wday == 0 ? 7 : now.tm_wday;
        if (std::atoi(fields[1].c_str()) != today)
            return false;
        startField = fields[2];
    } else {
        return false;
    }
    const int64_t begin = QueueStartSeconds(startField);
    const int64_t current = int64_t(now.tm_hour) * 3600 + int64_t(now.tm_min) * 60;
    // Both ends are included and the current seconds are dropped. With "day,19:30" and a length of
    // 3600 the range is 70200 to 73800, so all of minute 20:30 is still open and 20:31 (73860) is
    // not.
    return begin <= current && current <= begin + int64_t(help.nTimeLong);
}

int32_t DlgInstanceQueue::GetIndicatorCount() const
{
    if (m_nState == kCooling || m_nState == kRequeueWait)
        return 0;
    return g_pTeamManage ? g_pTeamManage->CountInstanceQueueMembers() : 0;
}

// Applies the server's messages to the state. Returns 1 for a handled event and 0 for an unknown
// one.
uint32_t DlgInstanceQueue::OnEvent(uint32_t eventId, IMessageReader* reader)
{
    // Fields sit one after another in the bit stream, so unused ones must still be read to reach
    // those behind them. Without a reader every field is 0.
    auto read = [reader](uint32_t bits) { return reader ? reader->ReadBits(bits) : 0u; };
    switch (eventId) {
    case INLMSG_S2C_PLAYER_LOGIN:
    case INLMSG_S2C_PLAYER_LOGOUT:
        FullReset();
        return 1;
    case INLMSG_INSTANCE_QUEUE_REGISTER_COOLING_RESPONSE: {
        read(32);
        read(8);
        const uint32_t instanceId = read(32);
        const uint32_t seconds = read(32);
        // State and seconds are stored before drawing because ShowState starts the countdown from
        // m_nCountdown. Without a template for the instance, the window is not shown.
        m_nCoolingId = instanceId;
        m_nCountdown = seconds;
        m_nState = kCooling;
        m_bQueued = true;
        m_Queue = MakeQueueInfo(instanceId);
        if (m_Queue) {
            ClearDisplay();
            ShowState(kCooling);
            Show(true);
        }
        return 1;
    }
    case INLMSG_INSTANCE_QUEUE_RE_REGISTER_RESPONSE:
        // The old queue is dropped whatever the result says. The case then shares the parsing
        // below and, on success, stops there with no queue until a further message brings one.
        StopCountdown();
        ClearDisplay();
        ForgetQueue();
        [[fallthrough]];
    case INLMSG_INSTANCE_QUEUE_REGISTER_RESPONSE:
    case INLMSG_INSTANCE_QUEUE_PREPARE_RESPONSE: {
        read(32);
        const uint32_t result = read(8);
        const uint32_t instanceId = read(32);
        if (result != 0) {
            FullReset();
            return 1;
        }
        if (eventId == INLMSG_INSTANCE_QUEUE_RE_REGISTER_RESPONSE)
            return 1;
        // A choice already held from RequestSignUp is kept; the id in the message serves when
        // m_Queue was emptied before the answer came.
        if (!m_Queue)
            m_Queue = MakeQueueInfo(instanceId);
        if (!m_Queue)
            return 1;
        m_bQueued = true;
        // Both flags must be set before Refresh, which returns at once unless queued and draws by
        // m_nState.
        m_nState = eventId == INLMSG_INSTANCE_QUEUE_PREPARE_RESPONSE ? kPrepare : kWaiting;
        Refresh(true);
        Show(true);
        if (eventId == INLMSG_INSTANCE_QUEUE_PREPARE_RESPONSE)
            FlashGameWindow(MainWindowHandle());
        return 1;
    }
    case INLMSG_INSTANCE_QUEUE_BACK_TO_WAITING_RESPONSE:
        // A prepare countdown left running would later blank the searching text that the waiting
        // state shows.
        StopCountdown();
        m_nState = kWaiting;
        Refresh(true);
        return 1;
    case INLMSG_INSTANCE_QUEUE_QUIT_RESPONSE:
        // Only the player's own quit closes the window; when someone else leaves, the rows are
        // redrawn.
        if (read(32) == QueueLocalId())
            QuitLocally();
        else
            Refresh(false);
        return 1;
    case INLMSG_INSTANCE_QUEUE_REQUEUE_RESPONSE: {
        read(32);
        const uint32_t result = read(8);
        read(32);
        const uint32_t seconds = read(32);
        if (!m_pBtnOperate)
            return 1;
        if (result == 0 || result == kQueueRequeueDone) {
            m_pBtnOperate->Enable(false);
            m_pBtnOperate->SetTipsText(std::u16string(), false);
            m_nState = kRequeueWait;
            m_nCountdown = seconds;
            Refresh(true);
        } else {
            m_pBtnOperate->Enable(true);
        }
        return 1;
    }
    case INLMSG_INSTANCE_QUEUE_READY_RESPONSE: {
        const uint32_t charId = read(32);
        const uint32_t result = read(8);
        if (!m_pBtnOperate)
            return 1;
        // Another member's answer redraws the rows only. The player's own success moves to kReady
        // and stops the prepare countdown, so its expiry cannot send a quit; a failure gives the
        // button back.
        if (charId != QueueLocalId()) {
            Refresh(false);
        } else if (result == 0) {
            m_pBtnOperate->Enable(false);
            m_pBtnOperate->SetTipsText(std::u16string(), false);
            m_nState = kReady;
            StopCountdown();
            Refresh(true);
        } else {
            m_pBtnOperate->Enable(true);
        }
        return 1;
    }
    case INLMSG_INSTANCE_QUEUE_ENTER_RESPONSE: {
        read(32);
        const uint32_t result = read(8);
        if (!m_pBtnOperate)
            return 1;
        if (result != 0) {
            m_pBtnOperate->Enable(true);
        } else {
            m_pBtnOperate->Enable(false);
            m_pBtnOperate->SetTipsText(std::u16string(), false);
            // Entering ends the queue, so the shared member list is cleared along with the window.
            FullReset();
        }
        return 1;
    }
    case INLMSG_INSTANCE_QUEUE_MEMBER_LIST_NOTICE:
        // The message itself is not read here; the rows come from the list in g_pTeamManage.
        Refresh(false);
        return 1;
    default:
        return 0;
    }
}
