// The effect sub-panel of the video page: the overall quality slider, five
// detail sliders and the shadow, light-map and scene boxes, applied to the
// engine, the effects and the player display; and the view range while the
// player flies.
#pragma once

#include <cstdint>

#include "HUDPanel.h"

class CHUDCheckBox;
class CHUDProgressBar;
class PanelSystOptVideoEffect;

inline PanelSystOptVideoEffect* g_pPanelSystOptVideoEffect = nullptr;

class PanelSystOptVideoEffect : public CHUDPanel {
public:
    explicit PanelSystOptVideoEffect(CHUDContainer* parent);
    ~PanelSystOptVideoEffect() override;
    int OnInitPanel() override;

    void Load(const char* prefix);
    void Save(const char* prefix);
    void Apply();
    bool NeedsRestart() const;
    void ApplyViewRange(int32_t level);
    void ApplyFlyViewRange(int32_t level);
    void RevertFlyViewRange();
    bool IsFlyRangeLocked() const { return m_bFlyRangeLock != 0; }

    CHUDProgressBar* m_pPbr = nullptr;
    CHUDProgressBar* m_pPbrFxDetall = nullptr;
    CHUDProgressBar* m_pPbrFxRange = nullptr;
    CHUDProgressBar* m_pPbrTexDetall = nullptr;
    CHUDProgressBar* m_pPbrViewRange = nullptr;
    CHUDProgressBar* m_pPbrDrawModels = nullptr;
    CHUDCheckBox* m_pChkShadowChar = nullptr;
    CHUDCheckBox* m_pChkShadowOtherplayers = nullptr;
    CHUDCheckBox* m_pChkShadowNPC = nullptr;
    CHUDCheckBox* m_pChkLightMap = nullptr;
    CHUDCheckBox* m_pChkOthersSceneDetail = nullptr;
    CHUDCheckBox* m_pChkWater = nullptr;
    CHUDCheckBox* m_pChkReflection = nullptr;

private:
    void OnOverallReleased();
    void OnDetailReleased(CHUDProgressBar* slider);
    void ToCustom();

    uint8_t m_bFlyRangeLock = 0;
};
