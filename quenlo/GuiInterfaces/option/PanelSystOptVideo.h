// The video page of the system options window: the display and effect
// sub-panels behind two tabs, and the page's default button.
#pragma once

#include "HUDPanel.h"

class CHUDButton;
class CHUDRadioButton;
class PanelSystOptVideo;
class PanelSystOptVideoDisplay;
class PanelSystOptVideoEffect;

inline PanelSystOptVideo* g_pPanelSystOptVideo = nullptr;

class PanelSystOptVideo : public CHUDPanel {
public:
    explicit PanelSystOptVideo(CHUDContainer* parent);
    ~PanelSystOptVideo() override;
    void Show(bool show) override;
    int OnCreate() override;
    int OnInitPanel() override;

    // Both sub-panels take their default values (nothing saved or applied).
    void LoadDefaults();
    bool NeedsRestart() const;

    CHUDRadioButton* m_pRadDisplay = nullptr;
    CHUDRadioButton* m_pRadEffect = nullptr;
    CHUDButton* m_pBtnDefault = nullptr;
    PanelSystOptVideoDisplay* m_pDisplay = nullptr;
    PanelSystOptVideoEffect* m_pEffect = nullptr;

private:
    void SwitchSubPanel();
};
