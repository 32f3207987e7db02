// The token sign-on window: logs in with the account and the token given on
// the command line ("-acc", "-token"); a successful login may hand a fresh
// token for the next one.
#pragma once

#include <cstdint>
#include <string>

#include "DlgLogin.h"

// The box text of a token failure (code 29) whose first text starts with a
// number and a space; null when the text holds no space (the text itself is
// shown then).
const char* GetOdunaFailureTextKey(const char* text);

class DlgOdunaLogin : public DlgLogin {
public:
    explicit DlgOdunaLogin(CHUDContainer* parent = nullptr, int32_t id = -1, const HUD_RECT& rect = HUD_RECT());
    ~DlgOdunaLogin() override;

    // The partner draws nothing here either: the window only carries the
    // login.
    int Render(CHUDRenderMessage* message) override;
    int OnInitDialog() override;
    void OnShow() override;
    void OnHide() override;
    uint32_t OnGameEvent(uint32_t eventId, IMessageReader* reader) override;
    uint32_t GetLoginType() override { return LOGIN_TYPE_TOKEN; }
    void OnErrorAcknowledged() override;

    // Sends the token login for the chosen server; an empty account or token
    // shows "IDS_INVALID_LOGIN_PARAM", whose OK ends the application.
    void LoginWithToken();

    const std::string& GetAccount() const { return m_Account; }
    const std::string& GetToken() const { return m_Token; }

private:
    void SetToken(const char* token);

    std::string m_Account;
    std::string m_Token;
};
