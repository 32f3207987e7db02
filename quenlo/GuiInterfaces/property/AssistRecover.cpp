/*
 * Keeps the player's HP and MP above set thresholds by using bag items. Update asks NeedsRecovery
 * about each entry in turn and lets UseItem find and spend the item, at most one per call. The
 * settings move as one record: LoadSettings fills a caller's copy from the profile, SetSetting
 * installs it, and SaveSettings writes the installed one back under the same names. The waiting
 * flag sits at file scope, not in the object, because it must still be there if the object is
 * destroyed during a use.
 */
#include "AssistRecover.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include <DataRecords.h>

#include "BagItemActions.h"
#include "CharData.h"
#include "DataTemplate.h"
#include "HUDSystem.h"
#include "ItemDAO.h"
#include "ItemHelpers.h"
#include "PlayerStatus.h"
#include "ServerObjectMgr.h"
#include "SpecPointers.h"
#include "UserProfile.h"

namespace {

// A recovery use is waiting on its question.
bool g_bRecoverUseWaits = false;

constexpr uint32_t kRecoverAction = 125;
// The HP and MP entries: their current and maximum values.
constexpr uint32_t CHAR_DATA::*kRecoverValue[2] = {&CHAR_DATA::nHp, &CHAR_DATA::nMp};
constexpr uint32_t CHAR_DATA::*kRecoverMaximum[2] = {&CHAR_DATA::nMaxHp, &CHAR_DATA::nMaxMp};
constexpr uint32_t kRecoverTypeDrug = 2;
constexpr uint32_t kRecoverTypeKeyed = 60;
constexpr int32_t kRecoverDefaultPoint = 100;
constexpr int32_t kRecoverDefaultPercent = 50;
constexpr float kRecoverEpsilon = 0.0001f;

// The fallback overwrites whatever a failed lookup left in out, so one variable can serve many
// keys without carrying over the previous value.
void RecoverInt(UserProfile& profile, const char* key, int fallback, int& out)
{
    if (!profile.GetSetting(key, out))
        out = fallback;
}

// Null stands both for an unknown id and for a template table that does not exist yet; callers
// treat the two alike.
const ItemTemplate* RecoverTemplate(uint32_t id)
{
    return g_pDataTemplate ? g_pDataTemplate->GetItemTemplate(id) : nullptr;
}

} // namespace

CAssistRecover::CAssistRecover()
{
    // With byUse zero, IsOn stays false until SetSetting installs a record.
    std::memset(static_cast<void*>(&m_Setting), 0, sizeof(m_Setting));
}

void CAssistRecover::GetDefaultSettings(AssistRecoverSetting& out)
{
    // Clears the stamp, the item keys and the reserved bytes too, since the record is sent as raw
    // bytes.
    std::memset(static_cast<void*>(&out), 0, sizeof(out));
    out.byUse = 1;
    for (size_t i = 0; i < AssistRecoverSetting::kEntries; ++i) {
        out.byPercent[i] = 0;
        out.nPoint[i] = kRecoverDefaultPoint;
        out.nPercent[i] = kRecoverDefaultPercent;
        // HP gets item 74300 and MP the next id, 74301.
        out.nItem[i] = kDefaultItem + uint32_t(i);
    }
}

// Fills only the caller's record and leaves the stamp at 0, which marks it as not edited.
void CAssistRecover::LoadSettings(UserProfile& profile, AssistRecoverSetting& out)
{
    AssistRecoverSetting defaults;
    GetDefaultSettings(defaults);
    std::memset(static_cast<void*>(&out), 0, sizeof(out));
    int value = 0;
    RecoverInt(profile, "AssistRecoverUse", defaults.byUse, value);
    out.byUse = value != 0;
    char key[64];
    for (size_t i = 0; i < AssistRecoverSetting::kEntries; ++i) {
        std::snprintf(key, sizeof(key), "AssistRecoverSelect%d", int(i));
        RecoverInt(profile, key, defaults.byPercent[i], value);
        out.byPercent[i] = value != 0;
        std::snprintf(key, sizeof(key), "AssistRecoverUseValue%d", int(i));
        RecoverInt(profile, key, defaults.nPoint[i], value);
        out.nPoint[i] = value;
        std::snprintf(key, sizeof(key), "AssistRecoverUsePercent%d", int(i));
        RecoverInt(profile, key, defaults.nPercent[i], value);
        out.nPercent[i] = value;
        std::snprintf(key, sizeof(key), "AssistRecoverItem%d", int(i));
        RecoverInt(profile, key, int(defaults.nItem[i]), value);
        out.nItem[i] = uint32_t(value);
        // An item key is read only for an item whose template is known to be keyed, so the
        // template table must be loaded before this runs; otherwise the key stays empty.
        const ItemTemplate* data = RecoverTemplate(out.nItem[i]);
        if (!data || data->nItemType != kRecoverTypeKeyed)
            continue;
        // The 36 characters leave the last byte of the 37-byte field at the zero set by the memset
        // above, which ends the string.
        std::snprintf(key, sizeof(key), "AssistRecoverItemInst%d", int(i));
        std::string text;
        // Only a whole key fits the record's field; anything else names no item.
        if (profile.GetStrSetting(key, text) && text.size() == AssistRecoverSetting::kKeyLength)
            std::memcpy(out.szItemKey[i], text.data(), AssistRecoverSetting::kKeyLength);
    }
}

void CAssistRecover::SaveSettings(UserProfile& profile) const
{
    profile.SetSetting("AssistRecoverUse", m_Setting.byUse != 0);
    char key[64];
    for (size_t i = 0; i < AssistRecoverSetting::kEntries; ++i) {
        std::snprintf(key, sizeof(key), "AssistRecoverItem%d", int(i));
        profile.SetSetting(key, int(m_Setting.nItem[i]));
        // The length is bounded because a record passed to SetSetting may fill the whole field
        // without a terminator.
        const std::string itemKey(m_Setting.szItemKey[i],
                                  strnlen(m_Setting.szItemKey[i], AssistRecoverSetting::kKeySize));
        if (!itemKey.empty()) {
            std::snprintf(key, sizeof(key), "AssistRecoverItemInst%d", int(i));
            profile.SetStrSetting(key, itemKey);
        }
        std::snprintf(key, sizeof(key), "AssistRecoverSelect%d", int(i));
        profile.SetSetting(key, m_Setting.byPercent[i] != 0);
        std::snprintf(key, sizeof(key), "AssistRecoverUseValue%d", int(i));
        profile.SetSetting(key, m_Setting.nPoint[i]);
        std::snprintf(key, sizeof(key), "AssistRecoverUsePercent%d", int(i));
        profile.SetSetting(key, m_Setting.nPercent[i]);
    }
    profile.Save();
}

void CAssistRecover::Update()
{
    // A use that waits on its question (the bind question) runs frames,
    // and with them this update again: one question at a time.
    if (g_bRecoverUseWaits)
        return;
    // HP comes first, yet MP still gets its turn when no HP item can be used. After a successful
    // use the loop must end at once, because this object may no longer exist.
    for (size_t entry = 0; entry < AssistRecoverSetting::kEntries; ++entry)
        if (NeedsRecovery(entry) && UseItem(entry))
            return;
}

bool CAssistRecover::NeedsRecovery(size_t entry) const
{
    if (entry >= AssistRecoverSetting::kEntries || IsActionBlocked(kRecoverAction, true))
        return false;
    const CHAR_DATA* data = g_pServerObjectMgr ? g_pServerObjectMgr->GetPlayerCharData() : nullptr;
    // Entry 0 is HP, tested for both entries: a dead player recovers no MP either.
    if (!data || int32_t(data->*kRecoverValue[0]) <= 0)
        return false;
    // 64 bits keep the multiplication below from overflowing: 30,000,000 * 100 no longer fits in
    // 32.
    const int64_t value = int32_t(data->*kRecoverValue[entry]);
    const int64_t maximum = int32_t(data->*kRecoverMaximum[entry]);
    if (m_Setting.byPercent[entry]) {
        if (maximum <= 0)
            return false;
        // The division rounds down: with a threshold of 50, 499 of 1000 gives 49 and triggers, 500
        // gives 50 and does not.
        return value * 100 / maximum < m_Setting.nPercent[entry];
    }
    // The cap stops a full bar from triggering: with 100 points set and a maximum of 80, only
    // values below 80 count.
    return value < std::min<int64_t>(m_Setting.nPoint[entry], maximum);
}

bool CAssistRecover::UseItem(size_t entry)
{
    const float now = GetHUDSystem() ? GetHUDSystem()->GetTime() : 0.0f;
    const float since = now - m_fLastUse[entry];
    // A use at 10.0 blocks the entry until 13.0. A difference of zero or less passes, so a clock
    // that restarted, or none at all, does not lock the entry.
    if (since > kRecoverEpsilon && since < kUseGap)
        return false;
    const ItemTemplate* data = RecoverTemplate(m_Setting.nItem[entry]);
    if (!data || !g_pItemDAO)
        return false;
    const ITEM_INSTANCE* item = nullptr;
    if (data->nItemType == kRecoverTypeDrug) {
        item = g_pItemDAO->FindItemByTemplate(CItemDAO::kContainerBag, data->nTemplateId, 0);
    } else if (data->nItemType == kRecoverTypeKeyed) {
        const std::string key(m_Setting.szItemKey[entry],
                              strnlen(m_Setting.szItemKey[entry], AssistRecoverSetting::kKeySize));
        // The exact item chosen is preferred. If it is gone, another of the same template takes
        // its place and the hook is told, even if the cooldown then prevents the use.
        item = key.empty() ? nullptr : FindBagItemByUid(key.c_str());
        if (!item) {
            item = g_pItemDAO->FindItemByTemplate(CItemDAO::kContainerBag, data->nTemplateId, 0);
            if (item && m_pReplaceHook)
                m_pReplaceHook(m_pReplaceContext, entry, item);
        }
    } else {
        return false;
    }
    float total = 0.0f, elapsed = 0.0f;
    const bool cooling = g_pItemDAO->GetItemCooldown(&total, &elapsed, data->nTemplateId) != 0;
    if (!item || (cooling && total > kRecoverEpsilon))
        return false;
    // Both writes must precede the call: the object may be gone afterwards, and frames run inside
    // the call must already see the flag.
    m_fLastUse[entry] = now;
    g_bRecoverUseWaits = true;
    UseBagItem(nullptr, item);
    // The question's frames may have taken the assistant, and this with
    // it, away: nothing of it is touched any more.
    g_bRecoverUseWaits = false;
    return true;
}
