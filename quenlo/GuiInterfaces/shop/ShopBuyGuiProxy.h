// The NPC shop's buy box: one kind of goods in a slot with its name, bind
// rule and price, a count of 1 to 99, and the buy request. Opened by a
// click on a goods slot; hidden when the shop closes.
#pragma once

#include <cstdint>
#include <string>

#include "HUDDialog.h"

class CHUDButton;
class CHUDLabel;
class CHUDNumberEditBox;
class CHUDRichLabel;
class CHUDSlot;
class CItemSlotObject;
struct ShopGoodsRecord;

// The goods' slot object (the template's icon) with a count text; null
// without the template.
CItemSlotObject* CreateShopGoodsSlotObject(const ShopGoodsRecord& goods, const std::u16string& countText);
// "%d" of the number.
std::u16string ShopGoodsCountText(uint32_t number);

class ShopBuyGuiProxy;
inline ShopBuyGuiProxy* g_pShopBuyGuiProxy = nullptr;

class ShopBuyGuiProxy : public CHUDDialog {
public:
    static constexpr int32_t kMaxCount = 99;

    ShopBuyGuiProxy();
    ~ShopBuyGuiProxy() override;
    int OnInitDialog() override;
    void OnShow() override;
    void OnKeyDown(CHUDKeyMessage* message) override;

    // Opens the box for the goods of the open shop (only while hidden);
    // a failing first purchase condition shows its message instead.
    void OpenForGoods(uint8_t goodsIndex);
    // The edit box's text changed.
    void OnCountChanged();
    // The buy request for the edit box's count.
    void Buy();

    uint8_t GetGoodsIndex() const { return m_nGoodsIndex; }
    CHUDSlot* GetSlot() const { return m_pSlot; }
    CHUDButton* GetOKButton() const { return m_pBtnOK; }
    CHUDNumberEditBox* GetEditBox() const { return m_pEditBox; }
    CHUDLabel* GetNameLabel() const { return m_pLblItemName; }
    CHUDLabel* GetMoneyLabel(int32_t i) const { return i >= 0 && i < 2 ? m_pLblMoney[i] : nullptr; }
    CHUDLabel* GetBindLabel() const { return m_pLblBind; }
    CHUDRichLabel* GetTokenTotal() const { return m_pRblRequireItem; }
    CHUDRichLabel* GetTokenOwned() const { return m_pRblRequireItemLeft; }

private:
    void ShowPrices(const ShopGoodsRecord& goods, uint32_t count);
    const ShopGoodsRecord* CurrentGoods() const;

    CHUDSlot* m_pSlot = nullptr;
    CHUDButton* m_pBtnOK = nullptr;
    CHUDButton* m_pBtnCancel = nullptr;
    CHUDNumberEditBox* m_pEditBox = nullptr;
    CHUDLabel* m_pLblItemName = nullptr;
    CHUDLabel* m_pLblMoney[2] = {};
    CHUDLabel* m_pLblBind = nullptr;
    CHUDLabel* m_pLblPlease = nullptr;
    CHUDRichLabel* m_pRblRequireItem = nullptr;
    CHUDRichLabel* m_pRblRequireItemLeft = nullptr;
    uint8_t m_nGoodsIndex = 0;
};
