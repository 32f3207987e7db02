/*
 * Installs a stateless adapter through which the client shell asks whether the trade dialog is
 * visible and has its finish request sent; unbinding clears the service only while this adapter is
 * still the installed one.
 */
#include "TradeWindows.h"

#include "DlgP2PTrade.h"
#include "TradeWindowService.h"

namespace {

class CTradeWindowService final : public ITradeWindowService {
public:
    bool IsTradeWindowShown() override { return g_pDlgP2PTrade && g_pDlgP2PTrade->IsVisible(); }
    void FinishTrade() override { DlgP2PTrade::SendTradeFinish(); }
};

CTradeWindowService g_TradeWindowService;

} // namespace

void BindTradeWindows()
{
    SetTradeWindowService(&g_TradeWindowService);
}

void UnbindTradeWindows()
{
    if (GetTradeWindowService() == &g_TradeWindowService)
        SetTradeWindowService(nullptr);
}
