/*
 * Completes newly constructed dialogs and panels, and finds top windows on the world screen. A
 * dialog goes through layout, screen and event wiring in that order; failure in either of the
 * first two destroys it, so the caller must not use the pointer after false. The show and toggle
 * helpers go through FindWorldDialog, which answers null when the manager, screen or name is
 * missing.
 */
#include "DialogFactory.h"

#include "ClientHUDBinding.h"
#include "HUDClient.h"
#include "HUDDialog.h"
#include "HUDFactoryMgr.h"
#include "HUDInterface.h"
#include "HUDPanel.h"
#include "HUDScreen.h"
#include "HUDWindowManager.h"
#include "UIStateHolder.h"

namespace {

void PrintLine(const char* format, const char* layout)
{
    if (ILTClient* client = GetHUDLTClient())
        client->PrintToConsole(format, layout ? layout : "");
}

CHUDScreen* WorldScreen()
{
    CHUDWindowManager* manager = PeekWindowManager();
    return manager ? manager->FindScreen(kScreenWorld) : nullptr;
}

} // namespace

namespace dialog_factory {

bool Finish(CHUDDialog* dialog, const char* layout, CHUDScreen* screen)
{
    if (!GetFactoryMgr()->LoadDialogLayout(dialog, layout)) {
        PrintLine("LoadUi %s failed", layout);
        delete dialog;
        return false;
    }
    // Until AddWindow succeeds the dialog still belongs to this function, so a null screen or a
    // refusal must delete it here.
    if (!screen || !screen->AddWindow(dialog)) {
        PrintLine("Add %s To Screen failed", layout);
        delete dialog;
        return false;
    }
    CHUDInterface* root = CHUDInterface::GetInstance();
    // The handlers are added after both failure exits, so they are never attached to a dialog that
    // is thrown away here.
    dialog->AddEventHandler(root->GetEventSink(), 103, [root](CHUDMessage* message) { root->OnDialogShown(message); });
    dialog->AddEventHandler(root->GetEventSink(), 104, [root](CHUDMessage* message) { root->OnDialogHidden(message); });
    uint8_t saveState = 0;
    if (dialog->GetProperties().GetBool("SaveState", saveState) && saveState)
        dialog->SetPositionStore(new CUIStateHolder(dialog));
    return true;
}

bool FinishPanel(CHUDPanel* panel, const char* layout, CHUDDialog* parent)
{
    if (!GetFactoryMgr()->LoadPanelLayout(panel, layout)) {
        // The panel is already the parent's child, so it is removed through the parent; a plain
        // delete would bypass it.
        parent->DeleteChild(panel);
        return false;
    }
    CHUDInterface* root = CHUDInterface::GetInstance();
    panel->AddEventHandler(root->GetEventSink(), 105, [root](CHUDMessage* message) { root->OnPanelShown(message); });
    panel->AddEventHandler(root->GetEventSink(), 106, [root](CHUDMessage* message) { root->OnPanelHidden(message); });
    return true;
}

} // namespace dialog_factory

CHUDDialog* LoadPlainDialog(const char* layout, CHUDScreen* screen)
{
    CHUDDialog* dialog = GetFactoryMgr()->LoadDialog(layout, nullptr);
    if (!dialog)
        return nullptr;
    if (!screen || !screen->AddWindow(dialog)) {
        delete dialog;
        return nullptr;
    }
    return dialog;
}

CHUDWindow* FindWorldDialog(const char* name)
{
    CHUDScreen* screen = WorldScreen();
    return screen && name ? screen->FindTopWindowByName(name) : nullptr;
}

bool ShowWorldDialog(const char* name, bool show)
{
    CHUDWindow* window = FindWorldDialog(name);
    if (!window)
        return false;
    window->Show(show);
    return true;
}

bool ToggleWorldDialog(const char* name)
{
    CHUDWindow* window = FindWorldDialog(name);
    if (!window)
        return false;
    window->Show(!window->IsVisible());
    // Visibility is read back after Show, so the answer is the window's reported state; false
    // means either hidden or not found.
    return window->IsVisible();
}
