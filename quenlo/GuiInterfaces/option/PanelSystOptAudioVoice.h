// The volume sliders and the sound switch of the audio page. Unlike the
// other pages they act at once: a slider moved while sound is on changes
// its volume, and the switch is applied and saved the moment it changes.
#pragma once

#include <cstdint>

#include "HUDPanel.h"

class CHUDCheckBox;
class CHUDProgressBar;
class PanelSystOptAudioVoice;

inline PanelSystOptAudioVoice* g_pPanelSystOptAudioVoice = nullptr;

class PanelSystOptAudioVoice : public CHUDPanel {
public:
    explicit PanelSystOptAudioVoice(CHUDContainer* parent);
    ~PanelSystOptAudioVoice() override;
    int OnInitPanel() override;

    void Load(const char* prefix);
    void Save(const char* prefix);
    void Apply();

    CHUDProgressBar* m_pPbrSceneMusic = nullptr;
    CHUDProgressBar* m_pPbrSceneEffect = nullptr;
    CHUDProgressBar* m_pPbrSpellEffect = nullptr;
    CHUDProgressBar* m_pPbrUIEffect = nullptr;
    CHUDCheckBox* m_pChkTurnOn = nullptr;

private:
    bool IsOn() const;
    void OnSliderChanged(CHUDProgressBar* slider);
};

// The volume steps the sliders drive.
void SetMusicVolume(int32_t percent);
void SetSoundVolume(int32_t percent);
void SetSkillVolume(int32_t percent);
void SetInterfaceVolume(int32_t percent);
void SetSoundEnabled(bool on);
