// The property window's arena tab: the arena level, the arena experience
// towards the next level as a bar, and the matches won, lost and played
// with the win rate. It only reads the character record.
#pragma once

#include <cstdint>

#include "HUDPanel.h"

class CHUDDialog;
class CHUDLabel;
class CHUDProgressBar;
class IMessageReader;

class PnlPropTussle : public CHUDPanel {
public:
    explicit PnlPropTussle(CHUDDialog* parent);
    ~PnlPropTussle() override;
    int OnInitPanel() override;

    void RefreshLevel();
    void RefreshMatches();

    CHUDLabel* GetLevelLabel() const { return m_pLblLevel; }
    CHUDLabel* GetExpLabel() const { return m_pLblExp; }
    CHUDProgressBar* GetBar() const { return m_pPbr; }
    CHUDLabel* GetWinLabel() const { return m_pLblW; }
    CHUDLabel* GetLostLabel() const { return m_pLblL; }
    CHUDLabel* GetAllLabel() const { return m_pLblA; }
    CHUDLabel* GetWinOddsLabel() const { return m_pLblWO; }

private:
    uint32_t OnEvent(uint32_t eventId, IMessageReader* reader);

    CHUDWindow* m_pFrm = nullptr;
    CHUDWindow* m_pFrm1 = nullptr;
    CHUDLabel* m_pLblExp = nullptr;
    CHUDWindow* m_pPic = nullptr;
    CHUDProgressBar* m_pPbr = nullptr;
    CHUDLabel* m_pLblLevel = nullptr;
    CHUDWindow* m_pFrm2 = nullptr;
    CHUDWindow* m_pLblInformation = nullptr;
    CHUDWindow* m_pLblWin = nullptr;
    CHUDWindow* m_pLblLost = nullptr;
    CHUDWindow* m_pLblAll = nullptr;
    CHUDWindow* m_pLblWinodds = nullptr;
    CHUDLabel* m_pLblW = nullptr;
    CHUDLabel* m_pLblL = nullptr;
    CHUDLabel* m_pLblA = nullptr;
    CHUDLabel* m_pLblWO = nullptr;
};
