// The mall's try-on view: the local player's fitting model wearing a mall
// item, in a model picture the player turns with two held buttons. The
// fitting spec dresses the model and sends it (INLMSG_S2C_GUI_FITTINGVIEW);
// the view asks for the fitting and shows what comes back. One instance,
// made with the world screen, reached through g_pDlgMallView.
#pragma once

#include <cstdint>

#include "HUDDialog.h"

class CHUDButton;
class CHUDModelPicture;
class IMessageReader;

class DlgMallView;
inline DlgMallView* g_pDlgMallView = nullptr;

class DlgMallView : public CHUDDialog {
public:
    using DrawsNothingWhileHiddenClass = DlgMallView;
    static constexpr float kInitialTurnSpeed = 1.0f;
    static constexpr float kMaxTurnSpeed = 6.0f;
    static constexpr float kTurnAcceleration = 1.0f;

    DlgMallView();
    ~DlgMallView() override;
    int OnInitDialog() override;
    void OnShow() override;
    void OnHide() override;
    int Render(CHUDRenderMessage* message) override;

    // Tries the item on and shows the view; nothing for an item that cannot
    // be tried on.
    void ShowPreview(uint32_t templateId);

    float GetYaw() const { return m_fYaw; }
    float GetTurnSpeed() const { return m_fTurnSpeed; }
    CHUDModelPicture* GetModelPicture() const { return m_pMpic; }
    CHUDButton* GetTurnLeftButton() const { return m_pBtnTurnLeft; }
    CHUDButton* GetTurnRightButton() const { return m_pBtnTurnRight; }

private:
    uint32_t OnFittingView(uint32_t eventId, IMessageReader* reader);
    void StartTurn();
    void ApplyRotation();
    // The frames turn the model and hold its rotation, shown or not, while
    // there is a model or a turn button is held.
    void NoteHiddenWork();
    static float Now();

    CHUDButton* m_pBtnClose = nullptr;
    CHUDButton* m_pBtnTurnLeft = nullptr;
    CHUDButton* m_pBtnTurnRight = nullptr;
    CHUDButton* m_pBtnClose2 = nullptr;
    CHUDModelPicture* m_pMpic = nullptr;
    float m_fLastTurn = 0.0f;
    float m_fTurnSpeed = kInitialTurnSpeed;
    float m_fPitch = 0.0f;
    float m_fYaw = 0.0f;
    float m_fRoll = 0.0f;
};
