// The automatic recovery engine: uses a healing item when the player's HP
// falls below a threshold and a mana item when MP does, with or without
// automatic battle. The assistant tab owns it and edits its settings; the
// property dialog runs Update every frame while recovery is on.
#pragma once

#include <cstddef>
#include <cstdint>

class UserProfile;
struct ItemBlock;

// The recovery settings as the profile and the game server keep them: one
// 108-byte little-endian image, sent to the server byte for byte. Entry 0
// watches HP, entry 1 MP.
struct AssistRecoverSetting {
    static constexpr size_t kEntries = 2;
    static constexpr size_t kKeySize = 37;
    static constexpr size_t kKeyLength = 36;

    uint32_t nStamp;            // timeGetTime of the last edit, 0 = not edited since entering the game
    uint8_t byUse;              // automatic recovery on
    uint8_t byPercent[2];       // threshold mode: 1 percent, 0 points
    uint8_t byReserved1;
    int32_t nPoint[2];          // point threshold
    int32_t nPercent[2];        // percent threshold
    uint32_t nItem[2];          // item template id
    char szItemKey[2][kKeySize]; // the bag item of a type-60 entry (36 characters or empty)
    uint8_t byReserved2[2];
};
static_assert(sizeof(AssistRecoverSetting) == 108);
static_assert(offsetof(AssistRecoverSetting, nStamp) == 0);
static_assert(offsetof(AssistRecoverSetting, byUse) == 4);
static_assert(offsetof(AssistRecoverSetting, byPercent) == 5);
static_assert(offsetof(AssistRecoverSetting, byReserved1) == 7);
static_assert(offsetof(AssistRecoverSetting, nPoint) == 8);
static_assert(offsetof(AssistRecoverSetting, nPercent) == 16);
static_assert(offsetof(AssistRecoverSetting, nItem) == 24);
static_assert(offsetof(AssistRecoverSetting, szItemKey) == 32);
static_assert(offsetof(AssistRecoverSetting, szItemKey) + AssistRecoverSetting::kKeySize == 69);
static_assert(offsetof(AssistRecoverSetting, byReserved2) == 106);

class CAssistRecover {
public:
    // At most one use per entry in this many seconds.
    static constexpr float kUseGap = 3.0f;
    static constexpr uint32_t kDefaultItem = 74300;

    // Called with the entry and the bag item that replaced a used-up keyed
    // item; the assistant tab shows it and stores its key.
    using ReplaceHook = void (*)(void* context, size_t entry, const ItemBlock* item);

    CAssistRecover();

    static void GetDefaultSettings(AssistRecoverSetting& out);
    static void LoadSettings(UserProfile& profile, AssistRecoverSetting& out);
    void SaveSettings(UserProfile& profile) const;
    void SetSetting(const AssistRecoverSetting& setting) { m_Setting = setting; }
    const AssistRecoverSetting& GetSetting() const { return m_Setting; }
    void Reset() { m_Setting.nStamp = 0; }
    void Update();
    bool IsOn() const { return m_Setting.byUse != 0; }
    void SetReplaceHook(ReplaceHook hook, void* context)
    {
        m_pReplaceHook = hook;
        m_pReplaceContext = context;
    }

    // Whether the entry's threshold is crossed now.
    bool NeedsRecovery(size_t entry) const;

private:
    // True when the item was used: the use may have waited on a question.
    bool UseItem(size_t entry);

    AssistRecoverSetting m_Setting;
    float m_fLastUse[AssistRecoverSetting::kEntries] = {};
    ReplaceHook m_pReplaceHook = nullptr;
    void* m_pReplaceContext = nullptr;
};
