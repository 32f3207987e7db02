// How many goods a stall visitor buys from the stall's sale page or sells to
// its buy page: the goods, the number, what it costs or brings, and the
// trade request. The guest panel opens it; one instance, made with the
// world screen.
#pragma once

#include <cstdint>

#include "HUDDialog.h"

class CHUDButton;
class CHUDLabel;
class CHUDNumberEditBox;
class CHUDSlot;
class CSlotObject;

class DlgStall_Buy;
inline DlgStall_Buy* g_pDlgStall_Buy = nullptr;

class DlgStall_Buy : public CHUDDialog {
public:
    static constexpr int32_t kMaxCount = 99;
    static constexpr int32_t kGoodStyle = 10000;
    static constexpr int32_t kBadStyle = 1107;

    DlgStall_Buy();
    ~DlgStall_Buy() override;
    int OnInitDialog() override;
    void OnKeyDown(CHUDKeyMessage* message) override;

    using CHUDDialog::Open;
    // One trade: page 1 buys from the sale page, 0 sells to the buy page.
    void Open(uint32_t tradePage, uint32_t gridIndex, CSlotObject* object, const char* name, uint32_t unitPrice,
              uint32_t count);
    // The number's checks, the total and the count text.
    void Recompute();
    void Confirm();
    void Cancel();

    bool IsBuying() const { return m_bBuying; }
    uint32_t GetUnitPrice() const { return m_nUnitPrice; }
    CHUDNumberEditBox* GetNumberEdit() const { return m_pNumberEditBox; }
    CHUDButton* GetOkButton() const { return m_pBtnOK; }
    CHUDLabel* GetPayLabel() const { return m_pPayMoney; }
    CHUDLabel* GetPromptLabel() const { return m_pPleaseInputNumber; }
    CHUDSlot* GetSlot() const { return m_pSlot; }
    int32_t GetNumberStyle() const { return m_nNumberStyle; }

private:
    CHUDSlot* m_pSlot = nullptr;
    CHUDLabel* m_pLabelName = nullptr;
    CHUDLabel* m_pPayMoney = nullptr;
    CHUDLabel* m_pPleaseInputNumber = nullptr;
    CHUDNumberEditBox* m_pNumberEditBox = nullptr;
    CHUDButton* m_pBtnOK = nullptr;
    CHUDButton* m_pBtnCancel = nullptr;
    uint32_t m_nUnitPrice = 0;
    bool m_bBuying = true;
    uint32_t m_nOwner = 0;
    uint32_t m_nTradePage = 0;
    uint32_t m_nGridIndex = 0;
    int32_t m_nNumberStyle = kGoodStyle;
};
