// What the slot objects, the slot control and the rich text call of the
// game windows that are built elsewhere: the tooltip builders of the item
// windows, the chat windows' item-link insertion, the activity-reward
// panel's item look-up, and the few game-data look-ups the shared module's
// headers do not offer yet. Each goes through a replaceable hook; a hook
// that is not set answers null, 0 or "nothing" (the caller then shows no
// tooltip, inserts no link ...). The owners of those windows install their
// hooks at start-up; tests install fakes.
#pragma once

#include <cstdint>
#include <functional>

#include "SlotRecords.h"

class IHUDTips;
class CHUDWindow;
class CSlotObject;
class CBuffInfo;
struct ItemTemplate;
struct SpellTemplate;
struct SpellBookRecord;
struct TrumpInfoEntry;
using TrumpDetail = TrumpInfoEntry;
struct PartnerRecord;
struct TalentRecord;

struct GuiServiceHooks {
    // --- Tooltip builders (each answers a tooltip with one reference taken
    // by its caller, or null).
    std::function<IHUDTips*(const ItemImage*, int32_t, uint8_t)> createItemTip;
    std::function<IHUDTips*(const ItemImage*, const TrumpDetail*, int32_t)> createSlotItemTip;
    std::function<IHUDTips*(const ItemImage*, const PartnerRecord*, int32_t)> createFellowItemTip;
    std::function<IHUDTips*(const ItemTemplate*, intptr_t)> createItemTemplateTip;
    std::function<IHUDTips*(CSlotObject*, int32_t)> createEquipCompareTip;
    std::function<IHUDTips*(const SpellBookRecord*, int32_t, int32_t)> createSkillTip;
    std::function<IHUDTips*(const SpellTemplate*, int32_t, int32_t)> createSkillTemplateTip;
    std::function<IHUDTips*(const CBuffInfo*)> createBuffTip;
    std::function<IHUDTips*(const void*)> createActionTip;
    std::function<IHUDTips*(const void*, uint32_t)> createPartnerTip;
    std::function<IHUDTips*(const void*)> createGoodsTip;
    std::function<IHUDTips*(const void*)> createSaleItemTip;
    std::function<IHUDTips*(const void*)> createRewardTip;
    std::function<IHUDTips*(const void*)> createGangRecordTip;
    // (activity info id, type id, elapsed, total).
    std::function<IHUDTips*(uint32_t, uint32_t, float, float)> createTableTextTip;
    // The ARGB colour of an item grade.
    std::function<uint32_t(int32_t)> getGradeColor;

    // --- Chat windows: item links from Ctrl-clicks.
    // The loudspeaker input, when it exists and is visible.
    std::function<bool()> isBugleInputVisible;
    std::function<int(CSlotObject*)> bugleInsertSlotLink;
    // The private chat window that has the focus, or null.
    std::function<CHUDWindow*()> getActiveChatP2P;
    std::function<int(CHUDWindow*, CSlotObject*)> chatP2PInsertSlotLink;
    std::function<int(CSlotObject*)> chatInputInsertSlotLink;

    // --- Activity-reward panel: the item template of entry 0 to 11.
    std::function<const ItemTemplate*(int32_t)> getActivityRewardItem;

    // --- Look-ups of the shared module; unset, the real ones answer.
    // CItemDAO::GetItemCooldown (total and elapsed seconds of the template's
    // cooldown; 0 without a running cooldown).
    std::function<int(float&, float&, uint32_t)> getItemCooldown;
    // CDAOPartner::FindTalent: the partner's talent record {owner, talent id,
    // level, ...} of that id, or null.
    std::function<const TalentRecord*(uint32_t)> findPartnerRecord;
    // The main player's level from its character record; false while it
    // cannot be read.
    std::function<bool(int32_t&)> getPlayerLevel;
};

// The process's hooks.
GuiServiceHooks& GetGuiServiceHooks();

// --- The calls, under the names the windows give them ---------------------
IHUDTips* CreateItemTip(const ItemImage* item, int32_t zero, uint8_t option);
IHUDTips* CreateSlotItemTip(const ItemImage* item, const TrumpDetail* talisman, int32_t zero);
IHUDTips* CreateFellowItemTip(const ItemImage* item, const PartnerRecord* partner, int32_t zero);
IHUDTips* CreateItemTemplateTip(const ItemTemplate* item, intptr_t extra);
IHUDTips* CreateEquipCompareTip(CSlotObject* object, int32_t equipSlot);
IHUDTips* CreateSkillTip(const SpellBookRecord* skill, int32_t a, int32_t b);
IHUDTips* CreateSkillTemplateTip(const SpellTemplate* skill, int32_t a, int32_t b);
IHUDTips* CreateBuffTip(const CBuffInfo* buff);
IHUDTips* CreateActionTip(const void* action);
IHUDTips* CreatePartnerTip(const void* partner, uint32_t value);
IHUDTips* CreateGoodsTip(const void* goods);
IHUDTips* CreateSaleItemTip(const void* sale);
IHUDTips* CreateRewardTip(const void* reward);
IHUDTips* CreateGangRecordTip(const void* gang);
IHUDTips* CreateTableTextTip(uint32_t infoId, uint32_t typeId, float elapsed, float total);
// 0xFFFFFFFF without a hook.
uint32_t GetGradeColor(int32_t grade);
// The talisman grade of the record (ComputeTrumpGrade).
int32_t GetTalismanGrade(const TrumpDetail* talisman);

const ItemTemplate* GetActivityRewardItem(int32_t entry);
int GetItemCooldown(float& total, float& elapsed, uint32_t itemTemplateId);
const TalentRecord* FindPartnerRecord(uint32_t id);
bool GetPlayerLevel(int32_t& level);

// The first item of the player's containers 2, 1, 9, 4, 24, 5 (in this
// order) whose key text is the key (37 bytes at most); null for none, for
// an empty key and without the item spec.
const ItemImage* FindItemByGuidInAll(const char* key);
