// The client shell's frame: the update, the render under the render lock,
// the 2-D phase, the lost device and the full-screen effect list.
#include "CameraMgr.h"
#include "HUDWindow.h"
#include "KeyInput.h"
#include "KyvClientShell.h"

#include "DebugLineList.h"
#include "MapWindowService.h"
#include "MouseInput.h"
#include "SpecialFXService.h"

#include <algorithm>

#include "ClientGuiHooks.h"
#include "ClientFXService.h"
#include "ClientHUDBinding.h"
#include "ClientInterfaces.h"
#include "ClientUtilities.h"
#include "ConsoleCommands.h"
#include "GameStatusManage.h"
#include "GuideSystemService.h"
#include "HUDDrawBatcher.h"
#include "HUDRes.h"
#include "HUDSystem.h"
#include "HUDWindowManager.h"
#include "KyvTime.h"
#include "WindowHook.h"
#include "d3d9.h"
#include "LoginScreenFunctions.h"
#include "PartnerLogin.h"
#include "PlayerController.h"
#include "WalkMapTool.h"
#include "WorldHUDService.h"
#include "iltclient.h"
#include "iltdrawprim.h"
#include "iltmodel.h"
#include "ilttexinterface.h"

using quenlo::CAStarTools;

namespace {

// Runs one client frame: Update advances timers, the player controller, input, cameras and
// windows, then calls Render, which draws the 3-D scene and hands the 2-D phase to RenderHUD. A
// lost device is handled across two frames: Render only sets m_bDeviceLost, and the next Update
// calls OnDeviceLost to release and rebuild the resources. While the window is hidden, Render is
// not called and Update itself advances effects and sound. The full-screen effect ids sit in a
// sorted list whose front entry picks the camera path in Render.
constexpr uint32_t kRenderStatusPartnerLost = 94;
constexpr uint32_t kRenderStatusDeviceLost = 95;
constexpr uint32_t kWmActivateApp = 0x1C;

// Holds the render lock for a frame.
class CRenderLockGuard {
public:
    // The pointer is kept so the destructor unlocks the same section that was locked. With no
    // render lock, both steps do nothing. Copying is deleted because a second guard would unlock
    // the section twice.
    CRenderLockGuard() : m_pLock(GetRenderLock())
    {
        if (m_pLock)
            Lock(m_pLock);
    }
    ~CRenderLockGuard()
    {
        if (m_pLock)
            Unlock(m_pLock);
    }
    CRenderLockGuard(const CRenderLockGuard&) = delete;
    CRenderLockGuard& operator=(const CRenderLockGuard&) = delete;

private:
    CRITICAL_SECTION* m_pLock;
};

// The quad's texture coordinates moved inwards by half a texel.
void SetHalfTexelUV(LT_POLYGT4& quad, HTEXTURE texture, float u, float v, float width, float height)
{
    // The inset stays zero when the texture's size can't be read or is zero, so the coordinates
    // are then used as given. For a 256-texel width du is 0.5 / 256, about 0.00195, and u = 0 with
    // width = 1 runs from 0.00195 to 0.99805.
    float du = 0.0f, dv = 0.0f;
    uint32_t w = 0, h = 0;
    if (g_pILTTexInterface && g_pILTTexInterface->GetTextureDims(texture, &w, &h) == LT_OK && w && h) {
        du = 0.5f / float(w);
        dv = 0.5f / float(h);
        // A negative width mirrors the quad. Flipping du keeps the inset pointing inwards: u = 1
        // with width = -1 runs from 0.99805 to 0.00195, not past the edges. The height works the
        // same way.
        if (width < 0.0f)
            du = -du;
        if (height < 0.0f)
            dv = -dv;
    }
    quad.verts[0].u = u + du;
    quad.verts[0].v = v + dv;
    quad.verts[1].u = u + width - du;
    quad.verts[1].v = v + dv;
    quad.verts[2].u = u + width - du;
    quad.verts[2].v = v + height - dv;
    quad.verts[3].u = u + du;
    quad.verts[3].v = v + height - dv;
}

// The composed texture of the player's model in a 256 x 256 quad at the top
// left ("ShowComposeTex").
void DrawComposedTexture(HOBJECT player)
{
    if (!IsShowComposeTexOn() || !player || !g_pLTModelClient || !g_pILTDrawPrim)
        return;
    HTEXTURE texture = nullptr;
    if (g_pLTModelClient->GetModelTexture(player, 0, &texture) != LT_OK || !texture)
        return;
    LT_POLYGT4 quad{};
    const float size = 256.0f;
    const float corners[4][2] = {{0.0f, 0.0f}, {size, 0.0f}, {size, size}, {0.0f, size}};
    for (int i = 0; i < 4; ++i) {
        quad.verts[i].x = corners[i][0];
        quad.verts[i].y = corners[i][1];
        quad.verts[i].rgba = 0xFFFFFFFFu;
    }
    SetHalfTexelUV(quad, texture, 0.0f, 0.0f, 1.0f, 1.0f);
    g_pILTDrawPrim->SetTexture(texture);
    g_pILTDrawPrim->DrawPrimListB(&quad, 1);
    // The handle came from GetModelTexture above and is released once the quad has been drawn. The
    // early returns leave before a texture is held.
    if (g_pILTTexInterface)
        g_pILTTexInterface->ReleaseTexture(texture);
}

} // namespace

void CKyvClientShell::Update()
{
    // Order matters in the steps below: the controller takes this frame's input before the cameras
    // are updated from its object, and input flags are cleared only after the windows and Render
    // have had the chance to read them.
    if (CTimerList* timers = CTimerList::GetInstance())
        timers->Update();
    CPlayerController* controller = CPlayerController::GetInstance();
    // OnExitWorld binds a null object, so this check picks up the client object again in the next
    // world. It retries each frame until there is one.
    if (!controller->GetObject() && g_pLTClient)
        controller->BindObject(g_pLTClient->GetClientObject());
    if (m_bFirstUpdate) {
        m_bFirstUpdate = false;
        if (g_pGameStatusSpec)
            controller->SetPlayerModelVisible(g_pGameStatusSpec->IsOfflineMode() == 1);
    }
    // OnExitWorld sets m_bFirstWorldFrame again, so the camera distance is adjusted once after
    // each world entry.
    if (m_bInWorld && m_bFirstWorldFrame) {
        m_bFirstWorldFrame = 0;
        AdjustCameraDist();
    }
    controller->Update();
    if (IsGameInputOn()) {
        UpdateMouseLook();
        controller->UpdateMoveInput();
        if (IMapWindowService* maps = GetMapWindowService())
            maps->UpdateSelf();
        if (IWorldHUDService* hud = GetWorldHUDService())
            hud->UpdateBubbles();
    }
    CCameraMgr::GetInstance()->UpdateCameras(controller->GetObject());
    // Render makes these same two calls when the window is visible. Keeping them under this
    // condition stops effects from advancing twice in one frame.
    if (!m_bWindowVisible) {
        GetSpecialFXService()->Update();
        if (IClientFXService* effects = GetClientFXService())
            effects->UpdateWorldFX(m_bActive != 0);
    }
    // The flag was set by Render in an earlier frame. Rebuilding here happens after that call's
    // lock guard is gone, and the rest of this frame, Render included, is skipped.
    if (m_bDeviceLost) {
        OnDeviceLost();
        Sleep(100);
        return;
    }
    GetWindowManager()->Update();
    if (IGuideSystemService* guides = GetGuideSystemService())
        guides->Update();
    if (!m_bWindowVisible) {
        if (g_pAudioManager)
            g_pAudioManager->Update();
        // A hidden window needs no drawing, so the loop is held to roughly three updates a second.
        Sleep(300);
    } else if (Render() != 0 && g_pLTClient) {
        g_pLTClient->DebugPrint("Error in Render()\n");
        g_pLTClient->Shutdown();
    }
    ClearFrameInputFlags();
    GetHUDRes()->PurgeFontsPeriodic();
    GetHUDSystem()->ReleaseIdleTexts();
}

uint32_t CKyvClientShell::Render()
{
    // The guard covers the whole function, so each return below gives the lock back. A frame that
    // is skipped returns 0, which Update does not take as an error; otherwise the result is that
    // of the flip.
    CRenderLockGuard guard;
    if (!g_pLTClient)
        return 0;
    const uint32_t status = g_pLTClient->GetRenderStatus();
    if (status == kRenderStatusPartnerLost) {
        // The table and its entry are checked separately, since the table can be there without
        // this function being set.
        if (g_pQothLoginInterfaceTable && g_pQothLoginInterfaceTable->OnDeviceLost)
            g_pQothLoginInterfaceTable->OnDeviceLost();
        return 0;
    }
    if (status == kRenderStatusDeviceLost) {
        // Only the flag is set here; the release and rebuild wait for the next Update.
        m_bDeviceLost = 1;
        return 0;
    }
    const float frameTime = g_pLTClient->GetFrameTime();
    g_pLTClient->ClearScreen(nullptr, CLEARSCREEN_SCREEN | CLEARSCREEN_RENDER, &m_ClearColour);
    GetSpecialFXService()->Update();
    if (IClientFXService* effects = GetClientFXService())
        effects->UpdateWorldFX(m_bActive != 0);
    if (g_pLTClient->Start3D() != LT_OK) {
        g_pLTClient->DebugPrint("Error in Start3D()\n");
        g_pLTClient->Shutdown();
    }
    const bool videoPlaying = CVideoPlayer::GetInstance()->IsPlaying();
    if (g_pAudioManager)
        g_pAudioManager->Update();
    // While a video plays, the scene, overlay and HUD are left out, but the frame is still opened,
    // closed and flipped and sound still advances.
    if (!videoPlaying) {
        if (IsRenderAStarOn())
            CAStarTools::GetInstance().Update();
        // The active screen decides: the big map covers the scene; the
        // world's HUD, or no screen at all, shows the model previews too.
        const int32_t screen = GetActiveScreenKey();
        if (screen != kScreenBigMap) {
            if ((screen == 0 || screen == kScreenWorld) && m_bWindowVisible)
                if (IWorldHUDService* hud = GetWorldHUDService())
                    hud->RenderModelPictures(frameTime);
            // With a full-screen effect in the list the camera is drawn with that effect's
            // overlay; otherwise the plain camera path is used. Only one of the two runs.
            const int32_t effect = GetFullScreenEffect();
            const uint32_t rendered = effect != kNoFullScreenEffect
                                          ? CCameraMgr::GetInstance()->RenderCameraWithOverlay(frameTime, effect)
                                          : CCameraMgr::GetInstance()->RenderActiveCamera(frameTime);
            if (rendered != 0) {
                g_pLTClient->DebugPrint("Error in RenderCamera()\n");
                g_pLTClient->Shutdown();
            }
            if (m_bWindowVisible)
                if (IClientFXService* effects = GetClientFXService())
                    effects->RenderWorldFX(m_bActive != 0);
        }
        // The partner overlay is drawn before RenderHUD, so the game's own windows come after it
        // in the draw order.
        if (g_pDlgPellixLogin && g_pDlgPellixLogin->IsVisible() && g_pQothLoginInterfaceTable &&
            g_pQothLoginInterfaceTable->RenderOverlay)
            g_pQothLoginInterfaceTable->RenderOverlay();
        if (IClientFXService* effects = GetClientFXService())
            effects->RenderInterfaceFX();
        GetSpecialFXService()->DrawDebugLines();
        RenderHUD();
    }
    CEffectShaderMgr::GetInstance()->ResetFrameFlag();
    if (g_pLTClient->End3D(1) != LT_OK) {
        g_pLTClient->DebugPrint("Error in End3D()\n");
        g_pLTClient->Shutdown();
    }
    const LTRESULT flipped = g_pLTClient->FlipScreen(0);
    if (flipped != LT_OK) {
        g_pLTClient->DebugPrint("Error in FlipScreen()\n");
        g_pLTClient->Shutdown();
    }
    // An inactive but visible window keeps drawing, at no more than about ten frames a second.
    if (!m_bActive)
        Sleep(100);
    return flipped;
}

void CKyvClientShell::RenderHUD()
{
    // Leaving here happens before Begin2D, so Begin2D and End2D stay paired.
    if (!IsGuiHUDReady() || !g_pLTClient)
        return;
    g_pLTClient->Begin2D();
    // The batch start: the batcher is made on first use.
    CHUDDrawBatcher* batcher = GetDrawBatcher();
    if (ILTDrawPrim* draw = g_pILTDrawPrim) {
        draw->SetPrimStateA(1);
        draw->SetPrimStateD(0);
        draw->SetPrimStateF(1);
        draw->SetPrimStateG(IsHUDWireOn() ? 0 : 1);
        draw->SetPrimStateB(1);
        draw->SetPrimStateE(3);
        draw->SetPrimStateC(3);
        draw->SetPrimStateI(0);
    }
    const int32_t screen = GetActiveScreenKey();
    if (screen != 0 && screen != kScreenBigMap) {
        batcher->StepDepth();
        if (IWorldHUDService* hud = GetWorldHUDService())
            hud->DrawNamePlates();
        // The plates must leave the batcher before the clear below and before the windows start
        // using it. Depth then goes back to 1.0 from where StepDepth moved it.
        batcher->Flush();
        batcher->SetDepth(1.0f);
    }
    // CLEARSCREEN_SCREEN is left out, unlike in Render: the scene and the name plates are already
    // on the screen and must stay under the windows.
    g_pLTClient->ClearScreen(nullptr, CLEARSCREEN_RENDER, &m_ClearColour);
    GetWindowManager()->Render();
    if (IGuideSystemService* guides = GetGuideSystemService())
        guides->RenderPopups();
    DrawComposedTexture(CPlayerController::GetInstance()->GetObject());
    g_pLTClient->End2D();
}

// Holders of device resources let go first, then the window procedure gets a deactivate and
// activate pair, then the resources are restored. Direct3D 9 can't reset a device while
// default-pool resources are still held, so the releases must stay ahead of the messages. The flag
// is cleared last, which lets Update go on to Render again.
void CKyvClientShell::OnDeviceLost()
{
    if (g_pLTClient)
        g_pLTClient->DebugPrint("CKyvClientShell::OnDeviceLost()\n");
    GetWindowManager()->OnDeviceLost();
    if (IWorldHUDService* hud = GetWorldHUDService())
        hud->ReleaseModelPictureTextures();
    CEffectShaderMgr::GetInstance()->ReleaseReflection();
    CallOriginalWindowProc(kWmActivateApp, 0, 0);
    CallOriginalWindowProc(kWmActivateApp, 1, 0);
    SendDeviceToPartnerOverlay();
    GetWindowManager()->OnDeviceReset();
    GetSpecialFXService()->RestoreWaterTextures();
    m_bDeviceLost = 0;
}

void CKyvClientShell::SendDeviceToPartnerOverlay()
{
    // Only while the partner sign-on library is loaded.
    if (!g_pQothLoginInterfaceTable || !g_pQothLoginInterfaceTable->SetDevice || !g_pLTClient)
        return;
    void* device = nullptr;
    if (g_pLTClient->GetEngineObject("d3ddevice", &device) != LT_OK || !device)
        return;
    D3DPRESENT_PARAMETERS parameters{};
    // The overlay gets the parameters only if they were read from the device; a failed read sends
    // nothing.
    if (GetDevicePresentParameters(device, &parameters))
        g_pQothLoginInterfaceTable->SetDevice(&parameters);
}

void CKyvClientShell::AddFullScreenEffect(int32_t id)
{
    // Each id is held once, so one removal is enough however often it was added. Adding 7, then 3,
    // then 7 gives {3, 7}, and GetFullScreenEffect returns 3; removing 3 makes it 7.
    if (std::find(m_FullScreenEffects.begin(), m_FullScreenEffects.end(), id) != m_FullScreenEffects.end())
        return;
    m_FullScreenEffects.push_back(id);
    std::sort(m_FullScreenEffects.begin(), m_FullScreenEffects.end());
}

void CKyvClientShell::RemoveFullScreenEffect(int32_t id)
{
    auto it = std::find(m_FullScreenEffects.begin(), m_FullScreenEffects.end(), id);
    // An id that is not in the list is ignored. Erasing keeps the rest in order, so no new sort is
    // needed.
    if (it != m_FullScreenEffects.end())
        m_FullScreenEffects.erase(it);
}

void CKyvClientShell::ClearFullScreenEffects()
{
    // Swapping with an empty temporary also frees the list's memory, which clear() would keep.
    std::vector<int32_t>().swap(m_FullScreenEffects);
}

int32_t CKyvClientShell::GetFullScreenEffect() const
{
    return m_FullScreenEffects.empty() ? int32_t(kNoFullScreenEffect) : m_FullScreenEffects.front();
}
