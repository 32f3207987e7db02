// PLACEHOLDER, under its real name, for the equipment page of the window
// that inspects another player ("Option windows and player panels" builds
// its slots, values and stars). It answers what the hosting window asks:
// whether a viewed character is there to show, the preview model, the star
// row and the preview's rotation reset; each keeps what a test reads back.
#pragma once

#include <cstdint>

#include "HUDPanel.h"
#include "ltbasedefs.h"

class CHUDDialog;
class CHUDModelPicture;

class PanelPlayerViewEquipment : public CHUDPanel {
public:
    explicit PanelPlayerViewEquipment(CHUDDialog* parent);
    int OnInitPanel() override;

    // True when the player view spec holds a viewed character.
    bool Refresh();
    void ShowStars() { ++m_nStarRefreshes; }
    // The preview shows the model, animated.
    void SetModel(HOBJECT object);
    void ResetRotation() { ++m_nRotationResets; }

    CHUDModelPicture* GetPreview() const { return m_pPreview; }
    HOBJECT GetModel() const { return m_hModel; }
    uint32_t GetStarRefreshes() const { return m_nStarRefreshes; }
    uint32_t GetRotationResets() const { return m_nRotationResets; }

private:
    CHUDModelPicture* m_pPreview = nullptr;
    HOBJECT m_hModel = nullptr;
    uint32_t m_nStarRefreshes = 0;
    uint32_t m_nRotationResets = 0;
};
