/*
 * Builds the windows of the login, world, big map and loading screens and runs the world screen's
 * shrink animation. Each CreateDialogs passes its own screen to the dialog loaders. The login, big
 * map and loading screens answer 0 as soon as a window fails, while the world screen walks a table
 * of rows and goes on regardless. The world screen also keeps three global helper objects alive
 * from CreateDialogs to its destructor. When one of its dialogs is hidden, OnDialogShow starts a
 * frame from a reusable pool that flies to a control.
 */
#include "GuiScreens.h"

#include <string>

#include "ClientAlertMgr.h"
#include "ClientHUDBinding.h"
#include "ControlPath.h"
#include "DialogFactory.h"
#include "DirectMallPanels.h"
#include "HUDClient.h"
#include "HUDDialog.h"
#include "HUDRes.h"
#include "HUDSystem.h"
#include "PnlShrink.h"
#include "TussleStateMgr.h"
#include "WorldDialogs.h"
#include "login/DlgCharCreate.h"
#include "login/DlgCharRotate.h"
#include "login/DlgCharSel.h"
#include "login/DlgCharSelExit.h"
#include "login/DlgLevelLoading.h"
#include "login/DlgLogin.h"
#include "login/DlgLogo.h"
#include "login/DlgOdunaLogin.h"
#include "login/DlgPellixLogin.h"
#include "login/DlgServerList.h"
#include "login/DlgVerifyCode.h"
#include "login/IntroAndThreadDlg.h"
#include "map/DlgBigMap.h"

namespace {

// "PellixLogin", 0 when it is missing.
float ReadPellixLogin()
{
    ILTClient* client = GetHUDLTClient();
    HCONSOLEVAR variable = client ? client->FindConsoleVariable("PellixLogin") : nullptr;
    return variable ? client->GetConsoleVariableFloat(variable) : 0.0f;
}

} // namespace

ScreenLogin::ScreenLogin() : CHUDScreen(kScreenLogin, "ScreenLogin") {}
ScreenLogin::~ScreenLogin() = default;

int ScreenLogin::CreateDialogs()
{
    // Read once per call, and compared exactly: 0 gives DlgLogin, 2 gives DlgOdunaLogin, and any
    // other value, such as 1 or 3, gives DlgPellixLogin plus the logo. DlgPellixLogin uses the
    // same layout file as DlgLogin.
    const float pellix = ReadPellixLogin();
    if (pellix == 0.0f) {
        if (!LoadUi<DlgLogin>("DlgLogin.xml", this))
            return 0;
    } else if (pellix == 2.0f) {
        if (!LoadUi<DlgOdunaLogin>("DlgOdunaLogin.xml", this))
            return 0;
    } else if (!LoadUi<DlgPellixLogin>("DlgLogin.xml", this) || !LoadUi<DlgLogo>("DlgLogo.xml", this)) {
        return 0;
    }
    // The && chain loads in this order and ends at the first failure; windows loaded before it are
    // not removed here.
    return LoadUi<DlgServerList>("DlgServerList.xml", this) && LoadUi<DlgCharSel>("DlgChar_Sel.xml", this) &&
                   LoadUi<DlgCharSelExit>("DlgChar_SelExit.xml", this) &&
                   LoadPlainDialog("DlgChar_CreateIntro.xml", this) &&
                   LoadUi<DlgCharCreate>("DlgChar_Create.xml", this) &&
                   LoadUi<DlgCharRotate>("DlgChar_Rotate.xml", this) &&
                   LoadUi<IntroAndThreadDlg>("DlgChar_IntroAndThread.xml", this) &&
                   LoadUi<DlgVerifyCode>("DlgVrfyCode.xml", this)
               ? 1
               : 0;
}

ScreenWorld::ScreenWorld() : CHUDScreen(kScreenWorld, "ScreenWorld") {}

// The pointers are cleared after deletion because OnNotify and CreateDialogs test them: a null one
// means "not there" to the first and "build it" to the second.
ScreenWorld::~ScreenWorld()
{
    delete g_pDirectMallPanels;
    g_pDirectMallPanels = nullptr;
    delete g_pTussleStateMgr;
    g_pTussleStateMgr = nullptr;
    delete g_pClientAlertMgr;
    g_pClientAlertMgr = nullptr;
}

int ScreenWorld::CreateDialogs()
{
    // The result is not stored here, unlike that of CTussleStateMgr. The destructor and OnNotify
    // reach the object only through g_pDirectMallPanels, so its constructor has to set that
    // pointer; the same goes for g_pClientAlertMgr.
    if (!g_pDirectMallPanels)
        new CDirectMallPanels();
    if (!g_pTussleStateMgr)
        g_pTussleStateMgr = new CTussleStateMgr();
    if (!g_pClientAlertMgr)
        new CClientAlertMgr();

    // Measured once, while the windows are built: a width of 1023 takes the narrow shortcut bar,
    // 1024 the normal one. A later change of resolution does not swap the layout.
    const bool narrow = GetHUDSystem()->GetScreenSize().width < 1024;
    for (const WorldDialogRow& row : kWorldDialogRows) {
        const char* layout = narrow && row.nPosition == kShortcutBarPosition ? kNarrowShortcutBarLayout : row.szLayout;
        row.pLoad(layout, this);
    }
    return 1;
}

void ScreenWorld::OnNotify(CHUDScreenMessage* message)
{
    if (message && message->type == 128 && g_pDirectMallPanels)
        g_pDirectMallPanels->FollowDialog(message->window);
}

void ScreenWorld::OnDialogShow(CHUDWindow* window, int shown)
{
    // Any hidden window may come through here, as StartShrinkToCtrl returns early for those
    // without the property.
    if (!shown)
        StartShrinkToCtrl(window);
}

void ScreenWorld::StartShrinkToCtrl(CHUDWindow* window)
{
    std::string path;
    if (!window || !window->GetProperties().GetString("ShrinkToCtrl", path))
        return;
    CHUDWindow* target = FindWorldControlByPath(path.c_str());
    if (!target)
        return;
    CPnlShrink* panel = nullptr;
    // The first frame in creation order that last flew from this window, or that is hidden, is
    // taken. A frame still flying from the same window is thus restarted, while one flying from
    // another window is left alone. With frame 1 in flight from another window and frame 2 hidden,
    // frame 2 is used.
    for (CPnlShrink* candidate : m_ShrinkPanels)
        if (candidate->GetSource() == window || !candidate->IsVisible()) {
            panel = candidate;
            break;
        }
    if (!panel) {
        panel = new CPnlShrink();
        // The frame enters the list only after the topmost layer has accepted it, so the list
        // never holds a deleted frame.
        if (!AddTopmostWindow(panel)) {
            delete panel;
            return;
        }
        m_ShrinkPanels.push_back(panel);
    }
    // A reused frame still carries the data of its last flight, so place, size, source and target
    // are all replaced before Start, and the frame is shown last.
    panel->SetPos(window->GetScreenPos());
    panel->SetSize(window->GetSize());
    panel->SetSplitStyle(GetHUDRes()->GetSplitStyle(100174));
    panel->SetSource(window);
    panel->SetTarget(target);
    panel->Start();
    panel->Show(true);
}

ScreenBigMap::ScreenBigMap() : CHUDScreen(kScreenBigMap, "ScreenBigMap") {}
ScreenBigMap::~ScreenBigMap() = default;

int ScreenBigMap::CreateDialogs()
{
    return LoadUi<DlgBigMap>("DlgBigMap.xml", this) ? 1 : 0;
}

ScreenLoading::ScreenLoading() : CHUDScreen(kScreenLoading, "ScreenLoading") {}
ScreenLoading::~ScreenLoading() = default;

int ScreenLoading::CreateDialogs()
{
    return LoadUi<DlgLevelLoading>("DlgLevelLoading.xml", this) ? 1 : 0;
}
