// Planted: the modal loops run the engine's frame pass until the player
// answers or lets go; the box check derives every wait from them.
#include "HUDPlanted.h"

int CHUDSystem::KeepRunning()
{
    return m_pClient && !m_pClient->IsShutdownRequested();
}

int CHUDDialog::ShowModal()
{
    m_bModalLoop = true;
    Show(true);
    CHUDSystem* system = GetHUDSystem();
    while (m_bModalLoop) {
        if (!system->KeepRunning())
            break;
    }
    return m_Result;
}

void CHUDDialog::EndModal(int32_t result)
{
    m_Result = result;
    m_bModalLoop = false;
}

int32_t CHUDMessageBox::Show(const std::u16string&, const std::u16string&, int32_t flags)
{
    CHUDMessageBox* box = new CHUDMessageBox;
    const int32_t result = box->ShowModal();
    delete box;
    return result ? result : (flags & kHUDMessageBoxCancel ? kHUDMessageBoxCancel : kHUDMessageBoxNo);
}

int CHUDWindowManager::RunModal(CHUDDragMessage* message)
{
    m_pDragMessage = message;
    int running = 1;
    while (m_pDragMessage) {
        running = GetHUDSystem()->KeepRunning();
        if (!running)
            StopDrag();
    }
    return running;
}

// clean: one frame, no loop: no wait.
void RunOneFrame()
{
    GetHUDSystem()->KeepRunning();
}
