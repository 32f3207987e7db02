// The character screen's model bar: turns the shown character model while a
// rotate button is held (speeding up to a limit), enters the world with the
// chosen character, and holds the name box and the create button that the
// creation window uses. Made from "DlgChar_Rotate.xml" on the login screen;
// one instance while it exists.
#pragma once

#include <cstdint>

#include "HUDDialog.h"

class CHUDButton;
class CHUDEditBox;

class DlgCharRotate : public CHUDDialog {
public:
    // The turn speed starts at 1 and grows by 8 a second up to 6 while a
    // rotate button is held.
    static constexpr float kStartSpeed = 1.0f;
    static constexpr float kSpeedGain = 8.0f;
    static constexpr float kMaxSpeed = 6.0f;

    // Made by LoadUi: no parent, window id -1, the layout gives the rest.
    DlgCharRotate() : DlgCharRotate(nullptr, -1, HUD_RECT()) {}
    DlgCharRotate(CHUDContainer* parent, int32_t id, const HUD_RECT& rect);
    ~DlgCharRotate() override;
    static DlgCharRotate* Instance();

    int Render(CHUDRenderMessage* message) override;
    int OnInitDialog() override;

    // Pitch, yaw and roll to 0 and the model back to no rotation.
    void ResetRotation();
    // Makes this the active window and selects the name box's text in it.
    void FocusName();
    // The enter-world button: with an open line enters the world (unless
    // the character must be restored first); with a full one asks for a
    // line confirmation.
    void OnEnterWorldClicked();

    CHUDButton* GetEnterWorldButton() const { return m_pBtnEnterWorld; }
    CHUDButton* GetCreateCharButton() const { return m_pBtnCreateChar; }
    CHUDEditBox* GetNameBox() const { return m_pEdtCharName; }
    float GetYaw() const { return m_fYaw; }
    float GetTurnSpeed() const { return m_fSpeed; }

private:
    void OnRotatePressed();
    void TurnModel();

    CHUDButton* m_pBtnRotateLeft = nullptr;
    CHUDButton* m_pBtnRotateRight = nullptr;
    CHUDButton* m_pBtnCreateChar = nullptr;
    CHUDButton* m_pBtnEnterWorld = nullptr;
    CHUDEditBox* m_pEdtCharName = nullptr;
    float m_fPitch = 0.0f;
    float m_fYaw = 0.0f;
    float m_fRoll = 0.0f;
    float m_fSpeed = kStartSpeed;
    float m_fLastStep = 0.0f;
};
