// CHUDCaret: the blinking insertion mark of the text inputs. A plain value
// member of its owner, not a window: the owner places, sizes, colours and
// shows it, and draws it each frame. The blink advances only while the caret
// is drawn, so a caret that is not drawn keeps its phase.
#pragma once

#include <cstdint>

#include "HUDDrawRecords.h"
#include "HUDGeometry.h"

class CHUDCaret {
public:
    // Stores the position (relative to the owner's text origin) and restarts
    // the blink, so a moving caret is always drawn solid.
    void SetPos(const HUD_POSITION& position);
    void SetSize(int32_t width, int32_t height);
    void SetColor(uint32_t color) { m_Quad.color = color; }
    // Stores the flag and restarts the blink.
    void Show(bool show);
    void Draw(const HUD_POSITION& origin, const HUD_RECT& clip);

    const HUD_POSITION& GetPos() const { return m_Pos; }
    HUD_SIZE GetSize() const { return m_Size; }
    uint32_t GetColor() const { return m_Quad.color; }
    bool IsVisible() const { return m_bVisible != 0; }
    bool IsPhaseOn() const { return m_bPhase != 0; }

private:
    void Restart();

    HUD_POSITION m_Pos;
    HUD_SIZE m_Size;
    HUDFlatQuad m_Quad{0, 0, 0, 0, 0xFF000000};
    int32_t m_bVisible = 0;
    int32_t m_bPhase = 1;
    float m_LastToggle = 0.0f;
    float m_Interval = 0.5f;
};
