/*
 * Feeds two independent views. Each time the panel shows, LoadPage joins the VerInfoUrl property
 * and the selected server's id into an address and gives it to the browser control. The bulletin
 * text comes through a Datalayer event instead and goes into the scrollable label. That event is
 * registered in the constructor, so it can arrive before OnInitPanel has bound any control.
 */
#include "PnlPlacard.h"

#include <cctype>

#include "CharSelRecords.h"
#include "ClientInterfaces.h"
#include "Datalayer.h"
#include "DlgServerList.h"
#include "HUDBrowser.h"
#include "HUDClient.h"
#include "HUDLabel.h"
#include "HUDRichLabel.h"
#include "InlMsg.h"
#include "KyvFormat.h"
#include "KyvText.h"
#include "RichTextMarkup.h"
#include "iltclient.h"
#include "iltmessage.h"

namespace {

constexpr int32_t kPlacardBarWidth = 20;
constexpr int32_t kPlacardBarStep = 10;
// Room for 4096 bytes of bulletin and the terminator.
constexpr uint32_t kPlacardBulletinBytes = 4097;
constexpr const char* kPlacardSource = "PnlPlacard";

bool PlacardStartsWith(const std::string& text, const char* prefix)
{
    const size_t length = std::char_traits<char>::length(prefix);
    if (text.size() < length)
        return false;
    for (size_t i = 0; i < length; ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i])
            return false;
    return true;
}

} // namespace

std::string MakeServerPageAddress(const std::string& base, int32_t serverId)
{
    // Only web pages are opened, never a file or another scheme.
    if (!PlacardStartsWith(base, "http://") && !PlacardStartsWith(base, "https://")) {
        // An empty base is refused without a log line; only a filled one of another kind is
        // reported.
        if (!base.empty() && g_pLTClient)
            g_pLTClient->DebugPrint("Refused to open a page that is not an http or https address\n");
        return std::string();
    }
    // For server 7 the base gets "?sid=7" appended as it stands, so it is expected to carry no
    // query of its own.
    std::string address;
    FormatA(address, "%s?sid=%d", base.c_str(), serverId);
    return address;
}

PnlPlacard::PnlPlacard(CHUDContainer* parent) : CHUDPanel(parent)
{
    Datalayer::GetInstance()->Register(INLMSG_GAME_BULLETIN_NOTIFY,
                                       NewDatalayerCallback(this, &PnlPlacard::OnGameEvent));
}

PnlPlacard::~PnlPlacard()
{
    if (Datalayer* events = Datalayer::FindInstance())
        events->Unregister(INLMSG_GAME_BULLETIN_NOTIFY, this);
}

int PnlPlacard::OnInitPanel()
{
    const struct {
        CHUDWindow* window;
        const char* member;
        int line;
    } binds[] = {
        {m_pLblTitle = dynamic_cast<CHUDLabel*>(GetChildByName("DlgGuide_Placard_LblTitle")), "m_ui.m_pLblTitle",
         __LINE__},
        {m_pRichInfo = dynamic_cast<CHUDRichLabel*>(GetChildByName("DlgGuide_Placard_RblInfo")), "m_ui.m_pRichInfo",
         __LINE__},
        {m_pWidget = dynamic_cast<CHUDBrowser*>(GetChildByName("DlgGuide_Placard_PicInfo")), "m_ui.m_pWidget",
         __LINE__},
    };
    for (const auto& bind : binds)
        if (!bind.window) {
            LogLoadControlFailed(bind.member, kPlacardSource, bind.line);
            return 0;
        }
    return m_Scroller.Create(this, m_pRichInfo, kPlacardBarWidth, kPlacardBarStep) ? 1 : 0;
}

void PnlPlacard::OnPanelShow()
{
    CHUDPanel::OnPanelShow();
    LoadPage();
}

void PnlPlacard::LoadPage()
{
    DlgServerList* servers = DlgServerList::GetInstance();
    // This and the later early returns leave the browser with the page it had.
    if (!m_pWidget || !servers)
        return;
    ServerInfo server;
    if (!servers->GetSelectedServer(server))
        return;
    std::string base;
    GetProperties().GetString("VerInfoUrl", base);
    const std::string address = MakeServerPageAddress(base, server.id);
    if (address.empty())
        return;
    // The browser is created on the first load that gets this far and reused afterwards; it has to
    // be started before it is given an address.
    if (!m_pWidget->IsStarted())
        m_pWidget->Create(GetHUDClient() ? GetHUDClient()->GetMainWindowHandle() : HWND());
    std::u16string wide;
    MultiByteToWide(address.c_str(), wide, true);
    m_pWidget->SetURL(wide);
}

uint32_t PnlPlacard::OnGameEvent(uint32_t eventId, IMessageReader* reader)
{
    if (eventId != INLMSG_GAME_BULLETIN_NOTIFY || !reader)
        return 0;
    char text[kPlacardBulletinBytes] = {};
    reader->ReadString(text, sizeof(text));
    // Ends the string whatever the read left in the last byte, since the text is joined as a C
    // string below.
    text[sizeof(text) - 1] = '\0';
    // The event counts as handled even while no label is bound; its text is then dropped.
    if (!m_pRichInfo)
        return 1;
    m_pRichInfo->Clear();
    m_pRichInfo->AppendContent(GetRichMarkupOpen(1) + text + GetRichMarkupClose(1));
    m_Scroller.Fit();
    return 1;
}
