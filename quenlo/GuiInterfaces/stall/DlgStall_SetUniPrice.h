// The stall owner's unit price dialog: the price of goods put on the sale
// page, or the price and the number wanted of goods listed on the buy page.
// The host panel runs it modal and reads its result; one instance, made
// with the world screen.
#pragma once

#include <cstdint>

#include "HUDDialog.h"

class CHUDButton;
class CHUDFrame;
class CHUDLabel;
class CHUDNumberEditBox;
class CHUDSlot;
class CSlotObject;

class DlgStall_SetUniPrice;
inline DlgStall_SetUniPrice* g_pDlgStall_SetUniPrice = nullptr;

class DlgStall_SetUniPrice : public CHUDDialog {
public:
    static constexpr uint32_t kMessageNoPrice = 16375;
    static constexpr uint32_t kMessageNoCount = 16376;
    // What Run returns at once without goods.
    static constexpr int32_t kNoGoods = 3;

    DlgStall_SetUniPrice();
    ~DlgStall_SetUniPrice() override;
    int OnInitDialog() override;
    void OnHide() override;
    void OnKeyDown(CHUDKeyMessage* message) override;

    // Fills the dialog for the goods, shows it modal and returns its result
    // (1 OK). A sale entry offers the whole stack: its count is not asked.
    int32_t Run(CSlotObject* object, uint32_t count, uint32_t unitPrice, bool saleEntry, const char* name);
    void GetResult(uint32_t* unitPrice, uint32_t* count) const;

    // The price and count from the fields, and the total shown.
    void UpdateTotal();
    void Confirm();

    CHUDNumberEditBox* GetDingEdit() const { return m_pEdtDing; }
    CHUDNumberEditBox* GetLiangEdit() const { return m_pEdtLiang; }
    CHUDNumberEditBox* GetWenEdit() const { return m_pEdtWen; }
    CHUDNumberEditBox* GetCountEdit() const { return m_pEdtCount; }
    CHUDLabel* GetTotalLabel() const { return m_pLblTotalPrice; }
    CHUDLabel* GetNameLabel() const { return m_pLblName; }
    CHUDSlot* GetSlot() const { return m_pSlot; }

private:
    void ClearFields();

    CHUDSlot* m_pSlot = nullptr;
    CHUDLabel* m_pLblName = nullptr;
    CHUDLabel* m_pLblTotalPrice = nullptr;
    CHUDLabel* m_pLblCount = nullptr;
    CHUDLabel* m_pLblUnit = nullptr;
    CHUDNumberEditBox* m_pEdtCount = nullptr;
    CHUDNumberEditBox* m_pEdtDing = nullptr;
    CHUDNumberEditBox* m_pEdtLiang = nullptr;
    CHUDNumberEditBox* m_pEdtWen = nullptr;
    CHUDButton* m_pBtnOK = nullptr;
    CHUDButton* m_pBtnCancel = nullptr;
    CHUDFrame* m_pFrmEditCountCover = nullptr;
    uint32_t m_nUnitPrice = 0;
    uint32_t m_nCount = 0;
};
