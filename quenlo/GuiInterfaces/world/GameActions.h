// The requests and checks that windows of every area share, so that each
// request has one encoding: society actions, trade invitations, shortcut
// moves, character operations and noble privileges. Main thread only; no
// state is kept here.
#pragma once

#include <cstdint>
#include <string>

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
// Whether the spell may be cast now: 1 yes, 2 not learned, no template or a
// passive effect (type 14), 3 a talisman spell of a worn talisman outside
// the talisman state, 4 still cooling down (more than 2000 ms left).
int32_t CheckSpellCastable(uint32_t spellId);
// Casts when CheckSpellCastable allows it: the engine message {10, spell,
// 1 bit Alt held} and guide event 55 with the spell's node; else system
// message 700 for the cool-down, 17550 for the talisman state. True when
// sent.
bool CastSpell(uint32_t spellId);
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
