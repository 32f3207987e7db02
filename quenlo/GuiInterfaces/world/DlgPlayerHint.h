// The card of the other player under the mouse: name in the colour of the
// player's standing, level, profession, PvP mark and attack. One instance,
// made with the world screen. RequestViewPlayer asks the server for another
// player's equipment, at most once in three seconds.
#pragma once

#include <cstdint>
#include <string>

#include "HUDDialog.h"

class CHUDLabel;
class CHUDPicture;
class IMessageReader;

class DlgPlayerHint;
inline DlgPlayerHint* g_pDlgPlayerHint = nullptr;

class DlgPlayerHint : public CHUDDialog {
public:
    DlgPlayerHint();
    ~DlgPlayerHint() override;
    int OnInitDialog() override;

    // The hovered player's id, 0 for none: an unchanged id does nothing, a
    // new one refreshes and shows the card, 0 hides it.
    void SetPlayer(uint64_t id);
    uint64_t GetPlayer() const { return m_nPlayerId; }
    // How often the card was filled.
    uint32_t GetRefreshCount() const { return m_nRefreshes; }

    CHUDLabel* GetNameLabel() const { return m_pLblName; }
    CHUDLabel* GetLevelLabel() const { return m_pLblLevel; }
    CHUDLabel* GetAttackLabel() const { return m_pLblAttack; }
    CHUDPicture* GetPvpPicture() const { return m_pPicPVP; }
    CHUDPicture* GetProfessionPicture() const { return m_pPicProfession; }

private:
    void Refresh();
    uint32_t OnPlayerLogout(uint32_t eventId, IMessageReader* reader);

    CHUDPicture* m_pPicProfessionBG = nullptr;
    CHUDPicture* m_pPicProfession = nullptr;
    CHUDLabel* m_pLblLevel = nullptr;
    CHUDWindow* m_pFrm = nullptr;
    CHUDPicture* m_pPicPVP = nullptr;
    CHUDLabel* m_pLblName = nullptr;
    CHUDLabel* m_pLblAttack = nullptr;
    uint64_t m_nPlayerId = 0;
    uint32_t m_nRefreshes = 0;
};

// {6, INLMSG_OBSERVER_REQUEST, name} when more than three seconds of HUD time
// passed since the last one; else the system prompt says to wait.
void RequestViewPlayer(const char* name);
// The time of the last view request (HUD seconds, 0 before the first).
float& LastViewRequestTime();
