/*
 * Signs in without asking the player: OnInitDialog reads account and token from the command line,
 * and showing the window sends them for the server selected in the list. The answers arrive in
 * OnGameEvent, which may replace the stored token, so that a later login uses the newer one.
 * Acknowledging a login error disconnects and leads back to the server list.
 */
#include "DlgOdunaLogin.h"

#include <cstdlib>
#include <cstring>

#include "ClientHUDBinding.h"
#include "ClientInterfaces.h"
#include "CommandLine.h"
#include "Datalayer.h"
#include "DlgPellixLogin.h"
#include "DlgServerList.h"
#include "HUDScreen.h"
#include "HUDStringTable.h"
#include "HUDWindowManager.h"
#include "InlMsg.h"
#include "KyvText.h"
#include "PartnerSignOn.h"
#include "TKyvMessageBox.h"
#include "iltclient.h"
#include "iltmessage.h"

namespace {

// A replacement token in the failure's second text is longer than this.
constexpr size_t kTokenMinLength = 4;

// Overwrites the characters first, because clear() alone leaves them in the buffer.
void WipeString(std::string& text)
{
    if (!text.empty())
        WipeSecret(text.data(), text.size());
    text.clear();
}

// The engine string's text (empty for none), then the string is wiped and
// freed.
std::string TakeEngineString(HSTRING handle, bool* present = nullptr)
{
    std::string text;
    // Tells an empty string that was sent from no string at all: after a successful login the
    // first replaces the token, the second keeps it.
    if (present)
        *present = false;
    if (!handle || !g_pLTClient)
        return text;
    if (const char* data = g_pLTClient->GetStringData(handle)) {
        text = data;
        if (present)
            *present = true;
        // Overwrites the engine's own buffer, hence the cast. It has to come after the copy and
        // before FreeString.
        WipeSecret(const_cast<char*>(data), std::strlen(data));
    }
    g_pLTClient->FreeString(handle);
    return text;
}

} // namespace

const char* GetOdunaFailureTextKey(const char* text)
{
    if (!text || !std::strchr(text, ' '))
        return nullptr;
    // atoi stops at the first character that is no digit, so "205 expired" gives 205. A text with
    // a space but no leading number gives 0 and ends in the default case.
    switch (std::atoi(text)) {
    case 101: return "IDS_ODUNA_CONNECT_ERROR";
    case 102: return "IDS_ODUNA_CONNECT_FAILD";
    case 103: return "IDS_ODUNA_BUSY";
    case 104: return "IDS_ODUNA_FORMAT_ERR";
    case 205: return "IDS_ODUNA_TOKEN_ERR";
    case 213: return "IDS_ODUNA_TIMEOUT";
    default: return "IDS_TAVU_LOGINFAILEDU_NKNOWFAILURE";
    }
}

DlgOdunaLogin::DlgOdunaLogin(CHUDContainer* parent, int32_t id, const HUD_RECT& rect) : DlgLogin(parent, id, rect) {}

DlgOdunaLogin::~DlgOdunaLogin()
{
    if (Datalayer* layer = Datalayer::GetInstance())
        layer->Unregister(INLMSG_AUTH_LOGIN_OK, static_cast<DlgLogin*>(this));
    WipeString(m_Account);
    WipeString(m_Token);
}

int DlgOdunaLogin::Render(CHUDRenderMessage* message)
{
    (void)message;
    return 0;
}

int DlgOdunaLogin::OnInitDialog()
{
    // Goes past DlgLogin to CHUDDialog, so nothing that DlgLogin's own OnInitDialog sets up exists
    // for this window.
    if (!CHUDDialog::OnInitDialog())
        return 0;
    Datalayer::GetInstance()->Register(INLMSG_AUTH_LOGIN_OK,
                                       NewDatalayerCallback(static_cast<DlgLogin*>(this), &DlgLogin::OnGameEvent));
    const CCommandLine& line = CCommandLine::GetInstance();
    const char* account = line.GetOption("acc");
    const char* token = line.GetOption("token");
    // Both options are needed: with one missing, both members stay empty and LoginWithToken shows
    // the parameter error.
    if (account && token) {
        m_Account = account;
        SetToken(token);
    }
    return 1;
}

void DlgOdunaLogin::SetToken(const char* token)
{
    // The old token is wiped first, as an assignment may leave parts of it in memory.
    WipeString(m_Token);
    m_Token = token ? token : "";
}

void DlgOdunaLogin::OnShow()
{
    ShowLoginPage();
    LoginWithToken();
}

void DlgOdunaLogin::LoginWithToken()
{
    if (m_Account.empty() || m_Token.empty()) {
        ShowMessageBoxOK(
            this,
            [](CHUDWindow*, TKyvMessageBox*) {
                if (g_pLTClient)
                    g_pLTClient->Shutdown();
            },
            GetEmptyHUDText(), GetHUDString("IDS_INVALID_LOGIN_PARAM"), GetScreen());
        return;
    }
    ServerInfo server;
    DlgServerList* list = DlgServerList::GetInstance();
    // Without a selected server nothing is sent and no progress box comes up.
    if (!list || !list->GetSelectedServer(server))
        return;
    SendLoginRequest(LOGIN_TYPE_TOKEN, server.ip.c_str(), server.port.c_str(), m_Account.c_str(), m_Token.c_str());
    ShowProgress("IDS_DLG_LOGIN_LOGINGING");
}

void DlgOdunaLogin::OnHide()
{
    CloseProgress();
}

void DlgOdunaLogin::OnErrorAcknowledged()
{
    PartnerBackToServerList(this);
}

uint32_t DlgOdunaLogin::OnGameEvent(uint32_t eventId, IMessageReader* reader)
{
    switch (eventId) {
    case INLMSG_AUTH_LOGIN_OK: {
        bool present = false;
        std::string token = TakeEngineString(reader ? reader->ReadStringHandle() : nullptr, &present);
        if (present)
            SetToken(token.c_str());
        WipeString(token);
        return 1;
    }
    case INLMSG_AUTH_LOGIN_FAILED: {
        const int32_t code = reader ? int32_t(reader->ReadBits(32)) : 0;
        const int32_t argument = reader ? int32_t(reader->ReadBits(32)) : 0;
        // The reads follow the field order of the message. Both strings are taken for every code,
        // so that they are wiped and freed even when unused.
        std::string first = TakeEngineString(reader ? reader->ReadStringHandle() : nullptr);
        std::string second = TakeEngineString(reader ? reader->ReadStringHandle() : nullptr);
        ShowAuthFailure(code, argument);
        if (code == 29) {
            std::u16string text;
            if (const char* key = GetOdunaFailureTextKey(first.c_str()))
                text = GetHUDString(key);
            else
                MultiByteToWide(first.c_str(), text, false);
            ShowErrorBox(text);
        }
        // A second text of 4 characters already replaces the token; 3 or fewer leave the stored
        // one in place.
        if (second.size() >= kTokenMinLength)
            SetToken(second.c_str());
        WipeString(first);
        WipeString(second);
        return 1;
    }
    case INLMSG_RETURN_TO_LOGIN: {
        if (CHUDWindowManager* manager = GetWindowManager()) {
            if (CHUDScreen* active = manager->GetActiveScreen()) {
                // Closed before the switch below, while GetActiveScreen still gives the screen
                // that is being left.
                active->ClosePopups();
                active->CancelModalDialogs();
                active->SetActiveWindow(nullptr);
            }
            manager->SetActiveScreen(kScreenLogin);
        }
        PartnerBackToServerList(this);
        return 1;
    }
    default:
        return DlgLogin::OnGameEvent(eventId, reader);
    }
}
