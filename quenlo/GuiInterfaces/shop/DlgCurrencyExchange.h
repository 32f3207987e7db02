// The currency exchange window: gold into silver and gold tickets into
// silver tickets at the two rates the server announces. Each side previews
// what it gives while the player types, refuses amounts not held and
// silver past the cap, asks, and sends one exchange request. The layout's
// script connects the exchange buttons to the client's RequestGoldExchange
// and RequestGoldTicketExchange, which call ExchangeGold and
// ExchangeGoldTicket. One instance, made with the world screen, reached
// through Instance().
#pragma once

#include <cstdint>

#include "HUDDialog.h"

class CHUDButton;
class CHUDEditBox;
class CHUDLabel;
class IMessageReader;

class DlgCurrencyExchange : public CHUDDialog {
public:
    static constexpr uint64_t kGuiFlag = 8192;
    static constexpr int64_t kMoneyCap = 100000000;

    DlgCurrencyExchange();
    ~DlgCurrencyExchange() override;
    static DlgCurrencyExchange*& Instance();

    int OnInitDialog() override;
    void OnShow() override;
    void OnKeyDown(CHUDKeyMessage* message) override;

    // Ask, then send the exchange of the gold (gold tickets) typed.
    void ExchangeGold();
    void ExchangeGoldTicket();
    // The amounts typed, in wen.
    int64_t GetGoldAmount() const;
    int64_t GetGoldTicketAmount() const;

    struct Controls {
        CHUDEditBox* m_pEdtGDing = nullptr;
        CHUDEditBox* m_pEdtGLiang = nullptr;
        CHUDEditBox* m_pEdtGWen = nullptr;
        CHUDEditBox* m_pEdtGTicketDing = nullptr;
        CHUDEditBox* m_pEdtGTicketLiang = nullptr;
        CHUDEditBox* m_pEdtGTicketWen = nullptr;
        CHUDLabel* m_pLabelGainSilver = nullptr;
        CHUDLabel* m_pLabelGainSilverTicket = nullptr;
        CHUDLabel* m_pLabelRemainGold = nullptr;
        CHUDLabel* m_pLabelRemainGoldTicket = nullptr;
        CHUDButton* m_pBtnClose = nullptr;
        CHUDButton* m_pBtnCurrencyCenter = nullptr;
        CHUDButton* m_pBtnExchangeGold = nullptr;
        CHUDButton* m_pBtnExchangeGoldTicket = nullptr;
        CHUDButton* m_pBtnHelp = nullptr;
        CHUDButton* m_pBtnShowCharge = nullptr;
    };
    const Controls& GetControls() const { return m_ui; }

    uint32_t OnEvent(uint32_t eventId, IMessageReader* reader);

private:
    // One side of the window: gold into silver, or tickets into tickets.
    struct Side {
        CHUDEditBox* Controls::*ding;
        CHUDEditBox* Controls::*liang;
        CHUDEditBox* Controls::*wen;
        CHUDLabel* Controls::*gain;
        CHUDButton* Controls::*button;
        uint32_t fromType;
        uint32_t toType;
        const char* insufficientKey;
        const char* overflowKey;
        const char* confirmKey;
    };
    static const Side kGoldSide;
    static const Side kTicketSide;

    int64_t TypedAmount(const Side& side) const;
    static int64_t Balance(uint32_t currencyType);
    static int64_t Rate(const Side& side);
    void UpdatePreview(const Side& side);
    void ClearSide(const Side& side);
    void Exchange(const Side& side);
    void ShowBalances();
    void ShowRates();
    void ShowHelp();

    Controls m_ui;
};
