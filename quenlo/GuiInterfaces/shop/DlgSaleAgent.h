// The consignment agent: a frame whose two radio buttons switch between the
// buy tab (others' consignments, PnlSaleAgentOther) and the sale tab (the
// player's own, PnlSaleAgentMine). The server opens and closes it; failed
// consignment requests are shown here by their code. One instance, made
// with the world screen.
#pragma once

#include <cstdint>

#include "HUDDialog.h"

class CHUDButton;
class CHUDRadioButton;
class IMessageReader;
class PnlSaleAgentMine;
class PnlSaleAgentOther;

class DlgSaleAgent;
inline DlgSaleAgent* g_pDlgSaleAgent = nullptr;

class DlgSaleAgent : public CHUDDialog {
public:
    // Failure codes are shown as system messages from this id on.
    static constexpr uint32_t kResultMessageBase = 16200;
    static constexpr uint32_t kPlayerStatus = 1015;
    static constexpr uint64_t kGuiControlId = 128;

    DlgSaleAgent();
    ~DlgSaleAgent() override;
    int OnCreate() override;
    int OnInitDialog() override;
    void OnShow() override;
    void OnHide() override;

    // The buy panel when the buy button is checked, the sale panel when the
    // sale button is.
    void ApplyTabs();
    void ShowHelp();

    PnlSaleAgentMine* GetMinePanel() const { return m_pMine; }
    PnlSaleAgentOther* GetOtherPanel() const { return m_pOther; }
    CHUDRadioButton* GetBuyRadio() const { return m_pRbtnBuy; }
    CHUDRadioButton* GetSaleRadio() const { return m_pRbtnSale; }

private:
    uint32_t OnEvent(uint32_t eventId, IMessageReader* reader);

    CHUDRadioButton* m_pRbtnBuy = nullptr;
    CHUDRadioButton* m_pRbtnSale = nullptr;
    CHUDButton* m_pBtnHelp = nullptr;
    CHUDButton* m_pBtnClose = nullptr;
    PnlSaleAgentMine* m_pMine = nullptr;
    PnlSaleAgentOther* m_pOther = nullptr;
};

// The payload of INLMSG_SALEAGENT_SALE_RESULT.
struct SaleAgentResult {
    uint32_t kind = 0; // 0 consign, 1 buy, 2 take back
    uint32_t result = 0;
    uint32_t code = 0;
    uint64_t value = 0;
    uint32_t value2 = 0;
    char key[256] = {};
};
void ReadSaleAgentResult(IMessageReader* reader, SaleAgentResult& out);
