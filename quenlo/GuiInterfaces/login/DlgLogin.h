// The login window: takes the account name and the password, checks them,
// sends the login request for the server chosen in the server list and
// remembers the last account on this machine. The partner sign-on windows
// derive from it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "HUDDialog.h"

class CHUDButton;
class CHUDCheckBox;
class CHUDEditBox;
class CHUDPicture;
class CHUDSourceWatch;
class IMessageReader;
class TKyvMessageBox;

// Login types of the login request.
enum : uint32_t {
    LOGIN_TYPE_ACCOUNT = 0,
    LOGIN_TYPE_PARTNER = 1,
    LOGIN_TYPE_TOKEN = 2,
};

// The string-table key of an authentication failure; null for the codes
// that show no box.
const char* GetAuthFailureTextKey(int32_t resultCode);
// The text shown for an authentication failure (code 31 formats its
// argument); empty for the codes that show no box.
std::u16string GetAuthFailureText(int32_t resultCode, int32_t argument);
// An account name may hold a-z, A-Z, "_" and digits; a password no blank.
bool IsAccountChar(char16_t character);
bool IsPasswordChar(char16_t character);
// 4 to 20 characters of account and 6 to 20 of password.
bool AreLoginLengthsValid(const std::u16string& account, const std::u16string& password);

// {6, 28}: back to the login screen.
void SendReturnToLogin();
// {6, 15}, then the game status becomes 3 (logged out).
void DisconnectFromServer();
// {7, 4} to the client itself, so every window sees a player logout.
void PostPlayerLogout();

// The text of a session close reason; null for the reasons that show
// nothing.
const char* GetSessionCloseTextKey(int32_t reason);

class DlgLogin : public CHUDDialog {
public:
    // The one login window, null while there is none.
    static DlgLogin* Instance();

    explicit DlgLogin(CHUDContainer* parent = nullptr, int32_t id = -1, const HUD_RECT& rect = HUD_RECT());
    ~DlgLogin() override;

    void OnKeyDown(CHUDKeyMessage* message) override;
    int OnInitDialog() override;
    void OnShow() override;
    void OnHide() override;

    virtual uint32_t OnGameEvent(uint32_t eventId, IMessageReader* reader);
    virtual uint32_t GetLoginType() { return LOGIN_TYPE_ACCOUNT; }
    virtual void OnErrorAcknowledged() {}
    // Hides the login screen's other windows and shows this one with the
    // exit bar, both enabled.
    virtual void ShowLoginPage();

    // 1 when the login request was sent.
    int32_t TryLogin();
    // Builds and sends {6, 8, type, ip, port, account, password}; the texts
    // travel as engine strings, each wiped and freed once sent.
    static void SendLoginRequest(uint32_t loginType, const char* address, const char* port, const char* account,
                                 const char* password);
    void LoadSavedAccount();
    void SaveAccount();
    // Closes the progress box and shows the code's text in an OK box (none
    // for the codes without a text); then the password box (codes 3 and 4)
    // or the account box takes the focus.
    void ShowAuthFailure(int32_t resultCode, int32_t argument);

    // The progress box, made on first use and kept: null before, or once
    // its screen destroyed it.
    TKyvMessageBox* GetProgressBox() const;
    // Closes the progress box, kept for its next use; the next window of the
    // login road calls it when it comes up.
    void CloseProgress();

    CHUDEditBox* GetAccountBox() const { return m_pEdtAccount; }
    CHUDEditBox* GetPasswordBox() const { return m_pEdtPassword; }
    CHUDButton* GetLoginButton() const { return m_pBtnLogin; }
    CHUDCheckBox* GetSaveAccountBox() const { return m_pChkSaveAccount; }

protected:
    // Shows the progress box with the text.
    void ShowProgress(const char* textKey);
    // An OK box of the text whose OK runs OnErrorAcknowledged.
    void ShowErrorBox(const std::u16string& text);

private:
    void UpdateLoginButton();
    void OnLoginClicked();
    // Makes this the active window and focuses the box (selecting its text).
    void FocusBox(CHUDEditBox* box, bool selectAll);
    void EnableWithExitBar();
    // The failure events that show a box and give the account box the
    // focus; 'enable' enables this window and the exit bar first.
    void OnConnectFailure(const char* textKey, bool enable);
    void OnReturnToLogin();

    CHUDEditBox* m_pEdtAccount = nullptr;
    CHUDEditBox* m_pEdtPassword = nullptr;
    CHUDButton* m_pBtnLogin = nullptr;
    CHUDCheckBox* m_pChkSaveAccount = nullptr;
    CHUDPicture* m_pPicture_Logo = nullptr;
    CHUDButton* m_pRegister = nullptr;
    CHUDButton* m_pCharge = nullptr;
    CHUDButton* m_pChangePassword = nullptr;
    TKyvMessageBox* m_pProgressBox = nullptr;
    std::unique_ptr<CHUDSourceWatch> m_pProgressWatch;
};
