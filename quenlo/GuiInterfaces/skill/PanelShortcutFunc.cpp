/*
 * Binds the buttons through one table, turns clicks into window toggles and keeps the PK picture
 * and its tip in step with the player's record. Clicks and check marks travel separately: OnButton
 * shows or hides a window, while SetFuncChecked sets a mark and takes a window kind, not a button
 * index. Datalayer events bring in record changes, logout and the sociality sprite. A mode change
 * goes out through CyclePkMode, which may first ask the player; a pending flag then holds off
 * further changes while the question is open.
 */
#include "PanelShortcutFunc.h"

#include <string>

#include "CharData.h"
#include "CharSelRecords.h"
#include "ClientHUDBinding.h"
#include "Datalayer.h"
#include "DialogFactory.h"
#include "DlgAction.h"
#include "DlgGuideSystem.h"
#include "DlgPackage.h"
#include "DlgProperty.h"
#include "DlgSpell.h"
#include "DlgSystem.h"
#include "HUDCheckBox.h"
#include "HUDDialog.h"
#include "HUDPicture.h"
#include "HUDRes.h"
#include "HUDSprite.h"
#include "HUDStringTable.h"
#include "HUDWindowManager.h"
#include "InlMsg.h"
#include "KyvFormat.h"
#include "MiscSpec.h"
#include "MissionGuiProxy.h"
#include "ServerObjectMgr.h"
#include "ShellMessages.h"
#include "SpecPointers.h"
#include "TKyvMessageBox.h"
#include "iltmessage.h"

namespace {

constexpr int32_t kFuncCheckChanged = 109;
constexpr uint8_t kFuncPkConfirmVar = 3;
constexpr uint32_t kFuncPkModeCount = 4;
constexpr int32_t kFuncNoPkStateStyle = 10000;

struct FuncFuncButton {
    const char* control;
    const char* member;
    // The window kind of SetFuncChecked; -1 for none.
    int32_t kind;
};

// Rows are indexed by EFuncButton, so their order must follow the enum. The kind is a second
// numbering that skips the PK state button: ST_SYSTEM is index 6 but kind 5, and ST_MALL is index
// 11 but kind 10.
const FuncFuncButton kFuncFuncButtons[PanelShortcutFunc::ST_COUNT] = {
    {"DlgShortcutBar_Middle_ChkProperty", "m_pChkFunc[ST_PROPERTY]", 0},
    {"DlgShortcutBar_Middle_ChkSpell", "m_pChkFunc[ST_SPELL]", 1},
    {"DlgShortcutBar_Middle_ChkMission", "m_pChkFunc[ST_MISSION]", 2},
    {"DlgShortcutBar_Middle_ChkPackage", "m_pChkFunc[ST_PACKAGE]", 3},
    {"DlgShortcutBar_Middle_ChkSociality", "m_pChkFunc[ST_SOCIALITY]", 4},
    {"DlgShortcutBar_Middle_ChkPKState", "m_pChkFunc[ST_PKSTATE]", -1},
    {"DlgShortcutBar_Middle_ChkSystem", "m_pChkFunc[ST_SYSTEM]", 5},
    {"DlgShortcutBar_Middle_ChkGoldTrade", "m_pChkFunc[ST_GOLDTRADE]", 6},
    {"DlgShortcutBar_Middle_ChkAction", "m_pChkFunc[ST_ACTION]", 7},
    {"DlgShortcutBar_Middle_ChkTitle", "m_pChkFunc[ST_FELLOWFRIEND]", 8},
    {"DlgShortcutBar_Middle_ChkHelp", "m_pChkFunc[ST_GUIDE]", 9},
    {"DlgShortcutBar_Middle_Chk", "m_pChkFunc[ST_MALL]", 10},
};

constexpr uint32_t kFuncEventPvpStatus = CHAR_DATA::UpdateEventOf(offsetof(CHAR_DATA, nPvpStatus));
const uint32_t kFuncFuncEvents[] = {INLMSG_S2C_PLAYER_LOGOUT, INLMSG_CHAR_DATA, kFuncEventPvpStatus,
                                    INLMSG_D2C_GUILDBATTLE_SHOWSPR};

void FuncToggle(CHUDWindow* window)
{
    if (window)
        window->Show(!window->IsVisible());
}

const CHAR_DATA* FuncOwnData()
{
    return g_pServerObjectMgr ? g_pServerObjectMgr->GetPlayerCharData() : nullptr;
}

} // namespace

PanelShortcutFunc::PanelShortcutFunc(CHUDDialog* parent) : CHUDPanel(parent)
{
    ClaimWindowGlobal(g_pPanelShortcutFunc, this);
    Datalayer* events = Datalayer::GetInstance();
    for (uint32_t eventId : kFuncFuncEvents)
        events->Register(eventId, NewDatalayerCallback(this, &PanelShortcutFunc::OnGameEvent));
}

PanelShortcutFunc::~PanelShortcutFunc()
{
    // Cleared only while it still points here, so that destroying an old panel does not take the
    // pointer from a newer one.
    if (g_pPanelShortcutFunc == this)
        g_pPanelShortcutFunc = nullptr;
    if (Datalayer* events = Datalayer::FindInstance())
        for (uint32_t eventId : kFuncFuncEvents)
            events->Unregister(eventId, this);
}

int PanelShortcutFunc::OnInitPanel()
{
    for (int32_t i = 0; i < ST_COUNT; ++i) {
        m_pChkFunc[i] = dynamic_cast<CHUDCheckBox*>(FindChildByName(kFuncFuncButtons[i].control));
        // The cast turns a control of the wrong class into null, so it fails the panel just as a
        // missing one does.
        if (!m_pChkFunc[i]) {
            LogLoadControlFailed(kFuncFuncButtons[i].member, "GuiInterfaces\\PanelShortcutFunc", __LINE__);
            return 0;
        }
    }
    m_pPicPKState = dynamic_cast<CHUDPicture*>(FindChildByName("DlgShortcutBar_Middle_PicPKState"));
    m_pPicPkMode = dynamic_cast<CHUDPicture*>(FindChildByName("DlgShortcutBar_Middle_PicPkMode"));
    if (!m_pPicPKState || !m_pPicPkMode)
        return 0;
    // Handlers are added only once the controls are bound, and i is captured by value so that each
    // handler keeps its own index.
    for (int32_t i = 0; i < ST_COUNT; ++i)
        m_pChkFunc[i]->AddEventHandler(this, kFuncCheckChanged, [this, i](CHUDMessage*) { OnButton(i); });
    struct {
        int32_t index;
        const char* file;
    } sprites[] = {{ST_SOCIALITY, "hud\\Sprite\\Gang\\ShortcutBarJump.spr"},
                   {ST_MISSION, "HUD\\Sprite\\Shortcut_LShine.spr"}};
    for (const auto& sprite : sprites) {
        m_pChkFunc[sprite.index]->SetSprite(sprite.file);
        m_pChkFunc[sprite.index]->SetSpriteLoop(true);
        m_pChkFunc[sprite.index]->ShowSprite(false);
    }
    return 1;
}

// Finds the row by kind, so kind 5 marks ST_SYSTEM at index 6. The test for kind >= 0 keeps a call
// with -1 from matching the PK state row.
void PanelShortcutFunc::SetFuncChecked(int32_t kind, bool checked)
{
    for (int32_t i = 0; i < ST_COUNT; ++i)
        if (kFuncFuncButtons[i].kind == kind && kind >= 0 && m_pChkFunc[i]) {
            m_pChkFunc[i]->SetCheck(checked ? 1 : 0);
            // Kind 2 is the mission window; its button's shine ends whether the mark is set or
            // cleared.
            if (kind == 2)
                ShowFuncSprite(ST_MISSION, false);
            return;
        }
}

void PanelShortcutFunc::ShowFuncSprite(int32_t index, bool shown)
{
    if (index >= 0 && index < ST_COUNT && m_pChkFunc[index])
        m_pChkFunc[index]->ShowSprite(shown);
}

CHUDCheckBox* PanelShortcutFunc::GetFuncButton(int32_t index) const
{
    return index >= 0 && index < ST_COUNT ? m_pChkFunc[index] : nullptr;
}

// Toggles by the window's current visibility, not by the button's check state. ST_PKSTATE has no
// case of its own, so its click lands in default and does nothing.
void PanelShortcutFunc::OnButton(int32_t index)
{
    switch (index) {
    case ST_PROPERTY:
        FuncToggle(g_pDlgProperty);
        break;
    case ST_SPELL:
        FuncToggle(g_pDlgSpell);
        break;
    case ST_MISSION:
        FuncToggle(MissionGuiProxy::Instance());
        break;
    case ST_PACKAGE:
        FuncToggle(g_pDlgPackage);
        break;
    case ST_SOCIALITY:
        FuncToggle(FindWorldDialog("DlgSocial"));
        break;
    case ST_SYSTEM:
        if (g_pDlgSystem)
            g_pDlgSystem->ShowModal();
        break;
    case ST_GOLDTRADE:
        FuncToggle(FindWorldDialog("DlgGoldTrade"));
        break;
    case ST_ACTION:
        FuncToggle(g_pDlgAction);
        break;
    case ST_FELLOWFRIEND:
        FuncToggle(FindWorldDialog("DlgFellow"));
        break;
    case ST_GUIDE:
        FuncToggle(g_pDlgGuideSystem);
        // Opened from here, the guide starts on its first tab, the help.
        if (g_pDlgGuideSystem && g_pDlgGuideSystem->IsVisible())
            g_pDlgGuideSystem->OpenHelpTab();
        break;
    // While the synthesis window is visible the click is dropped and DlgMall stays as it is.
    case ST_MALL: {
        const CHUDWindow* synthesis = FindWorldDialog("DlgTrumpSynthesize");
        if (synthesis && synthesis->IsVisible())
            break;
        FuncToggle(FindWorldDialog("DlgMall"));
        break;
    }
    default:
        break;
    }
}

// Picks the picture from the state: 0 takes the fixed style, and 2, for instance, is looked up
// under ID_PKSTATE_PICTURE_ID_2. If no style is found the old picture stays, but the tip is still
// updated.
void PanelShortcutFunc::ShowPkState()
{
    const CHAR_DATA* own = FuncOwnData();
    if (!own || !m_pPicPKState)
        return;
    const int32_t state = int32_t(own->nPvpStatus);
    std::string key;
    FormatA(key, "ID_PKSTATE_PICTURE_ID_%d", state);
    const int32_t style = state == 0 ? kFuncNoPkStateStyle : GetResID(key.c_str());
    if (GetHUDRes())
        if (const HUDBGStyle* bg = GetHUDRes()->GetBGStyle(style))
            m_pPicPKState->SetBGStyle(bg);
    if (m_pChkFunc[ST_PKSTATE])
        m_pChkFunc[ST_PKSTATE]->SetTipsText(GetHUDString(state ? "IDS_PVP_STATUS" : "IDS_PVE_STATUS"), true);
}

void PanelShortcutFunc::SendPkMode(uint32_t mode)
{
    CShellRequest(INLMSG_SPELL_REQUESTCHANGECHARPARAM).Bits(0, 8).U32(mode).ToServer(0);
}

// Sends the new mode at once or after a question. From 0 the next mode is 1 and may ask; from 3 it
// is (3 + 1) % 4 = 0 and goes out directly. An explicit mode equal to the current one is also sent
// without a question.
void PanelShortcutFunc::CyclePkMode(bool explicitMode, uint32_t mode)
{
    const CHAR_DATA* own = FuncOwnData();
    if (m_bPkConfirmPending || !own)
        return;
    const uint32_t current = own->nPkMode;
    const uint32_t next = explicitMode ? mode : (current + 1) % kFuncPkModeCount;
    uint32_t confirm = 0;
    // Without the spec or the variable nothing is asked, just as with a value of 0.
    const bool asks = g_pMiscSpec && g_pMiscSpec->GetGlobalVar(kFuncPkConfirmVar, confirm) && confirm != 0;
    if (next == current || current != 0 || !asks) {
        SendPkMode(next);
        return;
    }
    CHUDScreen* screen = GetWindowManager()->FindScreen(kScreenWorld);
    // Kept in a member because the OK handler reads it when the answer comes, which may be after
    // this call has returned.
    m_nPendingMode = next;
    auto ok = [this](CHUDWindow*, TKyvMessageBox*) {
        m_bPkConfirmPending = 0;
        SendPkMode(m_nPendingMode);
    };
    auto cancel = [this](CHUDWindow*, TKyvMessageBox*) { m_bPkConfirmPending = 0; };
    m_bPkConfirmPending = 1;
    // If the box cannot be opened no answer will come, so the flag is taken back here; left set,
    // it would block later mode changes.
    if (!ShowMessageBoxOKCancel(this, ok, cancel, GetEmptyHUDText(), GetHUDString("IDS_PK_CONFIRM"), screen))
        m_bPkConfirmPending = 0;
}

// Returns 1 for an event it handled and 0 otherwise; without the player's record an event is
// ignored.
uint32_t PanelShortcutFunc::OnGameEvent(uint32_t eventId, IMessageReader* reader)
{
    if (!FuncOwnData())
        return 0;
    switch (eventId) {
    case INLMSG_S2C_PLAYER_LOGOUT:
        m_bPkConfirmPending = 0;
        return 1;
    case INLMSG_CHAR_DATA:
    case kFuncEventPvpStatus:
        ShowPkState();
        return 1;
    case INLMSG_D2C_GUILDBATTLE_SHOWSPR:
        // One bit of the message says whether the sprite is shown; without a reader it is hidden.
        ShowFuncSprite(ST_SOCIALITY, reader && reader->ReadBits(1) != 0);
        return 1;
    default:
        return 0;
    }
}
