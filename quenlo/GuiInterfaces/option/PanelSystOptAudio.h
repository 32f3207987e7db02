// The audio page of the system options window: the volume sub-panel and
// the page's default button.
#pragma once

#include "HUDPanel.h"

class CHUDButton;
class PanelSystOptAudio;
class PanelSystOptAudioVoice;

inline PanelSystOptAudio* g_pPanelSystOptAudio = nullptr;

class PanelSystOptAudio : public CHUDPanel {
public:
    explicit PanelSystOptAudio(CHUDContainer* parent);
    ~PanelSystOptAudio() override;
    int OnCreate() override;
    int OnInitPanel() override;

    // The default values loaded and applied at once.
    void LoadDefaults();

    PanelSystOptAudioVoice* m_pVoice = nullptr;
    CHUDButton* m_pBtnDefault = nullptr;
};
