// The in-game system menu: help, options, back to character selection and
// quit, with the quit road the server takes part in (the quit-window
// question, its 12-second watchdog, the countdown and the final step).
// One instance, made with the world screen.
#pragma once

#include <cstdint>

#include "HUDBoxRef.h"
#include "HUDDialog.h"

class CDlgTickMessageBox;
class CHUDButton;
class CHUDLabel;
class CHUDRichLabel;
class CTimer;
class IMessageReader;
class TKyvMessageBox;

class DlgSystem;
inline DlgSystem* g_pDlgSystem = nullptr;

class DlgSystem : public CHUDDialog {
public:
    static constexpr uint32_t kWatchdogMs = 12000;

    DlgSystem();
    ~DlgSystem() override;
    void OnKeyDown(CHUDKeyMessage* message) override;
    int OnInitDialog() override;
    void OnShow() override;
    void OnHide() override;

    // Starts the quit road (to the desktop or back to character selection);
    // true when it runs or a quit window is up already.
    bool RequestQuit(bool toDesktop);
    // The player chose in a quit window: the menu closes and the server is
    // asked to log out.
    void ConfirmQuit(bool toDesktop);
    void CloseQuitDialogs();
    bool IsQuitDialogShown() const;

    bool IsQuittingToDesktop() const { return m_bQuitToDesktop; }
    bool IsPlayerLoggedIn() const { return m_bPlayerLoggedIn; }
    CTimer* GetWatchdog() const { return m_pWatchdog; }
    TKyvMessageBox* GetTimeoutBox() const { return m_pTimeoutBox; }
    CHUDRichLabel* GetTips() const { return m_pRbl; }

private:
    void RefreshTips();
    void OnHelp();
    void SendItemLock();
    void StartWatchdog();
    void StopWatchdog();
    void OnWatchdog(CTimer* timer);
    uint32_t OnLogoutNotify(uint32_t eventId, IMessageReader* reader);
    uint32_t OnLogoutConfirm(uint32_t eventId, IMessageReader* reader);
    uint32_t OnCancelLogoutConfirm(uint32_t eventId, IMessageReader* reader);
    uint32_t OnReturnToCharSel(uint32_t eventId, IMessageReader* reader);
    uint32_t OnPlayerLogin(uint32_t eventId, IMessageReader* reader);
    uint32_t OnQuitDlgResponse(uint32_t eventId, IMessageReader* reader);
    uint32_t OnDisconnected(uint32_t eventId, IMessageReader* reader);

    CHUDButton* m_pBtnHelp = nullptr;
    CHUDButton* m_pBtnSystemSet = nullptr;
    CHUDButton* m_pBtnKeySet = nullptr;
    CHUDButton* m_pBtnChooseChar = nullptr;
    CHUDButton* m_pBtnQuit = nullptr;
    CHUDButton* m_pBtnReturn = nullptr;
    CHUDLabel* m_pLblTipActivity = nullptr;
    CHUDRichLabel* m_pRbl = nullptr;
    CHUDButton* m_pBtnItemLock = nullptr;

    bool m_bQuitToDesktop = false;
    bool m_bPlayerLoggedIn = false;
    THUDBoxRef<CDlgTickMessageBox> m_TickBox;
    CHUDDialog* m_pLogoutDialog = nullptr;
    CTimer* m_pWatchdog = nullptr;
    TKyvMessageBox* m_pTimeoutBox = nullptr;
};
