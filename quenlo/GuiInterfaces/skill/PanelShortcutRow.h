// One row of the shortcut bar: the twelve slot controls with the ids 30000
// to 30011. The row gives its slots the bar's slot kind and hands their
// right-clicks and drags to the bar.
#pragma once

#include <cstdint>

#include "HUDPanel.h"

class CHUDDialog;
class CHUDSlot;

class PanelShortcutRow : public CHUDPanel {
public:
    static constexpr int32_t kSlots = 12;
    static constexpr int32_t kFirstSlotId = 30000;

    explicit PanelShortcutRow(CHUDDialog* parent);
    // A missing slot fails the row without a log line.
    int OnInitPanel() override;
    // The row keeps the panel's draw, which does nothing while hidden.
    bool DrawsNothingWhileHidden() const override;

    CHUDSlot* GetSlot(int32_t index) const;

private:
    CHUDSlot* m_pSlots[kSlots] = {};
};
