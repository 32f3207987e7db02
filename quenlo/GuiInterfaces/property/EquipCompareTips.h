// The tooltip of an equipment, talisman or partner item that is not worn: a
// row of tooltips, the item's own first, then those of the items worn at its
// equipment slot type, laid side by side so that the player can compare
// them. The row is placed so that the item's own tip stands nearest the
// pointer. Comes from the GUI object banks; the last reference gives it
// back.
#pragma once

#include <cstdint>

#include "HUDTips.h"

class CSlotObject;

class CEquipCompareTips : public IHUDTips {
public:
    static constexpr int32_t kMaxTips = 10;

    ~CEquipCompareTips() override;
    int DrawAt(const HUD_POSITION& position) override;
    void Release() override;
    HUD_SIZE GetSize() override { return m_Size; }
    HUD_POSITION Place(const HUD_POSITION& pointer) override;

    // 1 when built, 0 when the slot object gives no tip of its own; kept as
    // the validity flag.
    int32_t Build(CSlotObject* object, int32_t equipSlot);
    // Takes one reference to the tip (beyond kMaxTips it is ignored).
    void AddTips(IHUDTips* tips);

    bool IsValid() const { return m_bValid != 0; }
    int32_t GetTipCount() const { return m_nCount; }
    IHUDTips* GetTip(int32_t i) const { return i >= 0 && i < m_nCount ? m_pTips[i] : nullptr; }
    // Where tip i stands relative to the row's origin (after Place).
    const HUD_POSITION& GetOffset(int32_t i) const { return m_Offsets[i >= 0 && i < kMaxTips ? i : 0]; }

private:
    IHUDTips* m_pTips[kMaxTips] = {};
    int32_t m_nCount = 0;
    HUD_POSITION m_Offsets[kMaxTips];
    int32_t m_bValid = 0;
};

// The tooltip maker behind the tip creator CreateEquipCompareTip (which the
// tip hooks install): a built row that no one holds yet, as the other tip
// creators hand theirs out, or null.
IHUDTips* MakeEquipCompareTip(CSlotObject* object, int32_t equipSlot);
