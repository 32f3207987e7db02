/*
 * Draws the loading screen from a second thread while a map loads, and switches to the loading and
 * world screens. The pre-loading event stores the map id, which lets ShouldStartThread answer
 * true; StartThread then runs ThreadMain until Stop or the destructor sets the stop event and
 * waits for the thread. The render lock keeps drawing and switching apart: DrawFrame holds it for
 * a whole frame, OnGameEvent while it prepares and changes the screen. The thread itself never
 * looks at m_bRunning, only at the stop event.
 */
#include "LevelLoadingCtrl.h"

#include "CameraMgr.h"
#include "ClientHUDBinding.h"
#include "ClientInterfaces.h"
#include "Datalayer.h"
#include "DlgLevelLoading.h"
#include "HUDScreen.h"
#include "HUDWindowManager.h"
#include "InlMsg.h"
#include "KyvClientShell.h"
#include "RouteFinder.h"
#include "ShellMessages.h"
#include "iltclient.h"
#include "iltdrawprim.h"
#include "iltmessage.h"

namespace {

CLevelLoadingCtrl* g_pLevelLoadingCtrl = nullptr;

// Render statuses whose frames are skipped: the partner sign-on's device
// is gone, or the device is lost (then the thread waits a little longer).
constexpr uint32_t kRenderStatusPartnerLost = 94;
constexpr uint32_t kRenderStatusDeviceLost = 95;
constexpr DWORD kFrameInterval = 100;

} // namespace

// The lock is looked up once and kept, so the destructor leaves the very section that was entered.
CRenderSection::CRenderSection() : m_pLock(GetRenderLock())
{
    if (m_pLock)
        EnterCriticalSection(m_pLock);
}

CRenderSection::~CRenderSection()
{
    if (m_pLock)
        LeaveCriticalSection(m_pLock);
}

CLevelLoadingCtrl* CLevelLoadingCtrl::GetInstance()
{
    // Made on first use, so a call after DestroyInstance makes a new controller; HasInstance asks
    // without making one.
    if (!g_pLevelLoadingCtrl)
        g_pLevelLoadingCtrl = new CLevelLoadingCtrl();
    return g_pLevelLoadingCtrl;
}

void CLevelLoadingCtrl::DestroyInstance()
{
    delete g_pLevelLoadingCtrl;
    g_pLevelLoadingCtrl = nullptr;
}

bool CLevelLoadingCtrl::HasInstance()
{
    return g_pLevelLoadingCtrl != nullptr;
}

CLevelLoadingCtrl::CLevelLoadingCtrl()
{
    // Manual reset: once set, the event stays set until StartThread resets it, so the thread
    // cannot miss it between two polls.
    m_hStopEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    Datalayer* events = Datalayer::GetInstance();
    for (uint32_t eventId : {INLMSG_WORLD_PRE_LOADING, INLMSG_WORLD_POST_LOADING, INLMSG_SWITCH_SCREEN_INTO_WORLD})
        events->Register(eventId, NewDatalayerCallback(this, &CLevelLoadingCtrl::OnGameEvent));
}

CLevelLoadingCtrl::~CLevelLoadingCtrl()
{
    // A thread left running would draw with a controller that is gone.
    if (m_bRunning) {
        SetEvent(m_hStopEvent);
        WaitForSingleObject(m_hThread, INFINITE);
    }
    if (m_hThread)
        CloseHandle(m_hThread);
    if (m_hStopEvent)
        CloseHandle(m_hStopEvent);
    if (Datalayer* events = Datalayer::FindInstance())
        for (uint32_t eventId : {INLMSG_WORLD_PRE_LOADING, INLMSG_WORLD_POST_LOADING, INLMSG_SWITCH_SCREEN_INTO_WORLD})
            events->Unregister(eventId, this);
}

void CLevelLoadingCtrl::SwitchScreen(int32_t key)
{
    CHUDWindowManager* manager = GetWindowManager();
    if (CHUDScreen* active = manager->GetActiveScreen()) {
        active->ClosePopups();
        active->CancelModalDialogs();
        active->SetActiveWindow(nullptr);
    }
    manager->SetActiveScreen(key);
}

uint32_t CLevelLoadingCtrl::OnGameEvent(uint32_t eventId, IMessageReader* reader)
{
    switch (eventId) {
    case INLMSG_WORLD_PRE_LOADING: {
        // Without a reader the map id is 0, which still counts as an announced map, since only
        // kNoMap (999) means none.
        m_nMapId = reader ? reader->ReadBits(32) : 0;
        {
            // A thread still drawing the loading screen must not see it
            // half laid out.
            CRenderSection section;
            if (g_pDlgLevelLoading)
                g_pDlgLevelLoading->Prepare(m_nMapId);
            SwitchScreen(kScreenLoading);
        }
        CShellRequest(INLMSG_WORLD_LOADING).ToServer(0);
        return 1;
    }
    case INLMSG_WORLD_POST_LOADING:
        return 1;
    case INLMSG_SWITCH_SCREEN_INTO_WORLD: {
        CRouteFinder::GetInstance()->ContinueRoute();
        {
            CRenderSection section;
            SwitchScreen(kScreenWorld);
        }
        CCameraMgr::GetInstance()->SetController(1, 3);
        return 1;
    }
    default:
        return 0;
    }
}

bool CLevelLoadingCtrl::ShouldStartThread() const
{
    return m_nMapId != kNoMap && !m_bRunning;
}

void CLevelLoadingCtrl::StartThread()
{
    if (m_bRunning)
        return;
    if (m_hThread) {
        CloseHandle(m_hThread);
        m_hThread = nullptr;
    }
    // The event is still set from the last Stop; without the reset a new thread would skip its
    // drawing loop.
    ResetEvent(m_hStopEvent);
    m_hThread = CreateThread(nullptr, 0, &CLevelLoadingCtrl::ThreadMain, this, 0, nullptr);
    // A failed CreateThread leaves this false, so a later call can try again and Stop does
    // nothing.
    m_bRunning = m_hThread != nullptr;
}

void CLevelLoadingCtrl::SetLoadingProgress(int32_t value)
{
    if (g_pDlgLevelLoading)
        g_pDlgLevelLoading->SetProgress(value);
}

void CLevelLoadingCtrl::Stop()
{
    if (!m_bRunning)
        return;
    CShellRequest(INLMSG_WORLD_POST_LOADING).ToServer(0);
    SetEvent(m_hStopEvent);
    // The thread needs the render lock for its last frame, so a caller that holds that lock would
    // wait here forever.
    WaitForSingleObject(m_hThread, INFINITE);
    CloseHandle(m_hThread);
    m_hThread = nullptr;
    m_bRunning = false;
}

DWORD CLevelLoadingCtrl::ThreadMain(LPVOID parameter)
{
    auto* self = static_cast<CLevelLoadingCtrl*>(parameter);
    // A timeout of 0 only polls. Each round takes the frame plus 100 ms, so at most about ten
    // frames are drawn a second, and Stop may have to wait out a sleep.
    while (WaitForSingleObject(self->m_hStopEvent, 0) != WAIT_OBJECT_0) {
        self->DrawFrame();
        Sleep(kFrameInterval);
    }
    // The main thread waits in Stop, so the dialog cannot go meanwhile.
    if (g_pDlgLevelLoading)
        g_pDlgLevelLoading->SetProgress(100);
    // One more frame after the loop, or the 100 just set would not be drawn by this thread.
    self->DrawFrame();
    return 0;
}

void CLevelLoadingCtrl::DrawFrame()
{
    CRenderSection section;
    if (!g_pLTClient)
        return;
    const uint32_t status = g_pLTClient->GetRenderStatus();
    if (status == kRenderStatusPartnerLost)
        return;
    if (status == kRenderStatusDeviceLost) {
        // Adds to the sleep in ThreadMain: 100 + 100 gives about 200 ms between tries while the
        // device is lost.
        Sleep(kFrameInterval);
        return;
    }
    g_pLTClient->ClearScreen(nullptr, CLEARSCREEN_SCREEN | CLEARSCREEN_RENDER, nullptr);
    g_pLTClient->Start3D();
    g_pLTClient->Begin2D();
    if (ILTDrawPrim* draw = g_pILTDrawPrim) {
        draw->SetPrimStateA(1);
        draw->SetPrimStateD(0);
        draw->SetPrimStateF(1);
        draw->SetPrimStateG(1);
        draw->SetPrimStateB(1);
        draw->SetPrimStateE(3);
        draw->SetPrimStateC(3);
        draw->SetPrimStateI(0);
    }
    GetWindowManager()->Render();
    g_pLTClient->End2D();
    g_pLTClient->End3D(1);
    g_pLTClient->FlipScreen(0);
    // Relaxed order is enough, since no other data is published through this count.
    m_nFramesDrawn.fetch_add(1, std::memory_order_relaxed);
}
