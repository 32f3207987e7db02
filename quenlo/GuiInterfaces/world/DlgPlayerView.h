// Another player's equipment, shown after a view request (RequestViewPlayer):
// the caption names the player and the profession, the two VIP title marks
// sit side by side, and the equipment page fills from the player view spec.
// The dialog shows itself when the page has something to show. One
// instance, made with the world screen.
#pragma once

#include <cstdint>

#include "HUDDialog.h"

class CHUDButton;
class CHUDPicture;
class CHUDRadioButton;
class IMessageReader;
class PanelPlayerViewEquipment;

class DlgPlayerView;
inline DlgPlayerView* g_pDlgPlayerView = nullptr;

class DlgPlayerView : public CHUDDialog {
public:
    DlgPlayerView();
    ~DlgPlayerView() override;
    int OnInitDialog() override;
    void OnHide() override;

    // The help page of the first visible page that names one.
    void ShowHelp();

    PanelPlayerViewEquipment* GetEquipmentPanel() const { return m_pEquipment; }
    CHUDPicture* GetPellixVipPicture() const { return m_pPicPlxVip; }
    CHUDPicture* GetGameVipPicture() const { return m_pPicGameVip; }
    CHUDRadioButton* GetEquipmentRadio() const { return m_pRadEquipment; }
    CHUDRadioButton* GetTrumpRadio() const { return m_pRadTrump; }

private:
    void RefreshVipPictures();
    uint32_t OnObserverResponse(uint32_t eventId, IMessageReader* reader);
    uint32_t OnPlayerModel(uint32_t eventId, IMessageReader* reader);
    uint32_t OnPlayerLogout(uint32_t eventId, IMessageReader* reader);
    uint32_t OnEnterWorld(uint32_t eventId, IMessageReader* reader);

    CHUDButton* m_pBtnHelp = nullptr;
    CHUDButton* m_pBtnClose = nullptr;
    CHUDRadioButton* m_pRadEquipment = nullptr;
    CHUDRadioButton* m_pRadTrump = nullptr;
    CHUDPicture* m_pPicPlxVip = nullptr;
    CHUDPicture* m_pPicGameVip = nullptr;
    CHUDWindow* m_pVipPosFlag = nullptr;
    PanelPlayerViewEquipment* m_pEquipment = nullptr;
};
