// The crafting window: one tab, the material crafting panel. It starts a
// crafting run of the chosen formula, shows each batch's chant and can call
// the run off.
#pragma once

#include <cstdint>

#include "HUDDialog.h"

class CHUDButton;
class CHUDProgressBar;
class CHUDRadioButton;
class IMessageReader;
class PanelMakeMaterial;

class DlgMake;
inline DlgMake* g_pDlgMake = nullptr;

class DlgMake : public CHUDDialog {
public:
    using DrawsNothingWhileHiddenClass = DlgMake;
    enum EState : int32_t {
        kIdle = 0,
        kNothingMakeable = 1,
        kReady = 2,
        kRequestSent = 3,
        kChanting = 4,
        kCancelSent = 5,
        kFinished = 6,
    };
    static constexpr uint64_t kGuiFlag = 0x400000;
    static constexpr uint32_t kBusyStatus = 1022;

    DlgMake();
    ~DlgMake() override;
    int OnCreate() override;
    int OnInitDialog() override;
    void OnShow() override;
    void OnHide() override;
    void OnKeyDown(CHUDKeyMessage* message) override;
    int Render(CHUDRenderMessage* message) override;

    // Applies the state's row; nothing when it does not change.
    void SetState(int32_t state);
    int32_t GetState() const { return m_nState; }
    // Radio and panel enabled only while formulas are known; locking
    // disables both.
    void LockTab(bool lock);
    void SendCancel();
    void OnStartClicked();

    PanelMakeMaterial* GetPanel() const { return m_pPanel; }
    CHUDButton* GetStartButton() const { return m_pBtnStart; }
    CHUDProgressBar* GetBar() const { return m_pPbrIntonate; }
    CHUDRadioButton* GetRadio() const { return m_pRadMaterial; }

private:
    void BackToIdle();
    void OnRadioChanged();
    uint32_t OnMakeShow(uint32_t eventId, IMessageReader* reader);
    uint32_t OnChantStart(uint32_t eventId, IMessageReader* reader);
    uint32_t OnLogin(uint32_t eventId, IMessageReader* reader);

    CHUDButton* m_pBtnHelp = nullptr;
    CHUDButton* m_pBtnClose = nullptr;
    CHUDRadioButton* m_pRadMaterial = nullptr;
    CHUDProgressBar* m_pPbrIntonate = nullptr;
    CHUDButton* m_pBtnStart = nullptr;
    PanelMakeMaterial* m_pPanel = nullptr;
    int32_t m_nState = kIdle;
    float m_fChantStart = 0.0f;
    bool m_bRegistered = false;
};
