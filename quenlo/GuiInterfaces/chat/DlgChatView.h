// A chat view: the lines of chat scrolling over the game world ("DlgChat_Top"
// and "DlgChat_Bottom"). It keeps the last 50 lines, holds new lines back
// while the player reads older ones (the new-message button shows), is
// resized from its top edge and lets mouse messages over its empty parts
// through to the world.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "HUDDialog.h"

class CHUDButton;
class CHUDRichLabel;
class CHUDScrollBar;
class IMessageReader;
class TiXmlDocument;
class TiXmlElement;
struct HUDSplitStyle;
struct RichStringLook;

class DlgChatView : public CHUDDialog {
public:
    static constexpr int32_t kLabelId = 5000;
    static constexpr int32_t kScrollBarId = 5001;
    static constexpr uint32_t kMaxLines = 50;
    static constexpr size_t kMaxHeldLines = 50;
    static constexpr int32_t kStackLimit = 595;
    static constexpr int32_t kEventResized = 6;

    DlgChatView();
    ~DlgChatView() override;

    int OnInitDialog() override;
    void OnLButtonDown(CHUDMouseMessage* message) override;
    void OnLButtonUp(CHUDMouseMessage* message) override;
    void OnMButtonDown(CHUDMouseMessage* message) override;
    void OnMButtonUp(CHUDMouseMessage* message) override;
    void OnRButtonDown(CHUDMouseMessage* message) override;
    void OnRButtonUp(CHUDMouseMessage* message) override;
    void OnLButtonDblClk(CHUDMouseMessage* message) override;
    void OnRButtonDblClk(CHUDMouseMessage* message) override;
    void OnMouseMove(CHUDMouseMessage* message) override;
    void OnMouseWheel(CHUDMouseMessage* message) override;
    void OnMouseEnter(CHUDMouseMessage* message) override;
    void OnMouseLeave() override;

    int AddLine(const std::string& markup);
    // The same line as a document: read straight into the log, printed only
    // when it is held. lead, when given, holds elements that stand in front
    // of the first paragraph's own (a header kept apart from the document).
    // look, when given, is the look of the document's String elements
    // (RichStringLook), which a held line's print takes in.
    int AddLine(const TiXmlDocument& document, const TiXmlElement* lead = nullptr,
                const RichStringLook* look = nullptr);
    void FlushHeldLines();
    void ScrollToEnd();
    void Clear();
    void SetSizeLimits(int32_t minWidth, int32_t minHeight, int32_t maxWidth, int32_t maxHeight);
    void SetWidth(int32_t width);
    void SetRect(int32_t x, int32_t y, int32_t width, int32_t height);
    void ShrinkFromTop(int32_t amount);
    void Grow();
    void Shrink();
    void Layout();

    void SetBottom(bool bottom) { m_bIsBottom = bottom; }
    bool IsBottom() const { return m_bIsBottom; }
    size_t GetHeldLineCount() const { return m_HeldLines.size(); }
    CHUDRichLabel* GetLabel() const { return m_pLabel; }
    CHUDScrollBar* GetScrollBar() const { return m_pScrollBar; }
    CHUDWindow* GetNewMessageButton() const { return m_pBtnNewMessage; }
    CHUDWindow* GetGrip() const { return m_pGrip; }
    // The new-message animation runs.
    bool IsNewMessageShown() const { return m_bNewMessage; }
    HUD_SIZE GetMinSize() const { return m_MinSize; }
    HUD_SIZE GetMaxSize() const { return m_MaxSize; }
    int32_t GetStep() const { return m_Step; }

    // The grip drag, as the resize button reports it: press, move by the
    // offset from the press point, release.
    void BeginGripDrag();
    void DragGrip(int32_t dx, int32_t dy);
    void EndGripDrag();

private:
    uint32_t OnEnterWorld(uint32_t eventId, IMessageReader* reader);
    void OnScrolled(int32_t position);
    void ApplyScroll(int32_t position);
    void ShowNewMessage(bool show);
    int32_t ClampWidth(int32_t width) const;
    int32_t ClampHeight(int32_t height) const;
    // Moves the top edge so that the bottom edge stays; lays out and raises
    // the resize event when something changed.
    void ResizeKeepingBottom(int32_t width, int32_t height);
    void ForwardLabelEvent(int32_t eventId, CHUDMessage* message);
    template <typename Call>
    void PassThrough(CHUDMouseMessage* message, Call call);

    CHUDRichLabel* m_pLabel = nullptr;
    CHUDScrollBar* m_pScrollBar = nullptr;
    CHUDWindow* m_pBtnGrow = nullptr;
    CHUDWindow* m_pBtnShrink = nullptr;
    CHUDWindow* m_pBtnMenu = nullptr;
    CHUDWindow* m_pBtnNewMessage = nullptr;
    CHUDWindow* m_pGrip = nullptr;
    // Anchors: right and bottom distances of grow and shrink, x and bottom
    // distance of the new-message button, right distance and y of the grip.
    HUD_POSITION m_GrowAnchor, m_ShrinkAnchor, m_NewMessageAnchor, m_GripAnchor;
    bool m_bIsBottom = true;
    HUD_SIZE m_MinSize, m_MaxSize;
    int32_t m_Step = 14;
    HUD_SIZE m_DragSize;
    int32_t m_DragX = 0;
    int32_t m_DragBottom = 0;
    bool m_bScrollToEnd = true;
    bool m_bNewMessage = false;
    std::vector<std::string> m_HeldLines;
    const HUDSplitStyle* m_pLayoutSplit = nullptr;
    const HUDSplitStyle* m_pIdleSplit = nullptr;
};
