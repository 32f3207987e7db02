/*
 * Shows an engine model inside a HUD control by rendering it into a texture and drawing that
 * texture as a picture. Two passes share the work: the manager's RenderAll calls RenderModel on
 * the visible controls, and the control's own Render draws the texture when m_bRendered says that
 * the model pass finished. Controls enter the manager's list in their constructor and leave it in
 * ReleaseResources. Texture and camera are made on demand from the render size, so a resize or a
 * lost device can simply drop them.
 */
#include "HUDModelPicture.h"

#include <algorithm>

#include "ClientFXService.h"
#include "ClientInterfaces.h"
#include "HUDMessage.h"
#include "HUDSystem.h"
#include "MessageRef.h"
#include "iltclient.h"
#include "iltcommon.h"
#include "iltmodel.h"
#include "ilttexinterface.h"

namespace {

// The camera's vertical field of view: 9.013124 degrees.
constexpr float kFovYDegrees = 9.013124f;
constexpr float kDegreesToRadians = 3.14159265358979f / 180.0f;

} // namespace

// ---------------------------------------------------------------------------
// CHUDModelPicture
// ---------------------------------------------------------------------------

CHUDModelPicture::CHUDModelPicture(CHUDContainer* parent, int32_t id, const HUD_RECT& rect)
    : CHUDWindow(kHUDTypeModelPicture, parent, id, rect), m_CameraRecord{}
{
    // The render size starts equal to the control's size; a later SetSize makes it twice the
    // control's size.
    m_nRenderWidth = rect.width;
    m_nRenderHeight = rect.height;
    CHUDModelPictureMgr::GetInstance()->Add(this);
}

CHUDModelPicture::~CHUDModelPicture()
{
    // Taking the control off the manager's list here keeps RenderAll and the broadcasts from
    // reaching a destroyed control.
    ReleaseResources();
}

CHUDWindow* CHUDModelPicture::FindChildByName(const char*)
{
    return nullptr;
}

CHUDWindow* CHUDModelPicture::FindChildByID(int32_t)
{
    return nullptr;
}

CHUDWindow* CHUDModelPicture::FindChild(CHUDWindow*)
{
    return nullptr;
}

void CHUDModelPicture::SetModel(HOBJECT object, bool animate)
{
    m_hModel = object;
    // A null model leaves camera, texture and the animate flag as they are. Render draws no
    // picture then, because it tests m_hModel too.
    if (!object)
        return;
    if (g_pLTCommon) {
        g_pLTCommon->SetObjectFlags(object, OFT_Client, 1, 1);
        g_pLTCommon->SetObjectFlags(object, OFT_Flags, 1, 1);
    }
    // Passing false does not stop a looping animation; SetAnimate(false) does that and also resets
    // the tracker.
    if (animate) {
        m_bAnimate = true;
        if (g_pLTModelClient)
            g_pLTModelClient->SetTrackerLooping(object, MAIN_TRACKER, true);
    }
    // An unlocked camera is aimed once here, since RenderModel aims it only while it is locked. A
    // locked one needs no aiming yet.
    if ((m_hCamera || CreateCamera()) && !m_bCameraLocked)
        AimCamera();
}

void CHUDModelPicture::SetAnimate(bool animate)
{
    m_bAnimate = animate;
    if (!m_hModel || !g_pLTModelClient)
        return;
    g_pLTModelClient->SetTrackerLooping(m_hModel, MAIN_TRACKER, animate);
    if (!animate)
        g_pLTModelClient->ResetAnimation(m_hModel, MAIN_TRACKER);
}

void CHUDModelPicture::SetCameraSocket(const char* socket)
{
    m_strCameraSocket = socket ? socket : "";
}

bool CHUDModelPicture::Init()
{
    // Without a positive size this succeeds but leaves m_hTexture null, which is why RenderModel
    // tests the texture again after calling it.
    if (m_nRenderWidth <= 0 || m_nRenderHeight <= 0)
        return true;
    if (!g_pILTTexInterface || g_pILTTexInterface->CreateEmptyTexture(&m_hTexture, uint32_t(m_nRenderWidth),
                                                                      uint32_t(m_nRenderHeight), 1) != LT_OK) {
        m_hTexture = nullptr;
        GetHUDSystem()->DebugMsg("CHUDModelPicture::Init Failed");
        return false;
    }
    return true;
}

bool CHUDModelPicture::CreateCamera()
{
    if (m_nRenderWidth <= 0 || m_nRenderHeight <= 0 || !g_pLTClient)
        return false;
    m_CameraRecord = ObjectCreateStruct{};
    m_CameraRecord.m_ObjectType = OT_CAMERA;
    m_hCamera = g_pLTClient->CreateObject(&m_CameraRecord);
    if (!m_hCamera)
        return false;
    LTRect rect;
    rect.m_Right = m_nRenderWidth;
    rect.m_Bottom = m_nRenderHeight;
    g_pLTClient->SetCameraRect(m_hCamera, rect);
    const float fovY = kFovYDegrees * kDegreesToRadians;
    // The horizontal angle is the vertical one scaled by the aspect ratio: a 200 by 400 target
    // gets 9.013124 * 200 / 400 = 4.506562 degrees.
    const float fovX = kFovYDegrees * float(m_nRenderWidth) / float(m_nRenderHeight) * kDegreesToRadians;
    g_pLTClient->SetCameraFOV(m_hCamera, fovX, fovY);
    return true;
}

// Takes only the position from the socket and keeps the camera unrotated, so the model's own
// turning shows in the picture. If the socket or its transform can't be read, the camera stays
// where it was.
void CHUDModelPicture::AimCamera()
{
    if (!m_hModel || !m_hCamera || !g_pLTModelClient || !g_pLTClient)
        return;
    HMODELSOCKET socket{};
    if (g_pLTModelClient->GetSocket(m_hModel, m_strCameraSocket.c_str(), &socket) != LT_OK)
        return;
    LTransform transform;
    if (g_pLTModelClient->GetSocketTransform(m_hModel, socket, &transform, true) != LT_OK)
        return;
    const LTRotation identity(0.0f, 0.0f, 0.0f, 1.0f);
    g_pLTClient->SetObjectPos(m_hCamera, &transform.m_Pos);
    g_pLTClient->SetObjectRotation(m_hCamera, &identity);
}

bool CHUDModelPicture::RenderModel(bool updateEffects, float frameTime)
{
    // Cleared first, so that any early return below also stops Render from drawing the picture of
    // an earlier pass.
    m_bRendered = false;
    if (!m_bVisible || !m_hModel || (!m_hCamera && !CreateCamera()) || m_strCameraSocket.empty() || !g_pLTClient)
        return false;
    if (m_bCameraLocked)
        AimCamera();
    IClientFXService* effects = GetClientFXService();
    if (updateEffects && effects)
        effects->UpdateFxOfObject(m_hModel, m_hCamera);
    // The texture is missing on the first pass and after a resize or a lost device; it is made
    // again here.
    if (!m_hTexture && !Init())
        return false;
    if (!m_hTexture)
        return false;
    m_Objects.clear();
    // The model goes in first; the effect service is then handed the same list along with the one
    // for effect instances.
    m_Objects.push_back(m_hModel);
    m_Effects.clear();
    if (effects)
        effects->CollectFxOfObject(m_hModel, m_Effects, m_Objects);
    // From here to EndRenderTarget there is no early return, so a begun target is also ended.
    if (g_pLTClient->BeginRenderTarget(m_hTexture) != LT_OK)
        return false;
    for (FxInstance* instance : m_Effects)
        effects->RenderFxInstance(instance, m_hCamera);
    g_pLTClient->RenderObjects(m_hCamera, m_Objects.data(), uint32_t(m_Objects.size()), frameTime);
    m_bRendered = g_pLTClient->EndRenderTarget() == LT_OK;
    return m_bRendered;
}

int CHUDModelPicture::Render(CHUDRenderMessage* message)
{
    if (!m_bVisible)
        return 0;
    if (m_hModel && m_bRendered && m_hTexture) {
        HUDStylePiece& piece = m_TextureSet.states[kStateNormal];
        // The piece is filled anew for every draw because ReleaseTexture clears its texture. It
        // covers the whole texture, and the picture is sized to the control, so the doubled render
        // size is scaled down to fit.
        piece = HUDStylePiece();
        piece.width = m_nRenderWidth;
        piece.height = m_nRenderHeight;
        piece.uExtent = 1.0f;
        piece.vExtent = 1.0f;
        piece.texture = m_hTexture;
        m_Picture.SetStyle(&m_TextureSet);
        m_Picture.SetState(kStateNormal);
        m_Picture.SetSize(GetSize());
        m_Picture.Draw(GetScreenPos(), message->m_Clip);
    }
    return CHUDWindow::Render(message);
}

void CHUDModelPicture::SetSize(const HUD_SIZE& size)
{
    CHUDWindow::SetSize(size);
    // A control of 100 by 150 renders at 200 by 300. The camera goes as well, since its rectangle
    // and angles came from the old size, and the caller has to set the model again.
    m_nRenderWidth = size.width * 2;
    m_nRenderHeight = size.height * 2;
    ReleaseTexture();
    RemoveCamera();
    m_hModel = nullptr;
    m_bRendered = false;
}

void CHUDModelPicture::OnDeviceLost()
{
    ReleaseTexture();
}

void CHUDModelPicture::OnLButtonUp(CHUDMouseMessage* message)
{
    // Read before the base class handles the release, so the answer does not depend on what that
    // does to the pressed state.
    const bool held = IsLButtonPressed();
    CHUDWindow::OnLButtonUp(message);
    if (held)
        RaisePlainEvent(107);
}

void CHUDModelPicture::OnRButtonUp(CHUDMouseMessage* message)
{
    const bool held = IsRButtonPressed();
    CHUDWindow::OnRButtonUp(message);
    if (held)
        RaisePlainEvent(10);
}

void CHUDModelPicture::ReleaseTexture()
{
    if (m_hTexture && g_pILTTexInterface)
        g_pILTTexInterface->ReleaseTexture(m_hTexture);
    m_hTexture = nullptr;
    // A texture picked up by the picture's style no longer exists.
    m_TextureSet.states[kStateNormal].texture = nullptr;
    m_bRendered = false;
}

void CHUDModelPicture::RemoveCamera()
{
    if (m_hCamera && g_pLTClient)
        g_pLTClient->RemoveObject(m_hCamera);
    m_hCamera = nullptr;
}

void CHUDModelPicture::ReleaseResources()
{
    // A second call finds nothing to remove, so the destructor may follow an explicit release.
    CHUDModelPictureMgr::GetInstance()->Remove(this);
    ReleaseTexture();
    RemoveCamera();
    m_hModel = nullptr;
}

// ---------------------------------------------------------------------------
// CHUDModelPictureMgr
// ---------------------------------------------------------------------------

CHUDModelPictureMgr* CHUDModelPictureMgr::GetInstance()
{
    static CHUDModelPictureMgr registry;
    return &registry;
}

int CHUDModelPictureMgr::Add(CHUDModelPicture* control)
{
    if (!control || std::find(m_Controls.begin(), m_Controls.end(), control) != m_Controls.end())
        return 0;
    m_Controls.push_back(control);
    m_bVisibleKept = false;
    return 1;
}

int CHUDModelPictureMgr::Remove(CHUDModelPicture* control)
{
    const auto found = std::find(m_Controls.begin(), m_Controls.end(), control);
    if (found == m_Controls.end())
        return 0;
    m_Controls.erase(found);
    // m_Visible holds places in m_Controls, and an erase shifts the places behind it, so the kept
    // list must be built again.
    m_bVisibleKept = false;
    return 1;
}

void CHUDModelPictureMgr::OnObjectRemoved(HOBJECT object)
{
    if (!object)
        return;
    for (CHUDModelPicture* control : m_Controls)
        if (control->GetModel() == object)
            control->SetModel(nullptr, true);
}

void CHUDModelPictureMgr::OnDeviceLost()
{
    for (CHUDModelPicture* control : m_Controls)
        control->OnDeviceLost();
}

bool CHUDModelPictureMgr::IsVisibleListCurrent() const
{
    return m_bVisibleKept && m_nVisibleAt == CHUDWindow::GetShownChanges();
}

void CHUDModelPictureMgr::RenderAll(float frameTime)
{
    // Most pictures sit in hidden windows; which ones show changes only when
    // a window is shown or hidden, not from one pass to the next.
    if (!IsVisibleListCurrent()) {
        m_Visible.clear();
        for (size_t index = 0; index < m_Controls.size(); ++index)
            if (m_Controls[index]->IsVisibleInTree())
                m_Visible.push_back(uint32_t(index));
        m_bVisibleKept = true;
        m_nVisibleAt = CHUDWindow::GetShownChanges();
    }
    m_Shown.clear();
    auto render = [this, frameTime](CHUDModelPicture* control) {
        const HOBJECT model = control->GetModel();
        const bool first = std::find(m_Shown.begin(), m_Shown.end(), model) == m_Shown.end();
        control->RenderModel(first, frameTime);
        // The model is noted even if its render failed, so a second control with the same model
        // does not update the effects in this pass.
        m_Shown.push_back(model);
    };
    for (size_t place = 0; place < m_Visible.size(); ++place) {
        size_t index = m_Visible[place];
        render(m_Controls[index]);
        // A render that showed or hid a window: the rest as they stand now.
        if (!IsVisibleListCurrent()) {
            // The kept places are stale now, so the rest of the full list is tested directly,
            // starting behind the control just rendered. Controls before it that have become
            // visible wait for the next pass.
            for (++index; index < m_Controls.size(); ++index)
                if (m_Controls[index]->IsVisibleInTree())
                    render(m_Controls[index]);
            return;
        }
    }
}

void CHUDModelPictureMgr::ResetAll()
{
    for (CHUDModelPicture* control : m_Controls)
        control->SetModel(nullptr, true);
}
