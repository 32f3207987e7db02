/*
 * Passes the requests of the slot and text controls on to replaceable hooks kept in one
 * process-wide object. The tooltip functions check their main record where they have one and then
 * go through CallHook, which turns an unset hook into an empty answer. The cooldown, partner and
 * level look-ups try their hook first and otherwise ask the global data objects, so they also work
 * when nothing is installed. GetTalismanGrade and FindItemByGuidInAll use no hook at all.
 */
#include "GuiServices.h"

#include <cstring>

#include "DAOPartner.h"
#include "SlotObject.h"
#include "ServerObjectMgr.h"
#include "SpecPointers.h"

// The object is built on first use, so a hook can be installed even during static initialisation.
// The reference is writable: owners assign straight to the members.
GuiServiceHooks& GetGuiServiceHooks()
{
    static GuiServiceHooks hooks;
    return hooks;
}

namespace {

// The hook's answer, or the empty value of its result type.
template <typename Hook, typename... Args>
auto CallHook(const Hook& hook, Args&&... args) -> decltype(hook(std::forward<Args>(args)...))
{
    using Result = decltype(hook(std::forward<Args>(args)...));
    // Calling an empty std::function throws std::bad_function_call, so it is tested first.
    // Result{} is a null pointer for the hooks called this way.
    if (!hook)
        return Result{};
    return hook(std::forward<Args>(args)...);
}

} // namespace

IHUDTips* CreateItemTip(const ItemImage* item, int32_t zero, uint8_t option)
{
    return item ? CallHook(GetGuiServiceHooks().createItemTip, item, zero, option) : nullptr;
}

IHUDTips* CreateSlotItemTip(const ItemImage* item, const TrumpDetail* talisman, int32_t zero)
{
    // Neither pointer is checked, unlike in CreateItemTip: the hook itself has to cope with a null
    // item or talisman. CreateFellowItemTip works the same way.
    return CallHook(GetGuiServiceHooks().createSlotItemTip, item, talisman, zero);
}

IHUDTips* CreateFellowItemTip(const ItemImage* item, const PartnerRecord* partner, int32_t zero)
{
    return CallHook(GetGuiServiceHooks().createFellowItemTip, item, partner, zero);
}

IHUDTips* CreateItemTemplateTip(const ItemTemplate* item, intptr_t extra)
{
    return item ? CallHook(GetGuiServiceHooks().createItemTemplateTip, item, extra) : nullptr;
}

IHUDTips* CreateEquipCompareTip(CSlotObject* object, int32_t equipSlot)
{
    return object ? CallHook(GetGuiServiceHooks().createEquipCompareTip, object, equipSlot) : nullptr;
}

IHUDTips* CreateSkillTip(const SpellBookRecord* skill, int32_t a, int32_t b)
{
    return skill ? CallHook(GetGuiServiceHooks().createSkillTip, skill, a, b) : nullptr;
}

IHUDTips* CreateSkillTemplateTip(const SpellTemplate* skill, int32_t a, int32_t b)
{
    return skill ? CallHook(GetGuiServiceHooks().createSkillTemplateTip, skill, a, b) : nullptr;
}

IHUDTips* CreateBuffTip(const CBuffInfo* buff)
{
    return buff ? CallHook(GetGuiServiceHooks().createBuffTip, buff) : nullptr;
}

IHUDTips* CreateActionTip(const void* action)
{
    // The pointer is untyped, so the caller and the installed hook must agree on the record behind
    // it; nothing here can check that.
    return action ? CallHook(GetGuiServiceHooks().createActionTip, action) : nullptr;
}

IHUDTips* CreatePartnerTip(const void* partner, uint32_t value)
{
    return partner ? CallHook(GetGuiServiceHooks().createPartnerTip, partner, value) : nullptr;
}

IHUDTips* CreateGoodsTip(const void* goods)
{
    return goods ? CallHook(GetGuiServiceHooks().createGoodsTip, goods) : nullptr;
}

IHUDTips* CreateSaleItemTip(const void* sale)
{
    return sale ? CallHook(GetGuiServiceHooks().createSaleItemTip, sale) : nullptr;
}

IHUDTips* CreateRewardTip(const void* reward)
{
    return reward ? CallHook(GetGuiServiceHooks().createRewardTip, reward) : nullptr;
}

IHUDTips* CreateGangRecordTip(const void* gang)
{
    return gang ? CallHook(GetGuiServiceHooks().createGangRecordTip, gang) : nullptr;
}

IHUDTips* CreateTableTextTip(uint32_t infoId, uint32_t typeId, float elapsed, float total)
{
    return CallHook(GetGuiServiceHooks().createTableTextTip, infoId, typeId, elapsed, total);
}

uint32_t GetGradeColor(int32_t grade)
{
    // CallHook is not used because its empty value would be 0, a fully transparent ARGB colour.
    // Without a hook the text stays opaque white.
    const auto& hook = GetGuiServiceHooks().getGradeColor;
    return hook ? hook(grade) : 0xFFFFFFFFu;
}

int32_t GetTalismanGrade(const TrumpDetail* talisman) { return ComputeTrumpGrade(talisman); }

const ItemTemplate* GetActivityRewardItem(int32_t entry)
{
    // The range is checked before the hook is called, so a hook may use the entry as an index into
    // twelve items.
    if (entry < 0 || entry > 11)
        return nullptr;
    return CallHook(GetGuiServiceHooks().getActivityRewardItem, entry);
}

int GetItemCooldown(float& total, float& elapsed, uint32_t itemTemplateId)
{
    if (GetGuiServiceHooks().getItemCooldown)
        return GetGuiServiceHooks().getItemCooldown(total, elapsed, itemTemplateId);
    // With neither a hook nor the item data the answer is 0 and both output values are left
    // untouched, so a caller should read them only after a non-zero answer.
    return g_pItemDAO ? g_pItemDAO->GetItemCooldown(&total, &elapsed, itemTemplateId) : 0;
}

const TalentRecord* FindPartnerRecord(uint32_t id)
{
    if (GetGuiServiceHooks().findPartnerRecord)
        return GetGuiServiceHooks().findPartnerRecord(id);
    return g_pDaoFellow ? g_pDaoFellow->FindTalent(id) : nullptr;
}

bool GetPlayerLevel(int32_t& level)
{
    // An installed hook decides alone: if it answers false, the character record is not tried.
    if (GetGuiServiceHooks().getPlayerLevel)
        return GetGuiServiceHooks().getPlayerLevel(level);
    const CHAR_DATA* record = g_pServerObjectMgr ? g_pServerObjectMgr->GetPlayerCharData() : nullptr;
    if (!record)
        return false;
    // Written only once a record was found; on the false return above, the caller's value stays as
    // it was.
    level = int32_t(record->nLevel);
    return true;
}

const ItemImage* FindItemByGuidInAll(const char* key)
{
    if (!key || !*key || !g_pItemDAO)
        return nullptr;
    // strnlen stops at kItemKeySize, so a key buffer without a terminator is not read past that
    // size, and a longer text is cut before it is compared.
    const std::string_view wanted(key, strnlen(key, CItemDAO::kItemKeySize));
    // The order decides when two containers hold the same key: a match in container 2 hides one in
    // container 5. Entries with template 0 are skipped. The pointer returned is to the container's
    // own entry, not to a copy, so it should not be kept while the containers change.
    for (uint32_t container : {2u, 1u, 9u, 4u, 24u, 5u})
        for (const ItemImage& item : g_pItemDAO->GetContainer(container))
            if (item.nTemplateId != 0 && ItemView{&item}.Key() == wanted)
                return &item;
    return nullptr;
}
