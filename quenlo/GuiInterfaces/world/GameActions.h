// The requests and checks that windows of every area share, so that each
// request has one encoding: society actions, trade invitations, shortcut
// moves, character operations and noble privileges. Main thread only; no
// state is kept here.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "ClientFXService.h"

class CHUDWindow;
struct ItemBlock;

// {6, INLMSG_C2D_REQUEST_SOCIETY_ACTION, own name, target name, action,
// value, text}. Removing a friend (actions 258 and 259) asks first; NO
// drops the request. Nothing without the object manager or the misc spec.
void SendSocietyAction(int32_t actionType, const char* targetName, int32_t value, const char* text);
// The blocking YES / NO question before a friend is removed: 2 for YES,
// 4 for NO (0 when the box was closed otherwise).
int32_t ConfirmDeleteFriend(const char* name);
// {6, INLMSG_C2D_REQUEST_SELECTTARGET, id} then {6, INLMSG_C2D_REQUEST_TRADE}
// when the player stands within 1000 units; system message 15110 when not
// (or the object is unknown). Nothing for id 0.
void SendTradeInvite(uint64_t objectId);
void SendTradeInviteByName(const char* name);
// {6, INLMSG_SPELL_REQUESTEXCHANGESLOTS, source kind, index, target kind,
// index}.
void SendShortcutSet(int32_t sourceKind, int32_t sourceIndex, int32_t targetKind, int32_t targetIndex);
// {6, INLMSG_CHAR_OP_REQ, a, b, c}.
void SendCharOpRequest(int32_t a, int32_t b, int32_t c);
// {6, INLMSG_NOBLE_PRIVILEGE_USE, privilege type}.
void SendNoblePrivilegeUse(int32_t privilegeType);
// 0 usable, 1 noble level too low, 2 character level too low.
int32_t CheckNobleRequirement(int32_t privilegeType, int32_t nobleLevel, int32_t characterLevel);

// Whether the key is the first value or one of the count list values.
bool IsIdInList(int32_t key, int32_t first, const int32_t* list, int32_t count);
// The player record's gang post is 1 to 6.
bool IsInGang();
// The player holds guild post 1 (leader) or 2 (deputy).
bool IsGangLeader();
bool IsGangDeputy();
// The judge fee of an item template of type 20; 0 for any other.
int32_t GetItemJudgeFee(uint32_t templateId);
// The name of the item's template; null without item or template.
const char* GetItemName(const ItemBlock* item);
// A visible panel (type 27): the page a tabbed dialog shows.
bool IsVisiblePanel(CHUDWindow* window);
// The first slot whose "SLOT_IN_USED" is false; when all are in use, the
// least-used slot by its window data counter (raised on the way), the last
// among equals; null for no slots or when every counter is 0.
CHUDWindow* PickFreeSlot(CHUDWindow* const* slots, int32_t count);

// --- Spell casts, noble privileges, line switches, the instance queue,
// system tips and the buddy lists of combo boxes.
class CHUDComboBox;
class CHUDListItem;
struct BuddyInfoEntry;

// The noble privilege the control carries (its window data): sent when the
// player's noble and character levels allow it, else system message 18815
// (noble level) or 18816 (character level). Nothing for a null control or
// without player record.
void UseNoblePrivilege(CHUDWindow* control);
// 1 castable; 2 not learned, no template or a passive effect; 3 a talisman
// spell that its talisman may not cast now; 4 still cooling down (2001 ms
// or more left).
int32_t CheckSpellCastable(uint32_t spellId);
// Sends {10, spell, Alt held (1 bit)} and fires guide event 55 when the
// spell is castable; system message 700 (cool-down) or 17550 (talisman)
// otherwise. True when sent.
bool CastSpell(uint32_t spellId);
// Whether the player may switch the server line now: alive, no blocking
// buff or status, not in an instance, none of the trading and crafting
// windows open.
bool CanSwitchServerLine();
// The first reason (0 to 16) that keeps the player out of the instance
// queue; -1 for none or without object manager.
int32_t GetInstanceQueueBlockReason();
// The text (UTF-8, shown as it is: markup in it is escaped) as a system
// notice line of the chat.
void ShowSystemTip(const char* text);
// The renown of the id reaches the value.
bool HasReputation(uint32_t renownId, int32_t value);
// The member entry the team windows ask IsObjectIdle about: of it only the
// word at byte 644 is placed (0: idle); the rest is its owner's.
struct ObjectIdleEntry {
    std::array<uint32_t, 161> dwUnplaced0;
    uint32_t nBusy;
};
static_assert(offsetof(ObjectIdleEntry, nBusy) == 644);
// A null entry or one whose busy word is 0.
bool IsObjectIdle(const ObjectIdleEntry* entry);
// The text on the clipboard.
void CopyTextToClipboard(const std::u16string& text);
// The buddy records of the gang's members (those the player knows), in the
// order of their names.
void GetGangMembersSortedByName(std::vector<const BuddyInfoEntry*>& members);
// The buddy's name (UTF-8) as the combo box's last row, its id as the row's
// data.
CHUDListItem* AddComboItemForBuddy(CHUDComboBox* combo, const BuddyInfoEntry* buddy);
// "IDS_NULL" / "IDS_DLGGANGAPPOINT_NO_LIMIT" with data 0, selected.
CHUDListItem* AddComboNoneItem(CHUDComboBox* combo);
CHUDListItem* AddComboNoLimitItem(CHUDComboBox* combo);
