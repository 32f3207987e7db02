// CHUDArrow: an arrow from one window to another (window type 0), straight
// or with one right-angle bend, assembled from head and bend pictures and
// two stretched shafts; the window sizes itself to the arrow's bounding box.
#pragma once

#include <cstdint>

#include "HUDBGImage.h"
#include "HUDSplitFrame.h"
#include "HUDWindow.h"

constexpr int32_t kHUDTypeArrow = 0;

class CHUDArrow : public CHUDWindow {
public:
    // Pictures by index: heads up, down, left, right, then the four bends.
    enum : int32_t { kHeadUp, kHeadDown, kHeadLeft, kHeadRight, kBend4, kBend5, kBend6, kBend7, kPictureCount };
    static constexpr uint32_t kHorizontalShaft = 0x100;
    static constexpr uint32_t kVerticalShaft = 0x200;

    CHUDArrow(CHUDContainer* parent, int32_t id, const HUD_RECT& rect);
    ~CHUDArrow() override;

    int Render(CHUDRenderMessage* message) override;

    // Both windows in the arrow's parent coordinates; 0 when their centres
    // coincide.
    int Connect(CHUDWindow* from, CHUDWindow* to);
    // The parts, the window's position and size; 1 when something is drawn.
    int BuildPath(const HUD_POSITION& start, const HUD_POSITION& end);

    uint32_t GetPartsMask() const { return m_Mask; }
    const HUD_POSITION& GetPoint(int32_t picture) const { return m_Points[picture]; }
    const HUD_RECT& GetShaftRect(int32_t shaft) const { return m_ShaftRects[shaft]; }
    HUD_SIZE GetPictureSize(int32_t picture) const { return m_Pictures[picture].GetSize(); }

private:
    uint32_t m_Mask = 0;
    HUD_POSITION m_Points[kPictureCount];
    CHUDBGImage m_Pictures[kPictureCount];
    HUD_RECT m_ShaftRects[2]; // horizontal, vertical
    CHUDSplitFrame m_Shafts[2];
};
