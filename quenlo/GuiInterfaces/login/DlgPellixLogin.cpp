/*
 * Runs a sign-on whose login window belongs to a loaded library. Showing the dialog starts the
 * light sign-on or, failing that, loads the library, hands it the render device and opens its
 * window. The outcome returns through OnGameEvent: a ticket becomes an ordinary login request in
 * LoginWithTicket, while failures show a box or lead back to the server list.
 */
#include "DlgPellixLogin.h"

#include <cstring>
#include <string>

#include "Base64.h"
#include "ClientInterfaces.h"
#include "CommandLine.h"
#include "Datalayer.h"
#include "DialogFactory.h"
#include "DlgLogo.h"
#include "DlgServerList.h"
#include "HUDStringTable.h"
#include "InlMsg.h"
#include "PartnerLogin.h"
#include "PartnerSignOn.h"
#include "TKyvMessageBox.h"
#include "iltclient.h"
#include "iltmessage.h"

namespace {

// The constructor registers this list and the destructor unregisters the same one. An event added
// here also needs a case in OnGameEvent.
const uint32_t kPartnerEvents[] = {INLMSG_PELLIX_LOGIN_SUCCESS, INLMSG_PELLIX_LOGIN_FAILED,
                                   INLMSG_PELLIX_TAVU_LOGIN_FAILED};

// A ticket of this length carries raw credential bytes sent as Base64.
constexpr uint32_t kRawCredentialMode = 100;

void WipeString(std::string& text)
{
    if (!text.empty())
        WipeSecret(text.data(), text.size());
    text.clear();
}

} // namespace

const char* GetTavuFailureTextKey(int32_t code)
{
    switch (code) {
    case 1: return "IDS_TAVU_LOGINFAILED_CONNECTIONFAILED";
    case 2: return "IDS_TAVU_LOGINFAILED_NETWORKFAILURE";
    case 3: return "IDS_TAVU_LOGINFAILED_SYSTEMERROR";
    case 4: return "IDS_TAVU_LOGINFAILED_INCORRECTTAVU";
    case 5: return "IDS_TAVU_LOGINFAILEDU_NKNOWFAILURE";
    default: return nullptr;
    }
}

void PartnerBackToServerList(CHUDWindow* window)
{
    // The window may be null; the disconnect and the return to the list happen all the same.
    if (window)
        window->Show(false);
    DisconnectFromServer();
    if (DlgServerList* list = DlgServerList::GetInstance())
        list->Show(true);
}

DlgPellixLogin::DlgPellixLogin(CHUDContainer* parent, int32_t id, const HUD_RECT& rect) : DlgLogin(parent, id, rect)
{
    ClaimWindowGlobal(g_pDlgPellixLogin, this);
    // Registered here and not in OnInitDialog, so the destructor has the same events to undo even
    // when the layout failed to load.
    for (uint32_t eventId : kPartnerEvents)
        Datalayer::GetInstance()->Register(eventId,
                                           NewDatalayerCallback(static_cast<DlgLogin*>(this), &DlgLogin::OnGameEvent));
}

DlgPellixLogin::~DlgPellixLogin()
{
    // Unloaded first, while the present parameters whose address the library was given still
    // exist; they are wiped last.
    UnloadQothLoginLibrary();
    if (Datalayer* layer = Datalayer::GetInstance())
        for (uint32_t eventId : kPartnerEvents)
            layer->Unregister(eventId, static_cast<DlgLogin*>(this));
    if (g_pDlgPellixLogin == this)
        g_pDlgPellixLogin = nullptr;
    WipeSecret(&m_PresentParameters, sizeof(m_PresentParameters));
}

int DlgPellixLogin::Render(CHUDRenderMessage* message)
{
    (void)message;
    return 0;
}

void DlgPellixLogin::ShowLoginPage()
{
    DlgLogin::ShowLoginPage();
    if (DlgLogo* logo = DlgLogo::Instance())
        logo->Show(true);
}

void DlgPellixLogin::OnShow()
{
    CHUDDialog::OnShow();
    ShowLoginPage();
    // The library window opens only without the option or when the light sign-on could not start.
    if (const char* light = CCommandLine::GetInstance().GetOption("g"))
        if (StartLightSignOn(light))
            return;
    OpenPartnerWindow();
}

void DlgPellixLogin::OpenPartnerWindow()
{
    ServerInfo server;
    DlgServerList* list = DlgServerList::GetInstance();
    if (!list || !list->GetSelectedServer(server) || !g_pLTClient)
        return;
    void* window = nullptr;
    if (g_pLTClient->GetEngineObject("hwnd", &window) != LT_OK || !window)
        return;
    m_hGameWindow = static_cast<HWND>(window);
    // HandOverDevice needs the library's interface table, so the load has to come first in this
    // condition.
    if (LoadQothLoginLibrary(m_hGameWindow) && HandOverDevice()) {
        m_bPartnerWindowOpen = true;
        if (g_pQothLoginInterfaceTable && g_pQothLoginInterfaceTable->ShowMessage) {
            g_pQothLoginInterfaceTable->ShowMessage(m_hGameWindow, server.id, &LoginCallBack);
            return;
        }
    }
    // The library is there but gives no login window.
    if (IsQothLoginLibraryLoaded() && (!g_pQothLoginInterfaceTable || !g_pQothLoginInterfaceTable->ShowMessage))
        MessageBoxA(m_hGameWindow, "LoginWnd function not initialized!", "QOTHLoginTest", MB_OK);
}

bool DlgPellixLogin::HandOverDevice()
{
    // StartLogin runs once per window, however often the dialog is shown.
    if (m_bDeviceHandedOver)
        return true;
    if (!g_pLTClient || !g_pQothLoginInterfaceTable || !g_pQothLoginInterfaceTable->StartLogin)
        return false;
    void* device = nullptr;
    if (g_pLTClient->GetEngineObject("d3ddevice", &device) != LT_OK || !device)
        return false;
    // Kept in a member because the library receives the address; a local would be gone when this
    // method returns.
    if (!GetDevicePresentParameters(device, &m_PresentParameters))
        return false;
    g_pQothLoginInterfaceTable->StartLogin(device, &m_PresentParameters, 0);
    // Set only after the handover, so an attempt that failed earlier is repeated at the next show.
    m_bDeviceHandedOver = true;
    return true;
}

void DlgPellixLogin::OnHide()
{
    CHUDDialog::OnHide();
    if (DlgLogo* logo = DlgLogo::Instance())
        logo->Show(false);
    CloseProgress();
}

void DlgPellixLogin::BackToServerList()
{
    PartnerBackToServerList(this);
}

void DlgPellixLogin::LoginWithTicket(const char* account, const uint8_t* credential, uint32_t mode)
{
    ServerInfo server;
    DlgServerList* list = DlgServerList::GetInstance();
    if (!list || !list->GetSelectedServer(server) || !credential)
        return;
    std::string password;
    uint32_t type = LOGIN_TYPE_ACCOUNT;
    // The mode is a switch and a byte count in one: 100 encodes the first 100 bytes, which padded
    // Base64 turns into 136 characters.
    if (mode != 0) {
        Base64Encode(credential, mode, password);
        type = LOGIN_TYPE_PARTNER;
    } else {
        const char* text = reinterpret_cast<const char*>(credential);
        // The length is bounded because a credential that fills its whole field has no terminating
        // zero.
        password.assign(text, strnlen(text, kPartnerCredentialSize));
    }
    SendLoginRequest(type, server.ip.c_str(), server.port.c_str(), account, password.c_str());
    WipeString(password);
}

uint32_t DlgPellixLogin::OnGameEvent(uint32_t eventId, IMessageReader* reader)
{
    switch (eventId) {
    case INLMSG_PELLIX_LOGIN_SUCCESS: {
        uint8_t ticket[kPartnerTicketSize] = {};
        uint32_t length = 0;
        if (reader) {
            // ReadData counts in bits, hence the factor 8. The ticket precedes its 16-bit length
            // in the message.
            reader->ReadData(ticket, kPartnerTicketSize * 8);
            length = reader->ReadBits(16);
        }
        // One byte longer than the field and zeroed, so a name that fills the field is still
        // terminated.
        char account[kPartnerAccountSize + 1] = {};
        std::memcpy(account, ticket + kPartnerAccountOffset, kPartnerAccountSize);
        // A length of 0 or 1 selects the Base64 form, 2 or more the text form.
        LoginWithTicket(account, ticket, length > 1 ? 0 : kRawCredentialMode);
        WipeSecret(ticket, sizeof(ticket));
        WipeSecret(account, sizeof(account));
        return 1;
    }
    case INLMSG_PELLIX_LOGIN_FAILED:
        BackToServerList();
        return 1;
    case INLMSG_PELLIX_TAVU_LOGIN_FAILED: {
        const int32_t code = reader ? int32_t(reader->ReadBits(32)) : 0;
        const char* key = GetTavuFailureTextKey(code);
        // A code without a text still gets a box, because its OK is what brings the player back to
        // the server list.
        ShowErrorBox(key ? GetHUDString(key) : std::u16string());
        return 1;
    }
    case INLMSG_AUTH_LOGIN_FAILED: {
        const int32_t code = reader ? int32_t(reader->ReadBits(32)) : 0;
        const int32_t argument = reader ? int32_t(reader->ReadBits(32)) : 0;
        // ShowAuthFailure would put the focus on the password box for these two codes, and this
        // window draws none.
        if (code == 3 || code == 4)
            BackToServerList();
        else
            ShowAuthFailure(code, argument);
        return 1;
    }
    case INLMSG_RETURN_TO_LOGIN:
        // With the option the player goes back to the server list instead of getting DlgLogin's
        // handling.
        if (CCommandLine::GetInstance().GetOption("g")) {
            BackToServerList();
            return 1;
        }
        return DlgLogin::OnGameEvent(eventId, reader);
    default:
        return DlgLogin::OnGameEvent(eventId, reader);
    }
}
