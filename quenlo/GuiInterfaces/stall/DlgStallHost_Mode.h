// The stall style chooser: the styles the owner holds, how long the chosen
// one lasts, and the request to use it. The host panel's style button fills
// and shows it modal; one instance, made with the world screen.
#pragma once

#include <cstdint>

#include "HUDBoxRef.h"
#include "HUDDialog.h"

class CHUDButton;
class CHUDComboBox;
class CHUDLabel;
class CHUDMessageBox;

class DlgStallHost_Mode;
inline DlgStallHost_Mode* g_pDlgStallHost_Mode = nullptr;

class DlgStallHost_Mode : public CHUDDialog {
public:
    using DrawsNothingWhileHiddenClass = DlgStallHost_Mode;
    DlgStallHost_Mode();
    ~DlgStallHost_Mode() override;
    int OnInitDialog() override;
    void OnHide() override;
    void OnKeyDown(CHUDKeyMessage* message) override;
    int Render(CHUDRenderMessage* message) override;

    // The owned styles in the map's order, the current one selected.
    void Fill();
    void UpdateTimer();
    void Confirm();

    CHUDComboBox* GetCombo() const { return m_pCbx; }
    CHUDLabel* GetTimerLabel() const { return m_pLblTimer; }

private:
    CHUDComboBox* m_pCbx = nullptr;
    CHUDButton* m_pBtnOK = nullptr;
    CHUDButton* m_pBtnCancel = nullptr;
    CHUDButton* m_pBtnClose = nullptr;
    CHUDLabel* m_pLblTimer = nullptr;
    THUDBoxRef<CHUDMessageBox> m_Confirm;
};
