// The partner sign-on window: built from the login window's layout, it opens
// the partner library's login window (or starts the light sign-on of the
// command-line option "g") and logs in with the ticket the partner hands
// back. The shell reaches it through g_pDlgPellixLogin while it exists.
#pragma once

#include <cstdint>

#include "DlgLogin.h"
#include "d3d9.h"

class CHUDWindow;

// The partner windows' way back: hide the window, disconnect, show the
// server list.
void PartnerBackToServerList(CHUDWindow* window);
// The text of a light sign-on failure code; null for the codes without one.
const char* GetTavuFailureTextKey(int32_t code);

class DlgPellixLogin : public DlgLogin {
public:
    explicit DlgPellixLogin(CHUDContainer* parent = nullptr, int32_t id = -1, const HUD_RECT& rect = HUD_RECT());
    ~DlgPellixLogin() override;

    // The partner draws its own login window.
    int Render(CHUDRenderMessage* message) override;
    void OnShow() override;
    void OnHide() override;
    uint32_t OnGameEvent(uint32_t eventId, IMessageReader* reader) override;
    uint32_t GetLoginType() override { return LOGIN_TYPE_PARTNER; }
    void OnErrorAcknowledged() override { BackToServerList(); }
    // The login page, then the logo.
    void ShowLoginPage() override;

    // With a chosen server: mode 0 sends the credential as text with login
    // type 0; another mode the Base64 text of its first 'mode' bytes with
    // login type 1. The texts are wiped once sent.
    void LoginWithTicket(const char* account, const uint8_t* credential, uint32_t mode);
    void BackToServerList();
    // Hands the render device to the partner library once; false when the
    // engine has no device or it gives no presentation parameters.
    bool HandOverDevice();

    bool IsDeviceHandedOver() const { return m_bDeviceHandedOver; }
    bool IsPartnerWindowOpen() const { return m_bPartnerWindowOpen; }

private:
    void OpenPartnerWindow();

    bool m_bDeviceHandedOver = false;
    bool m_bPartnerWindowOpen = false;
    HWND m_hGameWindow = nullptr;
    D3DPRESENT_PARAMETERS m_PresentParameters{};
};
