// The scroll bar beside each rich label of the quit-time windows: a hidden
// vertical bar just right of the label, as tall as it, whose moves scroll
// the label's content. After the content changes, Fit gives the bar the
// content's range and shows it only when the content does not fit.
#pragma once

#include <cstdint>

class CHUDDialog;
class CHUDMouseMessage;
class CHUDRichLabel;
class CHUDScrollBar;

class CQuitLabelScroller {
public:
    static constexpr int32_t kBarWidth = 12;
    static constexpr int32_t kStep = 5;

    // Makes the bar beside the label, in the dialog; false without a label.
    bool Create(CHUDDialog* dialog, CHUDRichLabel* label);
    // Range 0 to the content height, the label's height as page; shown only
    // when the content is taller than the label; back to the top.
    void Fit();
    // A wheel turn over the label while the bar shows moves the bar by the
    // turn (upward for a positive one) and the content with it; true when
    // it did.
    bool OnWheel(const CHUDMouseMessage* message);
    CHUDScrollBar* GetBar() const { return m_pBar; }

private:
    void ScrollTo(int32_t position);

    CHUDRichLabel* m_pLabel = nullptr;
    CHUDScrollBar* m_pBar = nullptr;
};
