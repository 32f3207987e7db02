/*
 * Holds the helpers that the option pages share and the functions that apply or reload the pages
 * together. Those functions reach the pages through global pointers and pass over a page that is
 * null, so they can run with no pages built. A service object forwards outside calls to the same
 * functions and pages, and is registered by BindSystemOptions and withdrawn by
 * UnbindSystemOptions.
 */
#include "SystemOptionPages.h"

#include <cstdio>

#include "ClientFXService.h"
#include "ClientInterfaces.h"
#include "EffectShaderMgr.h"
#include "GameOptionStore.h"
#include "HUDCheckBox.h"
#include "HUDFactoryMgr.h"
#include "HUDInterface.h"
#include "HUDMessageBox.h"
#include "HUDPanel.h"
#include "HUDStringTable.h"
#include "HeadGUIMgr.h"
#include "MiscSpec.h"
#include "PanelSysOptGameHead.h"
#include "PanelSysOptGameOthers.h"
#include "PanelSysOptGameSocial.h"
#include "PanelSystOptAudioVoice.h"
#include "PanelSystOptVideoDisplay.h"
#include "PanelSystOptVideoEffect.h"
#include "ShellMessages.h"
#include "SpecPointers.h"
#include "SystemOptionService.h"
#include "iltclient.h"

namespace sysopt {

// Takes charge of the panel on failure: it is deleted, through its parent if it has one, so the
// caller must not touch it after false. The two event handlers are added only once the layout has
// loaded, and report the page's showing and hiding to the interface root.
bool FinishPage(CHUDPanel* panel, const char* layout)
{
    CHUDContainer* parent = panel->GetParent();
    if (!GetFactoryMgr()->LoadPanelLayout(panel, layout)) {
        if (parent)
            parent->DeleteChild(panel);
        else
            delete panel;
        return false;
    }
    CHUDInterface* root = CHUDInterface::GetInstance();
    panel->AddEventHandler(root->GetEventSink(), 105, [root](CHUDMessage* message) { root->OnPanelShown(message); });
    panel->AddEventHandler(root->GetEventSink(), 106, [root](CHUDMessage* message) { root->OnPanelHidden(message); });
    return true;
}

bool ConfirmDefaults(const char* textKey)
{
    const int32_t answer = CHUDMessageBox::Show(GetHUDString(textKey), GetHUDString("IDS_DLG_SYSTEMOPT_CONFIRMSET"),
                                                kHUDMessageBoxYes | kHUDMessageBoxNo);
    // An answer other than Yes counts as a refusal.
    return answer == kHUDMessageBoxYes;
}

void RunCommand(const char* line)
{
    if (g_pLTClient && line)
        g_pLTClient->RunConsoleCommand(line);
}

// The format needs exactly one conversion, for an int. A line longer than 95 characters is cut to
// fit.
void RunCommand(const char* format, int32_t value)
{
    char line[96];
    std::snprintf(line, sizeof(line), format, value);
    RunCommand(line);
}

void PrintLine(const char* line)
{
    if (g_pLTClient)
        g_pLTClient->PrintToConsole("%s", line);
}

void LogLoadFailed(const char* member, const char* file, int line)
{
    if (g_pLTClient)
        g_pLTClient->PrintToConsole("Load Control Failed %s, File %s, Line %d", member, file, line);
}

// Stops at the first control that is missing or isn't a check box. Its member is then null, those
// before it stay bound and those after it are untouched, so a caller should give up the page on
// false.
bool BindCheckBoxes(CHUDPanel* panel, std::span<const CheckBoxBind> binds, const char* file)
{
    for (const CheckBoxBind& bind : binds) {
        *bind.member = dynamic_cast<CHUDCheckBox*>(panel->GetChildByName(bind.control));
        if (!*bind.member) {
            LogLoadFailed(bind.name, file, bind.line);
            return false;
        }
    }
    return true;
}

bool IsChecked(const CHUDCheckBox* box)
{
    return box && box->GetCheck() != 0;
}

} // namespace sysopt

// Works without any option page by setting the engine and the services directly. The misc
// settings, the effects service and the name plates are skipped when absent.
void ApplyVideoAudioDefaults()
{
    if (g_pMiscSpec) {
        g_pMiscSpec->SetModelShowMask(1);
        g_pMiscSpec->SetShowPartners(1);
        g_pMiscSpec->SetPlayerDisplayMode(0);
    }
    sysopt::RunCommand("LightMap 0");
    if (IClientFXService* effects = GetClientFXService()) {
        effects->SetDetailLevel(1);
        effects->SetViewDistanceLevel(1);
    }
    for (const char* line : {"GroupOffset0 0", "GroupOffset1 0", "GroupOffset2 0", "FogEnable 1",
                             "FarZ 50000.000000", "FogNearZ 11000.000000", "FogFarZ 20000.000000",
                             "DrawVolumeEffects 0", "DrawRefect 0"})
        sysopt::RunCommand(line);
    CEffectShaderMgr::GetInstance()->SetReflectionEnabled(false);
    CShellMessage(255, g_pLTClient).U32(2).ToServer();
    SetSoundEnabled(true);
    SetMusicVolume(20);
    SetSoundVolume(5);
    SetSkillVolume(5);
    SetInterfaceVolume(5);
    if (HeadGUIMgr* plates = HeadGUIMgr::GetInstance()) {
        for (int32_t flag : {HeadGUIMgr::HEAD_SHOW_SELF, HeadGUIMgr::HEAD_SHOW_OTHERPLAYERS,
                             HeadGUIMgr::HEAD_SHOW_DROPITEM, HeadGUIMgr::HEAD_SHOW_NPC})
            plates->SetOption(flag, 1);
        plates->m_bShowPlayerHP = 1;
        plates->m_bShowNpcHP = false;
    }
}

void ApplyAllSettings()
{
    // Both video pages are needed; if either is missing, the defaults stand in for the two. The
    // defaults also set volumes and name plates, so this comes first and the pages applied below
    // have the last word.
    if (g_pPanelSystOptVideoDisplay && g_pPanelSystOptVideoEffect) {
        g_pPanelSystOptVideoDisplay->Apply();
        g_pPanelSystOptVideoEffect->Apply();
    } else {
        ApplyVideoAudioDefaults();
    }
    if (g_pPanelSystOptAudioVoice)
        g_pPanelSystOptAudioVoice->Apply();
    if (g_pPanelSysOptGameHead)
        g_pPanelSysOptGameHead->Apply();
    if (g_pPanelSysOptGameOthers)
        g_pPanelSysOptGameOthers->Apply();
    if (g_pPanelSysOptGameSocial)
        g_pPanelSysOptGameSocial->Apply();
}

// Hands the stores to the pages and calls no Apply; that step belongs to ApplyAllSettings.
void ReloadGamePages()
{
    if (g_pPanelSysOptGameHead)
        g_pPanelSysOptGameHead->Load(g_GameOptionStore);
    if (g_pPanelSysOptGameOthers)
        g_pPanelSysOptGameOthers->Load(g_GameOptionStore);
    if (g_pPanelSysOptGameSocial) {
        // An auto-accept value missing from the account keeps the default's.
        g_pPanelSysOptGameSocial->Load(g_DefGameOptionStore);
        g_pPanelSysOptGameSocial->Load(g_GameOptionStore);
    }
}

namespace {

class CSystemOptionService final : public ISystemOptionService {
public:
    // The leading colons matter: without them the name would find this method again and recurse
    // without end.
    void ApplyAllSettings() override { ::ApplyAllSettings(); }
    void ApplyFlyViewRange(int32_t level) override
    {
        if (g_pPanelSystOptVideoEffect)
            g_pPanelSystOptVideoEffect->ApplyFlyViewRange(level);
    }
    void RevertFlyViewRange() override
    {
        if (g_pPanelSystOptVideoEffect)
            g_pPanelSystOptVideoEffect->RevertFlyViewRange();
    }
    void ReapplyVideoEffects() override
    {
        if (g_pPanelSystOptVideoEffect)
            g_pPanelSystOptVideoEffect->Apply();
    }
    // The key cycles the other players: shown in full, their models
    // hidden, their names hidden as well, and back.
    void QuickEffectSwitch() override
    {
        PanelSystOptVideoDisplay* display = g_pPanelSystOptVideoDisplay;
        PanelSysOptGameHead* head = g_pPanelSysOptGameHead;
        if (!display || !head)
            return;
        // No step is stored; each press reads the state from the two pages. Starting with models
        // and names shown, the first press hides the models, the second the names, and the third
        // brings both back. A change made on the pages in between therefore moves the cycle as
        // well.
        if (display->AnyModelShown()) {
            display->SetPlayerModelsDraw(false);
        } else if (head->IsOtherPlayersChecked()) {
            head->SetOtherPlayers(false);
        } else {
            head->SetOtherPlayers(true);
            display->SetPlayerModelsDraw(true);
        }
    }
};

CSystemOptionService g_SystemOptionService;

} // namespace

void BindSystemOptions()
{
    SetSystemOptionService(&g_SystemOptionService);
}

void UnbindSystemOptions()
{
    // Clears the registration only if it is still this object, so a service set by someone else
    // stays in place.
    if (GetSystemOptionService() == &g_SystemOptionService)
        SetSystemOptionService(nullptr);
}
