/*
 * Mirrors integer options between memory and a user profile. Binding keeps a borrowed profile
 * pointer and reads from it; saving writes the fields into the profile and then has the profile
 * save itself. The account store and the default store are the same class, and one option falls
 * back on g_DefGameOptionStore, so the default store has to be bound first if its profile's choice
 * is to count.
 */
#include "GameOptionStore.h"

#include "UserProfile.h"

GameOptionStore g_DefGameOptionStore;
GameOptionStore g_GameOptionStore;
ShowGuideStore g_DefShowGuideStore;
ShowGuideStore g_ShowGuideStore;

bool GameOptionStore::Bind(UserProfile* profile)
{
    m_pProfile = profile;
    return Load();
}

bool GameOptionStore::Load()
{
    if (!m_pProfile || !m_pProfile->IsLoaded())
        return false;
    UserProfile& p = *m_pProfile;
    // The field is written only when the key is found, so a missing key leaves whatever the field
    // held before the load.
    auto read = [&p](const char* key, int32_t& field) {
        int value = 0;
        if (!p.GetSetting(key, value))
            return false;
        field = value;
        return true;
    };
    read("LastServerThread", m_nLastServerThread);
    read("ShowItemHUD", m_nShowItem);
    read("ShowNpcHUD", m_nShowNpc);
    read("ShowOtherPlayerHUD", m_nShowOtherPlayer);
    read("ShowSelfHUD", m_nShowSelf);
    read("ShowHpHUD", m_nShowHP);
    read("RejectTrade", m_nRejectTrade);
    read("RejectTeam", m_nRejectTeam);
    // The flag tells a stored 1 from the initial 1, which the value alone cannot show.
    if (read("AutoAcceptTeam", m_nAutoAcceptTeam))
        m_bAutoAcceptPresent = 1;
    read("ShowChatBubble", m_nShowChatBubble);
    read("ShowTeamBubble", m_nShowTeamBubble);
    read("ShowHP_MP", m_nShowHPMP);
    read("LockShortcut", m_nLockShortcut);
    read("ShowPower", m_nShowPower);
    // When the default store itself lacks the key, this assigns its own value to itself, so it
    // keeps what it had and writes that into its profile.
    if (!read("AutoActiveXP", m_nAutoActiveXP)) {
        // Profiles older than the option take the default account's choice.
        m_nAutoActiveXP = g_DefGameOptionStore.m_nAutoActiveXP;
        p.SetSetting("AutoActiveXP", m_nAutoActiveXP);
    }
    return true;
}

// LastServerThread is read by Load but is not among the keys written here, so a change to that
// field does not reach the profile through this method.
void GameOptionStore::Save()
{
    if (!m_pProfile)
        return;
    UserProfile& p = *m_pProfile;
    p.SetSetting("ShowItemHUD", m_nShowItem);
    p.SetSetting("ShowNpcHUD", m_nShowNpc);
    p.SetSetting("ShowOtherPlayerHUD", m_nShowOtherPlayer);
    p.SetSetting("ShowSelfHUD", m_nShowSelf);
    p.SetSetting("ShowHpHUD", m_nShowHP);
    p.SetSetting("RejectTrade", m_nRejectTrade);
    p.SetSetting("RejectTeam", m_nRejectTeam);
    p.SetSetting("AutoAcceptTeam", m_nAutoAcceptTeam);
    p.SetSetting("ShowChatBubble", m_nShowChatBubble);
    p.SetSetting("ShowTeamBubble", m_nShowTeamBubble);
    p.SetSetting("ShowHP_MP", m_nShowHPMP);
    p.SetSetting("LockShortcut", m_nLockShortcut);
    p.SetSetting("ShowPower", m_nShowPower);
    p.SetSetting("AutoActiveXP", m_nAutoActiveXP);
    p.Save();
}

void ShowGuideStore::Bind(UserProfile* profile)
{
    // The pointer is kept even when the profile is not loaded, so later saves and window-state
    // calls still go to it.
    m_pProfile = profile;
    if (!profile || !profile->IsLoaded())
        return;
    int value = 0;
    if (profile->GetSetting("ShowGuide", value))
        m_nShowGuide = value;
}

void ShowGuideStore::Save()
{
    if (!m_pProfile)
        return;
    m_pProfile->SetSetting("ShowGuide", m_nShowGuide);
    m_pProfile->Save();
}

int ShowGuideStore::GetUIState(int32_t ppi, const char* name, std::string& value)
{
    return m_pProfile ? m_pProfile->GetUIState(ppi, name, value) : 0;
}

int ShowGuideStore::SetUIState(int32_t ppi, const char* name, const std::string& value)
{
    if (!m_pProfile)
        return 0;
    // The result is taken before the option is written, so the caller learns how the window state
    // fared; the profile is saved whatever that result is.
    const int result = m_pProfile->SetUIState(ppi, name, value);
    m_pProfile->SetSetting("ShowGuide", m_nShowGuide);
    m_pProfile->Save();
    return result;
}
