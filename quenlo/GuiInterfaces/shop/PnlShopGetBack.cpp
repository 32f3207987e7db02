/*
 * Builds twelve buy-back entries at the places of named frames in the panel's layout and passes
 * each one the container position it has to show. OnInitPanel must succeed first; later calls only
 * look entries up by index.
 */
#include "PnlShopGetBack.h"

#include <cstdio>

#include "DialogFactory.h"
#include "PnlShopGetBackItem.h"

PnlShopGetBack::PnlShopGetBack(CHUDContainer* parent) : CHUDPanel(parent)
{
    ClaimWindowGlobal(g_pPnlShopGetBack, this);
}

PnlShopGetBack::~PnlShopGetBack()
{
    // A newer panel may have claimed the global since, and its pointer must survive this one's
    // end.
    if (g_pPnlShopGetBack == this)
        g_pPnlShopGetBack = nullptr;
}

int PnlShopGetBack::OnInitPanel()
{
    for (int32_t i = 0; i < kEntryCount; ++i) {
        char name[64];
        std::snprintf(name, sizeof(name), "DlgDlgNPCShop_GetBack_FrmGetBackGB_%d", int(i));
        CHUDWindow* frame = FindChildByName(name);
        if (!frame)
            return 0;
        m_pEntries[i] = PnlShopGetBackItem::CreateIn(this, frame);
        if (!m_pEntries[i])
            return 0;
    }
    return 1;
}

void PnlShopGetBack::ShowBuyBack(uint32_t container, int32_t i, uint32_t position)
{
    if (container != 24 || i < 0 || i >= kEntryCount || !m_pEntries[i])
        return;
    m_pEntries[i]->ShowItem(container, position);
}

PnlShopGetBackItem* PnlShopGetBack::GetEntry(int32_t i) const
{
    return i >= 0 && i < kEntryCount ? m_pEntries[i] : nullptr;
}
