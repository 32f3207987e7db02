// A stall visitor's panel, the body of the stall window in state 3: the
// visited stall's name, its sale or buy page in the grid, the selected
// goods' prices, the owner's message and the message board, and the
// visitor's buying, selling and writing on the board.
#pragma once

#include <cstdint>

#include "KyvTime.h"
#include "PnlStallBase.h"

class CHUDButton;
class CHUDRichEditBox;
class IMessageReader;

class PnlStallGuest : public PnlStallBase {
public:
    static constexpr int32_t kMessageCooldownMs = 30000;
    static constexpr uint32_t kMessageTooOften = 16373;
    static constexpr uint32_t kMessageNothingToSell = 16374;

    explicit PnlStallGuest(CHUDDialog* parent);
    ~PnlStallGuest() override;
    int OnInitPanel() override;
    void OnRButtonDown(CHUDMouseMessage* message) override;

    void RefreshGrid() override;
    void UpdateSlot(uint32_t index) override;
    void AddItem(uint32_t bagIndex, uint32_t index) override;
    void Reset() override;

    // The price labels, then the stall's name and its slot count.
    void UpdateHeader();
    // The buy button: the quantity dialog for the selected goods.
    void BuySelected();
    // The send button and Enter: the message, unless one went out in the
    // last 30 seconds.
    void SendMessage();
    void OpenFacePanel();

    CHUDRichEditBox* GetInput() const { return m_pRdtInput; }
    CHUDButton* GetBuyButton() const { return m_pBtnBuy; }
    CHUDLabel* GetBillboardLabel() const { return m_pLblBillboard; }
    CHUDLabel* GetUnitPriceLabel() const { return m_pLblUnitPrice; }
    CHUDLabel* GetTotalPriceLabel() const { return m_pLblTotalPrice; }

protected:
    void OnSlotPressed(CHUDSlot* slot) override;

private:
    uint32_t OnEvent(uint32_t eventId, IMessageReader* reader);
    void ShowMessageBoard();
    void UpdatePrices();
    void OnInputChanged();
    // The unit price and count of the selected goods; false without them.
    bool SelectedGoods(uint32_t& price, uint32_t& count) const;

    CHUDLabel* m_pLblBillboard = nullptr;
    CHUDLabel* m_pLblUnitPrice = nullptr;
    CHUDLabel* m_pLblTotalPrice = nullptr;
    CHUDButton* m_pBtnBuy = nullptr;
    CHUDRichEditBox* m_pRdtInput = nullptr;
    CHUDButton* m_pBtnFace = nullptr;
    CHUDButton* m_pBtnSendMsg = nullptr;
    CHUDLabel* m_pLblHostMessage = nullptr;
    CHUDRichLabel* m_pRblBuyerMessage = nullptr;
    CCountdownTimer m_MessageCooldown;
    bool m_bApplyingFaces = false;
    bool m_bFacePanelOpen = false;
};
