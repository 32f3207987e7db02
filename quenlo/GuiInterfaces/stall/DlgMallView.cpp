/*
 * Shows a model that arrives through the datalayer and turns it while one of two buttons is held.
 * ShowPreview asks the fitting spec to try an item on, and the resulting model comes in later
 * through OnFittingView, which hands it to the picture. A press resets the turn's speed and clock
 * in StartTurn; Render then advances the yaw by the time passed and writes the rotation to the
 * model. The yaw outlives both the model and the hiding of the view.
 */
#include "DlgMallView.h"

#include <algorithm>

#include "CameraMgr.h"
#include "ClientInterfaces.h"
#include "Datalayer.h"
#include "DialogFactory.h"
#include "HUDButton.h"
#include "HUDModelPicture.h"
#include "HUDScreen.h"
#include "InlMsg.h"
#include "MallFittingSpec.h"
#include "MallGoodsCell.h"
#include "ShellMessages.h"
#include "SpecPointers.h"
#include "iltclient.h"
#include "iltmessage.h"

namespace {

const char kMallViewSource[] = "GuiInterfaces\\DlgMallView";
constexpr int32_t kMallViewClick = 107;
constexpr int32_t kMallViewPress = 7;

} // namespace

DlgMallView::DlgMallView() : CHUDDialog(nullptr, -1, HUD_RECT())
{
    ClaimWindowGlobal(g_pDlgMallView, this);
    Datalayer::GetInstance()->Register(INLMSG_S2C_GUI_FITTINGVIEW,
                                       NewDatalayerCallback(this, &DlgMallView::OnFittingView));
}

DlgMallView::~DlgMallView()
{
    if (g_pDlgMallView == this)
        g_pDlgMallView = nullptr;
    // The lookup can give null, in which case there is nothing left to unregister from.
    if (Datalayer* events = Datalayer::FindInstance())
        events->Unregister(INLMSG_S2C_GUI_FITTINGVIEW, this);
}

int DlgMallView::OnInitDialog()
{
    // A missing control fails the view without a log line.
    m_pBtnClose = dynamic_cast<CHUDButton*>(FindChildByName("DlgMallView_BtnClose"));
    m_pBtnTurnLeft = dynamic_cast<CHUDButton*>(FindChildByName("DlgMallView_BtnTurnLeft"));
    m_pBtnTurnRight = dynamic_cast<CHUDButton*>(FindChildByName("DlgMallView_BtnTurnRight"));
    m_pBtnClose2 = dynamic_cast<CHUDButton*>(FindChildByName("DlgMallView_BtnClose2"));
    m_pMpic = dynamic_cast<CHUDModelPicture*>(FindChildByName("DlgMallView_Mpic"));
    if (!m_pBtnClose || !m_pBtnTurnLeft || !m_pBtnTurnRight || !m_pBtnClose2 || !m_pMpic)
        return 0;
    m_pBtnClose->AddEventHandler(this, kMallViewClick, [this](CHUDMessage*) { Show(false); });
    m_pBtnClose2->AddEventHandler(this, kMallViewClick, [this](CHUDMessage*) { Show(false); });
    m_pBtnTurnLeft->AddEventHandler(this, kMallViewPress, [this](CHUDMessage*) { StartTurn(); });
    m_pBtnTurnRight->AddEventHandler(this, kMallViewPress, [this](CHUDMessage*) { StartTurn(); });
    return 1;
}

float DlgMallView::Now()
{
    return g_pLTClient ? float(g_pLTClient->GetTime()) : 0.0f;
}

void DlgMallView::ShowPreview(uint32_t templateId)
{
    if (!CanPreviewMallItem(int32_t(templateId)))
        return;
    // The visibility is read before anything changes it, because two later steps depend on it. The
    // fitting is reset only when the view opens, so trying on a second item in an open view does
    // not start over.
    const bool wasShown = IsVisible();
    if (!wasShown && g_pMallFittingSpec)
        g_pMallFittingSpec->ResetFitting();
    // A result of 0 leaves a closed view closed, and 2 locks the camera; other results unlock it.
    const int fitted = g_pMallFittingSpec ? g_pMallFittingSpec->TryOn(templateId) : 0;
    if (!wasShown && fitted != 0)
        Show(true);
    if (m_pMpic)
        m_pMpic->SetCameraLocked(fitted == 2);
    if (CHUDScreen* screen = GetScreen())
        screen->BringToFront(this);
}

uint32_t DlgMallView::OnFittingView(uint32_t eventId, IMessageReader* reader)
{
    if (eventId != uint32_t(INLMSG_S2C_GUI_FITTINGVIEW))
        return 0;
    if (m_pMpic && reader)
        m_pMpic->SetModel(reader->ReadObject(), true);
    // This has to come after SetModel, since it asks the picture whether it holds a model.
    NoteHiddenWork();
    return 1;
}

void DlgMallView::StartTurn()
{
    // Each press starts again at the initial speed. Without a fresh time stamp the first frame's
    // step would span the whole pause since the last turn, and the model would jump.
    m_fTurnSpeed = kInitialTurnSpeed;
    m_fLastTurn = Now();
    if (m_pMpic)
        m_pMpic->SetCameraLocked(false);
}

int DlgMallView::Render(CHUDRenderMessage* message)
{
    const int result = CHUDDialog::Render(message);
    const bool left = m_pBtnTurnLeft && m_pBtnTurnLeft->IsLButtonPressed();
    const bool right = m_pBtnTurnRight && m_pBtnTurnRight->IsLButtonPressed();
    if (left || right) {
        const float now = Now();
        const float dt = now - m_fLastTurn;
        m_fLastTurn = now;
        // The speed grows first and the yaw then uses the new value: from speed 1.0 a step of 0.1
        // gives 1.1 and turns by 0.11. The cap of 6.0 is reached after 5 time units. With both
        // buttons held the two yaw steps cancel out.
        m_fTurnSpeed = std::min(m_fTurnSpeed + dt * kTurnAcceleration, kMaxTurnSpeed);
        if (left)
            m_fYaw += dt * m_fTurnSpeed;
        if (right)
            m_fYaw -= dt * m_fTurnSpeed;
    }
    // Runs without a held button too, so a newly arrived model takes on the kept yaw.
    ApplyRotation();
    NoteHiddenWork();
    return result;
}

void DlgMallView::NoteHiddenWork()
{
    const bool turning = (m_pBtnTurnLeft && m_pBtnTurnLeft->IsLButtonPressed()) ||
                         (m_pBtnTurnRight && m_pBtnTurnRight->IsLButtonPressed());
    SetHiddenWork(turning || (m_pMpic && m_pMpic->GetModel()));
}

void DlgMallView::ApplyRotation()
{
    HOBJECT model = m_pMpic ? m_pMpic->GetModel() : nullptr;
    if (!model || !g_pLTClient)
        return;
    // Only the yaw changes in this class; pitch and roll stay 0.
    const LTRotation rotation = EulerRotation(m_fPitch, m_fYaw, m_fRoll);
    g_pLTClient->SetObjectRotation(model, &rotation);
}

void DlgMallView::OnShow()
{
    ApplyRotation();
    CHUDDialog::OnShow();
}

void DlgMallView::OnHide()
{
    CShellRequest(INLMSG_REMOVE_MALL_FIT_FX).ToServer(0);
    // The lock holds until StartTurn or a later ShowPreview releases it.
    if (m_pMpic)
        m_pMpic->SetCameraLocked(true);
    NoteHiddenWork();
    CHUDDialog::OnHide();
}
