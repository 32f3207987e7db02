/*
 * Keeps the effect controls, the settings file and the engine in step. The overall slider sets the
 * detail controls to a preset, and changing one of them by hand moves it to its custom position.
 * These handlers change controls only: Apply passes the values to the engine, the services and the
 * server, and Save writes them to the file. NeedsRestart compares against the stored values, so it
 * belongs before Save(""). The view range can also be set for flying, and a lock then keeps Apply
 * from replacing it.
 */
#include "PanelSystOptVideoEffect.h"

#include <cstdio>
#include <string>

#include "ClientFXService.h"
#include "ClientInterfaces.h"
#include "DialogFactory.h"
#include "EffectShaderMgr.h"
#include "HUDCheckBox.h"
#include "HUDProgressBar.h"
#include "MiscSpec.h"
#include "ShellMessages.h"
#include "SpecialFXService.h"
#include "SpecPointers.h"
#include "SystemOptionPages.h"
#include "SystemSetting.h"
#include "UserProfile.h"
#include "iltclient.h"

namespace {

// The overall slider's last position. The detail sliders end at 2, so 3 can never match one of
// them and is not a preset level.
constexpr int32_t kCustom = 3;
constexpr uint32_t kMsgObjectDetail = 255;
// Reflections need pixel shaders 1.1 and vertex shaders 2.0.
constexpr int32_t kMinPixelShader = 101;
// The hundreds hold the major version and the rest the minor one, so a plain integer comparison
// orders the versions.
constexpr int32_t kMinVertexShader = 200;

// Load and Save pair these keys with their slider arrays by index, so the three lists must keep
// the same order and length.
const char* const kSliderKeys[] = {"PbrAll", "FxDetail", "FxRange", "TexDetail", "ViewRange", "DrawModel"};

std::string Key(const char* prefix, const char* name)
{
    return std::string(prefix ? prefix : "") + name;
}

bool Checked(const CHUDCheckBox* box)
{
    // A null box reads as unchecked.
    return box && box->GetCheck() != 0;
}

// A client console variable, or the fallback when it is missing.
float ConsoleValue(const char* name, float fallback)
{
    HCONSOLEVAR variable = g_pLTClient ? g_pLTClient->FindConsoleVariable(name) : nullptr;
    return variable ? g_pLTClient->GetConsoleVariableFloat(variable) : fallback;
}

void SetConsoleValue(const char* name, float value)
{
    if (!g_pLTClient)
        return;
    char line[96];
    // The value is written with six decimals: "FarZ" and 30000 become the command "FarZ
    // 30000.000000".
    std::snprintf(line, sizeof(line), "%s %f", name, double(value));
    g_pLTClient->RunConsoleCommand(line);
}

} // namespace

PanelSystOptVideoEffect::PanelSystOptVideoEffect(CHUDContainer* parent) : CHUDPanel(parent)
{
    ClaimWindowGlobal(g_pPanelSystOptVideoEffect, this);
}

PanelSystOptVideoEffect::~PanelSystOptVideoEffect()
{
    if (g_pPanelSystOptVideoEffect == this)
        g_pPanelSystOptVideoEffect = nullptr;
}

int PanelSystOptVideoEffect::OnInitPanel()
{
    struct SliderBind {
        CHUDProgressBar** member;
        const char* control;
        const char* name;
        int32_t maximum;
        int line;
    };
    // Each row carries its own source line, so the log entry points to the row of the control that
    // could not be found.
    const SliderBind sliders[] = {
        {&m_pPbr, "DlgSystOpt_Video_Effect_Pbr", "m_pPbr", 3, __LINE__},
        {&m_pPbrFxDetall, "DlgSystOpt_Video_Effect_PbrFxDetall", "m_pPbrFxDetall", 2, __LINE__},
        {&m_pPbrFxRange, "DlgSystOpt_Video_Effect_PbrFxRange", "m_pPbrFxRange", 2, __LINE__},
        {&m_pPbrTexDetall, "DlgSystOpt_Video_Effect_PbrTexDetall", "m_pPbrTexDetall", 2, __LINE__},
        {&m_pPbrViewRange, "DlgSystOpt_Video_Effect_PbrViewRange", "m_pPbrViewRange", 2, __LINE__},
        {&m_pPbrDrawModels, "DlgSystOpt_Video_Effect_PbrDrawModels", "m_pPbrDrawModels", 2, __LINE__},
    };
    for (const SliderBind& bind : sliders) {
        CHUDProgressBar* slider = dynamic_cast<CHUDProgressBar*>(GetChildByName(bind.control));
        if (!slider) {
            sysopt::LogLoadFailed(bind.name, "GuiInterfaces/PanelSystOptVideoEffect", bind.line);
            return 0;
        }
        *bind.member = slider;
        slider->SetCursorRange(0, bind.maximum, 1);
        // Level 2 is the starting value for every slider. It ends up in the file when the defaults
        // are missing, and it stays on a slider whose key Load does not find.
        slider->SetCursorProgess(2);
        slider->SetSnapToValue(1);
        // The member was assigned just above, so this comparison recognizes the overall slider on
        // its own pass.
        if (slider == m_pPbr)
            slider->AddEventHandler(this, sysopt::kEventRelease, [this](CHUDMessage*) { OnOverallReleased(); });
        else
            slider->AddEventHandler(this, sysopt::kEventRelease,
                                    [this, slider](CHUDMessage*) { OnDetailReleased(slider); });
    }
    struct BoxBind {
        CHUDCheckBox** member;
        const char* control;
        const char* name;
        int32_t checked;
        bool enabled;
        int line;
    };
    // The reflection box is the last control to be bound, so a set m_pChkReflection means that all
    // the others are set. Load, Save and Apply use it as their test for a finished panel; a new
    // row belongs before it.
    const BoxBind boxes[] = {
        {&m_pChkShadowChar, "DlgSystOpt_Video_Effect_ChkShadowChar", "m_pChkShadowChar", 1, true, __LINE__},
        {&m_pChkShadowOtherplayers, "DlgSystOpt_Video_Effect_ChkShadowOtherplayers", "m_pChkShadowOtherplayers", 0,
         false, __LINE__},
        {&m_pChkShadowNPC, "DlgSystOpt_Video_Effect_ChkShadowNPC", "m_pChkShadowNPC", 0, false, __LINE__},
        {&m_pChkLightMap, "DlgSystOpt_Video_Effect_ChkLightMap", "m_pChkLightMap", 0, true, __LINE__},
        {&m_pChkOthersSceneDetail, "DlgSystOpt_Video_Effect_ChkOthersSceneDetail", "m_pChkOthersSceneDetail", 0, true,
         __LINE__},
        {&m_pChkWater, "DlgSystOpt_Video_Effect_ChkWater", "m_pChkWater", 1, true, __LINE__},
        {&m_pChkReflection, "DlgSystOpt_Video_Effect_ChkReflection", "m_pChkReflection", 1, true, __LINE__},
    };
    for (const BoxBind& bind : boxes) {
        CHUDCheckBox* box = dynamic_cast<CHUDCheckBox*>(GetChildByName(bind.control));
        if (!box) {
            sysopt::LogLoadFailed(bind.name, "GuiInterfaces/PanelSystOptVideoEffect", bind.line);
            return 0;
        }
        *bind.member = box;
        // The first state is set before the handler is attached, so this step cannot switch the
        // overall slider to custom.
        box->SetCheck(bind.checked);
        box->Enable(bind.enabled);
        if (box == m_pChkWater)
            box->AddEventHandler(this, sysopt::kEventState, [this](CHUDMessage*) {
                m_pChkReflection->Enable(true);
                ToCustom();
            });
        else
            box->AddEventHandler(this, sysopt::kEventState, [this](CHUDMessage*) { ToCustom(); });
    }

    if (UserProfile* profile = g_pSystemSetting) {
        int value = 0;
        bool missing = false;
        // One missing default among the six sliders and the two masks is enough to rewrite the
        // whole default set.
        for (const char* key : kSliderKeys)
            missing = missing || !profile->GetSetting(Key("Def", key).c_str(), value);
        for (const char* key : {"DefVidEfcShadow", "DefVidEfcOther"})
            missing = missing || !profile->GetSetting(key, value);
        // The controls still hold their first state here, so the defaults and the current values
        // start out equal. Stored defaults are otherwise left as they are.
        if (missing) {
            Save("Def");
            Save("");
        }
    }
    Load("");
    return 1;
}

void PanelSystOptVideoEffect::ToCustom()
{
    if (m_pPbr && m_pPbr->GetCursorProgess() != kCustom)
        m_pPbr->SetCursorProgess(kCustom);
}

void PanelSystOptVideoEffect::OnOverallReleased()
{
    const int32_t level = m_pPbr->GetCursorProgess();
    // The custom position carries no preset, so the detail controls keep their values.
    if (level >= kCustom)
        return;
    for (CHUDProgressBar* slider : {m_pPbrFxDetall, m_pPbrFxRange, m_pPbrTexDetall, m_pPbrViewRange, m_pPbrDrawModels})
        slider->SetCursorProgess(level);
    // Level 0 leaves the character shadow and the light map off, level 1 turns both on, and level
    // 2 adds the scene detail. Water and reflection are on at each of the three levels.
    m_pChkShadowChar->SetCheck(level >= 1);
    m_pChkLightMap->SetCheck(level >= 1);
    m_pChkOthersSceneDetail->SetCheck(level == 2);
    m_pChkWater->SetCheck(1);
    m_pChkReflection->SetCheck(1);
}

void PanelSystOptVideoEffect::OnDetailReleased(CHUDProgressBar* slider)
{
    // With the overall slider at 1, moving a detail to 2 makes it custom. Moving that detail back
    // to 1 does not restore the preset, because 1 is then compared with 3.
    if (slider->GetCursorProgess() != m_pPbr->GetCursorProgess())
        m_pPbr->SetCursorProgess(kCustom);
}

void PanelSystOptVideoEffect::Load(const char* prefix)
{
    UserProfile* profile = g_pSystemSetting;
    if (!profile || !m_pPbrFxDetall || !m_pPbrFxRange || !m_pPbrTexDetall || !m_pPbrViewRange || !m_pPbrDrawModels ||
        !m_pChkReflection)
        return;
    CHUDProgressBar* const sliders[] = {m_pPbr, m_pPbrFxDetall, m_pPbrFxRange, m_pPbrTexDetall, m_pPbrViewRange,
                                        m_pPbrDrawModels};
    int value = 0;
    for (size_t i = 0; i < 6; ++i)
        if (profile->GetSetting(Key(prefix, kSliderKeys[i]).c_str(), value))
            sliders[i]->SetCursorProgess(value);
    // Bit 0x1 is the character shadow and 0x8 the light map, so a stored 9 checks both.
    if (profile->GetSetting(Key(prefix, "VidEfcShadow").c_str(), value)) {
        m_pChkShadowChar->SetCheck((value & 0x1) != 0);
        m_pChkLightMap->SetCheck((value & 0x8) != 0);
    }
    // Bits 1, 2 and 4 are scene detail, water and reflection; a stored 6 means water and
    // reflection without the scene detail.
    if (profile->GetSetting(Key(prefix, "VidEfcOther").c_str(), value)) {
        m_pChkOthersSceneDetail->SetCheck((value & 0x1) != 0);
        m_pChkWater->SetCheck((value & 0x2) != 0);
        m_pChkReflection->SetCheck((value & 0x4) != 0);
    }
}

void PanelSystOptVideoEffect::Save(const char* prefix)
{
    UserProfile* profile = g_pSystemSetting;
    if (!profile || !m_pChkReflection)
        return;
    CHUDProgressBar* const sliders[] = {m_pPbr, m_pPbrFxDetall, m_pPbrFxRange, m_pPbrTexDetall, m_pPbrViewRange,
                                        m_pPbrDrawModels};
    for (size_t i = 0; i < 6; ++i)
        profile->SetSetting(Key(prefix, kSliderKeys[i]).c_str(), sliders[i]->GetCursorProgess());
    const bool shadow = Checked(m_pChkShadowChar);
    // These are the same bits that Load tests and Apply builds, so a change to one must be made in
    // all three, and in NeedsRestart for the light map.
    profile->SetSetting(Key(prefix, "VidEfcShadow").c_str(),
                        Checked(m_pChkLightMap) ? (shadow ? 9 : 8) : (shadow ? 1 : 0));
    profile->SetSetting(Key(prefix, "VidEfcOther").c_str(),
                        (Checked(m_pChkOthersSceneDetail) ? 1 : 0) + 2 * (Checked(m_pChkWater) ? 1 : 0) +
                            4 * (Checked(m_pChkReflection) ? 1 : 0));
    profile->Save();
}

bool PanelSystOptVideoEffect::NeedsRestart() const
{
    UserProfile* profile = g_pSystemSetting;
    int texture = 0, models = 0, shadow = 0;
    // Without settings, controls or stored values there is nothing to compare, and the answer is
    // yes.
    if (!profile || !m_pPbrTexDetall || !profile->GetSetting("TexDetail", texture) ||
        !profile->GetSetting("DrawModel", models))
        return true;
    // Only the texture detail, the model level and the light map count; changes to the other
    // controls never ask for a restart.
    if (texture != m_pPbrTexDetall->GetCursorProgess() || models != m_pPbrDrawModels->GetCursorProgess())
        return true;
    if (!profile->GetSetting("VidEfcShadow", shadow))
        return true;
    return ((shadow & 0x8) != 0) != Checked(m_pChkLightMap);
}

void PanelSystOptVideoEffect::Apply()
{
    if (!g_pMiscSpec || !m_pChkReflection)
        return;
    // Shadow and light map together give 9, the same value Save stores under VidEfcShadow.
    const uint32_t mode = (Checked(m_pChkShadowChar) ? 1u : 0u) | (Checked(m_pChkLightMap) ? 8u : 0u);
    g_pMiscSpec->SetPlayerDisplayMode(mode);
    sysopt::RunCommand((mode & 8) ? "LightMap 1" : "LightMap 0");
    if (IClientFXService* effects = GetClientFXService()) {
        effects->SetDetailLevel(m_pPbrFxDetall->GetCursorProgess());
        effects->SetViewDistanceLevel(m_pPbrFxRange->GetCursorProgess());
    }
    // One row for each texture level: level 0 sets the offsets 0, 1, 2, level 1 sets 0, 1, 1 and
    // level 2 sets all three to 0.
    static const char* const kGroupOffsets[3][3] = {{"GroupOffset0 0", "GroupOffset1 1", "GroupOffset2 2"},
                                                    {"GroupOffset0 0", "GroupOffset1 1", "GroupOffset2 1"},
                                                    {"GroupOffset0 0", "GroupOffset1 0", "GroupOffset2 0"}};
    const int32_t texture = m_pPbrTexDetall->GetCursorProgess();
    // The level is a table index, so a position outside the three rows sends no command and the
    // offsets stay as they are.
    if (texture >= 0 && texture <= 2)
        for (const char* line : kGroupOffsets[texture])
            sysopt::RunCommand(line);
    ApplyViewRange(m_pPbrViewRange->GetCursorProgess());
    sysopt::RunCommand(Checked(m_pChkOthersSceneDetail) ? "DrawVolumeEffects 1" : "DrawVolumeEffects 0");

    // Read before the branch below, which may disable the box. A disabled box counts as not wanted
    // even when it is checked.
    const bool wanted = m_pChkReflection->IsEnable() && Checked(m_pChkReflection);
    CEffectShaderMgr* shaders = CEffectShaderMgr::GetInstance();
    if (!shaders || shaders->GetPixelShaderVersion() < kMinPixelShader ||
        shaders->GetVertexShaderVersion() < kMinVertexShader) {
        // Only the enabled state changes here. The check marks remain, so Save still stores the
        // user's choice.
        m_pChkWater->Enable(false);
        m_pChkReflection->Enable(false);
        sysopt::RunCommand("DrawRefect 0");
    } else {
        // The water surfaces show as the water box says (hidden, the
        // server shows its own stand-in water), with the water shader when
        // the reflections are on.
        const bool water = m_pChkWater->IsEnable() && Checked(m_pChkWater);
        GetSpecialFXService()->SetWaterDetail(water ? 1 : 0, wanted ? 1 : 0);
        sysopt::RunCommand(wanted ? "DrawRefect 1" : "DrawRefect 0");
        shaders->SetReflectionEnabled(wanted);
    }

    const int32_t level = m_pPbrDrawModels->GetCursorProgess();
    // The server is told the level as it stands, before the range check that protects the table
    // below.
    CShellMessage(kMsgObjectDetail, g_pLTClient).U32(uint32_t(level)).ToServer();
    static const char* const kCrowd[3][2] = {
        {"OtherPlayerLowNum", "NpcLowNum"}, {"OtherPlayerMidNum", "NpcMidNum"}, {"OtherPlayerHighNum", "NpcHighNum"}};
    if (level >= 0 && level <= 2) {
        // Level 1 copies OtherPlayerMidNum into OtherPlayerNum and NpcMidNum into NpcNum. A source
        // variable that does not exist sets the number to 0.
        SetConsoleValue("OtherPlayerNum", ConsoleValue(kCrowd[level][0], 0.0f));
        SetConsoleValue("NpcNum", ConsoleValue(kCrowd[level][1], 0.0f));
    }
}

void PanelSystOptVideoEffect::ApplyViewRange(int32_t level)
{
    // While the lock is set, a call from Apply changes nothing, so the range chosen for flying
    // stays in force.
    if (m_bFlyRangeLock)
        return;
    if (g_pLTClient)
        g_pLTClient->PrintToConsole("ApplyViewRange %d", level);
    struct Range {
        const char* far;
        float farValue;
        const char* fogNear;
        float fogNearValue;
        const char* fogFar;
        float fogFarValue;
    };
    // Each name is a console variable that overrides the number beside it; the number serves only
    // when the variable is missing.
    static const Range kRanges[] = {{"LowFarZ", 15000, "LowFogNearZ", 5000, "LowFogFarZ", 15000},
                                    {"MidFarZ", 30000, "MidFogNearZ", 5000, "MidFogFarZ", 30000},
                                    {"HighFarZ", 50000, "HighFogNearZ", 11000, "HighFogFarZ", 50000}};
    // Every level other than 0 and 1 takes the last row, so the index stays inside the table.
    // Level 1 without overriding variables gives a far plane of 30000 and fog from 5000 to 30000.
    const Range& r = kRanges[level == 0 ? 0 : level == 1 ? 1 : 2];
    const float farZ = ConsoleValue(r.far, r.farValue);
    const float fogNear = ConsoleValue(r.fogNear, r.fogNearValue);
    const float fogFar = ConsoleValue(r.fogFar, r.fogFarValue);
    sysopt::RunCommand("FogEnable 1");
    SetConsoleValue("FarZ", farZ);
    SetConsoleValue("FogNearZ", fogNear);
    SetConsoleValue("FogFarZ", fogFar);
}

void PanelSystOptVideoEffect::ApplyFlyViewRange(int32_t level)
{
    sysopt::PrintLine("ApplyFlyViewRange");
    // The lock is opened for this one call, since ApplyViewRange would otherwise return at once
    // when the fly range is set a second time. Afterwards it is closed again until
    // RevertFlyViewRange.
    m_bFlyRangeLock = 0;
    ApplyViewRange(level);
    m_bFlyRangeLock = 1;
}

void PanelSystOptVideoEffect::RevertFlyViewRange()
{
    // Must come before ApplyViewRange, which does nothing under the lock. The level comes from
    // CSystemSetting and not from the slider, which may hold an unsaved position.
    m_bFlyRangeLock = 0;
    sysopt::PrintLine("RevertFlyViewRange");
    ApplyViewRange(CSystemSetting::GetViewRange(1));
}
