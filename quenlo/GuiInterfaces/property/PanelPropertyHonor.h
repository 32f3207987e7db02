// The property window's honour tab: kills and honour today, yesterday, this
// week and last week, last week's rank, the total kills and the honour that
// can still be spent, as the server last reported them. Reads only.
#pragma once

#include <cstdint>

#include "HUDPanel.h"

class CHUDDialog;
class CHUDLabel;
class IMessageReader;

class PanelPropertyHonor : public CHUDPanel {
public:
    // The labels the glory block fills, in the block's order.
    static constexpr int32_t kFigureCount = 11;

    explicit PanelPropertyHonor(CHUDDialog* parent);
    ~PanelPropertyHonor() override;
    int OnInitPanel() override;

    void Refresh();
    CHUDLabel* GetFigureLabel(int32_t i) const { return i >= 0 && i < kFigureCount ? m_pLblFigures[i] : nullptr; }

private:
    uint32_t OnEvent(uint32_t eventId, IMessageReader* reader);

    CHUDLabel* m_pLblFigures[kFigureCount] = {};
    CHUDLabel* m_pLblTopTitle = nullptr;
    CHUDLabel* m_pLblTitle = nullptr;
    CHUDWindow* m_pPic = nullptr;
};
