// The NPC shop's buy-back tab: twelve buy-back entries, newest first.
#pragma once

#include <cstdint>

#include "HUDPanel.h"

class PnlShopGetBackItem;

class PnlShopGetBack;
inline PnlShopGetBack* g_pPnlShopGetBack = nullptr;

class PnlShopGetBack : public CHUDPanel {
public:
    static constexpr int32_t kEntryCount = 12;

    explicit PnlShopGetBack(CHUDContainer* parent);
    ~PnlShopGetBack() override;
    int OnInitPanel() override;

    // Entry i (0-11) shows container 24 at the position; other containers
    // and entries are ignored.
    void ShowBuyBack(uint32_t container, int32_t i, uint32_t position);
    PnlShopGetBackItem* GetEntry(int32_t i) const;

private:
    PnlShopGetBackItem* m_pEntries[kEntryCount] = {};
};
