/*
 * Drives the guild battle window from two directions: server events and the player's choices. A
 * battle update rebuilds the rows from the guild battle spec and refreshes the declaration form.
 * Each radio handler writes its part of m_Declaration and ends in UpdateOkButton; OnConfirmDeclare
 * then checks funds, prosperity and rank before a message box leads to SendDeclaration. OnUpdate
 * feeds a one-second tick that announces starts and switches the scoreboard. The form methods do
 * nothing until OnInitDialog has bound every control, and Reset returns the window to its empty
 * state on login, logout or loss of the gang.
 */
#include "DlgGuildBattle.h"

#include <cstring>
#include <ctime>

#include <DataRecords.h>

#include "CharSelRecords.h"
#include "DataTemplate.h"
#include "Datalayer.h"
#include "DialogFactory.h"
#include "DlgGangBattleChoose.h"
#include "DlgGangBattleScoreboard.h"
#include "DlgGuideSystem.h"
#include "GameActions.h"
#include "GangSpec.h"
#include "GuiTextFormats.h"
#include "GuildBattleSpec.h"
#include "HUDButton.h"
#include "HUDFactoryMgr.h"
#include "HUDLabel.h"
#include "HUDListView.h"
#include "HUDMessage.h"
#include "HUDRadioButton.h"
#include "HUDStringTable.h"
#include "HUDWindowManager.h"
#include "InlMsg.h"
#include "KyvCodePage.h"
#include "KyvFormat.h"
#include "PnlGangBattleItem.h"
#include "ShellMessages.h"
#include "ShowChatSystemText.h"
#include "SpecPointers.h"
#include "SystemInfoSpec.h"
#include "SystemMessage.h"
#include "TKyvMessageBox.h"
#include "iltmessage.h"
#include "kyvwin.h"

namespace {

constexpr int32_t kBattleEventClick = 107;
constexpr int32_t kBattleEventCheck = 109;
constexpr int32_t kBattleKeyEscape = 27;
constexpr int32_t kBattleTickMs = 1000;
constexpr uint32_t kBattleNoGang = 14614;
constexpr uint32_t kBattleNotLeader = 14613;
constexpr uint32_t kBattleShortOfFunds = 14630;
constexpr uint32_t kBattleShortOfProsperity = 14631;
// These states steer the display: 5 has its start counted down in the chat, 6 keeps the scoreboard
// visible, and 9 gets no row in the list.
constexpr uint32_t kBattleStateScheduled = 5;
constexpr uint32_t kBattleStateFighting = 6;
constexpr uint32_t kBattleStateHidden = 9;
constexpr const char* kBattleItemLayout = "DlgGangBattle_Item.xml";
// The seconds before the start at which the chat tells how long is left.
constexpr int64_t kBattleAnnounceAt[] = {60, 180, 300, 900, 1800, 2700, 3600};
// The destructor unregisters exactly these events, so this list must match the registrations in
// the constructor. An event missing here would leave a callback bound to a destroyed window.
const uint32_t kBattleEvents[] = {INLMSG_D2C_GUILDBATTLE_UPDATE, INLMSG_D2C_GUILDBATTLE_PROCESS,
                                  INLMSG_D2C_GUILDBATTLE_ACCEPT, INLMSG_D2C_GUILDBATTLE_RESULT,
                                  INLMSG_GANG_DATA_NOTIFY,       INLMSG_S2C_PLAYER_LOGOUT,
                                  INLMSG_S2C_PLAYER_LOGIN};

const GuildBattleTemplate* BattleMode(int32_t mode)
{
    return g_pDataTemplate ? g_pDataTemplate->GetGuildBattleTemplate(mode) : nullptr;
}

const GuildDataEntry* BattleOwnGang()
{
    return g_pGangSpec ? g_pGangSpec->GetGuildInfo() : nullptr;
}

// Server time is divided from milliseconds to whole seconds, the unit of nBattleTime, so 1999
// gives 1. Without the system spec the result is 0.
int64_t BattleNowSeconds()
{
    return g_pSystemInfoSpec ? int64_t(g_pSystemInfoSpec->GetServerTime() / 1000) : 0;
}

// Weekday (0 Sunday) and hour of the server time in local time.
bool BattleLocalNow(std::tm& out)
{
    return win_localtime64(BattleNowSeconds(), &out);
}

// The limit is the size of the source field: a field filled to its last byte has no terminator,
// and strnlen keeps the read inside it. Null gives empty text.
std::u16string BattleUtf8(const char* text, size_t limit)
{
    std::u16string wide;
    if (text)
        KyvUtf8ToWide(text, strnlen(text, limit), wide);
    return wide;
}

} // namespace

DlgGuildBattle::DlgGuildBattle() : CHUDDialog(nullptr, -1, HUD_RECT())
{
    ClaimWindowGlobal(g_pDlgGuildBattle, this);
    m_Tick.Start(kBattleTickMs);
    Datalayer* events = Datalayer::GetInstance();
    events->Register(INLMSG_D2C_GUILDBATTLE_UPDATE, NewDatalayerCallback(this, &DlgGuildBattle::OnBattleUpdate));
    events->Register(INLMSG_D2C_GUILDBATTLE_PROCESS, NewDatalayerCallback(this, &DlgGuildBattle::OnBattleProcess));
    events->Register(INLMSG_D2C_GUILDBATTLE_ACCEPT, NewDatalayerCallback(this, &DlgGuildBattle::OnBattleAccept));
    events->Register(INLMSG_D2C_GUILDBATTLE_RESULT, NewDatalayerCallback(this, &DlgGuildBattle::OnBattleResult));
    events->Register(INLMSG_GANG_DATA_NOTIFY, NewDatalayerCallback(this, &DlgGuildBattle::OnGangData));
    events->Register(INLMSG_S2C_PLAYER_LOGOUT, NewDatalayerCallback(this, &DlgGuildBattle::OnLoginLogout));
    events->Register(INLMSG_S2C_PLAYER_LOGIN, NewDatalayerCallback(this, &DlgGuildBattle::OnLoginLogout));
}

DlgGuildBattle::~DlgGuildBattle()
{
    if (g_pDlgGuildBattle == this)
        g_pDlgGuildBattle = nullptr;
    // FindInstance may give null, in which case there is no event layer left to unregister from.
    if (Datalayer* events = Datalayer::FindInstance())
        for (uint32_t eventId : kBattleEvents)
            events->Unregister(eventId, this);
}

// Collects all controls first, checks them together, and only then attaches handlers. Returning 0
// on the first missing control leaves m_pBtnOK null, so Bound() stays false and the form methods
// return early.
int DlgGuildBattle::OnInitDialog()
{
    auto find = [this](const char* name) { return FindChildByName(name); };
    m_pLblTitleEnemy = dynamic_cast<CHUDLabel*>(find("DlgGangBattle_LblTitleEnemy"));
    m_pLblEnemyGang = dynamic_cast<CHUDLabel*>(find("DlgGangBattle_LblEnemyGang"));
    char name[64];
    for (int32_t i = 0; i < kDays; ++i) {
        std::snprintf(name, sizeof(name), "DlgGangBattle_RadDay_%d", i);
        m_pRadDay[i] = dynamic_cast<CHUDRadioButton*>(find(name));
    }
    for (int32_t i = 0; i < kHours; ++i) {
        std::snprintf(name, sizeof(name), "DlgGangBattle_RadTime_%d", i);
        m_pRadTime[i] = dynamic_cast<CHUDRadioButton*>(find(name));
    }
    for (int32_t i = 0; i < kModes; ++i) {
        std::snprintf(name, sizeof(name), "DlgGangBattle_RadMode_%d", i);
        m_pRadMode[i] = dynamic_cast<CHUDRadioButton*>(find(name));
    }
    for (int32_t i = 0; i < kSides; ++i) {
        std::snprintf(name, sizeof(name), "DlgGangBattle_RadSide_%d", i);
        m_pRadSide[i] = dynamic_cast<CHUDRadioButton*>(find(name));
    }
    CHUDButton* ok = dynamic_cast<CHUDButton*>(find("DlgGangBattle_BtnOK"));
    m_pLblBail = dynamic_cast<CHUDLabel*>(find("DlgGangBattle_LblBail"));
    m_pLstv = dynamic_cast<CHUDListView*>(find("DlgGangBattle_Lstv"));
    m_pBtnClose = dynamic_cast<CHUDButton*>(find("DlgGangBattle_BtnClose"));
    m_pBtnHelp = dynamic_cast<CHUDButton*>(find("DlgGangBattle_BtnHelp"));
    m_pBtnChooseGang = dynamic_cast<CHUDButton*>(find("DlgGangBattle_BtnChooseGang"));
    // The handler loops below use every radio without a null check and rely on this table. A
    // larger kDays, kHours, kModes or kSides needs new entries here as well.
    const struct {
        const CHUDWindow* window;
        const char* member;
        int line;
    } binds[] = {{m_pLblTitleEnemy, "m_ui.m_pLblTitleEnemy", __LINE__},
                 {m_pLblEnemyGang, "m_ui.m_pLblEnemyGang", __LINE__},
                 {m_pRadDay[0], "m_ui.m_pRadDay[0]", __LINE__},
                 {m_pRadDay[1], "m_ui.m_pRadDay[1]", __LINE__},
                 {m_pRadDay[2], "m_ui.m_pRadDay[2]", __LINE__},
                 {m_pRadTime[0], "m_ui.m_pRadTime[0]", __LINE__},
                 {m_pRadTime[1], "m_ui.m_pRadTime[1]", __LINE__},
                 {m_pRadTime[2], "m_ui.m_pRadTime[2]", __LINE__},
                 {m_pRadMode[0], "m_ui.m_pRadMode[0]", __LINE__},
                 {m_pRadMode[1], "m_ui.m_pRadMode[1]", __LINE__},
                 {m_pRadSide[0], "m_ui.m_pRadSide[0]", __LINE__},
                 {m_pRadSide[1], "m_ui.m_pRadSide[1]", __LINE__},
                 {ok, "m_ui.m_pBtnOK", __LINE__},
                 {m_pLblBail, "m_ui.m_pLblBail", __LINE__},
                 {m_pLstv, "m_ui.m_pLstv", __LINE__},
                 {m_pBtnClose, "m_ui.m_pBtnClose", __LINE__},
                 {m_pBtnHelp, "m_ui.m_pBtnHelp", __LINE__},
                 {m_pBtnChooseGang, "m_ui.m_pBtnChooseGang", __LINE__}};
    for (const auto& bind : binds)
        if (!bind.window) {
            LogLoadControlFailed(bind.member, "DlgGuildBattle", bind.line);
            return 0;
        }
    // Set last on purpose: Bound() tests only this pointer, so it must not be filled while another
    // control could still be missing.
    m_pBtnOK = ok;

    for (CHUDRadioButton* radio : m_pRadDay)
        radio->AddEventHandler(this, kBattleEventCheck, [this](CHUDMessage*) { OnDayChosen(); });
    for (CHUDRadioButton* radio : m_pRadTime)
        radio->AddEventHandler(this, kBattleEventCheck, [this](CHUDMessage*) { OnTimeChosen(); });
    for (CHUDRadioButton* radio : m_pRadMode)
        radio->AddEventHandler(this, kBattleEventCheck, [this](CHUDMessage*) { OnModeChosen(); });
    for (CHUDRadioButton* radio : m_pRadSide)
        radio->AddEventHandler(this, kBattleEventCheck, [this](CHUDMessage*) { OnSideChosen(); });
    m_pBtnOK->AddEventHandler(this, kBattleEventClick, [this](CHUDMessage*) { OnConfirmDeclare(); });
    m_pBtnClose->AddEventHandler(this, kBattleEventClick, [this](CHUDMessage*) { Show(false); });
    m_pBtnHelp->AddEventHandler(this, kBattleEventClick, [this](CHUDMessage*) { ShowHelp(); });
    m_pBtnChooseGang->AddEventHandler(this, kBattleEventClick, [](CHUDMessage*) {
        if (g_pDlgGangBattleChoose) {
            // The query for page 0 runs on a worker, so the dialog opens without waiting for the
            // reply. It opens even when no worker could be started.
            g_pDlgGangBattleChoose->ThreadFun_GetGuildInfo(0);
            g_pDlgGangBattleChoose->Show(true);
        }
    });
    Show(false);
    return 1;
}

void DlgGuildBattle::OnShow()
{
    // The declaration is taken again each time; no show sound or event.
    RefreshDeclaration();
}

void DlgGuildBattle::OnKeyDown(CHUDKeyMessage* message)
{
    if (message && message->m_Key == kBattleKeyEscape) {
        // Escape is claimed for this window and does not go on to the base class; other keys do.
        message->m_pHandler = this;
        Show(false);
        return;
    }
    CHUDDialog::OnKeyDown(message);
}

void DlgGuildBattle::OnUpdate()
{
    CHUDDialog::OnUpdate();
    OnSecondTick();
}

bool DlgGuildBattle::HasBattleInProgress() const
{
    const GuildDataEntry* guild = BattleOwnGang();
    if (!guild || !g_pGuildBattleSpec)
        return false;
    for (const GuildBattleInfoEntry& battle : g_pGuildBattleSpec->GetBattleList()) {
        const GuildBattleData& b = battle.stBattle;
        // Both ends count, so states 2 and 11 are in progress, and the gang may be either the
        // requester or the target.
        if ((b.nRequesterId == guild->nGuildId || b.nTargetId == guild->nGuildId) && b.nState >= 2 && b.nState <= 11)
            return true;
    }
    return false;
}

// Unlike HasBattleInProgress, this does not ask whose battle it is: one listed battle in the range
// is enough to block a declaration. State 9 counts too, although RebuildBattleList gives it no
// row.
bool DlgGuildBattle::HasActiveGuildBattle()
{
    if (!g_pGuildBattleSpec)
        return false;
    for (const GuildBattleInfoEntry& battle : g_pGuildBattleSpec->GetBattleList()) {
        const uint32_t state = battle.stBattle.nState;
        if (state >= 2 && state <= 11)
            return true;
    }
    return false;
}

void DlgGuildBattle::SetEnemyGang(const std::u16string& name, uint32_t gangId)
{
    if (!Bound())
        return;
    m_pLblEnemyGang->SetCaption(name);
    // The label carries the gang id as its window data, with 0 meaning that no gang is chosen.
    // OnSideChosen and UpdateOkButton read it from there.
    m_pLblEnemyGang->SetWindowData(gangId);
    // The side may have been picked before the gang. Running the side handler again puts the new
    // id into m_Declaration, which would otherwise keep the old one.
    OnSideChosen();
}

void DlgGuildBattle::RefreshDeclaration()
{
    if (!Bound())
        return;
    if ((IsGangLeader() || IsGangDeputy()) && !HasActiveGuildBattle()) {
        // The order matters: ResetDeclaration enables every day, and DisableBusyDays then takes
        // away those that cannot be used.
        ResetDeclaration();
        DisableBusyDays();
    } else {
        EnableDeclaration(false);
    }
}

void DlgGuildBattle::ResetDeclaration()
{
    if (!Bound())
        return;
    m_pLblEnemyGang->SetCaption(std::u16string());
    m_pLblEnemyGang->SetWindowData(0);
    m_pBtnChooseGang->Enable(true);
    for (CHUDRadioButton* radio : m_pRadDay) {
        radio->Enable(true);
        radio->SetCheck(0);
    }
    for (CHUDRadioButton* radio : m_pRadSide) {
        radio->Enable(true);
        radio->SetCheck(0);
    }
    // The hours stay locked until a day is picked, because OnDayChosen decides which of them are
    // still ahead.
    for (CHUDRadioButton* radio : m_pRadTime) {
        radio->Enable(false);
        radio->SetCheck(0);
    }
    m_pBtnOK->Enable(false);
    m_Declaration = Declaration();
    // The label always names mode 1's bail.
    m_pLblBail->SetCaption(std::u16string());
    if (const GuildBattleTemplate* mode = BattleMode(1)) {
        std::u16string text;
        FormatW(text, GetHUDString("IDS_DLG_GANGBATTLE_LBLBAIL").c_str(),
                FormatMoney(int64_t(mode->nInitiateBailBankroll), false, 0), mode->nInitiateBailBoom);
        m_pLblBail->SetCaption(text);
    }
}

// Clears the gang, day, time and side in the controls whichever way it switches them. The mode
// radios and m_Declaration are left as they are.
void DlgGuildBattle::EnableDeclaration(bool enable)
{
    if (!Bound())
        return;
    m_pBtnChooseGang->Enable(enable);
    m_pLblEnemyGang->Enable(enable);
    m_pLblEnemyGang->SetCaption(std::u16string());
    m_pLblEnemyGang->SetWindowData(0);
    for (CHUDRadioButton* radio : m_pRadDay) {
        radio->Enable(enable);
        radio->SetCheck(0);
    }
    for (CHUDRadioButton* radio : m_pRadTime) {
        radio->Enable(enable);
        radio->SetCheck(0);
    }
    for (CHUDRadioButton* radio : m_pRadSide) {
        radio->Enable(enable);
        radio->SetCheck(0);
    }
    m_pBtnOK->Enable(enable);
    m_pLblBail->SetCaption(std::u16string());
}

// Takes away days that have come or passed this week and days that already hold a battle. If the
// local time cannot be had, all days stay as they were.
void DlgGuildBattle::DisableBusyDays()
{
    if (!Bound())
        return;
    std::tm now{};
    if (!BattleLocalNow(now))
        return;
    auto busy = [](uint32_t weekday) {
        return g_pGuildBattleSpec && g_pGuildBattleSpec->HasBattleOnWeekday(weekday);
    };
    // Weekdays count from 0 for Sunday, so Friday is open only up to Thursday (4) and Saturday
    // only up to Friday (5). The day itself is already too late.
    if (now.tm_wday > 4 || busy(5))
        m_pRadDay[0]->Enable(false);
    if (now.tm_wday > 5 || busy(6))
        m_pRadDay[1]->Enable(false);
    // The spec is asked for Sunday as weekday 0, although the radio stands for day 7. No calendar
    // test is needed, since day 7 lies ahead on every weekday.
    if (busy(0))
        m_pRadDay[2]->Enable(false);
}

// A new day drops the chosen hour, which disables the OK button until an hour is picked again.
// Without that, nBattleTime would still hold the time worked out for the former day.
void DlgGuildBattle::OnDayChosen()
{
    if (!Bound())
        return;
    for (CHUDRadioButton* radio : m_pRadTime) {
        radio->SetCheck(0);
        radio->Enable(true);
    }
    int32_t day = 0;
    for (int32_t i = 0; i < kDays; ++i)
        if (m_pRadDay[i]->GetCheck())
            day = kDayOf[i];
    std::tm now{};
    if (BattleLocalNow(now)) {
        // The distance to the chosen day in hours, so one comparison covers both day and hour. If
        // the form is left open into Friday and Friday is picked at 20:30, the offset is 0 and 19
        // and 20 are disabled while 21 remains. Picking Saturday then gives 24, and 20 is below 24
        // + 19, so all hours stay. A day already past gives a negative offset and loses every
        // hour.
        const int32_t offset = (day - now.tm_wday) * 24;
        for (int32_t i = 0; i < kHours; ++i)
            if (now.tm_hour >= offset + kHourOf[i])
                m_pRadTime[i]->Enable(false);
    }
    UpdateOkButton();
}

void DlgGuildBattle::OnTimeChosen()
{
    if (!Bound())
        return;
    int32_t day = 0;
    for (int32_t i = 0; i < kDays; ++i)
        if (m_pRadDay[i]->GetCheck())
            day = kDayOf[i];
    int32_t hour = 0;
    if (m_pRadTime[2]->GetCheck())
        hour = kHourOf[2];
    else if (m_pRadTime[1]->GetCheck())
        hour = kHourOf[1];
    else if (m_pRadTime[0]->GetCheck())
        hour = kHourOf[0];
    // Day and hour are added as seconds to the start of the week: Friday at 20 is 5 * 86400 + 20 *
    // 3600 = 504000 seconds after it, and the coming Sunday at 21 is 680400.
    m_Declaration.nBattleTime = uint32_t(GetWeekStartTime() + day * 86400 + hour * 3600);
    UpdateOkButton();
}

void DlgGuildBattle::OnModeChosen()
{
    if (!Bound())
        return;
    // Template numbers start at 1, so radio 0 selects mode 1 and radio 1 mode 2. With neither
    // checked the former number stays.
    if (m_pRadMode[0]->GetCheck())
        m_Declaration.nMode = 1;
    else if (m_pRadMode[1]->GetCheck())
        m_Declaration.nMode = 2;
    UpdateOkButton();
}

// The target is the enemy gang for both radios; only nSideGang differs. With own gang 12 and enemy
// 40, the first radio gives target 40 and side 40, the second target 40 and side 12.
void DlgGuildBattle::OnSideChosen()
{
    const GuildDataEntry* guild = BattleOwnGang();
    if (!Bound() || !guild)
        return;
    const uint32_t chosen = m_pLblEnemyGang->GetWindowData();
    if (m_pRadSide[0]->GetCheck()) {
        m_Declaration.nTargetGang = chosen;
        m_Declaration.nSideGang = chosen;
    } else if (m_pRadSide[1]->GetCheck()) {
        m_Declaration.nTargetGang = chosen;
        m_Declaration.nSideGang = guild->nGuildId;
    }
    UpdateOkButton();
}

// Every handler that changes a choice ends here. The day is not tested by itself: after
// ResetDeclaration the hours can only be picked once OnDayChosen has enabled them.
void DlgGuildBattle::UpdateOkButton()
{
    if (!Bound())
        return;
    auto anyChecked = [](CHUDRadioButton* const* radios, int32_t count) {
        for (int32_t i = 0; i < count; ++i)
            if (radios[i]->GetCheck())
                return true;
        return false;
    };
    m_pBtnOK->Enable(anyChecked(m_pRadMode, kModes) && m_pLblEnemyGang->GetWindowData() != 0 &&
                     anyChecked(m_pRadTime, kHours) && anyChecked(m_pRadSide, kSides));
}

// Refuses with a system message or asks the player to confirm; nothing is sent from here. Funds
// and prosperity are judged by the chosen mode's record, and an amount equal to the bail is
// enough.
void DlgGuildBattle::OnConfirmDeclare()
{
    if (!Bound())
        return;
    CSystemMessage* messages = CSystemMessage::GetInstance();
    const GuildDataEntry* guild = BattleOwnGang();
    if (!guild) {
        messages->ShowById(kBattleNoGang);
        return;
    }
    // Without the mode's record the confirmation cannot name it: nothing
    // is asked or sent.
    const GuildBattleTemplate* mode = BattleMode(m_Declaration.nMode);
    if (!mode)
        return;
    // The result is kept instead of returning at once, so a gang short of both funds and
    // prosperity is told about both.
    const bool fundsShort = guild->nFund < mode->nInitiateBailBankroll;
    if (fundsShort) {
        // System messages are code-page texts, and so is what fills them.
        std::string bail;
        const std::u16string money = FormatMoney(int64_t(mode->nInitiateBailBankroll), false, 0);
        KyvWideToAnsi(money.data(), money.size(), bail);
        messages->ShowById(kBattleShortOfFunds, bail);
    }
    // A prosperity the record does not hold refuses nothing: the server decides.
    if (const std::optional<uint32_t> boom = guild::Boom(*guild); boom && *boom < mode->nInitiateBailBoom) {
        messages->ShowById(kBattleShortOfProsperity, mode->nInitiateBailBoom);
        return;
    }
    if (fundsShort)
        return;
    // The form is already disabled for other members, but the rank may have changed since it was
    // last refreshed.
    if (!IsGangLeader() && !IsGangDeputy()) {
        messages->ShowById(kBattleNotLeader);
        return;
    }
    std::u16string when;
    FormatGangBattleTime(when, int32_t(m_Declaration.nBattleTime));
    std::u16string side;
    // The prompt names the side by the caption of the checked radio, so its wording follows the
    // layout.
    for (CHUDRadioButton* radio : m_pRadSide)
        if (radio->GetCheck()) {
            side = radio->GetCaption();
            break;
        }
    std::u16string text;
    FormatW(text, GetHUDString("IDS_DLG_GANGBATTLE_PROMPT").c_str(),
            BattleUtf8(mode->szBattleModeName, sizeof(mode->szBattleModeName)), m_pLblEnemyGang->GetCaption(), when,
            side, m_pLblBail->GetCaption());
    ShowMessageBoxOKCancel(this, BoxCallback(&DlgGuildBattle::SendDeclaration), nullptr, GetEmptyHUDText(), text,
                           GetScreen() ? GetScreen() : GetWindowManager()->GetActiveScreen());
}

// Runs when the player accepts the box. The order and bit widths of the fields form the message
// body and must stay as the server reads them.
void DlgGuildBattle::SendDeclaration(TKyvMessageBox*)
{
    CShellRequest(INLMSG_C2D_GUILDBATTLE_REQUESTBATTLEACTION)
        .Bits(m_Declaration.nAction, 8)
        .U32(m_Declaration.nTargetGang)
        .U32(m_Declaration.nBattleTime)
        .Bits(m_Declaration.nMode, 16)
        .U32(m_Declaration.nSideGang)
        .ToServer(1);
    // Clearing the form also disables the OK button, so another declaration needs all its choices
    // made anew.
    ResetDeclaration();
}

// Hands out a pooled panel, or makes one when the pool is empty. Panels are children of the list's
// rows window and are deleted through it; the two vectors only point to them.
PnlGangBattleItem* DlgGuildBattle::TakeItem()
{
    if (!m_FreeItems.empty()) {
        PnlGangBattleItem* item = m_FreeItems.back();
        m_FreeItems.pop_back();
        return item;
    }
    CHUDContainer* rows = m_pLstv->GetRowsWindow();
    auto* item = new PnlGangBattleItem(rows);
    // A panel whose layout fails is deleted before it enters m_AllItems, so the pool holds only
    // panels with a loaded layout.
    if (!GetFactoryMgr()->LoadPanelLayout(item, kBattleItemLayout)) {
        rows->DeleteChild(item);
        return nullptr;
    }
    m_AllItems.push_back(item);
    return item;
}

void DlgGuildBattle::RebuildBattleList()
{
    if (!Bound())
        return;
    // The rows go; their panels stay for the new rows.
    m_pLstv->DeleteAllItems(false);
    // Every panel is free again once the rows are gone. All are hidden first, so with three panels
    // and two battles the third stays out of sight.
    m_FreeItems = m_AllItems;
    for (PnlGangBattleItem* item : m_AllItems)
        item->Show(false);
    // This clears a declaration the player has half filled in, and locks the form if the new list
    // holds an active battle.
    RefreshDeclaration();
    if (!g_pGuildBattleSpec)
        return;
    for (const GuildBattleInfoEntry& entry : g_pGuildBattleSpec->GetBattleList()) {
        if (entry.stBattle.nState == kBattleStateHidden)
            continue;
        PnlGangBattleItem* item = TakeItem();
        // A panel that cannot be made ends the rebuild; the rows inserted so far stay.
        if (!item)
            return;
        item->SetBattle(entry);
        item->Show(true);
        m_pLstv->InsertItem(m_pLstv->GetRowCount(), 0, item, 0, 0);
    }
}

// Called on every update, but works only when the countdown has run out, about once a second.
void DlgGuildBattle::OnSecondTick()
{
    if (m_Tick.GetRemaining() > 0)
        return;
    m_Tick.Start(kBattleTickMs);
    if (!g_pGuildBattleSpec)
        return;
    bool fighting = false;
    for (const GuildBattleInfoEntry& entry : g_pGuildBattleSpec->GetBattleList()) {
        const uint32_t state = entry.stBattle.nState;
        if (state == kBattleStateScheduled)
            AnnounceStart(entry.stBattle.nBattleTime);
        else if (state == kBattleStateFighting)
            fighting = true;
    }
    // Set on every tick in both directions: one battle in state 6 shows the board, and the first
    // tick without one hides it.
    if (g_pDlgGangBattleScoreboard)
        g_pDlgGangBattleScoreboard->Show(fighting);
}

void DlgGuildBattle::AnnounceStart(uint32_t battleTime)
{
    const int64_t left = int64_t(battleTime) - BattleNowSeconds();
    if (left <= 0)
        return;
    // Only an exact match speaks, so a threshold is not repeated on later ticks: with 900 seconds
    // left the chat is told, with 901 or 899 it is not.
    for (int64_t at : kBattleAnnounceAt)
        if (left == at) {
            std::u16string duration;
            FormatDurationByFlags(duration, left, 10);
            std::u16string text;
            FormatW(text, GetHUDString("IDS_DLG_GANGBATTLE_START_TIMELEFT").c_str(), duration);
            ShowChatSystemText(text);
            return;
        }
}

void DlgGuildBattle::Reset()
{
    if (g_pGuildBattleSpec)
        g_pGuildBattleSpec->ClearBattleInfo();
    if (g_pDlgGangBattleScoreboard)
        g_pDlgGangBattleScoreboard->Show(false);
    if (g_pDlgGangBattleChoose)
        g_pDlgGangBattleChoose->Show(false);
    // Every row panel goes, also those waiting in the pool.
    if (m_pLstv) {
        // The rows are removed before their panels are deleted, so the list does not keep rows
        // that point to deleted windows.
        m_pLstv->DeleteAllItems(false);
        for (PnlGangBattleItem* item : m_AllItems)
            m_pLstv->GetRowsWindow()->DeleteChild(item);
    }
    // Both vectors must be emptied along with the panels, or TakeItem would hand out a deleted
    // one.
    m_AllItems.clear();
    m_FreeItems.clear();
    Show(false);
    // Arms the notice in OnBattleProcess. The flag starts at 0, so that notice appears only after
    // a Reset, and once for each.
    m_nProgressFlag = 1;
}

void DlgGuildBattle::ShowHelp()
{
    int32_t topic = 0;
    // Without a HelpID property in the layout, the help button does nothing.
    if (GetProperties().GetInt("HelpID", topic))
        ShowGuideBookHelp(topic);
}

uint32_t DlgGuildBattle::OnBattleUpdate(uint32_t, IMessageReader*)
{
    RebuildBattleList();
    return 1;
}

uint32_t DlgGuildBattle::OnBattleProcess(uint32_t, IMessageReader*)
{
    if (m_nProgressFlag == 1) {
        ShowChatSystemText(GetHUDString("IDS_DLG_GANGBATTLE_PROCESS_MSG"));
        m_nProgressFlag = 0;
    }
    return 1;
}

uint32_t DlgGuildBattle::OnBattleAccept(uint32_t, IMessageReader* reader)
{
    if (!reader)
        return 1;
    // The flag bit comes before the name in the message, so it has to be read first. It chooses
    // between the two accept texts.
    const bool other = reader->ReadBits(1) != 0;
    // The gang name is another gang's text: read within its field and shown
    // as plain text.
    char name[37] = {};
    reader->ReadString(name, sizeof(name));
    std::u16string text;
    FormatW(text,
            GetHUDString(other ? "IDS_DLG_GANGBATTLE_OTHERACCEPT_MSG" : "IDS_DLG_GANGBATTLE_ACCEPT_MSG").c_str(),
            BattleUtf8(name, sizeof(name)));
    ShowChatSystemText(text);
    return 1;
}

uint32_t DlgGuildBattle::OnBattleResult(uint32_t, IMessageReader* reader)
{
    if (reader)
        reader->ReadBits(1);
    return 1;
}

uint32_t DlgGuildBattle::OnGangData(uint32_t, IMessageReader*)
{
    // Gang data also arrives while the player is in a gang; only its absence empties the window.
    if (!BattleOwnGang())
        Reset();
    return 1;
}

// Serves both login and logout, so battles and rows of one session do not carry over into the
// next.
uint32_t DlgGuildBattle::OnLoginLogout(uint32_t, IMessageReader*)
{
    Reset();
    return 1;
}
