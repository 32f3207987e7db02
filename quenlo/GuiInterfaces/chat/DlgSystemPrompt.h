// The system prompt: a small scrollable log of system texts above the chat
// input, each in its own colour. Other windows add texts through
// g_pDlgSystemPrompt (AddText); the game server's bottom prompts and the
// timed bulletins of list 2 arrive by notification and timer.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "HUDDialog.h"

class CHUDRichLabel;
class CHUDScrollBar;
class CTimer;
class IMessageReader;
struct HUDSplitStyle;

class DlgSystemPrompt;
inline DlgSystemPrompt* g_pDlgSystemPrompt = nullptr;

class DlgSystemPrompt : public CHUDDialog {
public:
    // Counts paragraphs, not calls: a text of three lines uses up three of the 100.
    static constexpr uint32_t kMaxParagraphs = 100;
    static constexpr int32_t kTextFontStyle = 1013;

    DlgSystemPrompt();
    ~DlgSystemPrompt() override;

    int OnInitDialog() override;
    void OnLButtonDown(CHUDMouseMessage* message) override;
    void OnLButtonUp(CHUDMouseMessage* message) override;
    void OnRButtonDown(CHUDMouseMessage* message) override;
    void OnRButtonUp(CHUDMouseMessage* message) override;
    void OnLButtonDblClk(CHUDMouseMessage* message) override;
    void OnMouseMove(CHUDMouseMessage* message) override;
    void OnMouseWheel(CHUDMouseMessage* message) override;
    void OnMouseEnter(CHUDMouseMessage* message) override;
    void OnMouseLeave() override;

    void AddText(const std::u16string& text, uint32_t colour);
    // A code-page text; one paragraph per line.
    void AddTextA(const char* text, uint32_t colour);
    // Takes a signed colour and keeps its bits: -1 becomes 0xFFFFFFFF.
    void AddText(const char* text, int32_t colour) { AddTextA(text, uint32_t(colour)); }
    void Layout();
    void PlaceAboveChatInput();
    void Reset();
    // The offsets count from the press point, not from the previous move.
    void OnResizeDrag(int32_t dx, int32_t dy);
    void ScrollToEnd();

    CHUDRichLabel* GetText() const { return m_pText; }
    CHUDScrollBar* GetScrollBar() const { return m_pScrollBar; }
    CHUDWindow* GetResizeButton() const { return m_pResize; }
    CHUDWindow* GetNewMessageButton() const { return m_pGetBottom; }
    bool IsNewMessageShown() const { return m_bNewMessage; }
    size_t GetTimerCount() const { return m_Timers.size(); }

private:
    uint32_t OnDatalayerEvent(uint32_t eventId, IMessageReader* reader);
    void OnBottomPrompt(IMessageReader* reader);
    void RebuildTimers();
    void DeleteTimers();
    void OnTimer(CTimer* timer);
    void MoveText(int32_t position);
    void ShowNewMessage(bool show);
    template <typename Call>
    void PassThrough(CHUDMouseMessage* message, Call call);

    // The four children are null until OnInitDialog has run, which is why the methods test them.
    CHUDRichLabel* m_pText = nullptr;
    CHUDScrollBar* m_pScrollBar = nullptr;
    CHUDWindow* m_pResize = nullptr;
    CHUDWindow* m_pGetBottom = nullptr;
    // The own style is shown while the mouse is over the dialog and is the one Layout measures
    // with; the idle style is shown while the mouse is away.
    const HUDSplitStyle* m_pOwnSplit = nullptr;
    const HUDSplitStyle* m_pIdleSplit = nullptr;
    // Limits for dragging only; the home size is not clamped to them.
    HUD_SIZE m_MinSize{200, 100}, m_MaxSize{500, 400};
    // Where Reset puts the dialog back. PlaceAboveChatInput changes the position but not the home
    // size.
    HUD_POSITION m_HomePos;
    HUD_SIZE m_HomeSize;
    HUD_POSITION m_Anchor;
    HUD_SIZE m_PressSize;
    // Makes the first Layout scroll to the end if the content does not fit.
    bool m_bFirstLayout = true;
    bool m_bNewMessage = false;
    // Handed to StopBulletinTimers before each refill, in Reset and in the destructor, since the
    // timers call back into this dialog.
    std::vector<CTimer*> m_Timers;
};
