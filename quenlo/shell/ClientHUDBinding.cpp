// The widget toolkit's seams bound to the client.
#include "ClientHUDBinding.h"

#include "ClientGuiHooks.h"
#include "ClientInterfaces.h"
#include "HUDClient.h"
#include "HUDLibrary.h"
#include "HUDScreen.h"
#include "HUDWindowManager.h"
#include "KyvClientShell.h"
#include "WindowHook.h"

namespace {

// Joins the widget toolkit to the client by two seams: a service object that forwards sounds, the
// main window handle and the dialog hooks, and the engine's interface pointers. The service object
// is a static passed by address, so it can be bound before the engine has supplied anything.
// BindHUDToEngine hands over the values the globals have at the moment of the call, so it belongs
// after the holders are filled. UnbindHUD undoes both bindings, and the two queries at the end
// read the active screen without creating a window manager.
class CClientHUDServices final : public IHUDClient {
public:
    void PlaySoundEx(int32_t soundId, int32_t option, int32_t volume, int32_t option2) override
    {
        // With no shell instance the sound is dropped and nothing is reported.
        if (CKyvClientShell* shell = CKyvClientShell::GetInstance())
            shell->GetSoundSamples().PlaySoundEx(soundId, option, volume, option2);
    }
    HWND GetMainWindowHandle() override { return MainWindowHandle(); }
    // The GUI root's hooks; without them every dialog may open.
    bool CanOpenDialog(CHUDDialog* dialog) override
    {
        const auto& hook = GetClientGuiHooks().canOpenDialog;
        return !hook || hook(dialog);
    }
    void OnDialogActivated(CHUDDialog* dialog) override
    {
        if (const auto& hook = GetClientGuiHooks().onDialogActivated)
            hook(dialog);
    }
};

CClientHUDServices g_ClientHUDServices;

// Asking builds no window manager.
CHUDScreen* ActiveScreen()
{
    CHUDWindowManager* manager = PeekWindowManager();
    return manager ? manager->GetActiveScreen() : nullptr;
}

} // namespace

IHUDClient* GetClientHUDServices()
{
    return &g_ClientHUDServices;
}

void BindHUDToClient()
{
    SetHUDClient(&g_ClientHUDServices);
}

void BindHUDToEngine()
{
    SetHUDEngine(g_pILTClient, g_pILTTexInterface, g_pILTDrawPrim);
}

void UnbindHUD()
{
    // The toolkit releases its textures through the engine: it goes first.
    ShutdownHUDLibrary();
    SetHUDEngine(nullptr, nullptr, nullptr);
    SetHUDClient(nullptr);
}

int32_t GetActiveScreenKey()
{
    CHUDScreen* screen = ActiveScreen();
    return screen ? screen->GetKey() : 0;
}

bool IsGameInputTakenByHUD()
{
    CHUDScreen* screen = ActiveScreen();
    // With no active screen the answer is false, so the game keeps its input.
    return screen && screen->IsInputBlocked();
}
