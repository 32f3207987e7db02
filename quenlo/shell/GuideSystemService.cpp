/*
 * Keeps the installed guide service in one borrowed pointer and passes start-up and game events on
 * to it, answering false or 0 while there is none.
 */
#include "GuideSystemService.h"

#include "KyvClientShell.h"

namespace {

IGuideSystemService* g_pGuideSystemService = nullptr;

} // namespace

void SetGuideSystemService(IGuideSystemService* service)
{
    g_pGuideSystemService = service;
}

IGuideSystemService* GetGuideSystemService()
{
    return g_pGuideSystemService;
}

bool InitGuideSystem()
{
    // Constructed before the null test, so the step object also exists when the start fails.
    CTimedStep step("InitGuideSystem");
    if (!g_pGuideSystemService)
        return false;
    g_pGuideSystemService->Init();
    return true;
}

int32_t FireGuideEvent(int32_t kind, int32_t param, const char* text)
{
    return g_pGuideSystemService ? g_pGuideSystemService->FireEvent(kind, param, text) : 0;
}
