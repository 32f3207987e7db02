/*
 * Stores a single service pointer without taking ownership, so the installer must clear it before
 * the object dies.
 */
#include "TradeWindowService.h"

namespace {

ITradeWindowService* g_pTradeWindowService = nullptr;

} // namespace

void SetTradeWindowService(ITradeWindowService* service)
{
    g_pTradeWindowService = service;
}

ITradeWindowService* GetTradeWindowService()
{
    return g_pTradeWindowService;
}
