// The gold trade window: the player's four balances over the market panel
// (PnlMallGoldTrade), with a store tab beside it. One instance, made with
// the world screen.
#pragma once

#include <cstdint>

#include "HUDDialog.h"

class CHUDButton;
class CHUDLabel;
class CHUDRadioButton;
class IMessageReader;
class PnlMallGoldTrade;

class DlgGoldTrade;
inline DlgGoldTrade* g_pDlgGoldTrade = nullptr;

class DlgGoldTrade : public CHUDDialog {
public:
    static constexpr uint32_t kPlayerStatus = 1008;
    // The gold trade button of the shortcut bar's function panel.
    static constexpr int32_t kShortcutKind = 6;

    DlgGoldTrade();
    ~DlgGoldTrade() override;
    int OnCreate() override;
    int OnInitDialog() override;
    void OnShow() override;
    void OnHide() override;
    void OnKeyDown(CHUDKeyMessage* message) override;

    void RefreshBalances();
    // The panel shows exactly while the gold trade tab is checked.
    void ApplyTabs();
    void ShowHelp();

    PnlMallGoldTrade* GetPanel() const { return m_pPanel; }
    CHUDLabel* GetBalanceLabel(int32_t currencyType) const;
    CHUDRadioButton* GetStoreRadio() const { return m_pRadStore; }
    CHUDRadioButton* GetGoldTradeRadio() const { return m_pRadGoldTrade; }

private:
    uint32_t OnEvent(uint32_t eventId, IMessageReader* reader);

    CHUDRadioButton* m_pRadStore = nullptr;
    CHUDRadioButton* m_pRadGoldTrade = nullptr;
    CHUDButton* m_pBtnHelp = nullptr;
    CHUDButton* m_pBtnClose = nullptr;
    CHUDLabel* m_pLblGlod = nullptr;
    CHUDLabel* m_pLblGoldTicket = nullptr;
    CHUDLabel* m_pLblSilver = nullptr;
    CHUDLabel* m_pLblSilverTicket = nullptr;
    PnlMallGoldTrade* m_pPanel = nullptr;
};
