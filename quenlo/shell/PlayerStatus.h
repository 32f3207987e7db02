// The set of the player's active statuses (trading, casting, an open
// warehouse, death ...) and the data tables' rules over them: which actions a
// status forbids, what happens when it begins, which events end it, and the
// window rules that make an action depend on a window being shown. Main
// thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct OperateRule;

// Applies the status's rules, then adds it unless present. Answers 1.
int32_t AddPlayerStatus(uint32_t status);
// Removes the first occurrence. Answers 1.
int32_t RemovePlayerStatus(uint32_t status);
// Empties the set and frees its storage.
void ClearPlayerStatus();
// The active statuses in the order of addition.
const std::vector<uint32_t>& GetPlayerStatusSet();

// The entry action of each of the status's rules. Answers 1.
int32_t ApplyStatusRules(uint32_t status);
// 1 when the type is an entry action (101, 119, 201 to 207), 0 otherwise.
int32_t ApplyStatusRuleAction(uint32_t limitType, int32_t param1, int32_t param2);

// Whether an active status (or, when none forbids it, a window rule) blocks
// the action; with 'show' the deciding rule's message is shown.
bool IsActionBlocked(uint32_t action, bool show);
bool IsActionBlockedByWindowRules(uint32_t action, bool show);
// Whether an active status forbids the dialog with the window id to open.
bool IsItemUseBlocked(uint32_t windowId, bool show);
// The same rule under the dialog show path's name: CanOpenDialog is its
// negation.
inline bool IsDialogOpenBlocked(uint32_t windowId, bool show)
{
    return IsItemUseBlocked(windowId, show);
}
// Fires a trigger (301 to 304): the first matching rule of the first status
// that has one applies its named status's rules (and removes it when asked).
// 1 when a rule fired.
int32_t TriggerStatusRule(uint32_t trigger);
// Shows the rule's system message and its tip; answers the tip.
std::string ShowStatusRuleMessage(const OperateRule& rule);

// The actions and triggers the client asks about.
enum : uint32_t {
    kActionMove = 101,
    kActionFollow = 123,
    kActionLeaderHandOver = 127,
    kLimitDialogOpen = 150,
    kTriggerOwnMove = 301,
    kTriggerDead = 302,
    kTriggerDamage = 303,
    kTriggerLeaveWorld = 304,
    kStatusLeaveWorld = 1002,
    kWindowRuleHidden = 2000,
    kWindowRuleShown = 2001,
};
