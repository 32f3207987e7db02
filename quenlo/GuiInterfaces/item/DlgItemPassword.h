// The item password dialog: sets the first password (mode 1, with an item
// waiting to be locked), changes it (mode 2, from the system menu, which may
// also ask for a forced reset) and checks it (mode 3, to unlock an item or
// once per login). One instance, made with the world screen; the inventory
// reaches it through g_pDlgItemPassword.
#pragma once

#include <cstdint>

#include "HUDDialog.h"

class CHUDButton;
class CHUDEditBox;
class CHUDLabel;
class CHUDWindow;
class IMessageReader;
class TKyvMessageBox;

class DlgItemPassword;
inline DlgItemPassword* g_pDlgItemPassword = nullptr;

class DlgItemPassword : public CHUDDialog {
public:
    enum EMode : int32_t { kModeSet = 1, kModeChange = 2, kModeCheck = 3 };
    // The request's kinds.
    enum EKind : uint32_t { kKindSet = 1, kKindReset = 2, kKindCheck = 3, kKindQuery = 4 };
    static constexpr int32_t kMaxChars = 20;
    static constexpr uint32_t kFormSize = 36;
    static constexpr int32_t kButtonInset = 20;

    DlgItemPassword();
    ~DlgItemPassword() override;

    void OnKeyDown(CHUDKeyMessage* message) override;
    int OnInitDialog() override;
    // Only places the focus: no show sound, no show event.
    void OnShow() override;
    void OnHide() override;

    // Mode 3 is ignored once the password was checked; otherwise the mode
    // is set, laid out and the dialog opened.
    void Show(int32_t mode);
    using CHUDDialog::Show;

    // The item the inventory is about to lock (template id, container and
    // slot index); forgotten after the next request.
    void SetWaitingItem(uint32_t templateId, uint32_t container, int32_t index);
    void ClearWaitingItem();
    bool HasWaitingItem() const { return m_bWaiting; }
    uint32_t GetWaitingTemplate() const { return m_nWaitingTemplate; }

    int32_t GetMode() const { return m_nMode; }
    bool IsChecked() const { return m_bChecked; }
    TKyvMessageBox* GetForceBox() const { return m_pForceBox; }
    CHUDLabel* GetHint() const { return m_pLblHint; }
    CHUDEditBox* GetOldEdit() const { return m_pEdtOld; }
    CHUDEditBox* GetNewEdit() const { return m_pEdtNew; }
    CHUDEditBox* GetConfirmEdit() const { return m_pEdtConfirm; }
    CHUDButton* GetForceButton() const { return m_pBtnForce; }

    // The OK button: checks the shown boxes and sends the request.
    void Confirm();
    // Closes (or hides) the dialog and clears the three boxes.
    void CloseAndClear();
    void AskForceReset();

private:
    void Layout();
    void ClearEdits();
    void FocusNext(bool fromStart);
    void RefreshForceButton();
    void OnForceAnswer(TKyvMessageBox* box);
    void OnForceCancel(TKyvMessageBox* box);
    void SendRequest(uint32_t kind, const uint8_t* oldForm, const uint8_t* newForm, bool withItem);
    uint32_t OnLogout(uint32_t eventId, IMessageReader* reader);
    uint32_t OnResult(uint32_t eventId, IMessageReader* reader);
    uint32_t OnResetRight(uint32_t eventId, IMessageReader* reader);

    CHUDWindow* m_pPic = nullptr;
    CHUDButton* m_pBtnClose = nullptr;
    CHUDLabel* m_pLblHint = nullptr;
    CHUDLabel* m_pLblOld = nullptr;
    CHUDLabel* m_pLblNew = nullptr;
    CHUDLabel* m_pLblConfirm = nullptr;
    CHUDEditBox* m_pEdtOld = nullptr;
    CHUDEditBox* m_pEdtNew = nullptr;
    CHUDEditBox* m_pEdtConfirm = nullptr;
    CHUDButton* m_pBtnOK = nullptr;
    CHUDButton* m_pBtnCancel = nullptr;
    CHUDButton* m_pBtnForce = nullptr;

    int32_t m_nMode = kModeSet;
    bool m_bWaiting = false;
    uint32_t m_nWaitingTemplate = 0;
    uint32_t m_nWaitingContainer = 0;
    int32_t m_nWaitingIndex = -1;
    bool m_bChecked = false;
    TKyvMessageBox* m_pForceBox = nullptr;

    // The layout's places, read the first time the layout runs (the hint's
    // the first time mode 3 runs).
    bool m_bPlacesRead = false;
    bool m_bHintPlaceRead = false;
    HUD_POSITION m_OldLabelPos, m_OldEditPos, m_NewLabelPos, m_NewEditPos, m_ConfirmLabelPos, m_ConfirmEditPos;
    HUD_POSITION m_OKPos, m_CancelPos, m_ForcePos, m_HintPos;
};
