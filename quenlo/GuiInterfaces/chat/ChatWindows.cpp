/*
 * Connects the client shell and the item slots to the chat windows. One static service object
 * forwards the shell's calls to the CChatMgr singleton or the system prompt window, and the
 * lambdas set in GuiServiceHooks find the window that takes an item link. BindChatWindows installs
 * both and UnbindChatWindows takes them out. No window pointer is kept here: a call looks its
 * window up when it runs, so binding may come before the windows exist.
 */
#include "ChatWindows.h"

#include "ChatMgr.h"
#include "ChatService.h"
#include "DlgBugleInput.h"
#include "DlgChatInput.h"
#include "DlgChatP2P.h"
#include "DlgSystemPrompt.h"
#include "GuiServices.h"

namespace {

class CChatService final : public IChatService {
public:
    bool IsInputOpen() override { return CChatMgr::GetInstance()->IsInputOpen(); }
    void OpenInput() override { CChatMgr::GetInstance()->OpenInput(); }
    void SendEscape() override { CChatMgr::GetInstance()->SendEscape(); }
    void ReplyToPrivatePartner() override { CChatMgr::GetInstance()->ReplyToPrivatePartner(); }
    void SetWhisperTarget(const char* name, bool useLast) override
    {
        CChatMgr::GetInstance()->SetWhisperTarget(name, useLast);
    }
    void SaveViewSettings() override { CChatMgr::GetInstance()->SaveSettings(); }
    // The manager outlives the module's event bus and windows: at the shell's
    // end it lets go of both, so a load that follows registers again.
    void Shutdown() override { CChatMgr::GetInstance()->Reset(); }
    void AddSystemPromptText(const char* text, int32_t colour) override
    {
        // Text is dropped while the window does not exist. The cast keeps the colour's bits:
        // -65536 arrives as 0xFFFF0000.
        if (g_pDlgSystemPrompt)
            g_pDlgSystemPrompt->AddTextA(text, uint32_t(colour));
    }
};

CChatService g_ChatService;

} // namespace

void BindChatWindows()
{
    SetChatService(&g_ChatService);
    GuiServiceHooks& hooks = GetGuiServiceHooks();
    hooks.isBugleInputVisible = [] { return g_pDlgBugleInput && g_pDlgBugleInput->IsVisible(); };
    hooks.bugleInsertSlotLink = [](CSlotObject* object) {
        return g_pDlgBugleInput ? g_pDlgBugleInput->InsertItemLink(object) : 0;
    };
    hooks.getActiveChatP2P = []() -> CHUDWindow* { return GetActiveChatP2P(); };
    // The slots hold the chat as a plain CHUDWindow, so the cast checks it: null or another kind
    // of window inserts nothing and gives 0.
    hooks.chatP2PInsertSlotLink = [](CHUDWindow* window, CSlotObject* object) {
        DlgChatP2P* chat = dynamic_cast<DlgChatP2P*>(window);
        return chat ? chat->InsertItemLink(object) : 0;
    };
    hooks.chatInputInsertSlotLink = [](CSlotObject* object) {
        DlgChatInput* input = CChatMgr::GetInstance()->GetInputDialog();
        return input ? input->InsertItem(object) : 0;
    };
}

void UnbindChatWindows()
{
    // Clears the service only while it is still this one, so a service installed later stays.
    if (GetChatService() == &g_ChatService)
        SetChatService(nullptr);
    GuiServiceHooks& hooks = GetGuiServiceHooks();
    hooks.isBugleInputVisible = nullptr;
    hooks.bugleInsertSlotLink = nullptr;
    hooks.getActiveChatP2P = nullptr;
    hooks.chatP2PInsertSlotLink = nullptr;
    hooks.chatInputInsertSlotLink = nullptr;
}
