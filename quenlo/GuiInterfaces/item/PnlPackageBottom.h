// The panel under the inventory's slot panels: the four money amounts of
// the character, the choice whether purchases are paid in gold or gold
// tickets and in silver or silver tickets, the charge and exchange windows,
// the stall and the bag's tidying.
#pragma once

#include <array>
#include <cstdint>

#include "HUDPanel.h"

class CHUDButton;
class CHUDDialog;
class CHUDRadioButton;
class CHUDSlot;
class IMessageReader;

class PnlPackageBottom : public CHUDPanel {
public:
    enum ECoin : int32_t { kGold = 0, kGoldTicket = 1, kSilver = 2, kSilverTicket = 3, kCoinCount = 4 };

    explicit PnlPackageBottom(CHUDDialog* parent);
    ~PnlPackageBottom() override;
    int OnInitPanel() override;

    // The split of a stack from a bag or storage slot; 1 when it started.
    int32_t BeginSplit(CHUDSlot* slot);

    void RefreshMoney();
    // Sends the coin choice of the radio buttons (also when unchanged),
    // with a prompt for each half that changes.
    void ApplyCoinChoice();

    CHUDButton* GetAmountButton(int32_t coin) const { return m_pRemain[size_t(coin)]; }
    CHUDButton* GetUseButton(int32_t coin) const { return m_pUse[size_t(coin)]; }
    CHUDRadioButton* GetRadio(int32_t coin) const { return m_pRadio[size_t(coin)]; }
    CHUDButton* GetTidyButton() const { return m_pBtnTidy; }

private:
    uint32_t OnCurrency(uint32_t eventId, IMessageReader* reader);
    uint32_t OnPlayerLogout(uint32_t eventId, IMessageReader* reader);
    uint32_t OnTidyResponse(uint32_t eventId, IMessageReader* reader);

    std::array<CHUDButton*, kCoinCount> m_pRemain = {};
    std::array<CHUDButton*, kCoinCount> m_pUse = {};
    std::array<CHUDRadioButton*, kCoinCount> m_pRadio = {};
    CHUDButton* m_pBtnCharge = nullptr;
    CHUDButton* m_pBtnExchange = nullptr;
    CHUDButton* m_pBtnTidy = nullptr;
    CHUDButton* m_pBtnStall = nullptr;
    CHUDButton* m_pBtnSplit = nullptr;
};
