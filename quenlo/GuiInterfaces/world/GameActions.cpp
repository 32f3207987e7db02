/*
 * Turns actions of the game's windows into server requests and answers the questions those windows
 * ask first, such as whether a spell can be cast or a server line changed. The functions keep no
 * state of their own: they read the player's record, templates and buffs through global pointers,
 * many of which are tested for null before use. The usual path is a check that returns a code,
 * then either a system message or a request built from words in a fixed order. The rest are
 * helpers for slots, chat tips and buddy lists.
 */
#include "GameActions.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <initializer_list>

#include <DataRecords.h>

#include "BuffSpec.h"
#include "CharData.h"
#include "ChatMgr.h"
#include "ClientInterfaces.h"
#include "DlgItemAlteration.h"
#include "DlgTrumpShortcutBar.h"
#include "ClientObjectRegistry.h"
#include "DataTemplate.h"
#include "DialogFactory.h"
#include "GangSpec.h"
#include "GuideSystem.h"
#include "HUDComboBox.h"
#include "HUDListItem.h"
#include "HUDMessageBox.h"
#include "HUDRes.h"
#include "HUDStringTable.h"
#include "HUDSystem.h"
#include "HUDWindow.h"
#include "iltclient.h"
#include "InlMsg.h"
#include "ItemDAO.h"
#include "ItemHelpers.h"
#include "KyvClientShell.h"
#include "KyvFormat.h"
#include "KyvText.h"
#include "MapInstanceDAO.h"
#include "PlayerController.h"
#include "ReputationSpec.h"
#include "RichTextBuilder.h"
#include "RichTextMarkup.h"
#include "ServerObjectMgr.h"
#include "ShellMessages.h"
#include "SocialitySpec.h"
#include "SpecPointers.h"
#include "SpellSpec.h"
#include "SystemMessage.h"
#include "TrumpRecord.h"
#include "TrumpSpec.h"

namespace {

constexpr uint32_t kActionMessageTradeTooFar = 15110;
constexpr uint32_t kActionRelationFriend = 0x2;
constexpr float kActionTradeReach = 1000.0f;

// The own character name: the record's text at byte 16, cut at its field.
std::string ActionOwnName()
{
    const CHAR_DATA* record = g_pServerObjectMgr ? g_pServerObjectMgr->GetPlayerCharData() : nullptr;
    if (!record)
        return {};
    // The length is bounded by the field, because a name that fills it completely has no
    // terminating zero.
    return std::string(record->szName, strnlen(record->szName, sizeof(record->szName)));
}

} // namespace

// Shows a yes/no box and returns the button code, so callers compare with kHUDMessageBoxYes. A
// null name is shown as an empty one.
int32_t ConfirmDeleteFriend(const char* name)
{
    std::u16string wideName, text;
    MultiByteToWide(name ? name : "", wideName, true);
    FormatW(text, GetHUDString("IDS_DLG_SOCIALITY_DELETE_FRIEND").c_str(), wideName);
    return CHUDMessageBox::Show(text, GetHUDString("IDS_PLEASE_CONFIRM"), kHUDMessageBoxYes | kHUDMessageBoxNo);
}

void SendSocietyAction(int32_t actionType, const char* targetName, int32_t value, const char* text)
{
    if (!g_pServerObjectMgr || !g_pMiscSpec)
        return;
    // Copies: the caller's texts may belong to a window that a logout
    // during the box deletes.
    const std::string target = targetName ? targetName : "";
    const std::string note = text ? text : "";
    // The box comes last in the chain, so it appears only for types 258 and 259 aimed at a friend.
    // For a friend any answer but yes stops the request; for anyone else it is sent without
    // asking.
    if ((actionType == 258 || actionType == 259) && g_pSocialitySpec &&
        g_pSocialitySpec->HasRelationByName(target.c_str(), kActionRelationFriend) &&
        ConfirmDeleteFriend(target.c_str()) != kHUDMessageBoxYes)
        return;
    // Read after the box has closed, so the name comes from the record as it stands when the
    // request is sent. It is empty if the record has gone by then.
    const std::string own = ActionOwnName();
    CShellRequest(INLMSG_C2D_REQUEST_SOCIETY_ACTION)
        .Text(own.c_str())
        .Text(target.c_str())
        .U32(uint32_t(actionType))
        .U32(uint32_t(value))
        .Text(note.c_str())
        .ToServer(0);
}

void SendTradeInvite(uint64_t objectId)
{
    if (objectId == 0)
        return;
    HOBJECT object = g_pClientObjectRegistry ? g_pClientObjectRegistry->GetObject(objectId) : nullptr;
    HOBJECT own = g_pLTClient ? g_pLTClient->GetClientObject() : nullptr;
    // Stays false when either object is missing, so a target the client doesn't know is reported
    // as too far away.
    bool nearEnough = false;
    if (object && own) {
        LTVector there, here;
        g_pLTClient->GetObjectPos(object, &there);
        g_pLTClient->GetObjectPos(own, &here);
        const LTVector d(there.x - here.x, there.y - here.y, there.z - here.z);
        // Straight distance in all three axes, with the limit included: an offset of 600, 0 and
        // 800 gives exactly 1000 and still passes.
        nearEnough = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z) <= kActionTradeReach;
    }
    if (!nearEnough) {
        CSystemMessage::GetInstance()->ShowById(kActionMessageTradeTooFar);
        return;
    }
    // The trade request carries no target of its own, so the selection has to be sent before it.
    CShellRequest(INLMSG_C2D_REQUEST_SELECTTARGET).U64(objectId).ToServer(0);
    CShellRequest(INLMSG_C2D_REQUEST_TRADE).ToServer(0);
}

void SendTradeInviteByName(const char* name)
{
    if (!g_pServerObjectMgr || !g_pMiscSpec)
        return;
    // An id of 0 ends in SendTradeInvite without a request or a message.
    SendTradeInvite(g_pServerObjectMgr->FindOtherPlayerIdByName(name ? name : ""));
}

// The words go out as source kind, source index, target kind, target index. The casts keep the
// bits, so an index of -1 is sent as 0xFFFFFFFF.
void SendShortcutSet(int32_t sourceKind, int32_t sourceIndex, int32_t targetKind, int32_t targetIndex)
{
    CShellRequest(INLMSG_SPELL_REQUESTEXCHANGESLOTS)
        .U32(uint32_t(sourceKind))
        .U32(uint32_t(sourceIndex))
        .U32(uint32_t(targetKind))
        .U32(uint32_t(targetIndex))
        .ToServer(0);
}

void SendCharOpRequest(int32_t a, int32_t b, int32_t c)
{
    CShellRequest(INLMSG_CHAR_OP_REQ).U32(uint32_t(a)).U32(uint32_t(b)).U32(uint32_t(c)).ToServer(0);
}

// Sends without any check; UseNoblePrivilege tests the requirement before it calls this.
void SendNoblePrivilegeUse(int32_t privilegeType)
{
    CShellRequest(INLMSG_NOBLE_PRIVILEGE_USE).U32(uint32_t(privilegeType)).ToServer(0);
}

// Returns 0 if the privilege may be used, 1 if no noble level up to the player's grants it, and 2
// if one grants it but the character level is too low. It walks the levels from 1 upwards and
// stops at the first entry that allows the use. Without template data the result is 1.
int32_t CheckNobleRequirement(int32_t privilegeType, int32_t nobleLevel, int32_t characterLevel)
{
    int32_t result = 1;
    for (int32_t level = 1; level <= nobleLevel && g_pDataTemplate; ++level) {
        const NobleTemplate* noble = g_pDataTemplate->GetNobleTemplate(uint32_t(level));
        if (!noble)
            continue;
        const struct {
            uint32_t inherit, type, param;
        } privileges[5] = {
            {noble->nPrvlgInhrtType1, noble->nPrvlgType1, noble->nParam1},
            {noble->nPrvlgInhrtType2, noble->nPrvlgType2, noble->nParam2},
            {noble->nPrvlgInhrtType3, noble->nPrvlgType3, noble->nParam3},
            {noble->nPrvlgInhrtType4, noble->nPrvlgType4, noble->nParam4},
            {noble->nPrvlgInhrtType5, noble->nPrvlgType5, noble->nParam5},
        };
        for (const auto& privilege : privileges) {
            if (int32_t(privilege.type) != privilegeType)
                continue;
            // Inherit 2 counts at the entry's level and all higher ones, inherit 1 only at exactly
            // that level. For a player of noble level 3, an entry of level 2 counts with 2 but not
            // with 1.
            if (!(privilege.inherit == 2 || (privilege.inherit == 1 && nobleLevel == level)))
                continue;
            // Only types 6 and 7 read the parameter as a minimum character level; the others are
            // allowed as soon as an entry matches.
            if ((privilegeType != 6 && privilegeType != 7) || characterLevel >= int32_t(privilege.param))
                return 0;
            // Remembered while the search goes on, since a later entry may ask for less: a level
            // 35 character fails at 40 but gets 0 from a later entry with 30.
            result = 2;
        }
    }
    return result;
}

bool IsIdInList(int32_t key, int32_t first, const int32_t* list, int32_t count)
{
    if (key == first)
        return true;
    // A null list or a count of zero or less leaves only the comparison with the first id.
    for (int32_t i = 0; list && i < count; ++i)
        if (list[i] == key)
            return true;
    return false;
}

bool IsInGang()
{
    const CHAR_DATA* record = g_pServerObjectMgr ? g_pServerObjectMgr->GetPlayerCharData() : nullptr;
    if (!record)
        return false;
    const uint32_t post = record->nGangPost;
    // Posts 1 to 6 count as membership, any other value as none. This reads the player's record,
    // while the leader and deputy checks ask the gang spec.
    return post >= 1 && post <= 6;
}

bool IsGangLeader()
{
    return g_pGangSpec && g_pGangSpec->IsPlayerGuildPost(1);
}

bool IsGangDeputy()
{
    return g_pGangSpec && g_pGangSpec->IsPlayerGuildPost(2);
}

int32_t GetItemJudgeFee(uint32_t templateId)
{
    const ItemTemplate* data = g_pDataTemplate ? g_pDataTemplate->GetItemTemplate(templateId) : nullptr;
    // Only item type 20 has a fee here. 0 therefore also stands for an unknown template and for
    // missing template data.
    return data && data->nItemType == 20 ? data->iJudgeFee : 0;
}

// Returns the template's own text, not a copy, so the caller must not free it. It is null when the
// item, the template data or the template is missing.
const char* GetItemName(const ItemBlock* item)
{
    const ItemTemplate* data = item && g_pDataTemplate ? g_pDataTemplate->GetItemTemplate(item->nTemplateId) : nullptr;
    return data ? data->szName : nullptr;
}

bool IsVisiblePanel(CHUDWindow* window)
{
    return window && window->GetType() == kHUDTypePanel && window->IsVisible();
}

// Returns the first slot not marked as used. If all are used, it falls back on the counters kept
// in the slots' window data, and null means that neither pass found one.
CHUDWindow* PickFreeSlot(CHUDWindow* const* slots, int32_t count)
{
    if (!slots || count <= 0)
        return nullptr;
    for (int32_t i = 0; i < count; ++i) {
        uint8_t used = 0;
        // A slot without the property counts as free, just like one where it is false.
        if (slots[i] && !(slots[i]->GetProperties().GetBool("SLOT_IN_USED", used) && used))
            return slots[i];
    }
    CHUDWindow* picked = nullptr;
    uint32_t smallest = ~0u;
    for (int32_t i = 0; i < count; ++i) {
        CHUDWindow* slot = slots[i];
        const uint32_t counter = slot ? slot->GetWindowData() : 0;
        // A counter of 0 is never picked. On a tie the later slot wins, and a slot's counter grows
        // by one whenever it becomes the choice: counters 5, 3 and 4 turn into 6, 4 and 4, and the
        // second slot is returned.
        if (counter != 0 && counter <= smallest) {
            smallest = counter;
            slot->SetWindowData(counter + 1);
            picked = slot;
        }
    }
    return picked;
}

// --- Spell casts, noble privileges, line switches, the instance queue,
// system tips and the buddy lists of combo boxes.

namespace {

constexpr uint32_t kActionMessageCooling = 700;
constexpr uint32_t kActionMessageTalisman = 17550;
constexpr uint32_t kActionMessageNobleLevel = 18815;
constexpr uint32_t kActionMessageCharLevel = 18816;
constexpr uint32_t kActionCastGroup = 10;
constexpr uint32_t kActionGuideSpellCast = 55;
constexpr int kActionKeyAlt = 18;
// A cool-down with less than this many milliseconds left does not block.
constexpr uint32_t kActionCooldownSlack = 2001;
constexpr int32_t kActionPassiveEffect = 14;
constexpr int32_t kActionTalismanCategory = 7;
constexpr uint32_t kActionTalismanBuff = 300008;
// The worn talismans: equipment slot type 11.
constexpr int32_t kActionTalismanEquipKind = 11;
constexpr uint32_t kActionBusyFlag = 8192;
constexpr int32_t kActionTipChannel = 16;
constexpr int32_t kActionNoticePost = 100;

uint64_t ActionPlayerId()
{
    return g_pServerObjectMgr ? uint64_t(g_pServerObjectMgr->GetPlayerId()) : 0;
}

bool ActionHasBuff(uint32_t buffId)
{
    return g_pBuffSpec && g_pBuffSpec->FindBuff(ActionPlayerId(), buffId) != nullptr;
}

// Whether the record of a worn talisman names the spell (its spell id).
bool ActionWornTalismanNamesSpell(uint32_t spellId)
{
    if (!g_pTrumpSpec)
        return false;
    const int32_t positions = GetEquipSlotCount(kActionTalismanEquipKind);
    for (int32_t i = 0; i < positions; ++i) {
        const ItemImage* item = GetEquippedItem(kActionTalismanEquipKind, i);
        if (!item)
            continue;
        // Goes from the worn item to its key, and from the key to the talisman record that holds
        // the spell id. The key is copied into a string because the lookup takes zero-terminated
        // text.
        const std::string key(ItemView{item}.Key());
        const TrumpDetail* talisman = key.empty() ? nullptr : g_pTrumpSpec->GetTrumpInfo(key.c_str());
        if (!talisman)
            continue;
        if (TalismanView{talisman}.SpellId() == spellId)
            return true;
    }
    return false;
}

// The talisman bar lets a talisman's spell go while its XP is ready (state
// 2 or 4) with the XP-spell option on.
bool ActionTalismanBarAllowsSpell()
{
    return g_pDlgTrumpShortcutBar && g_pDlgTrumpShortcutBar->GetXpSpellOption() != 0 &&
           g_pDlgTrumpShortcutBar->IsXpReady();
}

// True as soon as one of the effects is on the player. A missing buff spec counts as no effect.
bool ActionHasBuffEffect(std::initializer_list<uint32_t> effects)
{
    if (!g_pBuffSpec)
        return false;
    for (uint32_t effect : effects)
        if (g_pBuffSpec->HasBuffEffect(ActionPlayerId(), effect))
            return true;
    return false;
}

bool ActionWindowVisible(std::initializer_list<const char*> names)
{
    // A dialog that can't be found by its name counts as not visible, so a misspelt name would
    // never block anything.
    for (const char* name : names)
        if (CHUDWindow* window = FindWorldDialog(name))
            if (window->IsVisible())
                return true;
    return false;
}

bool ItemAlterationShown()
{
    return g_pDlgItemAlteration && g_pDlgItemAlteration->IsVisible();
}

bool ActionPlayerDead()
{
    CKyvClientShell* shell = CKyvClientShell::GetInstance();
    return shell && shell->IsPlayerDead(false);
}

bool ActionPlayerBusy()
{
    return CPlayerController::GetInstance()->HasPlayerFlag(kActionBusyFlag);
}

CHUDListItem* ActionAddSelectedRow(CHUDComboBox* combo, const char* key)
{
    if (!combo)
        return nullptr;
    CHUDListItem* item = combo->InsertItem(GetHUDString(key), combo->GetItemCount());
    if (item) {
        // Buddy rows carry a character id as their data, so 0 marks a row that stands for nobody.
        item->SetData(0);
        combo->SelectItem(item);
    }
    return item;
}

} // namespace

void UseNoblePrivilege(CHUDWindow* control)
{
    const CHAR_DATA* record = g_pServerObjectMgr ? g_pServerObjectMgr->GetPlayerCharData() : nullptr;
    if (!control || !record)
        return;
    // The control's window data holds the privilege type, so one handler serves all privilege
    // buttons.
    const int32_t type = int32_t(control->GetWindowData());
    switch (CheckNobleRequirement(type, int32_t(record->nNobleLevel), int32_t(record->nLevel))) {
    case 0: SendNoblePrivilegeUse(type); break;
    case 1: CSystemMessage::GetInstance()->ShowById(kActionMessageNobleLevel); break;
    default: CSystemMessage::GetInstance()->ShowById(kActionMessageCharLevel); break;
    }
}

// Returns 1 if the spell can be cast, 2 if it is unlearned, unknown or passive, 3 if a talisman
// condition holds it back and 4 while it cools down. The tests run in that order, so a talisman
// spell that is also cooling down reports 3.
int32_t CheckSpellCastable(uint32_t spellId)
{
    if (!g_pSpellSpec || !g_pSpellSpec->IsSpellLearned(spellId))
        return 2;
    const SpellTemplate* spell = g_pDataTemplate ? g_pDataTemplate->GetSpellTemplate(spellId) : nullptr;
    if (!spell || spell->iEffectTypeA == kActionPassiveEffect)
        return 2;
    // Holds back a talisman spell only if a worn talisman names it and neither the buff nor the
    // talisman bar lets it go. Either of those two is enough to pass.
    if (spell->iSpellCategory == kActionTalismanCategory && ActionWornTalismanNamesSpell(spellId) &&
        !ActionHasBuff(kActionTalismanBuff) && !ActionTalismanBarAllowsSpell())
        return 3;
    // With 2000 milliseconds left the spell may already be sent; with 2001 it still counts as
    // cooling down.
    return g_pSpellSpec->GetCooldownRemaining(spellId) < kActionCooldownSlack ? 1 : 4;
}

// True means that the request was sent, not that the server accepted it. Codes 3 and 4 show a
// message, while code 2 fails silently.
bool CastSpell(uint32_t spellId)
{
    switch (CheckSpellCastable(spellId)) {
    case 1: break;
    case 4: CSystemMessage::GetInstance()->ShowById(kActionMessageCooling); return false;
    case 3: CSystemMessage::GetInstance()->ShowById(kActionMessageTalisman); return false;
    default: return false;
    }
    const bool alt = GetHUDSystem()->IsKeyDown(kActionKeyAlt) != 0;
    // The Alt state travels as a single bit after the 32-bit spell id, so the message doesn't end
    // on a whole word.
    CShellMessage(kActionCastGroup, g_pLTClient).U32(spellId).Bits(alt ? 1 : 0, 1).ToServer(0);
    // Needs no null test: the check above returns 1 only after it found both the template data and
    // this spell's template.
    const SpellTemplate* spell = g_pDataTemplate->GetSpellTemplate(spellId);
    CGuideSystem::GetInstance()->FireEvent(kActionGuideSpellCast, uint32_t(spell->iNodeId), nullptr);
    return true;
}

// Every condition has to pass: the player is alive and not busy, has none of the listed effects or
// buffs, has no instance info, and none of the listed windows is open. It gives no reason;
// GetInstanceQueueBlockReason does that for the queue, with a different list.
bool CanSwitchServerLine()
{
    if (ActionPlayerDead())
        return false;
    if (ActionHasBuffEffect({9, 10, 109, 110, 111, 112, 113, 202}) || ActionHasBuff(300010) || ActionHasBuff(308100) ||
        ActionHasBuff(308101))
        return false;
    if (ActionPlayerBusy())
        return false;
    if (g_pMapInstDao && g_pMapInstDao->GetInstanceInfo())
        return false;
    return !ItemAlterationShown() &&
           !ActionWindowVisible({"DlgNPCShop", "DlgNPCShop_Buy", "DlgJudge", "DlgStallHost", "DlgBusiness",
                                 "DlgBusiness_Buy", "DlgQuiz", "DlgMail", "DlgNPCconverse", "DlgTrumpSynthesize",
                                 "DlgTrumpSynthesize_InnateCheck", "DlgTrumpSynthesize_SpellCheck", "DlgP2PTrade",
                                 "DlgStorage", "DlgSaleAgent", "DlgMake"});
}

// Returns the number of the first condition that applies, or -1 if none does. 0 is a real reason,
// so callers must compare with -1. A missing object manager also gives -1.
int32_t GetInstanceQueueBlockReason()
{
    if (!g_pServerObjectMgr)
        return -1;
    // The order of the rows is the priority: a dead player with "DlgMake" open gets 0, not 3. Each
    // test is a function, so the rows after the first match are never evaluated.
    const struct {
        int32_t reason;
        std::function<bool()> applies;
    } reasons[] = {
        {0, [] { return ActionPlayerDead(); }},
        {1, [] { return ActionPlayerBusy(); }},
        {2, [] { return ItemAlterationShown(); }},
        {3, [] { return ActionWindowVisible({"DlgMake"}); }},
        {4, [] { return ActionWindowVisible({"DlgNPCShop", "DlgNPCShop_Buy"}); }},
        {5, [] { return ActionWindowVisible({"DlgMall"}); }},
        {6, [] { return ActionWindowVisible({"DlgSaleAgent"}); }},
        {7, [] { return ActionWindowVisible({"DlgStorage"}); }},
        {8, [] { return ActionWindowVisible({"DlgMail"}); }},
        {9, [] { return ActionWindowVisible({"DlgTrumpSynthesize"}); }},
        {10, [] { return ActionWindowVisible({"DlgNPCconverse"}); }},
        {11, [] { return ActionWindowVisible({"DlgP2PTrade"}); }},
        {12, [] { return ActionHasBuff(308100) || ActionHasBuff(308101); }},
        {13, [] { return ActionHasBuffEffect({202}); }},
        {14, [] { return ActionWindowVisible({"DlgStallHost"}); }},
        {15, [] { return ActionHasBuffEffect({10, 109, 110, 111, 112}); }},
        {16, [] { return ActionWindowVisible({"DlgQuiz"}); }},
    };
    for (const auto& entry : reasons)
        if (entry.applies())
            return entry.reason;
    return -1;
}

void ShowSystemTip(const char* text)
{
    CChatMgr* chat = CChatMgr::GetInstance();
    if (!chat)
        return;
    std::string escaped = text ? text : "";
    // Escaped before it reaches the builder, so markup characters in the text are shown as they
    // are and not read as formatting.
    EscapeRichText(escaped);
    CRichTextBuilder builder;
    builder.AppendString(escaped.c_str(), GetHUDRes()->GetColor(10000), 10000);
    ChatLine line;
    line.nChannel = kActionTipChannel;
    line.strContent = builder.TakeDocument();
    line.nExtra = 0;
    line.nPost = kActionNoticePost;
    chat->AddChatLine(&line);
}

bool HasReputation(uint32_t renownId, int32_t value)
{
    const RenownEntry* renown = g_pRequtationSpec ? g_pRequtationSpec->GetRenown(renownId) : nullptr;
    // An unknown renown id fails whatever value is asked for, even 0.
    return renown && renown->nValue >= value;
}

bool IsObjectIdle(const ObjectIdleEntry* entry)
{
    // A missing entry counts as idle, so only an entry with a busy value other than 0 says
    // otherwise.
    return !entry || entry->nBusy == 0;
}

void CopyTextToClipboard(const std::u16string& text)
{
    GetHUDSystem()->SetClipboardText(text);
}

// Fills the list with the gang members that the sociality spec knows, sorted by name; members
// without a buddy entry are left out. The pointers are the ones FindBuddy returned, not copies,
// and the list is emptied even when a spec is missing.
void GetGangMembersSortedByName(std::vector<const BuddyInfoEntry*>& members)
{
    members.clear();
    if (!g_pGangSpec || !g_pSocialitySpec)
        return;
    for (uint32_t member : g_pGangSpec->GetPlayerMemberSet())
        if (const BuddyInfoEntry* buddy = g_pSocialitySpec->FindBuddy(member))
            members.push_back(buddy);
    // The names in the user locale's word order.
    std::vector<std::pair<std::u16string, const BuddyInfoEntry*>> named;
    // The names are converted once up front, as the sort compares each of them several times.
    named.reserve(members.size());
    for (const BuddyInfoEntry* buddy : members) {
        std::u16string name;
        MultiByteToWide(std::string(buddy->szName, strnlen(buddy->szName, sizeof(buddy->szName))).c_str(), name,
                        true);
        named.emplace_back(std::move(name), buddy);
    }
    // The comparison treats a CompareTextW result of 0 as "a comes before b". The stable sort
    // keeps equal names in the order of the member set.
    std::stable_sort(named.begin(), named.end(),
                     [](const auto& a, const auto& b) { return CompareTextW(a.first, b.first) == 0; });
    // Both lists have the same length, so the sorted pointers simply overwrite the unsorted ones.
    for (size_t i = 0; i < named.size(); ++i)
        members[i] = named[i].second;
}

// Appends the buddy at the end without selecting the row. The character id stored as row data is
// how a selection leads back to the buddy, since names are only shown.
CHUDListItem* AddComboItemForBuddy(CHUDComboBox* combo, const BuddyInfoEntry* buddy)
{
    if (!combo || !buddy)
        return nullptr;
    std::u16string name;
    MultiByteToWide(std::string(buddy->szName, strnlen(buddy->szName, sizeof(buddy->szName))).c_str(), name,
                    true);
    CHUDListItem* item = combo->InsertItem(name, combo->GetItemCount());
    if (item)
        item->SetData(BuddyCharId(*buddy));
    return item;
}

CHUDListItem* AddComboNoneItem(CHUDComboBox* combo)
{
    // The new row is also selected, so calling this makes it the combo box's current choice.
    return ActionAddSelectedRow(combo, "IDS_NULL");
}

CHUDListItem* AddComboNoLimitItem(CHUDComboBox* combo)
{
    return ActionAddSelectedRow(combo, "IDS_DLGGANGAPPOINT_NO_LIMIT");
}
