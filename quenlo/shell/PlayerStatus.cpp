// The player status set and its rules.
#include "PlayerStatus.h"

#include <algorithm>
#include <cstring>

#include "ClientInterfaces.h"
#include "DataTemplate.h"
#include "HUDWindow.h"
#include "HUDWindowManager.h"
#include "InlMsg.h"
#include "PropertyWindowService.h"
#include "PvpWindowService.h"
#include "iltclient.h"
#include "PlayerController.h"
#include "ShellMessages.h"
#include "SystemMessage.h"
#include "TradeWindowService.h"
#include "ChatService.h"
#include "WorldWindowService.h"

namespace {

// The order matters: when several statuses have a matching rule, the one added first decides which
// rule and message are used.
std::vector<uint32_t> g_PlayerStatus;

const CDataTemplate::RecordList<OperateRule>* RulesOfState(uint32_t status)
{
    // Null means the data tables are missing altogether, not that the status has no rules.
    return g_pDataTemplate ? &g_pDataTemplate->GetOperateRulesByState(status) : nullptr;
}

// The first rule of the active statuses, in order, that the test picks.
template <typename Test>
const OperateRule* FindActiveRule(Test&& test)
{
    // Walks the live set, so the test must not add or remove statuses. A null list would be null
    // for every status, hence the return instead of going on to the next one.
    for (uint32_t status : g_PlayerStatus) {
        const auto* rules = RulesOfState(status);
        if (!rules)
            return nullptr;
        for (const OperateRule* rule : *rules)
            if (rule && test(*rule))
                return rule;
    }
    return nullptr;
}

} // namespace

const std::vector<uint32_t>& GetPlayerStatusSet()
{
    return g_PlayerStatus;
}

int32_t AddPlayerStatus(uint32_t status)
{
    // The rules run before the membership test: adding a present status again repeats its entry
    // actions but leaves the set unchanged. While they run, a new status is not yet in the set.
    ApplyStatusRules(status);
    if (std::find(g_PlayerStatus.begin(), g_PlayerStatus.end(), status) == g_PlayerStatus.end())
        g_PlayerStatus.push_back(status);
    return 1;
}

int32_t RemovePlayerStatus(uint32_t status)
{
    // AddPlayerStatus prevents duplicates, so one erase is enough. No rules run when a status
    // ends.
    auto it = std::find(g_PlayerStatus.begin(), g_PlayerStatus.end(), status);
    if (it != g_PlayerStatus.end())
        g_PlayerStatus.erase(it);
    return 1;
}

void ClearPlayerStatus()
{
    // Swapping with an empty temporary releases the capacity, which clear() would keep.
    std::vector<uint32_t>().swap(g_PlayerStatus);
}

int32_t ApplyStatusRules(uint32_t status)
{
    const auto* rules = RulesOfState(status);
    if (!rules)
        return 1;
    // The rules' actions may add or remove statuses; the list itself is the
    // data tables' and stays as it is.
    for (const OperateRule* rule : *rules)
        if (rule)
            ApplyStatusRuleAction(rule->nLimitType, rule->iLimitParam1, rule->iLimitParam2);
    return 1;
}

int32_t ApplyStatusRuleAction(uint32_t limitType, int32_t param1, int32_t param2)
{
    switch (limitType) {
    // This number is also kActionMove, so one rule of type 101 does two jobs: it stops auto fight
    // when the status begins and blocks movement while the status lasts.
    case 101:
        if (StopAutoFightIfRunning())
            CSystemMessage::GetInstance()->ShowById(17505);
        return 1;
    case 119:
        if (ITradeWindowService* trade = GetTradeWindowService(); trade && trade->IsTradeWindowShown())
            trade->FinishTrade();
        return 1;
    case 201:
        // The first parameter is the window id and a nonzero second one shows the window. A window
        // that does not exist is skipped, and the answer is still 1.
        if (CHUDWindow* window = GetWindowManager()->FindWindowByID(param1))
            window->Show(param2 != 0);
        return 1;
    case 202:
        if (CHUDWindow* window = GetWindowManager()->FindWindowByID(param1))
            window->Enable(param2 != 0);
        return 1;
    case 203:
        CPlayerController::GetInstance()->StopMove();
        return 1;
    case 204:
        // Cancels only a cast whose bar is visible, whereas the player's own movement cancels
        // without looking.
        if (IWorldWindowService* windows = GetWorldWindowService(); windows && windows->IsCastingBarVisible())
            windows->CancelCast();
        return 1;
    case 205:
        // The server shell's handler has no case for this message.
        CShellMessage(23, g_pLTClient).ToServer();
        return 1;
    case 206:
        if (CPlayerController::GetInstance()->GetFollowTarget() != 0)
            CPlayerController::GetInstance()->StopFollow();
        return 1;
    case 207:
        CShellRequest(INLMSG_STOP_EMOTION).ToServer();
        return 1;
    default:
        // Types that only forbid something, such as kLimitDialogOpen, end here when a status
        // begins; the blocking checks read them later.
        return 0;
    }
}

bool IsActionBlocked(uint32_t action, bool show)
{
    // While the service reports a friend largess, the present windows alone decide: neither
    // statuses nor window rules are asked, and no message is shown.
    if (action == kActionLeaderHandOver)
        if (IPvpWindowService* pvp = GetPvpWindowService(); pvp && pvp->HasFriendLargess())
            return pvp->IsAnyPresentWindowShown();
    // With no active status the answer is false at once, before the window rules are reached.
    if (g_PlayerStatus.empty())
        return false;
    if (const OperateRule* rule =
            FindActiveRule([action](const OperateRule& r) { return r.nLimitType == action; })) {
        if (show)
            ShowStatusRuleMessage(*rule);
        return true;
    }
    return IsActionBlockedByWindowRules(action, show);
}

bool IsActionBlockedByWindowRules(uint32_t action, bool show)
{
    if (!g_pDataTemplate)
        return false;
    for (const OperateRule* rule : g_pDataTemplate->GetOperateRulesByLimitType(action)) {
        // The other rules of this limit type belong to statuses and were already covered by
        // FindActiveRule.
        if (!rule || (rule->nStateId != kWindowRuleHidden && rule->nStateId != kWindowRuleShown))
            continue;
        CHUDWindow* window = GetWindowManager()->FindWindowByID(int32_t(rule->nStateParam));
        // The rule blocks when the window's state equals the one it names: a 2000 rule with a
        // hidden window blocks, a 2001 rule with the same window does not. A window that does not
        // exist matches neither.
        if (!window || window->IsVisible() != (rule->nStateId == kWindowRuleShown))
            continue;
        if (show)
            ShowStatusRuleMessage(*rule);
        return true;
    }
    return false;
}

bool IsItemUseBlocked(uint32_t windowId, bool show)
{
    if (g_PlayerStatus.empty())
        return false;
    const OperateRule* rule = FindActiveRule([windowId](const OperateRule& r) {
        // The table keeps the window id as a signed parameter, so it is cast before comparing.
        // Window rules play no part here.
        return r.nLimitType == kLimitDialogOpen && uint32_t(r.iLimitParam1) == windowId;
    });
    if (!rule)
        return false;
    if (show)
        ShowStatusRuleMessage(*rule);
    return true;
}

int32_t TriggerStatusRule(uint32_t trigger)
{
    const OperateRule* rule = FindActiveRule([trigger](const OperateRule& r) { return r.nLimitType == trigger; });
    // Any type outside 301 to 304 is refused even when a rule matches, so an action number such as
    // 101 cannot fire as a trigger.
    if (!rule || trigger < kTriggerOwnMove || trigger > kTriggerLeaveWorld)
        return 0;
    // The rule names the status to act on, which need not be the one that owns the rule. With
    // parameters 1005 and 1, the rules of 1005 are applied and then 1005 is removed; with 1005 and
    // 0 it stays.
    const uint32_t named = uint32_t(rule->iLimitParam1);
    const bool remove = rule->iLimitParam2 == 1;
    ApplyStatusRules(named);
    if (remove)
        RemovePlayerStatus(named);
    return 1;
}

std::string ShowStatusRuleMessage(const OperateRule& rule)
{
    // An id of 0 means the rule has no system message; the tip below is independent of it, so a
    // rule can show both, one or neither.
    if (rule.nErrorTblId != 0)
        CSystemMessage::GetInstance()->ShowById(rule.nErrorTblId);
    // The tip need not be terminated within its field.
    std::string tip(rule.szTips, strnlen(rule.szTips, sizeof(rule.szTips)));
    // Without a chat service the tip is not displayed, but the caller still gets it.
    if (IChatService* chat = GetChatService(); chat && !tip.empty())
        chat->AddSystemPromptText(tip.c_str(), -1);
    return tip;
}
