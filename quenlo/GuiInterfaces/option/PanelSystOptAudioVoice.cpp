/*
 * Keeps four volumes and a sound switch in the system profile and passes them to the audio
 * managers, the interface sound player and engine commands. Load and Save take a key prefix, so
 * one pair of methods serves the defaults and the current values. A moved slider sets its own
 * volume directly, while Apply sets the switch and all volumes from the controls. Load must come
 * before Apply when stored values are to be heard.
 */
#include "PanelSystOptAudioVoice.h"

#include <algorithm>
#include <string>

#include "ClientInterfaces.h"
#include "DialogFactory.h"
#include "HUDCheckBox.h"
#include "HUDProgressBar.h"
#include "MusicMgr.h"
#include "SoundSamples.h"
#include "SystemOptionPages.h"
#include "SystemSetting.h"
#include "UserProfile.h"
#include "iltsoundmgr.h"

namespace {

// The order must match the slider arrays in Load and Save, which pair with these names by index.
const char* const kVolumeKeys[] = {"SceneMusic", "SceneSound", "SpellSound", "UISound"};

std::string Key(const char* prefix, const char* name)
{
    // A null prefix is replaced because building a std::string from null is undefined.
    return std::string(prefix ? prefix : "") + name;
}

} // namespace

void SetMusicVolume(int32_t percent)
{
    // The percent is converted but not scaled: 80 is passed as 80.0, not 0.8.
    if (g_pAudioManager)
        g_pAudioManager->SetMusicVolume(float(percent));
}

void SetSoundVolume(int32_t percent)
{
    if (!g_pILTSoundMgr)
        return;
    // Clamping comes before the cast because a negative number would wrap: -5 would become 65531
    // as a uint16_t.
    g_pILTSoundMgr->SetVolume(uint16_t(std::clamp(percent, 0, 100)));
    // Both classes are held at full strength, so the volume above is not reduced again per class.
    for (uint8_t soundClass : {uint8_t(1), uint8_t(2)})
        g_pILTSoundMgr->SetSoundClassVolume(soundClass, 1.0f);
    uint16_t volume = 0;
    g_pILTSoundMgr->GetVolume(&volume);
}

void SetInterfaceVolume(int32_t percent)
{
    UISoundPlayer::SetVolume(std::clamp(percent, 0, 100));
}

void SetSkillVolume(int32_t percent)
{
    sysopt::RunCommand("SkillVolume %d", percent);
}

void SetSoundEnabled(bool on)
{
    // Music has its own switch in the audio manager, so the engine command is sent as well, even
    // when there is no manager.
    if (g_pAudioManager)
        g_pAudioManager->SetMusicOn(on);
    sysopt::RunCommand(on ? "SoundEnable 1" : "SoundEnable 0");
}

PanelSystOptAudioVoice::PanelSystOptAudioVoice(CHUDContainer* parent) : CHUDPanel(parent)
{
    ClaimWindowGlobal(g_pPanelSystOptAudioVoice, this);
}

PanelSystOptAudioVoice::~PanelSystOptAudioVoice()
{
    if (g_pPanelSystOptAudioVoice == this)
        g_pPanelSystOptAudioVoice = nullptr;
}

int PanelSystOptAudioVoice::OnInitPanel()
{
    CHUDProgressBar** const members[] = {&m_pPbrSceneMusic, &m_pPbrSceneEffect, &m_pPbrSpellEffect, &m_pPbrUIEffect};
    const char* const names[] = {"DlgSystOpt_Audio_Voice_PbrSceneMusic", "DlgSystOpt_Audio_Voice_PbrSceneEffect",
                                 "DlgSystOpt_Audio_Voice_PbrSpellEffect", "DlgSystOpt_Audio_Voice_PbrUIEffect"};
    for (size_t i = 0; i < 4; ++i) {
        CHUDProgressBar* slider = dynamic_cast<CHUDProgressBar*>(GetChildByName(names[i]));
        if (!slider)
            return 0;
        *members[i] = slider;
        slider->SetCursorRange(0, 100, 1);
        // 80 is the starting position until Load finds a stored value. It is set before the
        // handler is added, so it does not reach OnSliderChanged.
        slider->SetCursorProgess(80);
        slider->AddEventHandler(this, sysopt::kEventValue, [this, slider](CHUDMessage*) { OnSliderChanged(slider); });
    }
    m_pPbrSpellEffect->EnableDrag(false);
    m_pPbrUIEffect->Enable(false);
    m_pChkTurnOn = dynamic_cast<CHUDCheckBox*>(GetChildByName("DlgSystOpt_Audio_Voice_ChkTurnOn"));
    if (!m_pChkTurnOn)
        return 0;
    // Ticked before its handler exists, so this first state is neither applied nor saved.
    m_pChkTurnOn->SetCheck(1);
    m_pChkTurnOn->AddEventHandler(this, sysopt::kEventState, [this](CHUDMessage*) {
        Apply();
        Save("");
    });

    if (UserProfile* profile = g_pSystemSetting) {
        int value = 0;
        bool missing = false;
        // Once one default key is missing, the short circuit skips further reads; value is only
        // scratch space here.
        for (const char* key : kVolumeKeys)
            missing = missing || !profile->GetSetting(Key("Def", key).c_str(), value);
        missing = missing || !profile->GetSetting("DefSoundTurnOn", value);
        // One missing default is enough to write everything anew. The controls still hold their
        // starting state, sliders at 80 and sound on, and both saves store that.
        if (missing) {
            Save("Def");
            Save("");
        }
    }
    Load("");
    return 1;
}

bool PanelSystOptAudioVoice::IsOn() const
{
    return m_pChkTurnOn && m_pChkTurnOn->GetCheck() != 0;
}

void PanelSystOptAudioVoice::OnSliderChanged(CHUDProgressBar* slider)
{
    // With sound off, a move changes no volume; Apply reads the position when sound comes back on.
    if (!IsOn())
        return;
    const int32_t value = slider->GetCursorProgess();
    if (slider == m_pPbrSceneMusic)
        SetMusicVolume(value);
    else if (slider == m_pPbrSceneEffect)
        SetSoundVolume(value);
    else if (slider == m_pPbrSpellEffect)
        SetSkillVolume(value);
    else if (slider == m_pPbrUIEffect)
        SetInterfaceVolume(value);
}

void PanelSystOptAudioVoice::Load(const char* prefix)
{
    UserProfile* profile = g_pSystemSetting;
    if (!profile || !m_pChkTurnOn)
        return;
    CHUDProgressBar* const sliders[] = {m_pPbrSceneMusic, m_pPbrSceneEffect, m_pPbrSpellEffect, m_pPbrUIEffect};
    int value = 0;
    for (size_t i = 0; i < 4; ++i)
        if (profile->GetSetting(Key(prefix, kVolumeKeys[i]).c_str(), value))
            sliders[i]->SetCursorProgess(value);
    // The switch comes last: if setting it raises the state event, the handler applies and saves
    // the new slider positions, not the old ones.
    if (profile->GetSetting(Key(prefix, "SoundTurnOn").c_str(), value))
        m_pChkTurnOn->SetCheck(value != 0);
}

void PanelSystOptAudioVoice::Save(const char* prefix)
{
    UserProfile* profile = g_pSystemSetting;
    if (!profile || !m_pChkTurnOn)
        return;
    CHUDProgressBar* const sliders[] = {m_pPbrSceneMusic, m_pPbrSceneEffect, m_pPbrSpellEffect, m_pPbrUIEffect};
    for (size_t i = 0; i < 4; ++i)
        profile->SetSetting(Key(prefix, kVolumeKeys[i]).c_str(), sliders[i]->GetCursorProgess());
    profile->SetSetting(Key(prefix, "SoundTurnOn").c_str(), IsOn() ? 1 : 0);
    profile->Save();
}

void PanelSystOptAudioVoice::Apply()
{
    if (!m_pChkTurnOn)
        return;
    const bool on = IsOn();
    for (CHUDProgressBar* slider : {m_pPbrSceneMusic, m_pPbrSceneEffect, m_pPbrSpellEffect, m_pPbrUIEffect})
        slider->Enable(on);
    // The switch is set before the volumes. When it is off the method ends here, and the sliders
    // keep their positions for the next time.
    SetSoundEnabled(on);
    if (!on)
        return;
    SetMusicVolume(m_pPbrSceneMusic->GetCursorProgess());
    SetSoundVolume(m_pPbrSceneEffect->GetCursorProgess());
    SetSkillVolume(m_pPbrSpellEffect->GetCursorProgess());
    SetInterfaceVolume(m_pPbrUIEffect->GetCursorProgess());
}
