/*
 * Drives the login screens as a state machine: a timer calls Tick, which reports screen and box
 * changes and then lets the current EStep act on the HUD windows it finds. The console command
 * enters through Start or WalkBackIn, which reset the step and the flags. Datalayer events arrive
 * beside the ticks and set flags; LogoutWhenDone weighs those against the active screen and
 * creates the CClientWorldRoad that later ticks run. A click may open a modal loop, in which
 * relief timers keep Tick going, so Tick can be entered again before an outer call returns. Stop
 * ends the acting, while the reporting goes on.
 */
#include "ClientLoginRoad.h"

#include "ClientInterfaces.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "ClientHUDBinding.h"
#include "ClientWorldRoad.h"
#include "ClientInterfaces.h"
#include "Datalayer.h"
#include "HUDButton.h"
#include "HUDInput.h"
#include "HUDLVItem.h"
#include "HUDLabel.h"
#include "HUDListView.h"
#include "HUDMessageBox.h"
#include "HUDScreen.h"
#include "HUDWindowManager.h"
#include "InlMsg.h"
#include "KyvCodePage.h"
#include "KyvTime.h"
#include "ShellMessages.h"
#include "TKyvMessageBox.h"
#include "iltclient.h"
#include "kyvwin.h"

namespace {

// The one player, owned by Create and Destroy. The console command is a plain function and reaches
// the player through this pointer, so it must expect null.
CClientLoginRoad* g_pLoginRoad = nullptr;

constexpr const char* kCommand = "LoginRoad";
// Key code handed to KyvSetAsyncKeyState while ClickControl holds the button down.
constexpr int32_t kKeyLeftButton = 1;
// Ticks the server list's OK may take to bring up the login window.
constexpr uint32_t kLoginWindowTicks = 5;
// Ticks between typing the login and pressing Login, so that a frame shows
// the filled window.
constexpr uint32_t kFilledTicks = 2;

// The constructor and the destructor both walk this list, so registration and removal stay paired.
// An event added here also needs a case in OnEvent, which otherwise returns 0 for it.
constexpr uint32_t kEvents[] = {INLMSG_C2C_WORLD_LOADED, INLMSG_NETLAGINFO, INLMSG_LOGIN_TO_CHAT_SERVER_OK,
                                INLMSG_WORLD_LOGOUT_CONFIRM};

// Reads a whole decimal number up to 0x7FFFFFFF, so a server id still fits int32_t after the cast.
// "12" gives 12; "", "12x" and "2147483648" are refused, and value then keeps what it held.
bool ParseU32(const char* text, uint32_t& value)
{
    if (!text || !*text)
        return false;
    char* end = nullptr;
    // strtoul sets errno on overflow but does not clear it on success, so a leftover error would
    // refuse a good number.
    errno = 0;
    const unsigned long parsed = std::strtoul(text, &end, 10);
    if (errno != 0 || *end != '\0' || parsed > 0x7FFFFFFFul)
        return false;
    value = uint32_t(parsed);
    return true;
}

// The text fills the format's single %s. Window captions and other outside text belong in that
// argument, where a percent sign in them is not read as a format; fixed lines pass "%s" as the
// format. Without a client the line is dropped.
void Say(const char* format, const char* text)
{
    if (g_pLTClient)
        g_pLTClient->PrintToConsole(format, text);
}

void LoginRoadCommand(int argc, char** argv)
{
    // argv starts at the server id, without the command's name: five arguments are required, and a
    // sixth must be one of the four mode words or the usage is printed.
    uint32_t server = 0, line = 0, character = 0;
    // The last word: "world" walks the world road once in the world, "storm"
    // walks it storming its boxes, "stay" leaves the player standing there
    // (the chaos player takes over), "again" walks back into the world, where
    // the world road under way goes on (the storm's way back after the
    // world's exit).
    const bool world = argc == 6 && std::strcmp(argv[5], "world") == 0;
    const bool storm = argc == 6 && std::strcmp(argv[5], "storm") == 0;
    const bool stay = argc == 6 && std::strcmp(argv[5], "stay") == 0;
    const bool again = argc == 6 && std::strcmp(argv[5], "again") == 0;
    if (argc < 5 || (argc > 5 && !world && !storm && !stay && !again) || !ParseU32(argv[0], server) ||
        !ParseU32(argv[3], line) || !ParseU32(argv[4], character) || !g_pLoginRoad) {
        Say("%s", "[usage:] LoginRoad <server> <account> <password> <line> <character> [world|storm|stay|again]");
        return;
    }
    if (again) {
        g_pLoginRoad->WalkBackIn(int32_t(server), argv[1], argv[2], line, character);
        return;
    }
    // A storm needs the whole world road, so "storm" sets both flags. Start clears m_bStay, which
    // is why StayInWorld has to follow it.
    g_pLoginRoad->Start(int32_t(server), argv[1], argv[2], line, character, world || storm, storm);
    if (stay)
        g_pLoginRoad->StayInWorld();
}

// The first row whose first cell holds the id; -1 for none.
int32_t FindRow(CHUDListView* list, uint32_t id)
{
    // The null test sits in the loop condition, so a missing list gives -1 just as an empty one
    // does.
    for (int32_t row = 0; list && row < list->GetRowCount(); ++row) {
        CHUDLVItem* head = list->GetItemAt(row, 0);
        if (head && head->GetData() == id)
            return row;
    }
    return -1;
}

// The named child as a T. A null window, a missing child and a child of another type all come back
// as null, so callers need one test.
template <class T>
T* Child(CHUDContainer* window, const char* name)
{
    return window ? dynamic_cast<T*>(window->GetChildByName(name)) : nullptr;
}

// A message box's text and the button that answers it: the first (OK or
// Yes) button, or the countdown box's only one.
bool ReadBox(CHUDWindow* window, CHUDLabel*& label, CHUDButton*& ok)
{
    // Each known box class hands out its label and button through different getters. True means
    // only that the class is known: label and ok may still be null. On false they keep the
    // caller's values.
    if (auto* box = dynamic_cast<TKyvMessageBox*>(window)) {
        label = box->GetLabel();
        ok = box->GetButtonControl(0);
        return true;
    }
    if (auto* box = dynamic_cast<CHUDMessageBox*>(window)) {
        label = box->GetLabel();
        ok = box->GetYesOkButton();
        return true;
    }
    if (auto* box = dynamic_cast<CDlgTickMessageBox*>(window)) {
        label = box->GetMessageLabel();
        ok = box->GetCancelButton();
        return true;
    }
    return false;
}

// The control's caption as UTF-8 for the console; a null control gives an empty string.
template <class T>
std::string CaptionOf(const T* control)
{
    std::string text;
    if (control)
        KyvWideToUtf8(control->GetCaption().data(), control->GetCaption().size(), text);
    return text;
}

} // namespace

// A second call keeps the player there is, along with its step and timers.
void CClientLoginRoad::Create()
{
    if (!g_pLoginRoad)
        g_pLoginRoad = new CClientLoginRoad();
}

// With no player this does nothing, so it can be called again after the player is gone.
void CClientLoginRoad::Destroy()
{
    delete g_pLoginRoad;
    g_pLoginRoad = nullptr;
}

// Null before Create and after Destroy.
CClientLoginRoad* CClientLoginRoad::GetInstance()
{
    return g_pLoginRoad;
}

// Registers for the events and the console command only; the timers are made by the first Start.
CClientLoginRoad::CClientLoginRoad()
{
    for (uint32_t eventId : kEvents)
        Datalayer::GetInstance()->Register(eventId, NewDatalayerCallback(this, &CClientLoginRoad::OnEvent));
    if (g_pLTClient)
        g_pLTClient->RegisterConsoleCommand(kCommand, LoginRoadCommand);
}

// Takes back each registration that points at this object. The timer list was given raw pointers,
// so the timers must leave it before the unique_ptr members free them. The list, the client and
// the Datalayer are each tested, since any of them may be gone by now.
CClientLoginRoad::~CClientLoginRoad()
{
    WipePassword();
    if (CTimerList* timers = CTimerList::GetInstance()) {
        if (m_pTimer)
            timers->Remove(m_pTimer.get());
        for (auto& relief : m_pRelief)
            if (relief)
                timers->Remove(relief.get());
    }
    if (g_pLTClient)
        g_pLTClient->UnregisterConsoleCommand(kCommand);
    if (Datalayer* events = Datalayer::FindInstance())
        for (uint32_t eventId : kEvents)
            events->Unregister(eventId, this);
}

void CClientLoginRoad::Start(int32_t serverId, const char* account, const char* password, uint32_t line,
                             uint32_t characterId, bool worldRoad, bool boxStorm)
{
    m_bWorldRoad = worldRoad;
    m_bBoxStorm = boxStorm;
    // A fresh start drops the old world road. WalkBackIn moves its road out beforehand to keep it
    // from this reset.
    m_pWorldRoad.reset();
    // The old bytes are overwritten before the assignment below replaces them.
    WipePassword();
    m_nServerId = serverId;
    m_Account = account ? account : "";
    m_Password = password ? password : "";
    m_nLine = line;
    m_nCharacterId = characterId;
    m_eStep = STEP_PICK_SERVER;
    m_nWaited = 0;
    // Neither a missing screen (key 0) nor the last reported key should match, so the ReportScreen
    // call at the end prints the screen the player starts from.
    m_nScreen = -1;
    m_ShownBoxes.clear();
    // Events of an earlier session must not count for this one: LogoutWhenDone waits until they
    // arrive anew.
    m_bHeartbeatSeen = m_bInWorld = m_bChatLoggedIn = m_bLogoutRequested = m_bStay = false;
    if (!m_pTimer) {
        // Made once and reused by later starts. It repeats, as one shot would give a single tick.
        m_pTimer = std::make_unique<CTimer>(NewTimerCallback(this, &CClientLoginRoad::OnTimer), 1);
        m_pTimer->SetOneShot(false);
    }
    for (auto& relief : m_pRelief)
        if (!relief) {
            relief = std::make_unique<CTimer>(NewTimerCallback(this, &CClientLoginRoad::OnReliefTimer), 1);
            relief->SetOneShot(false);
        }
    if (CTimerList* timers = CTimerList::GetInstance()) {
        timers->FindOrAdd(m_pTimer.get());
        for (auto& relief : m_pRelief)
            timers->FindOrAdd(relief.get());
    }
    // Needed on a reused timer too: a player that stayed in the world has stopped it.
    m_pTimer->Start(true);
    for (auto& relief : m_pRelief)
        relief->Start(true);
    Say("%s", "login road: the player starts at the login screen");
    ReportScreen();
}

void CClientLoginRoad::OnTimer(CTimer*)
{
    Tick();
}

// Without a modal loop the main timer is not in its callback and the relief timers return at once.
// With the main timer and m_pRelief[0] both held, m_pRelief[1] ticks the player, while
// m_pRelief[2] finds m_pRelief[1] free and returns. So one timer plays per frame, through up to
// three nested loops.
void CClientLoginRoad::OnReliefTimer(CTimer* timer)
{
    // Only the first timer not held in its callback plays: a modal loop the
    // player's own input opened ticks every timer but the one that opened it.
    if (!m_pTimer || !m_pTimer->IsInCallback())
        return;
    for (auto& relief : m_pRelief) {
        if (relief.get() == timer)
            break;
        if (!relief->IsInCallback())
            return;
    }
    Tick();
}

void CClientLoginRoad::Stop(const char* reason)
{
    // The timer goes on, reporting the screens and boxes that follow.
    WipePassword();
    // In this step Tick only reports and OnEvent ignores what comes; a new Start or WalkBackIn
    // leaves it.
    m_eStep = STEP_STOPPED;
    Say("login road: the player stops: %s", reason);
}

void CClientLoginRoad::WipePassword()
{
    // clear() alone would leave the characters in the buffer, and plain writes just before it
    // could be optimised away; volatile makes them happen.
    volatile char* bytes = m_Password.data();
    for (size_t i = 0; i < m_Password.size(); ++i)
        bytes[i] = 0;
    m_Password.clear();
}

// Looks on the login screen by its key, whichever screen is active. A hidden window counts as
// missing, so a step that gets null need not tell the two apart.
CHUDContainer* CClientLoginRoad::FindLoginWindow(const char* name)
{
    CHUDScreen* screen = GetWindowManager()->FindScreen(kScreenLogin);
    auto* window = screen ? dynamic_cast<CHUDContainer*>(screen->FindWindowByName(name)) : nullptr;
    return window && window->IsVisible() ? window : nullptr;
}

// The control must not be null. It is read only for its rectangle, before any input goes out, so
// the handlers may close or free it during the click. For x 100 and width 80 the click lands at x
// 140.
void CClientLoginRoad::ClickControl(CHUDWindow* control)
{
    const HUD_RECT rect = control->GetScreenRect();
    const int32_t x = rect.x + rect.width / 2;
    const int32_t y = rect.y + rect.height / 2;
    HUDOnMouseMove(x, y);
    // The key state changes before each button event, so a handler that polls the button while it
    // runs sees what the event says. The button may also be polled in a loop the press opens.
    KyvSetAsyncKeyState(kKeyLeftButton, true);
    HUDOnLButtonDown(x, y);
    KyvSetAsyncKeyState(kKeyLeftButton, false);
    HUDOnLButtonUp(x, y);
}

// The characters go to whatever has the focus, so the caller clicks the edit box first. The cast
// through unsigned char keeps a byte such as 0xE9 at 0x00E9 where char is signed, instead of
// 0xFFE9.
void CClientLoginRoad::TypeText(const std::string& text)
{
    for (char c : text)
        HUDOnChar(char16_t(static_cast<unsigned char>(c)));
}

void CClientLoginRoad::ReportScreen()
{
    CHUDScreen* screen = GetWindowManager()->GetActiveScreen();
    // Key 0 stands for no active screen, which is reported as a change like any other.
    const int32_t key = screen ? screen->GetKey() : 0;
    if (key == m_nScreen)
        return;
    m_nScreen = key;
    const std::string text = std::to_string(key) + (screen ? " (" + screen->GetName() + ")" : std::string());
    Say("login road: screen %s", text.c_str());
}

// Rebuilds the set of visible boxes on each tick and prints those that were not in the previous
// one. A box that closes drops out, so it is printed again when it reopens.
void CClientLoginRoad::ReportBoxes()
{
    CHUDScreen* screen = GetWindowManager()->GetActiveScreen();
    std::set<CHUDWindow*> shown;
    if (screen)
        for (CHUDWindow* window : screen->GetTopWindows()) {
            CHUDLabel* label = nullptr;
            CHUDButton* ok = nullptr;
            if (!window->IsVisible() || !ReadBox(window, label, ok))
                continue;
            shown.insert(window);
            if (m_ShownBoxes.count(window))
                continue;
            Say("login road: box \"%s\"", CaptionOf(label).c_str());
        }
    m_ShownBoxes = std::move(shown);
}

// Presses one box at most and returns straight after the click, since the click can change the
// list of windows being walked.
void CClientLoginRoad::AnswerModalBox(const std::set<CHUDWindow*>& shownBefore)
{
    CHUDScreen* screen = GetWindowManager()->GetActiveScreen();
    if (!screen || !screen->HasModal())
        return;
    for (CHUDWindow* window : screen->GetTopWindows()) {
        CHUDLabel* label = nullptr;
        CHUDButton* answer = nullptr;
        // A box already shown on a frame before, as a person would see it.
        if (!window->IsVisible() || !screen->IsModal(window) || !shownBefore.count(window) ||
            !ReadBox(window, label, answer) || !answer || !answer->IsVisible())
            continue;
        Say("login road: the player answers the box with \"%s\"", CaptionOf(answer).c_str());
        ClickControl(answer);
        return;
    }
}

void CClientLoginRoad::ReportWorldWindows(CHUDScreen* screen)
{
    for (CHUDWindow* window : screen->GetTopWindows()) {
        if (!window->IsVisible())
            continue;
        const HUD_RECT& rect = window->GetRect();
        char text[160];
        // A long window name is cut to fit the buffer; snprintf still ends the text.
        std::snprintf(text, sizeof(text), "%s at %d,%d %dx%d", window->GetWindowName().c_str(), rect.x, rect.y, rect.width,
                      rect.height);
        Say("login road: the world screen shows %s", text);
    }
}

void CClientLoginRoad::Tick()
{
    // Copied before ReportBoxes replaces the set, so a box that first shows on this tick is
    // missing from the copy and AnswerModalBox leaves it for the next tick.
    const std::set<CHUDWindow*> shownBefore = m_ShownBoxes;
    ReportScreen();
    ReportBoxes();
    // Counted before the step runs, so a step sees 1 on its first tick: with kFilledTicks at 2,
    // Login is pressed on the second tick after the typing.
    ++m_nWaited;
    const EStep before = m_eStep;
    switch (m_eStep) {
    case STEP_PICK_SERVER: {
        // Back at the login screen after a session, the server is chosen
        // already: the login window stands open.
        if (!FindLoginWindow("DlgServerList") && FindLoginWindow("DlgLogin")) {
            m_eStep = STEP_TYPE_LOGIN;
            break;
        }
        auto* list = Child<CHUDListView>(FindLoginWindow("DlgServerList"), "DlgServerList_lstvList");
        // The list fills when the server's answer comes, so the player waits here without a limit
        // as long as no box shows.
        if (!list || list->GetRowCount() == 0) {
            // No address or no answer: the list stays empty behind its box.
            if (!m_ShownBoxes.empty())
                Stop("a box stands before the server list");
            break;
        }
        const int32_t row = FindRow(list, uint32_t(m_nServerId));
        if (row < 0) {
            Stop("the chosen server is not in the server list");
            break;
        }
        // Column 0 carries the id that FindRow compares; the click goes to the cell in column 1.
        // If that cell has no window nothing is clicked, and the next step notices that the
        // selection is wrong.
        CHUDLVItem* cell = list->GetItemAt(row, 1);
        if (cell && cell->GetWindow())
            ClickControl(cell->GetWindow());
        m_eStep = STEP_CONFIRM_SERVER;
        break;
    }
    case STEP_CONFIRM_SERVER: {
        CHUDContainer* servers = FindLoginWindow("DlgServerList");
        auto* list = Child<CHUDListView>(servers, "DlgServerList_lstvList");
        // Reads the selection back from the list instead of trusting the click: the id in the
        // first cell of the selected row must be the wanted one before OK is pressed.
        CHUDLVItem* selected = list ? list->GetSelectedRow() : nullptr;
        CHUDLVItem* head = selected ? list->GetItem(selected->GetRowID(), 0) : nullptr;
        if (!head || head->GetData() != uint32_t(m_nServerId)) {
            Stop("the server list did not take the chosen server");
            break;
        }
        auto* ok = Child<CHUDButton>(servers, "DlgServerList_BtnOK");
        if (!ok || !ok->IsEnable()) {
            Stop("the server list's OK stays off");
            break;
        }
        ClickControl(ok);
        m_eStep = STEP_WAIT_LOGIN_WINDOW;
        break;
    }
    case STEP_WAIT_LOGIN_WINDOW: {
        if (FindLoginWindow("DlgLogin")) {
            m_eStep = STEP_TYPE_LOGIN;
            break;
        }
        // The server list asks whether to enter the server: OK.
        for (CHUDWindow* box : m_ShownBoxes) {
            CHUDLabel* label = nullptr;
            CHUDButton* ok = nullptr;
            if (ReadBox(box, label, ok) && ok) {
                ClickControl(ok);
                // Returns at once: a tick inside the click's modal loop may have replaced
                // m_ShownBoxes, and the loop must not go on over the old set. The step stays, and
                // the next tick looks for the login window again.
                return;
            }
        }
        if (m_nWaited >= kLoginWindowTicks)
            Stop("no login window came up");
        break;
    }
    case STEP_TYPE_LOGIN: {
        CHUDContainer* login = FindLoginWindow("DlgLogin");
        auto* account = Child<CHUDWindow>(login, "DlgLogin_Account");
        auto* password = Child<CHUDWindow>(login, "DlgLogin_Password");
        if (!account || !password) {
            Stop("the login window has no account or password box");
            break;
        }
        // Each click moves the focus, so the order click, type, click, type puts each text in its
        // own box.
        ClickControl(account);
        TypeText(m_Account);
        ClickControl(password);
        TypeText(m_Password);
        // The password is needed only until it is typed; another login gets it again through
        // Start.
        WipePassword();
        Say("%s", "login road: the login window is filled");
        m_eStep = STEP_PRESS_LOGIN;
        break;
    }
    case STEP_PRESS_LOGIN: {
        if (m_nWaited < kFilledTicks)
            break;
        auto* button = Child<CHUDButton>(FindLoginWindow("DlgLogin"), "DlgLogin_Login");
        if (!button || !button->IsEnable()) {
            Stop("the login button stays off");
            break;
        }
        ClickControl(button);
        m_eStep = STEP_PICK_LINE;
        break;
    }
    case STEP_PICK_LINE: {
        CHUDContainer* lines = FindLoginWindow("DlgChar_IntroAndThread");
        auto* list = Child<CHUDListView>(lines, "DlgChar_IntroAndThread_Lstv");
        // The line list comes after the server has answered the login, so an empty list means
        // waiting, not failure.
        if (!list || list->GetRowCount() == 0)
            break;
        const int32_t row = FindRow(list, m_nLine);
        if (row < 0) {
            Stop("the chosen line is not in the line list");
            break;
        }
        if (CHUDLVItem* cell = list->GetItemAt(row, 0); cell && cell->GetWindow())
            ClickControl(cell->GetWindow());
        if (auto* ok = Child<CHUDButton>(lines, "DlgChar_IntroAndThread_BtnOK"))
            ClickControl(ok);
        m_eStep = STEP_PICK_CHARACTER;
        break;
    }
    case STEP_PICK_CHARACTER: {
        CHUDContainer* characters = FindLoginWindow("DlgCharSel");
        if (!characters)
            break;
        // Matches by the character id stored as each radio button's window data, not by the slot's
        // position. The inner break leaves only this loop. Without a match the step stays, and the
        // next tick tries again.
        for (int32_t slot = 0; slot < 5; ++slot) {
            const std::string name = "DlgChar_Sel_RadChar" + std::to_string(slot);
            CHUDWindow* radio = Child<CHUDWindow>(characters, name.c_str());
            if (radio && radio->IsVisible() && radio->GetWindowData() == m_nCharacterId) {
                ClickControl(radio);
                m_eStep = STEP_ENTER_WORLD;
                break;
            }
        }
        break;
    }
    case STEP_ENTER_WORLD: {
        auto* enter = Child<CHUDButton>(FindLoginWindow("DlgCharSel"), "DlgChar_Sel_BtnEnterWorld");
        // Runs a tick after the character was clicked, so the button's state is read once the
        // selection has had time to act on it.
        if (!enter || !enter->IsEnable()) {
            Stop("the character selection's Enter World stays off");
            break;
        }
        ClickControl(enter);
        m_eStep = STEP_IN_WORLD;
        break;
    }
    case STEP_IN_WORLD:
        // In the world the road's steps answer the boxes they bring; its
        // last steps leave through the system menu.
        if (m_pWorldRoad) {
            // False means the road has ended, well or not; Failed() tells which reason to print.
            if (!m_pWorldRoad->Tick())
                Stop(m_pWorldRoad->Failed() ? "the world road failed" : "logged out, back to the character selection");
            break;
        }
        // A box the server's message holds the world with: the player
        // answers it (the frames go on inside its modal loop).
        AnswerModalBox(shownBefore);
        LogoutWhenDone();
        break;
    case STEP_IDLE:
    case STEP_STOPPED:
        break;
    }
    // A new step starts its wait from zero, including when a nested tick or a Stop made the
    // change.
    if (m_eStep != before)
        m_nWaited = 0;
}

void CClientLoginRoad::WalkBackIn(int32_t serverId, const char* account, const char* password, uint32_t line,
                                  uint32_t characterId)
{
    if (!m_pWorldRoad) {
        Say("%s", "login road: no world road to go back to");
        return;
    }
    // The world road (and the storm in it) waits for the player at the
    // world screen; the login steps run again meanwhile.
    std::unique_ptr<CClientWorldRoad> road = std::move(m_pWorldRoad);
    const bool worldRoad = m_bWorldRoad, boxStorm = m_bBoxStorm;
    // Start clears the road flags and m_pWorldRoad, so both travel around it: the flags as
    // arguments, the road in the local pointer.
    Start(serverId, account, password, line, characterId, worldRoad, boxStorm);
    // Back in place, the road makes LogoutWhenDone return early, so no second one is created, and
    // Tick goes on with it at STEP_IN_WORLD.
    m_pWorldRoad = std::move(road);
}

// Start clears both flags, so true means that this login, not the one before, has brought the
// world and the chat connection.
bool CClientLoginRoad::IsBackInWorld() const
{
    CHUDScreen* screen = GetWindowManager()->GetActiveScreen();
    return m_eStep == STEP_IN_WORLD && m_bInWorld && m_bChatLoggedIn && screen &&
           screen->GetKey() == kScreenWorld;
}

// Called from Tick and from each event that sets a flag, because the heartbeat, the world, the
// chat login and the world screen may come in any order; whichever is last gets through.
void CClientLoginRoad::LogoutWhenDone()
{
    // A world road under way (walked back into the world) goes on.
    if (m_pWorldRoad)
        return;
    CHUDScreen* screen = GetWindowManager()->GetActiveScreen();
    if (!m_bHeartbeatSeen || !m_bInWorld || !m_bChatLoggedIn || m_bLogoutRequested || !screen ||
        screen->GetKey() != kScreenWorld)
        return;
    // Latched until the next Start, so the report and the new road happen once per login.
    m_bLogoutRequested = true;
    ReportWorldWindows(screen);
    if (m_bStay) {
        // The player stands still from here: no more ticks, no answers.
        Say("%s", "login road: the player stays in the world");
        // OnEvent ignores events in this step. With the main timer stopped and out of its
        // callback, the relief timers return as well, so even screens and boxes are no longer
        // reported.
        m_eStep = STEP_IDLE;
        if (m_pTimer)
            m_pTimer->Stop();
        return;
    }
    // The world screen's portrait names the character.
    CHUDWindow* portrait = screen->FindWindowByName("DlgChar_Head");
    // A missing portrait or label only leaves the printed name empty; the road goes on regardless.
    auto* name = portrait ? dynamic_cast<CHUDLabel*>(portrait->FindChildByName("DlgChar_Head_LblName")) : nullptr;
    std::string text;
    if (name)
        KyvWideToUtf8(name->GetCaption().data(), name->GetCaption().size(), text);
    Say("login road: the portrait names \"%s\"", text.c_str());
    // The whole world road, or only its way out.
    m_pWorldRoad = std::make_unique<CClientWorldRoad>(m_bWorldRoad, m_bBoxStorm);
}

// The arrival of an event is all that counts; its message is not read. Flags may be set while the
// login steps still run, and they keep until LogoutWhenDone finds them all.
uint32_t CClientLoginRoad::OnEvent(uint32_t eventId, IMessageReader*)
{
    if (m_eStep == STEP_IDLE || m_eStep == STEP_STOPPED)
        return 1;
    switch (eventId) {
    case INLMSG_C2C_WORLD_LOADED:
        m_bInWorld = true;
        LogoutWhenDone();
        break;
    case INLMSG_NETLAGINFO:
        // The first heartbeat's answer usually comes with the game
        // connection, before the world.
        m_bHeartbeatSeen = true;
        LogoutWhenDone();
        break;
    case INLMSG_LOGIN_TO_CHAT_SERVER_OK:
        m_bChatLoggedIn = true;
        LogoutWhenDone();
        break;
    case INLMSG_WORLD_LOGOUT_CONFIRM:
        // The system menu answers the confirmation with the return to the
        // character selection, which the world road's last step waits for.
        if (!m_pWorldRoad)
            Stop("logged out, back to the character selection");
        break;
    default:
        return 0;
    }
    return 1;
}
