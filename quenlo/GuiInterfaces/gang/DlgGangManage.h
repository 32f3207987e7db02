// The gang management window: the clans that make up the player's gang and
// the three drastic gang actions, each taken on behalf of a clan: leaving
// the gang, dismissing it, and expelling a member clan.
#pragma once

#include <cstdint>

#include "HUDDialog.h"

class CHUDButton;
class CHUDListView;
class CHUDPicture;
class CHUDWindow;
class IMessageReader;

class DlgGangManage;
inline DlgGangManage* g_pDlgGangManage = nullptr;

class DlgGangManage : public CHUDDialog {
public:
    DlgGangManage(CHUDContainer* parent = nullptr, int32_t id = -1, const HUD_RECT& rect = HUD_RECT());
    ~DlgGangManage() override;
    int OnInitDialog() override;
    // Showing refreshes only: no show sound, no event 103.
    void OnShow() override;

    void Refresh();
    void Leave();
    void Dismiss();
    void Kick();

    CHUDListView* GetList() const { return m_pListView; }
    CHUDButton* GetLeaveButton() const { return m_pBtnLeave; }
    CHUDButton* GetDismissButton() const { return m_pBtnDismiss; }
    CHUDButton* GetKickButton() const { return m_pBtnKick; }

private:
    uint32_t OnEvent(uint32_t eventId, IMessageReader* reader);
    void OnRowChosen();

    CHUDWindow* m_pFrm = nullptr;
    CHUDWindow* m_pFrm1 = nullptr;
    CHUDWindow* m_pPicBlazon = nullptr;
    CHUDButton* m_pBtnLeave = nullptr;
    CHUDButton* m_pBtnDismiss = nullptr;
    CHUDButton* m_pBtnKick = nullptr;
    CHUDButton* m_pBtnHelp = nullptr;
    CHUDButton* m_pBtnClose = nullptr;
    CHUDListView* m_pListView = nullptr;
};
