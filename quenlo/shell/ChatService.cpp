/*
 * Holds one service pointer that the setter replaces and the getter returns.
 */
#include "ChatService.h"

namespace {

IChatService* g_pChatService = nullptr;

} // namespace

void SetChatService(IChatService* service)
{
    g_pChatService = service;
}

IChatService* GetChatService()
{
    return g_pChatService;
}
