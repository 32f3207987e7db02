// What the three tabs of the talisman synthesis dialog share: the main and
// the sub card with the bag slots they show, the drops onto them (a worn
// talisman is taken off into the bag first, after a question), the stored
// experience label, the price rule of silver tickets and silver, and the
// confirmation's animation that ends in the synthesis request.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "CharData.h"
#include "HUDPanel.h"
#include "SlotRecords.h"
#include "TrumpSpec.h"

class CHUDButton;
class CHUDLabel;
class CHUDMessage;
class CHUDTrumpCard;
class IMessageReader;
class TKyvMessageBox;

// The character record's stored talisman experience changed.
constexpr uint32_t kTrumpEventStoredExp = CHAR_DATA::UpdateEventOf(offsetof(CHAR_DATA, nTalismanExpPool));

// The unique key of a bag item swapped in by the server (INLMSG_SWAP_ITEM):
// the equipment's talisman that went into the bag.
struct TrumpSwapNotice {
    uint32_t nContainerA = 0;
    uint32_t nSlotA = 0;
    uint32_t nContainerB = 0;
    uint32_t nSlotB = 0;
    std::string strKeyB;
    // False for a short message or a key longer than an item key.
    bool Read(IMessageReader* reader);
};

class CTrumpSynthPanel : public CHUDPanel {
public:
    CTrumpSynthPanel(CHUDContainer* parent, int32_t kind, std::initializer_list<uint32_t> events);
    ~CTrumpSynthPanel() override;

    virtual void Reset() = 0;
    virtual void ReloadCards();
    void RefreshStoredExp();
    // Forgets the talisman being taken off for a card.
    void ForgetPendingUnequip() { m_strUnequipKey.clear(); }

    int32_t GetKind() const { return m_nKind; }
    int32_t GetAnimationState() const { return m_nAnimState; }
    CHUDTrumpCard* GetMainCard() const { return m_pCardMain; }
    CHUDTrumpCard* GetSubCard() const { return m_pCardSub; }
    CHUDButton* GetMixButton() const { return m_pBtnMix; }
    CHUDLabel* GetExpLabel() const { return m_pLabelExp; }
    const std::string& GetPendingUnequipKey() const { return m_strUnequipKey; }

protected:
    // Binds a card of the layout with its role and this panel's kind.
    CHUDTrumpCard* BindCard(const char* name, int32_t role);
    void PutTrump(CHUDTrumpCard* card, int32_t slot);
    // Empties the card and gives its bag slot back to the list.
    void EmptyCard(CHUDTrumpCard* card);
    static int32_t CardSlot(const CHUDTrumpCard* card);
    // The bag item and talisman record of the card; false when either is
    // missing.
    static bool CardTalisman(const CHUDTrumpCard* card, const ItemImage*& item, const TrumpDetail*& talisman);
    static const TrumpDetail* TalismanOf(const ItemImage* item);

    // A card was emptied by the player's right click.
    virtual void OnCardCleared(CHUDTrumpCard* card) = 0;
    // A bag talisman was put into a card by a drop or the unequip flow.
    virtual void OnCardFilled(CHUDTrumpCard* card) = 0;
    virtual void OnSynthResult(bool success) = 0;
    virtual uint32_t OnOtherEvent(uint32_t eventId, IMessageReader* reader);

    // The price key and whether the player can pay the cost, by the
    // silver-ticket switch and the sub talisman's grade.
    static const char* PriceKey(int64_t cost, int32_t subGrade, bool& affordable);
    void ShowPrice(CHUDLabel* label, const char* key, int64_t cost, bool affordable);
    // The Yes/No question before a synthesis; true for Yes.
    static bool Confirm(const ItemImage* sub, const TrumpDetail* subTalisman);
    // The two cards' talismans when both are there, at least at the level
    // (else the prompt of the key) and the player said Yes.
    bool ReadyToMix(int32_t minLevel, const char* levelKey, const TrumpDetail*& main, const TrumpDetail*& sub) const;
    // Whether the cards still show the talismans of these item keys (what a
    // question was asked about); their records when they do.
    bool CardsHold(const std::string& mainKey, const std::string& subKey, const TrumpDetail*& main,
                   const TrumpDetail*& sub) const;

    // The animation: started by a confirmation; each frame checks whether
    // it ran out, then sends the request.
    void StartAnimation();
    void StopAnimation();
    void TickAnimation();
    // False, with the window no longer busy, when a card is empty by now.
    bool SendSynthRequest();
    float Now() const;

    int32_t m_nKind;
    CHUDTrumpCard* m_pCardMain = nullptr;
    CHUDTrumpCard* m_pCardSub = nullptr;
    CHUDButton* m_pBtnMix = nullptr;
    CHUDLabel* m_pLabelExp = nullptr;
    CHUDWindow* m_pAnimation = nullptr;
    int32_t m_nAnimState = 0;
    float m_fAnimStart = 0.0f;
    float m_fAnimLength = 0.0f;
    int32_t m_nAffordable = 0;

private:
    uint32_t OnGameEvent(uint32_t eventId, IMessageReader* reader);
    void OnCardDropped(CHUDTrumpCard* card, int32_t container, int32_t slot);
    void GuardedPut(CHUDTrumpCard* card, int32_t slot);
    void AskUnequip(CHUDTrumpCard* card, int32_t slot);
    void Unequip();
    void CloseUnequipBox();

    std::vector<uint32_t> m_Events;
    int32_t m_nUnequipContainer = -1;
    int32_t m_nUnequipSlot = -1;
    CHUDTrumpCard* m_pUnequipCard = nullptr;
    std::string m_strUnequipKey;
    bool m_bUnequipAsked = false;
};
