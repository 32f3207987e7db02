// CHUDMultilineEditBox: the framed multi-line text entry (window type 22,
// layout element "HUDMultilineEditBox"). It holds the editing view (id
// 5000) and a horizontal (5001) and a vertical (5002) scroll bar, shows a
// bar only while the text does not fit, and keeps the caret in sight.
#pragma once

#include <string>

#include "HUDContainer.h"
#include "HUDSplitFrame.h"

class CHUDMultilineEditBoxView;
class CHUDScrollBar;

constexpr int32_t kHUDTypeMultilineEditBox = 22;

class CHUDMultilineEditBox : public CHUDContainer {
public:
    CHUDMultilineEditBox(CHUDContainer* parent, int32_t id, const HUD_RECT& rect);
    ~CHUDMultilineEditBox() override;

    void SetSize(const HUD_SIZE& size) override;
    void SetColorStyle(const HUDColorStyle* style) override;
    void SetSplitStyle(const HUDSplitStyle* style) override;
    void SetFontStyle(const HUDFontStyle* style) override;
    void OnMouseWheel(CHUDMouseMessage* message) override;
    int Render(CHUDRenderMessage* message) override;
    // 1 only when both the box and the view took the tip.
    int SetTipsText(const std::u16string& text, bool show) override;

    // The caret goes to the end; the view reports the change.
    void SetText(const std::u16string& text);
    void GetText(std::u16string& out) const;
    std::u16string GetText() const;
    void SetMaxLength(int32_t units);
    void SetReadOnly(int32_t flag);

    CHUDMultilineEditBoxView* GetView() const { return m_pView; }
    CHUDScrollBar* GetHorizontalBar() const { return m_pHorizontal; }
    CHUDScrollBar* GetVerticalBar() const { return m_pVertical; }
    void Relayout();
    void FollowCaret();

private:
    // The vertical offset that keeps the caret in sight, through the bar.
    int32_t CaretFollowingOffset(int32_t clientHeight, int32_t contentHeight);
    int32_t HorizontalOffset(int32_t clientWidth, int32_t contentWidth);

    CHUDSplitFrame m_Frame;
    CHUDMultilineEditBoxView* m_pView;
    CHUDScrollBar* m_pHorizontal;
    CHUDScrollBar* m_pVertical;
};
