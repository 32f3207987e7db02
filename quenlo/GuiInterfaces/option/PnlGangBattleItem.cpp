/*
 * Shows one guild battle as a list row and sends the guild's answer to it. SetBattle copies the
 * entry into m_Battle and fills the labels, and UpdateState then picks the answer buttons or a
 * state text. A click opens a confirmation box that holds its own copy of the battle. Once
 * confirmed, SendAccept or SendRefuse checks the player's rank and the battle list again before
 * SendAction sends the request to the server.
 */
#include "PnlGangBattleItem.h"

#include <algorithm>
#include <cstring>
#include <ctime>

#include <DataRecords.h>

#include "DataTemplate.h"
#include "DlgGuildBattle.h"
#include "GameActions.h"
#include "GangSpec.h"
#include "GuiTextFormats.h"
#include "GuildBattleSpec.h"
#include "HUDButton.h"
#include "HUDLabel.h"
#include "HUDRes.h"
#include "HUDStringTable.h"
#include "HUDTimerLabel.h"
#include "HUDWindowManager.h"
#include "InlMsg.h"
#include "KyvFormat.h"
#include "KyvCodePage.h"
#include "ShellMessages.h"
#include "SpecPointers.h"
#include "SystemInfoSpec.h"
#include "SystemMessage.h"
#include "TKyvMessageBox.h"
#include "kyvwin.h"

namespace {

constexpr int32_t kGangRowEventClick = 107;
constexpr uint32_t kGangRowNotLeader = 14613;
constexpr uint32_t kGangRowDayTaken = 14638;

// The player's guild id; false without guild information.
bool GangRowOwnGuild(int32_t& id)
{
    // On failure the id is left untouched, so callers must test the result before using it.
    const GuildDataEntry* guild = g_pGangSpec ? g_pGangSpec->GetGuildInfo() : nullptr;
    if (!guild)
        return false;
    id = int32_t(guild->nGuildId);
    return true;
}

const GuildBattleTemplate* GangRowMode(int32_t mode)
{
    return g_pDataTemplate ? g_pDataTemplate->GetGuildBattleTemplate(mode) : nullptr;
}

std::u16string GangRowUtf8(const char* text, size_t limit)
{
    std::u16string wide;
    // The limit keeps the read inside a fixed-size name field that may be full and have no
    // terminator. A null text gives an empty string.
    if (text)
        KyvUtf8ToWide(text, strnlen(text, limit), wide);
    return wide;
}

bool GangRowLeaderOrDeputy()
{
    // The refusal message is shown here, so callers simply return on false.
    if (IsGangLeader() || IsGangDeputy())
        return true;
    CSystemMessage::GetInstance()->ShowById(kGangRowNotLeader);
    return false;
}

// The battle a box asked about is still in the list: the same two guilds,
// request, start and mode.
bool GangRowBattleListed(const PnlGangBattleItem::Battle& battle)
{
    if (!g_pGuildBattleSpec)
        return false;
    for (const GuildBattleInfoEntry& entry : g_pGuildBattleSpec->GetBattleList()) {
        const GuildBattleData& listed = entry.stBattle;
        // All five fields must match. State, winner and defender are not compared, so a battle
        // that has moved to another state still counts as listed.
        if (int32_t(listed.nRequesterId) == battle.nRequester && int32_t(listed.nTargetId) == battle.nTarget &&
            listed.nRequestTime == battle.nRequestTime && int32_t(listed.nBattleTime) == battle.nBattleTime &&
            int32_t(listed.nMode) == battle.nMode)
            return true;
    }
    return false;
}

} // namespace

PnlGangBattleItem::PnlGangBattleItem(CHUDContainer* parent) : CHUDPanel(parent) {}

PnlGangBattleItem::~PnlGangBattleItem() = default;

int PnlGangBattleItem::OnInitPanel()
{
    m_pLblName = dynamic_cast<CHUDLabel*>(GetChildByName("DlgGangBattle_Item_LblName"));
    m_pLblMode = dynamic_cast<CHUDLabel*>(GetChildByName("DlgGangBattle_Item_LblMode"));
    m_pLblSide = dynamic_cast<CHUDLabel*>(GetChildByName("DlgGangBattle_Item_LblSide"));
    m_pLblTime = dynamic_cast<CHUDLabel*>(GetChildByName("DlgGangBattle_Item_LblTime"));
    m_pLblResponses = dynamic_cast<CHUDTimerLabel*>(GetChildByName("DlgGangBattle_Item_LblResponses"));
    m_pLblEstate = dynamic_cast<CHUDLabel*>(GetChildByName("DlgGangBattle_Item_LblEstate"));
    m_pBtnAccept = dynamic_cast<CHUDButton*>(GetChildByName("DlgGangBattle_Item_BtnAccept"));
    m_pBtnRefuse = dynamic_cast<CHUDButton*>(GetChildByName("DlgGangBattle_Item_BtnRefuse"));
    // The handlers are attached only once all eight controls exist, so a click never meets a
    // missing label.
    if (!m_pLblName || !m_pLblMode || !m_pLblSide || !m_pLblTime || !m_pLblResponses || !m_pLblEstate ||
        !m_pBtnAccept || !m_pBtnRefuse)
        return 0;
    m_pBtnAccept->AddEventHandler(this, kGangRowEventClick, [this](CHUDMessage*) { OnAccept(); });
    m_pBtnRefuse->AddEventHandler(this, kGangRowEventClick, [this](CHUDMessage*) { OnRefuse(); });
    return 1;
}

uint32_t PnlGangBattleItem::AnswerSecondsLeft(uint32_t requestTime, uint64_t now)
{
    uint64_t elapsed = 0;
    // A request time at or after now counts as no time elapsed and gives the full period. Capping
    // at kAnswerSeconds keeps the subtraction from going below zero: 60 seconds after the request,
    // kAnswerSeconds - 60 are left, and long after it, 0.
    if (requestTime < now)
        elapsed = std::min<uint64_t>(now - requestTime, kAnswerSeconds);
    return kAnswerSeconds - uint32_t(elapsed);
}

void PnlGangBattleItem::SetBattle(const GuildBattleInfoEntry& entry)
{
    const GuildBattleData& battle = entry.stBattle;
    // The copy is made before the checks below, so m_Battle is current even when the labels cannot
    // be filled.
    m_Battle.nRequester = int32_t(battle.nRequesterId);
    m_Battle.nTarget = int32_t(battle.nTargetId);
    m_Battle.nRequestTime = battle.nRequestTime;
    m_Battle.nBattleTime = int32_t(battle.nBattleTime);
    m_Battle.nMode = int32_t(battle.nMode);
    m_Battle.nDefender = int32_t(battle.nDefenderId);
    m_Battle.nState = int32_t(battle.nState);
    m_Battle.nWinner = int32_t(battle.nWinnerId);
    m_Battle.strName = entry.strText;

    int32_t guild = 0;
    if (!m_pLblName || !GangRowOwnGuild(guild))
        return;
    if (CHUDRes* res = GetHUDRes())
        SetSplitStyle(res->GetSplitStyle(guild == m_Battle.nRequester ? kSplitOwnChallenge : kSplitOtherChallenge));
    m_pLblName->SetCaption(GangRowUtf8(m_Battle.strName.c_str(), m_Battle.strName.size()));
    if (const GuildBattleTemplate* mode = GangRowMode(m_Battle.nMode))
        m_pLblMode->SetCaption(GangRowUtf8(mode->szBattleModeName, sizeof(mode->szBattleModeName)));
    // Attack or defence follows from the defender's id, not from who made the request.
    m_pLblSide->SetCaption(GetHUDString(guild == m_Battle.nDefender ? "IDS_DLG_GANGBATTLE_SIDE_DEFEND"
                                                                    : "IDS_DLG_GANGBATTLE_SIDE_ATTACK"));
    std::u16string time;
    m_pLblTime->SetCaption(FormatGangBattleTime(time, m_Battle.nBattleTime));
    uint32_t left = 0;
    if (m_Battle.nState == kStateWaiting) {
        // The server time is divided by 1000 to count in seconds like the request time. Without
        // the system information now is 0, which yields the full answer period.
        const uint64_t now = g_pSystemInfoSpec ? g_pSystemInfoSpec->GetServerTime() / 1000 : 0;
        left = AnswerSecondsLeft(m_Battle.nRequestTime, now);
    }
    // In every state but waiting the timer is set to 0.
    m_pLblResponses->SetTime(left);
    UpdateState();
}

void PnlGangBattleItem::UpdateState()
{
    if (!m_pLblEstate)
        return;
    // Everything is hidden first, so nothing from an earlier state remains when a path below
    // returns early or shows only one part.
    m_pBtnAccept->Show(false);
    m_pBtnRefuse->Show(false);
    m_pLblEstate->Show(false);
    int32_t guild = 0;
    if (!GangRowOwnGuild(guild))
        return;
    const bool requester = guild == m_Battle.nRequester;
    const char* key = nullptr;
    switch (m_Battle.nState) {
    case kStateWaiting:
        if (requester) {
            key = "IDS_DLG_GANGBATTLE_OTHER_CONFIRM";
        } else {
            // Only the challenged side can answer. While a battle is in progress both buttons stay
            // hidden, and as no key is set the row shows no state text either.
            const bool busy = g_pDlgGuildBattle && g_pDlgGuildBattle->HasBattleInProgress();
            m_pBtnAccept->Show(!busy);
            m_pBtnRefuse->Show(!busy);
        }
        break;
    case kStateRefused:
        key = requester ? "IDS_DLG_GANGBATTLE_OTHER_REFUSE" : "IDS_DLG_GANGBATTLE_WE_REFUSE";
        break;
    case kStateAccepted:
        key = requester ? "IDS_DLG_GANGBATTLE_OHTER_ACCEPT" : "IDS_DLG_GANGBATTLE_WE_ACCEPT";
        break;
    case kStateSystemAccepted:
        key = "IDS_DLG_GANGBATTLE_SYS_ACCEPT";
        break;
    case kStateSystemError:
        key = "IDS_DLG_GANGBATTLE_SYS_ERROR";
        break;
    case kStatePreparing:
        key = "IDS_DLG_GANGBATTLE_PREPARE";
        break;
    case kStateFighting:
        key = "IDS_DLG_GANGBATTLE_FIGHTING";
        break;
    case kStatePaused:
        key = "IDS_DLG_GANGBATTLE_PAUSE";
        break;
    case kStateFinished:
        // Any winner other than the player's own guild reads as a loss.
        key = guild == m_Battle.nWinner ? "IDS_DLG_GANGBATTLE_WIN" : "IDS_DLG_GANGBATTLE_LOST";
        break;
    default:
        break;
    }
    // No text belongs to an open request that this side may answer, or to an unknown state, so the
    // label stays hidden.
    if (!key)
        return;
    m_pLblEstate->SetCaption(GetHUDString(key));
    m_pLblEstate->Show(true);
}

void PnlGangBattleItem::OnAccept()
{
    std::u16string time;
    std::u16string text;
    FormatW(text, GetHUDString("IDS_DLG_GANGBATTLE_ACCEPT").c_str(), FormatGangBattleTime(time, m_Battle.nBattleTime));
    // The box keeps a copy because SetBattle may fill this row with another battle while the
    // question is open. The answer then still goes to the battle that was asked about.
    const Battle asked = m_Battle;
    ShowMessageBoxOKCancel(
        this, [asked](CHUDWindow*, TKyvMessageBox*) { SendAccept(asked); }, nullptr, GetEmptyHUDText(), text,
        GetWindowManager()->GetActiveScreen());
}

void PnlGangBattleItem::SendAccept(const Battle& battle)
{
    // Checked after the confirmation, since the rank or the list may have changed while the box
    // was open.
    if (!GangRowLeaderOrDeputy() || !GangRowBattleListed(battle))
        return;
    std::tm local{};
    // The weekday is taken in local time, with 0 for Sunday. If the conversion fails, the weekday
    // check is skipped and the acceptance is sent.
    if (win_localtime64(int64_t(battle.nBattleTime), &local) && g_pGuildBattleSpec &&
        g_pGuildBattleSpec->HasBattleOnWeekday(uint32_t(local.tm_wday))) {
        const std::u16string words = NumberToWords(local.tm_wday);
        std::string day;
        // The message takes narrow text, so the words are converted to UTF-8.
        KyvWideToUtf8(words.data(), words.size(), day);
        CSystemMessage::GetInstance()->ShowById(kGangRowDayTaken, day.c_str());
        return;
    }
    SendAction(battle, kActionAccept);
}

void PnlGangBattleItem::OnRefuse()
{
    const GuildBattleTemplate* mode = GangRowMode(m_Battle.nMode);
    // The costs come from the mode's template, so without one no question is asked and nothing is
    // sent.
    if (!mode)
        return;
    const uint32_t refused = g_pGuildBattleSpec ? g_pGuildBattleSpec->CountGuildBattles() : 0;
    std::u16string text;
    // The count is also the index into the cost tables: 0 takes the first refusal's cost, 1 the
    // second's and 2 the third's. From 3 on the text without a cost is used, which keeps the index
    // in range.
    if (refused < 3) {
        const uint32_t money[3] = {mode->nRejectConsumeBankroll1st, mode->nRejectConsumeBankroll2nd,
                                   mode->nRejectConsumeBankroll3rd};
        const uint32_t boom[3] = {mode->nRejectConsumeBoom1st, mode->nRejectConsumeBoom2nd, mode->nRejectConsumeBoom3rd};
        FormatW(text, GetHUDString("IDS_DLG_GANGBATTLE_REFUSE_COST").c_str(), FormatMoney(money[refused], false, 0),
                int32_t(boom[refused]));
    } else {
        text = GetHUDString("IDS_DLG_GANGBATTLE_REFUSE_FREE");
    }
    const Battle asked = m_Battle;
    ShowMessageBoxOKCancel(
        this, [asked](CHUDWindow*, TKyvMessageBox*) { SendRefuse(asked); }, nullptr, GetEmptyHUDText(), text,
        GetWindowManager()->GetActiveScreen());
}

void PnlGangBattleItem::SendRefuse(const Battle& battle)
{
    // The rank is tested first, so a player without it gets the message even when the battle has
    // left the list. The weekday plays no part in a refusal.
    if (GangRowLeaderOrDeputy() && GangRowBattleListed(battle))
        SendAction(battle, kActionRefuse);
}

void PnlGangBattleItem::SendAction(const Battle& battle, uint32_t action)
{
    int32_t guild = 0;
    if (!GangRowOwnGuild(guild))
        return;
    // The request names the opposing guild: if the own guild made the challenge it is the target,
    // otherwise the requester.
    const int32_t other = battle.nRequester == guild ? battle.nTarget : battle.nRequester;
    // The order and widths of these fields are the message's layout, so they must stay as the
    // receiver reads them. The mode is cut to its low 16 bits.
    CShellRequest(INLMSG_C2D_GUILDBATTLE_REQUESTBATTLEACTION)
        .Bits(action, 8)
        .U32(uint32_t(other))
        .U32(uint32_t(battle.nBattleTime))
        .Bits(uint32_t(battle.nMode) & 0xFFFF, 16)
        .U32(uint32_t(battle.nDefender))
        .ToServer(1);
}
