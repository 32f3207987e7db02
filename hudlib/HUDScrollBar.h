// CHUDScrollBar: a vertical or horizontal scroll bar (window type 34) of two
// arrows, a thumb and the free track between them. It keeps a position in a
// range with a page size and a step, turns clicks and thumb drags into new
// positions and reports each change with event 122 (native handler only).
// Owners create it in code; it has no layout element.
#pragma once

#include <cstdint>

#include "HUDBGImage.h"
#include "HUDSplitFrame.h"
#include "HUDWindow.h"

constexpr int32_t kHUDTypeScrollBar = 34;

class CHUDScrollBar : public CHUDWindow {
public:
    // The parts under the pointer.
    enum EPart : int32_t { kNone = 0, kFirstArrow, kTrackBefore, kThumb, kTrackAfter, kSecondArrow };

    CHUDScrollBar(CHUDContainer* parent, int32_t id, const HUD_RECT& rect, bool vertical);
    ~CHUDScrollBar() override;

    void SetSize(const HUD_SIZE& size) override;
    void SetBGStyle(const HUDBGStyle* style) override;
    void SetSplitStyle(const HUDSplitStyle* style) override;
    void OnLButtonDown(CHUDMouseMessage* message) override;
    void OnLButtonUp(CHUDMouseMessage* message) override;
    void OnMouseMove(CHUDMouseMessage* message) override;
    int Render(CHUDRenderMessage* message) override;
    bool DrawsNothingWhileHidden() const override;

    // 0 and nothing changed unless minimum < maximum, page >= 1,
    // maximum - minimum >= page and step >= 1. No event.
    int SetScrollRange(int32_t minimum, int32_t maximum, int32_t page, int32_t step);
    // Snapped to the grid and range; no event.
    int SetScrollPos(int32_t position);
    int32_t GetScrollPos() const { return m_Position; }
    int32_t GetPageSize() const { return m_Page; }
    int32_t GetStep() const { return m_Step; }
    void GetScrollRange(int32_t& minimum, int32_t& maximum) const
    {
        minimum = m_Minimum;
        maximum = m_Maximum;
    }
    // Store only: no snap, no thumb update.
    void SetScrollMin(int32_t value) { m_Minimum = value; }
    void SetScrollMax(int32_t value) { m_Maximum = value; }
    bool IsAtEnd() const { return int64_t(m_Position) >= int64_t(m_Maximum) - m_Page; }
    bool IsVertical() const { return m_bVertical; }
    bool IsDragging() const { return m_bDragging; }
    int32_t GetHitPart() const { return m_HitPart; }
    // The thumb inside the track: offset along the axis, and its size.
    HUD_POSITION GetThumbOffset() const { return m_ThumbOffset; }
    HUD_SIZE GetThumbSize() const { return m_ThumbSize; }

    // minimum + step x trunc((value - minimum) / step), then upper when above
    // it, else at least minimum.
    int32_t SnapPos(int32_t value, int32_t minimum, int32_t upper) const;

private:
    void UpdateThumb();
    // The position from a thumb offset along the axis; 122 when it changed.
    void SetThumbOffset(int32_t offset);
    int32_t HitTest(const HUD_POSITION& point) const;
    HUD_SIZE MinimumSize(const HUD_SIZE& requested) const;
    // Along and across the axis of the bar.
    int32_t Along(const HUD_SIZE& size) const { return m_bVertical ? size.height : size.width; }
    int32_t Along(const HUD_POSITION& point) const { return m_bVertical ? point.y : point.x; }
    void MoveTo(int32_t position);

    bool m_bVertical;
    bool m_bDragging = false;
    HUD_POSITION m_DragStart;
    int32_t m_Minimum = 0;
    int32_t m_Maximum = 100;
    int32_t m_Page = 10;
    int32_t m_Step = 1;
    int32_t m_Position = 0;
    HUD_POSITION m_ThumbOffset;
    HUD_SIZE m_ThumbSize;
    HUD_RECT m_DragThumb;
    HUD_SIZE m_FirstArrowSize;
    HUD_SIZE m_SecondArrowSize;
    HUD_SIZE m_GripSize;
    CHUDBGImage m_FirstArrow;
    CHUDBGImage m_SecondArrow;
    CHUDBGImage m_Grip;
    CHUDSplitFrame m_ThumbBody;
    int32_t m_HitPart = kNone;
};
