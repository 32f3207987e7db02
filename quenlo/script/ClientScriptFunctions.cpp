/*
 * Gives scripts plain functions that act on the client. Most look up a dialog's current instance
 * on each call and pass the work on; others send a request to the server or go to the map manager,
 * the string table or the engine client. Where the dialog is missing, its part is skipped, and
 * functions with a result return 0.
 */
#include "ClientScriptFunctions.h"

#include <string>

#include "CMapMgr.h"
#include "ClientInterfaces.h"
#include "DataTemplate.h"
#include "DlgCharCreate.h"
#include "DlgCharRotate.h"
#include "DlgCharSel.h"
#include "DlgCurrencyExchange.h"
#include "DlgMissionMap.h"
#include "GameStatusManage.h"
#include "GuiTextFormats.h"
#include "HUDMessageBox.h"
#include "HUDRes.h"
#include "HUDStringTable.h"
#include "HUDWindow.h"
#include "InlMsg.h"
#include "KyvText.h"
#include "login/DlgLogin.h"
#include "login/IntroAndThreadDlg.h"
#include "ShellMessages.h"
#include "iltclient.h"

namespace {

// The world map's id: the big map shows it with its region buttons.
constexpr uint32_t kWorldMapId = 998;

} // namespace

void ScriptDebugOut(const char* text)
{
    // The text goes in as an argument, not as the format, so percent signs in a script's text
    // print as they are.
    if (g_pLTClient)
        g_pLTClient->PrintToConsole("%s", text ? text : "");
}

void ScriptShutDown()
{
    // The answer comes back as the return value, so the script's call does not go on until the box
    // is answered. Anything but Yes leaves the client running.
    const int32_t answer = CHUDMessageBox::Show(GetHUDString("IDS_DLG_CHARSELEXIT_EXIT_CONFIRM"),
                                                GetHUDString("IDS_PLEASE_CONFIRM"),
                                                kHUDMessageBoxYes | kHUDMessageBoxNo);
    if (answer == kHUDMessageBoxYes && g_pLTClient)
        g_pLTClient->Shutdown();
}

void ScriptResetPlayerRotation()
{
    if (DlgCharRotate* window = DlgCharRotate::Instance())
        window->ResetRotation();
}

void ScriptResetPlayerStyle()
{
    if (DlgCharCreate* window = DlgCharCreate::Instance())
        window->SendPreview(INLMSG_CHARCREATE_PREVIEW);
}

void ScriptReflashPlayer()
{
    if (DlgCharCreate* window = DlgCharCreate::Instance())
        window->SendPreview(INLMSG_CHARCREATE_PREVIEW_REFLASH);
}

void ScriptResetProvinceAndCity()
{
    if (DlgCharCreate* window = DlgCharCreate::Instance())
        window->ResetProvinceAndCity();
}

void ScriptPlayCharSelectPerform(int32_t perform)
{
    // Sent whether or not a dialog is open. A negative number wraps in the cast: -1 goes out as
    // 4294967295.
    CShellRequest(INLMSG_CHARCREATE_PLAY_PERFORM).U32(uint32_t(perform)).ToServer(0);
}

int32_t ScriptLoginToServer()
{
    DlgLogin* window = DlgLogin::Instance();
    return window ? window->TryLogin() : 0;
}

int32_t ScriptLogoutFromServer()
{
    // Without the login dialog the connection is left alone and the script gets 0.
    if (!DlgLogin::Instance())
        return 0;
    DisconnectFromServer();
    return 1;
}

int32_t ScriptInitServerThread()
{
    IntroAndThreadDlg* window = IntroAndThreadDlg::Instance();
    if (!window)
        return 0;
    // The result 1 says only that the dialog was there to be filled, not how many lines it lists.
    window->FillLines();
    return 1;
}

int32_t ScriptSendSelServerThread()
{
    IntroAndThreadDlg* window = IntroAndThreadDlg::Instance();
    return window ? window->SendSelectedLine() : 0;
}

int32_t ScriptSendSelCharPick()
{
    DlgCharSel* window = DlgCharSel::Instance();
    return window ? window->EnterWorld() : 0;
}

int32_t ScriptCreateChar()
{
    DlgCharCreate* window = DlgCharCreate::Instance();
    return window ? window->CreateChar() : 0;
}

void ScriptReturnToCharSelDialog()
{
    // The server is told even when there is no selection dialog. The slots are refilled before the
    // current character is selected again, and the window is shown last, with its contents already
    // up to date.
    CShellRequest(INLMSG_CHARCREATE_RETURN).ToServer(0);
    if (DlgCharSel* window = DlgCharSel::Instance()) {
        window->FillSlots();
        window->SelectChar(window->GetSelectedChar(), 1);
        window->Show(true);
    }
}

void ScriptSetBGStyle(CHUDWindow* window, int32_t styleId)
{
    CHUDRes* res = GetHUDRes();
    const HUDBGStyle* style = res ? res->GetBGStyle(styleId) : nullptr;
    // An unknown style id leaves the window's present background as it is.
    if (style && window)
        window->SetBGStyle(style);
}

void ScriptOpenUrl(const char* key)
{
    // The script passes a string table key, not an address; what gets opened is the text stored
    // under that key.
    const std::u16string& text = GetHUDString(key ? key : "");
    std::string address;
    WideToMultiByte(text.c_str(), address, true);
    // Only web pages leave the client, never a program or a file.
    OpenWebAddress(address.c_str());
}

int32_t ScriptRequestGoldExchange()
{
    if (DlgCurrencyExchange* window = DlgCurrencyExchange::Instance())
        window->ExchangeGold();
    // The result is 0 whether or not the exchange was started, so a script cannot tell success
    // from it.
    return 0;
}

int32_t ScriptRequestGoldTicketExchange()
{
    if (DlgCurrencyExchange* window = DlgCurrencyExchange::Instance())
        window->ExchangeGoldTicket();
    return 0;
}

void ScriptSetBigMap(int32_t mapId)
{
    CMapMgr* maps = CMapMgr::GetInstance();
    const MapData* shown = maps->GetShownMapRecord();
    // From the world map, the chosen region is shown through the map manager directly. An id
    // without a record leaves the world map up, and the mission map window is not touched in
    // either case.
    if (shown->nMapId == kWorldMapId) {
        if (const MapData* record = g_pDataTemplate ? g_pDataTemplate->GetMapData(uint32_t(mapId)) : nullptr)
            maps->ShowMap(record);
        return;
    }
    DlgMissionMap* window = DlgMissionMap::Instance();
    // With another map shown, the request counts only while the mission map window is visible; a
    // hidden window is not opened by it.
    if (window && window->IsVisible()) {
        window->Show(true);
        window->ShowMap(uint32_t(mapId));
    }
}
