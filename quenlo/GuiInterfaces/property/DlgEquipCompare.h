// The better-equipment prompt: up to five blinking item icons. When an
// equipment item arrives in the bag that scores higher than what the player
// wears in that place, the window shows it and the inventory marks its bag
// slot; clicking an icon opens the inventory and dismisses that item. New
// items are considered only while the game option enables the prompt.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "HUDDialog.h"

class CHUDSlot;
class IMessageReader;

class DlgEquipCompare;
inline DlgEquipCompare* g_pDlgEquipCompare = nullptr;

class DlgEquipCompare : public CHUDDialog {
public:
    static constexpr int kSlots = 5;

    struct Candidate {
        std::string strKey;
        uint8_t byDismissed = 0;
    };

    DlgEquipCompare();
    ~DlgEquipCompare() override;
    int OnInitDialog() override;

    void SetEnabled(bool enabled) { m_bEnabled = enabled; }
    bool IsEnabled() const { return m_bEnabled; }
    const std::vector<Candidate>& GetCandidates() const { return m_Candidates; }
    CHUDSlot* GetSlot(int index) const { return index >= 0 && index < kSlots ? m_pSlots[index] : nullptr; }
    // The key a shown slot stands for (empty for a hidden one).
    std::string GetSlotKey(int index) const;
    // A left press or right click on the slot.
    void OnSlotClick(int index);

private:
    uint32_t OnEvent(uint32_t eventId, IMessageReader* reader);
    void Consider(uint32_t bagSlot, const char* key);
    void OnSwap(IMessageReader* reader);
    void Rebuild();
    Candidate* Find(const std::string& key);
    void Remove(const std::string& key);

    CHUDSlot* m_pSlots[kSlots] = {};
    std::vector<Candidate> m_Candidates;
    bool m_bEnabled = false;
};
