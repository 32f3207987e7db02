/*
 * Keeps an unowned pointer to the stall service and answers from it whether the player's stall is
 * open; without a service the answer is no.
 */
#include "StallWindowService.h"

namespace {

IStallWindowService* g_pStallWindowService = nullptr;

constexpr int32_t kStallStateOpen = 2;

} // namespace

void SetStallWindowService(IStallWindowService* service)
{
    g_pStallWindowService = service;
}

IStallWindowService* GetStallWindowService()
{
    return g_pStallWindowService;
}

bool IsOwnStallOpen()
{
    return g_pStallWindowService && g_pStallWindowService->IsStallState(kStallStateOpen);
}
