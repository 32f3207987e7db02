// The scroll bar that the guide book's pages put beside a rich label: a
// vertical bar at the label's right edge, as tall as the label, hidden while
// the text fits, whose moves scroll the label.
#pragma once

#include <cstdint>

class CHUDContainer;
class CHUDMouseMessage;
class CHUDRichLabel;
class CHUDScrollBar;

class CGuideTextScroller {
public:
    // Makes the bar in the label's parent; false when it could not be made.
    bool Create(CHUDContainer* parent, CHUDRichLabel* label, int32_t width, int32_t step);
    // Range 0 to the content height, the label's height as page; shown only
    // when the content is taller than the label. Back to the top.
    void Fit();
    void ScrollTo(int32_t position);
    void Hide();
    // A wheel turn over the label moves the bar; true when it did.
    bool OnWheel(CHUDMouseMessage* message);
    CHUDScrollBar* GetBar() const { return m_pBar; }

private:
    CHUDRichLabel* m_pLabel = nullptr;
    CHUDScrollBar* m_pBar = nullptr;
    int32_t m_Step = 10;
};
