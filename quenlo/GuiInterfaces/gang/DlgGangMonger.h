// The gang monger appointment window: up to ten monger slots, each a combo
// box of the members who may fill it with the current monger selected. The
// leader and the deputy appoint, replace and dismiss mongers; the number of
// usable slots starts at 5 and a gang science raises it.
#pragma once

#include <cstdint>

#include "HUDDialog.h"

class CHUDButton;
class CHUDComboBox;
class CHUDListItem;
class IMessageReader;
struct BuddyInfoEntry;

class DlgGangMonger;
inline DlgGangMonger* g_pDlgGangMonger = nullptr;

class DlgGangMonger : public CHUDDialog {
public:
    static constexpr int32_t kSlots = 10;
    static constexpr int32_t kDefaultCount = 5;

    DlgGangMonger(CHUDContainer* parent = nullptr, int32_t id = -1, const HUD_RECT& rect = HUD_RECT());
    ~DlgGangMonger() override;
    int OnInitDialog() override;
    // Showing enables and refills only: no show sound, no event 103.
    void OnShow() override;

    // Bit 0 of the member's gang ability word.
    static bool IsMonger(const BuddyInfoEntry& buddy);
    int32_t GetMongerCount() const { return m_nCount; }
    void ResetMongerCount() { m_nCount = kDefaultCount; }
    void EnableCombos();
    void Refill();
    // From a combo box: the items, the box's index and no member; from the
    // gang tab's monger menu: no items, index -1 and the member.
    // The asker is the window whose control asked (this window's combo box,
    // or the gang tab's panel with its menu): the answer counts while it shows.
    void AssignMonger(CHUDListItem* chosen, CHUDListItem* previous, int32_t index, uint32_t memberId,
                      CHUDWindow* asker);

    CHUDComboBox* GetCombo(int32_t index) const { return index >= 0 && index < kSlots ? m_pCombos[index] : nullptr; }

private:
    uint32_t OnEvent(uint32_t eventId, IMessageReader* reader);
    void Revert(int32_t index);

    CHUDComboBox* m_pCombos[kSlots] = {};
    CHUDButton* m_pBtnHelp = nullptr;
    CHUDButton* m_pBtnClose = nullptr;
    CHUDButton* m_pBtnClose2 = nullptr;
    int32_t m_nCount = kDefaultCount;
    bool m_bSelecting = false;
};
