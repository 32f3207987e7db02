// The game options of an account (name plates, invitations, bubbles, the
// portrait's figures, the shortcut lock, the power comparison, automatic
// XP) mirrored in memory from a profile, and the show-guides option of a
// character. The stores only load and save; the option pages apply them.
#pragma once

#include <cstdint>
#include <string>

class UserProfile;

class GameOptionStore {
public:
    // Keeps the profile and loads from it; the load's result.
    bool Bind(UserProfile* profile);
    // False without a loaded profile (the values stay); otherwise reads
    // every key present. A profile without "AutoActiveXP" takes the
    // default store's value, written into the profile in memory.
    bool Load();
    // Writes the fourteen options and saves the profile.
    void Save();

    // HP display bits: 0 all bars, 1 other players' bars, 2 NPC bars.
    bool GetHPBit(int bit) const { return (m_nShowHP >> bit) & 1; }
    void SetHPBit(int bit, uint8_t on)
    {
        if (on)
            m_nShowHP |= 1 << bit;
        else
            m_nShowHP &= ~(1 << bit);
    }

    uint8_t m_bOwnsProfile = 0;
    UserProfile* m_pProfile = nullptr;
    int32_t m_nShowHP = 7;
    int32_t m_nLastServerThread = 0;
    int32_t m_nShowItem = 1;
    int32_t m_nShowNpc = 1;
    int32_t m_nShowOtherPlayer = 1;
    int32_t m_nShowSelf = 1;
    int32_t m_nRejectTrade = 0;
    int32_t m_nRejectTeam = 0;
    uint8_t m_bAutoAcceptPresent = 0;
    int32_t m_nAutoAcceptTeam = 1;
    int32_t m_nShowChatBubble = 1;
    int32_t m_nShowTeamBubble = 1;
    int32_t m_nShowHPMP = 1;
    int32_t m_nLockShortcut = 0;
    int32_t m_nShowPower = 1;
    int32_t m_nAutoActiveXP = 1;
};

class ShowGuideStore {
public:
    // Keeps the profile; reads "ShowGuide" when it is loaded.
    void Bind(UserProfile* profile);
    // Writes "ShowGuide" and saves; nothing without a profile.
    void Save();
    // The window states of the character profile, by display mode and
    // window name; 0 without a profile. Setting one also writes the option
    // and saves the profile.
    int GetUIState(int32_t ppi, const char* name, std::string& value);
    int SetUIState(int32_t ppi, const char* name, const std::string& value);

    uint8_t m_bOwnsProfile = 0;
    UserProfile* m_pProfile = nullptr;
    int32_t m_nShowGuide = 1;
};

// The default-account profile's options and the account's.
extern GameOptionStore g_DefGameOptionStore;
extern GameOptionStore g_GameOptionStore;
// The default (never bound, only its value) and the character's.
extern ShowGuideStore g_DefShowGuideStore;
extern ShowGuideStore g_ShowGuideStore;
