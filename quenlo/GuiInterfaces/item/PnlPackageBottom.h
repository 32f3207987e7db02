// The panel under the inventory's slot panels: the four money amounts of
// the character, the choice whether purchases are paid in gold or gold
// tickets and in silver or silver tickets, the charge and exchange windows,
// the stall, the bag's tidying (at most once a minute) and the split of a
// stack: pick a stack in the bag or the storage, choose an amount, and put
// that amount into another slot or throw it away.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "HUDEventSource.h"
#include "HUDPanel.h"
#include "SlotRecords.h"

class CHUDButton;
class CHUDDialog;
class CHUDMessage;
class CHUDRadioButton;
class CHUDSlot;
class CTimer;
class IMessageReader;

class PnlPackageBottom : public CHUDPanel {
public:
    enum ECoin : int32_t { kGold = 0, kGoldTicket = 1, kSilver = 2, kSilverTicket = 3, kCoinCount = 4 };
    // The Tidy button rests this long after a successful tidy.
    static constexpr uint32_t kTidyRestMs = 60000;
    // The split's cursors: while picking a stack, and while placing it.
    static constexpr int32_t kPickCursor = 25;
    static constexpr int32_t kPlaceCursor = 9;

    explicit PnlPackageBottom(CHUDDialog* parent);
    ~PnlPackageBottom() override;
    int OnInitPanel() override;

    // The split of a stack from a bag or storage slot; 1 when it started.
    int32_t BeginSplit(CHUDSlot* slot);
    // The Split button's mode: one modal drag loop that picks a stack and
    // then places the chosen amount.
    void RunSplitMode();
    // Moves the chosen amount of the picked stack into a bag or storage
    // slot; false, keeping the pick, when the slot or the player's state
    // refuses it.
    bool PlaceSplitStack(CHUDSlot* target);
    const CHUDSlot* GetPickedSlot() const { return Picked(); }
    uint32_t GetSplitAmount() const { return m_nAmount; }

    void RefreshMoney();
    // Sends the coin choice of the radio buttons (also when unchanged),
    // with a prompt for each half that changes.
    void ApplyCoinChoice();

    CHUDButton* GetAmountButton(int32_t coin) const { return m_pRemain[size_t(coin)]; }
    CHUDButton* GetUseButton(int32_t coin) const { return m_pUse[size_t(coin)]; }
    CHUDRadioButton* GetRadio(int32_t coin) const { return m_pRadio[size_t(coin)]; }
    CHUDButton* GetTidyButton() const { return m_pBtnTidy; }
    CHUDButton* GetSplitButton() const { return m_pBtnSplit; }

private:
    uint32_t OnCurrency(uint32_t eventId, IMessageReader* reader);
    uint32_t OnPlayerLogout(uint32_t eventId, IMessageReader* reader);
    uint32_t OnTidyResponse(uint32_t eventId, IMessageReader* reader);
    void OnTidyRested(CTimer* timer);

    void OnSplitDragQuery(CHUDMessage* message);
    void OnSplitDrop(CHUDMessage* message);
    void OnSplitLoopQuery(CHUDMessage* message);
    // Makes the slot's stack the picked one and asks for the amount; true
    // when the player chose one and the stack can still be split.
    bool PickStack(CHUDSlot* slot, const ItemImage& item);
    // The picked stack looked up again: null once it is gone or another
    // item took its place (boxes and the drag loop pump frames).
    const ItemImage* FindPickedItem() const;
    void DropPickedAmount();
    void ClearPick();

    std::array<CHUDButton*, kCoinCount> m_pRemain = {};
    std::array<CHUDButton*, kCoinCount> m_pUse = {};
    std::array<CHUDRadioButton*, kCoinCount> m_pRadio = {};
    CHUDButton* m_pBtnCharge = nullptr;
    CHUDButton* m_pBtnExchange = nullptr;
    CHUDButton* m_pBtnTidy = nullptr;
    CHUDButton* m_pBtnStall = nullptr;
    CHUDButton* m_pBtnSplit = nullptr;
    CTimer* m_pTidyTimer = nullptr;
    // The split state: the picked slot and the place, template and key of
    // its stack, the chosen amount, and the flag that lets the drag loop
    // go on once for the placing.
    // The picked slot belongs to the bag or the storage window, either of
    // which may go while the amount is asked or the loop runs: it is
    // reached only while it lives (Picked()).
    CHUDSlot* Picked() const { return m_pPickedWatch && m_pPickedWatch->Alive() ? m_pPicked : nullptr; }
    CHUDSlot* m_pPicked = nullptr;
    std::unique_ptr<CHUDSourceWatch> m_pPickedWatch;
    uint32_t m_nPickedContainer = 0;
    uint32_t m_nPickedIndex = 0;
    uint32_t m_nPickedTemplate = 0;
    std::string m_PickedKey;
    uint32_t m_nAmount = 0;
    bool m_bLoopFlag = false;
};
