/*
 * Routes input, frame updates and drawing to the HUD's screens through one manager that is built
 * on first use. Input and drawing go to the active screen alone, while updates, device events and
 * window searches cover the whole list. RunModal stores a drag message and pumps the system until
 * that pointer is cleared. Meanwhile the button handlers ask InDragLoop first and keep clicks from
 * the windows, and StopDrag, reached from a finished click, Escape or a screen change, ends the
 * loop.
 */
#include "HUDWindowManager.h"

#include <cstdlib>

#include "HUDAtUnload.h"
#include "HUDDrawBatcher.h"
#include "HUDInput.h"
#include "HUDMessage.h"
#include "HUDScreen.h"
#include "HUDSystem.h"
#include "HUDWindow.h"

namespace {

CHUDWindowManager* g_pWindowManager = nullptr;

void DestroyAtExit()
{
    DestroyWindowManager();
}

} // namespace

CHUDWindowManager* GetWindowManager()
{
    if (!g_pWindowManager) {
        // A local static is constructed once, so a manager destroyed and later built again does
        // not hand DestroyAtExit over a second time.
        static const CHUDAtUnload teardown(DestroyAtExit);
        g_pWindowManager = new CHUDWindowManager;
    }
    return g_pWindowManager;
}

CHUDWindowManager* PeekWindowManager()
{
    return g_pWindowManager;
}

void DestroyWindowManager()
{
    CHUDWindowManager* manager = g_pWindowManager;
    if (!manager)
        return;
    // Screens go while the global still names this manager: a screen's destructor that calls
    // GetWindowManager gets it back instead of building a new one.
    manager->DeleteAllScreens();
    g_pWindowManager = nullptr;
    delete manager;
}

CHUDWindowManager::~CHUDWindowManager()
{
    DeleteAllScreens();
}

int CHUDWindowManager::AddScreen(CHUDScreen* screen)
{
    // Ownership passes only when 1 is returned; on 0 (a null screen or a key already present) the
    // caller still holds the screen. Unique keys let FindScreen stop at its first match.
    if (!screen || FindScreen(screen->GetKey()))
        return 0;
    m_Screens.push_back(screen);
    if (!m_pActiveScreen)
        m_pActiveScreen = screen;
    return 1;
}

CHUDScreen* CHUDWindowManager::FindScreen(int32_t key) const
{
    for (CHUDScreen* screen : m_Screens)
        if (screen->GetKey() == key)
            return screen;
    return nullptr;
}

CHUDScreen* CHUDWindowManager::SetActiveScreen(int32_t key)
{
    CHUDScreen* screen = FindScreen(key);
    if (!screen)
        return nullptr;
    // Clearing the drag makes a running RunModal leave its loop. An unknown key returned earlier,
    // so it leaves both the drag and the active screen alone.
    StopDrag();
    m_pActiveScreen = screen;
    return screen;
}

int CHUDWindowManager::CreateAllDialogs()
{
    int result = 1;
    // Going by index and rereading the size keeps the loop valid if CreateDialogs adds a screen,
    // which then gets its turn too. One failure makes the result 0 but does not stop the others.
    for (size_t index = 0; index < m_Screens.size(); ++index)
        if (!m_Screens[index]->CreateDialogs())
            result = 0;
    return result;
}

void CHUDWindowManager::DeleteAllScreens()
{
    // Nothing reaches a screen that is going: the list and the active screen
    // are cleared before any is deleted.
    std::vector<CHUDScreen*> screens;
    screens.swap(m_Screens);
    m_pActiveScreen = nullptr;
    StopDrag();
    for (CHUDScreen* screen : screens)
        delete screen;
}

CHUDWindow* CHUDWindowManager::FindWindowByName(const char* name) const
{
    // Inactive screens are searched too, and the earliest added screen with a match wins.
    for (CHUDScreen* screen : m_Screens)
        if (CHUDWindow* window = screen->FindTopWindowByName(name))
            return window;
    return nullptr;
}

CHUDWindow* CHUDWindowManager::FindWindowByID(int32_t id) const
{
    // An id of -1 finds nothing, even if windows carry it.
    if (id == -1)
        return nullptr;
    for (CHUDScreen* screen : m_Screens)
        if (CHUDWindow* window = screen->FindTopWindowByID(id))
            return window;
    return nullptr;
}

int CHUDWindowManager::SetCapture(CHUDWindow* window)
{
    // Capture is never taken over: while a window holds it, a second request gets 0 until
    // ReleaseCapture. It lives in the active screen, so a screen change also changes what
    // GetCapture reports.
    if (!m_pActiveScreen || m_pActiveScreen->GetCaptureWindow())
        return 0;
    m_pActiveScreen->SetCaptureWindow(window);
    return 1;
}

void CHUDWindowManager::ReleaseCapture()
{
    if (m_pActiveScreen)
        m_pActiveScreen->SetCaptureWindow(nullptr);
}

CHUDWindow* CHUDWindowManager::GetCapture() const
{
    return m_pActiveScreen ? m_pActiveScreen->GetCaptureWindow() : nullptr;
}

void CHUDWindowManager::SetDragData(const HUDDragIcon& icon)
{
    m_DragIcon = icon;
    m_bDragIconShown = 1;
}

void CHUDWindowManager::StopDrag()
{
    m_bDragIconShown = 0;
    // The null pointer is what ends RunModal. The message object is not deleted here.
    m_pDragMessage = nullptr;
}

void CHUDWindowManager::EndDrag()
{
    StopDrag();
}

bool CHUDWindowManager::InDragLoop() const
{
    // Narrower than IsInDragLoop: while the active screen has a modal this is false, so clicks
    // reach its windows although RunModal keeps looping.
    return m_pDragMessage && m_pActiveScreen && !m_pActiveScreen->HasModal();
}

int CHUDWindowManager::RunModal(CHUDDragMessage* message)
{
    // A null message skips the loop and returns 1. Otherwise the call blocks until a handler
    // clears the pointer, or until KeepRunning gives 0, which ends the drag and is returned.
    m_pDragMessage = message;
    if (m_pActiveScreen)
        m_pActiveScreen->ClearHover();
    CHUDSystem* system = GetHUDSystem();
    system->BeginModalLoop();
    int running = 1;
    while (m_pDragMessage) {
        running = system->KeepRunning();
        if (!running)
            StopDrag();
    }
    return running;
}

void CHUDWindowManager::Update()
{
    for (size_t index = 0; index < m_Screens.size(); ++index)
        m_Screens[index]->Update();
}

void CHUDWindowManager::Render()
{
    if (!m_pActiveScreen)
        return;
    const HUD_SIZE size = GetHUDSystem()->GetScreenSize();
    CHUDRenderMessage message(HUD_POSITION(0, 0), HUD_RECT(0, 0, size.width, size.height), 0);
    m_pActiveScreen->Render(&message);
    // The icon is batched after the screen's own drawing and before the flush, so it goes out last
    // in the same frame.
    if (m_bDragIconShown)
        DrawDragIcon(GetHUDCursorPos());
    CHUDDrawBatcher* batcher = GetDrawBatcher();
    batcher->Flush();
    batcher->SetDepth(1.0f);
}

void CHUDWindowManager::DrawDragIcon(const HUD_POSITION& position)
{
    HUDTexturedQuad quad;
    // The cursor position is used as the quad's x and y unchanged, with no offset for the icon's
    // size.
    quad.x = position.x;
    quad.y = position.y;
    quad.width = m_DragIcon.width;
    quad.height = m_DragIcon.height;
    quad.u = m_DragIcon.u;
    quad.v = m_DragIcon.v;
    quad.uExtent = m_DragIcon.uExtent;
    quad.vExtent = m_DragIcon.vExtent;
    quad.color = 0xFFFFFFFF;
    CHUDDrawBatcher* batcher = GetDrawBatcher();
    batcher->SetTexture(m_DragIcon.texture);
    batcher->AddTexturedQuads(&quad, 1);
}

void CHUDWindowManager::OnDeviceLost()
{
    for (CHUDScreen* screen : m_Screens)
        screen->OnDeviceLost();
}

void CHUDWindowManager::OnDeviceReset()
{
    // The device's resources came back: images that failed may load now.
    GetHUDSystem()->OnResourcesChanged();
    for (CHUDScreen* screen : m_Screens)
        screen->OnDeviceReset();
}

int CHUDWindowManager::OnLButtonDown(const HUD_POSITION& cursor)
{
    if (!m_pActiveScreen)
        return 0;
    if (InDragLoop()) {
        HUD_POSITION ignored;
        CHUDWindow* window = m_pActiveScreen->WindowFromPoint(cursor, ignored);
        // Drop may end this drag or start another. Comparing with the copy keeps Finish from being
        // called on a message that is no longer current. A Finish that returns 0 keeps the drag
        // going, yet the click still counts as handled.
        CHUDDragMessage* drag = m_pDragMessage;
        if (drag->CanDrop(window))
            drag->Drop(window);
        if (m_pDragMessage == drag && drag->Finish(kMouseLDown, window))
            StopDrag();
        return 1;
    }
    CHUDMouseMessage message(kMouseLDown, cursor);
    return m_pActiveScreen->OnLButtonDown(&message);
}

int CHUDWindowManager::OnRButtonDown(const HUD_POSITION& cursor)
{
    if (!m_pActiveScreen)
        return 0;
    if (InDragLoop()) {
        // No window is passed and Drop is not called, so a right click can finish the drag but not
        // drop anything.
        if (m_pDragMessage->Finish(kMouseRDown, nullptr))
            StopDrag();
        SetInputSwallow(2, 0, 1);
        return 1;
    }
    CHUDMouseMessage message(kMouseRDown, cursor);
    return m_pActiveScreen->OnRButtonDown(&message);
}

int CHUDWindowManager::OnLButtonUp(const HUD_POSITION& cursor)
{
    if (!m_pActiveScreen)
        return 0;
    // The press went to the drag message, so the release is held back as well; a window would
    // otherwise get an up without its down.
    if (InDragLoop())
        return 1;
    CHUDMouseMessage message(kMouseLUp, cursor);
    return m_pActiveScreen->OnLButtonUp(&message);
}

int CHUDWindowManager::OnRButtonUp(const HUD_POSITION& cursor)
{
    if (!m_pActiveScreen)
        return 0;
    if (InDragLoop())
        return 1;
    CHUDMouseMessage message(kMouseRUp, cursor);
    return m_pActiveScreen->OnRButtonUp(&message);
}

int CHUDWindowManager::OnMouseMove(const HUD_POSITION& cursor)
{
    if (!m_pActiveScreen)
        return 0;
    // Moves, like the wheel, reach the screen during a drag too.
    CHUDMouseMessage message(kMouseMove, cursor);
    return m_pActiveScreen->OnMouseMove(&message);
}

int CHUDWindowManager::OnMouseWheel(int32_t delta, const HUD_POSITION& cursor)
{
    if (!m_pActiveScreen)
        return 0;
    CHUDMouseMessage message(kMouseWheel, cursor, delta);
    return m_pActiveScreen->OnMouseWheel(&message);
}

int CHUDWindowManager::OnLButtonDblClk(const HUD_POSITION& cursor)
{
    if (!m_pActiveScreen)
        return 0;
    if (InDragLoop())
        return 1;
    CHUDMouseMessage message(kMouseLDblClk, cursor);
    return m_pActiveScreen->OnLButtonDblClk(&message);
}

int CHUDWindowManager::OnRButtonDblClk(const HUD_POSITION&)
{
    if (!m_pActiveScreen)
        return 0;
    if (InDragLoop())
        return 1;
    // The screen has no right double-click handler.
    return 0;
}

int CHUDWindowManager::OnKeyDown(int32_t virtualKey)
{
    if (!m_pActiveScreen)
        return 0;
    // 27 is the Escape key. It ends the drag without asking Finish; other keys go on to the
    // screen.
    if (InDragLoop() && virtualKey == 27) {
        StopDrag();
        return 1;
    }
    CHUDKeyMessage message(virtualKey, 0);
    return m_pActiveScreen->OnKeyDown(&message);
}

int CHUDWindowManager::OnKeyUp(int32_t virtualKey)
{
    if (!m_pActiveScreen)
        return 0;
    CHUDKeyMessage message(virtualKey, 0);
    return m_pActiveScreen->OnKeyUp(&message);
}

int CHUDWindowManager::OnChar(char16_t character)
{
    if (!m_pActiveScreen)
        return 0;
    CHUDKeyMessage message(0, character);
    return m_pActiveScreen->OnChar(&message);
}

void CHUDWindowManager::ForgetWindow(CHUDWindow* window)
{
    for (CHUDScreen* screen : m_Screens)
        screen->ForgetWindow(window);
}
