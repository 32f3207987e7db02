// A dialog that points at a spot of the screen: a speech-bubble window with
// eight arrow images, one shown, placed next to an anchor point so that the
// whole window stays on the screen. The guide label windows derive from it
// and set its arrows, offsets and text label from their layouts.
#pragma once

#include <array>
#include <cstdint>

#include "HUDDialog.h"
#include "HUDGeometry.h"

class CHUDRichLabel;

class CAnchoredPopup : public CHUDDialog {
public:
    static constexpr int32_t kPlacements = 8;

    CAnchoredPopup();
    ~CAnchoredPopup() override;

    void Reset();
    // Moves the window to the point minus the current placement's offset;
    // the placement stays.
    void SetAnchor(const HUD_POSITION& point);
    void SetAnchorAndPlace(const HUD_POSITION& point);
    // Chooses the placement for the anchor, shows its arrow and hides the
    // others, and moves the window.
    bool UpdatePlacement();
    // Replaces the text label's content by the markup; the label's answer,
    // 0 without a label.
    int SetText(const char* markup);

    int32_t GetPlacement() const { return m_nPlacement; }
    const HUD_POSITION& GetAnchor() const { return m_Anchor; }

    // Set by the derived windows.
    std::array<CHUDWindow*, kPlacements> m_Arrows{};
    std::array<CHUDWindow*, kPlacements> m_Extras{};
    std::array<HUD_POSITION, kPlacements> m_Offsets{};
    CHUDRichLabel* m_pTextLabel = nullptr;

private:
    void MoveToAnchor();

    int32_t m_nPlacement = 5;
    HUD_POSITION m_Anchor{200, 200};
};
