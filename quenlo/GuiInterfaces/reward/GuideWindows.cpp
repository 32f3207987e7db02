/*
 * Installs and removes the hook that finds a choice's item, reading the page pointer afresh at
 * each call.
 */
#include "GuideWindows.h"

#include "GuiServices.h"
#include "PnlActivityReward.h"

void BindGuideWindows()
{
    GetGuiServiceHooks().getActivityRewardItem = [](int32_t choice) -> const ItemTemplate* {
        return g_pPnlActivityReward ? g_pPnlActivityReward->GetChoiceItem(choice) : nullptr;
    };
}

void UnbindGuideWindows()
{
    GetGuiServiceHooks().getActivityRewardItem = nullptr;
}
