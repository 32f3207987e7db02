// The stall owner's panel, the body of the stall window in states 1 and 2:
// the billboard, the style, the goods of the sale and buy pages with their
// prices, taking goods down, opening for business and stopping, the owner's
// own message, the message board and the money the stall has taken in and
// paid out. The goods live in the stall spec; the panel asks for changes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "HUDBoxRef.h"
#include "PnlStallBase.h"

class CHUDButton;
class CHUDInputBox;
class CHUDMessageBox;
class CHUDMultilineInputBox;
class IMessageReader;
struct STALL_GRID_ENTRY;

// The remembered prices of a page ("SalePrice", "BuyPrice"): items
// "templateId-price", newest first.
constexpr size_t kStallRememberedPrices = 30;
// The first item of the template with a price, else 0.
uint32_t FindStallPrice(const std::vector<std::string>& items, uint32_t templateId);
// The template's item moves to the front with the new price; at most 30.
void RememberStallPrice(std::vector<std::string>& items, uint32_t templateId, uint32_t price);

class PnlStallHost : public PnlStallBase {
public:
    static constexpr uint64_t kMaxShownTotal = 99999999;
    static constexpr uint32_t kMessageBound = 16356;
    static constexpr uint32_t kMessageTimed = 16357;
    static constexpr uint32_t kMessageBadName = 16377;
    static constexpr uint32_t kMessageNoFreeSlot = 16378;
    static constexpr uint32_t kMessageStyleEnding = 16380;
    static constexpr uint32_t kMessageStyleLost = 16381;
    static constexpr int32_t kBillboardChars = 20;
    static constexpr int32_t kOwnerMessageChars = 80;

    explicit PnlStallHost(CHUDDialog* parent);
    ~PnlStallHost() override;
    int OnInitPanel() override;
    void OnRButtonDown(CHUDMouseMessage* message) override;

    void Refresh() override;
    void SetTotalMoney(uint64_t amount) override;
    void RefreshGrid() override { Refresh(); }
    void UpdateSlot(uint32_t index) override;
    void AddTemplate(uint32_t templateId, uint32_t index) override;
    void AddItem(uint32_t bagIndex, uint32_t index) override;
    void Reset() override;

    void ResetMoneyTotals();
    // Sends the billboard text and the current style.
    void ApplyNameAndStyle();

    // The buttons.
    void EditBillboard();
    void EditOwnerMessage();
    void ChangePrice();
    void TakeDown();
    void BeginOrStop();
    void ChooseStyle();
    void ClearBoard();

    uint64_t GetSoldTotal() const { return m_nSoldTotal; }
    uint64_t GetBoughtTotal() const { return m_nBoughtTotal; }
    const std::u16string& GetBillboardText() const { return m_BillboardText; }
    CHUDLabel* GetTotalLabel() const { return m_pLblAllItemPrice; }
    CHUDLabel* GetUnitPriceLabel() const { return m_pLblUnitPrice; }
    CHUDButton* GetBeginButton() const { return m_pBtnBegin; }
    CHUDButton* GetModeButton() const { return m_pBtnMode; }
    CHUDButton* GetGetDownButton() const { return m_pBtnGetDown; }
    CHUDButton* GetPriceButton() const { return m_pBtnPrice; }
    CHUDButton* GetEditButton() const { return m_pBtnEdit; }

protected:
    void OnSlotPressed(CHUDSlot* slot) override;
    void OnSlotRightClicked(CHUDSlot* slot) override;

private:
    uint32_t OnEvent(uint32_t eventId, IMessageReader* reader);
    uint32_t PageShown() const;
    const STALL_GRID_ENTRY* SelectedEntry() const;
    // The slot object of an own page entry: the bag item or the template.
    CSlotObject* MakeEntryObject(uint32_t page, const STALL_GRID_ENTRY& entry) const;
    void UpdateMoneyTotal();
    void UpdatePricesAndButtons();
    // The free slot for new goods (0: the panel chooses); -1 after the
    // refusal.
    int32_t ChooseFreeSlot(uint32_t index);
    // The price dialog; on OK the goods are (re)added and the price kept.
    void RunPriceDialog(CSlotObject* object, uint32_t page, uint32_t index, uint32_t templateId, uint32_t price,
                        uint32_t count, uint32_t bagSlot, const std::string& name);
    uint32_t RememberedPrice(uint32_t page, uint32_t templateId) const;
    void KeepPrice(uint32_t page, uint32_t templateId, uint32_t price);
    void ShowBillboard(bool withDefault);
    bool IsOpen() const;

    CHUDLabel* m_pLblBillboard = nullptr;
    CHUDLabel* m_pLblUnitPrice = nullptr;
    CHUDLabel* m_pLblTotalPrice = nullptr;
    CHUDLabel* m_pLBHostMessage = nullptr;
    CHUDRichLabel* m_pRblBuyerMessage = nullptr;
    CHUDButton* m_pBtnBillboardEdit = nullptr;
    CHUDButton* m_pBtnMode = nullptr;
    CHUDButton* m_pBtnGetDown = nullptr;
    CHUDButton* m_pBtnPrice = nullptr;
    CHUDButton* m_pBtnBegin = nullptr;
    CHUDButton* m_pBtnEdit = nullptr;
    CHUDButton* m_pBtnCleanUp = nullptr;
    CHUDLabel* m_pLblAllMoney = nullptr;
    CHUDLabel* m_pLblAllItemPrice = nullptr;
    THUDBoxRef<CHUDMessageBox> m_BeginConfirm;
    THUDBoxRef<CHUDInputBox> m_BillboardInput;
    THUDBoxRef<CHUDMultilineInputBox> m_MessageInput;
    std::u16string m_BillboardText;
    uint64_t m_nBoughtTotal = 0;
    uint64_t m_nSoldTotal = 0;
};
