// CHUDProgressBar: an integer value inside a range shown as a partly filled
// bar (window type 30), with an optional centred caption, an optional second
// bar after the fill and an optional cursor that carries a value and range of
// its own and can be dragged (a slider). In image mode two pictures replace
// the frames.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "HUDBGImage.h"
#include "HUDSplitFrame.h"
#include "HUDWindow.h"

class CHUDText;

constexpr int32_t kHUDTypeProgressBar = 30;

class CHUDProgressBar : public CHUDWindow {
public:
    CHUDProgressBar(CHUDContainer* parent, int32_t id, const HUD_RECT& rect, int32_t showCaption, int32_t showCursor);
    ~CHUDProgressBar() override;

    void SetSize(const HUD_SIZE& size) override;
    void SetBGStyle(const HUDBGStyle* style) override;
    void SetSplitStyle(const HUDSplitStyle* style) override;
    void OnLButtonDown(CHUDMouseMessage* message) override;
    void OnLButtonUp(CHUDMouseMessage* message) override;
    void OnMouseMove(CHUDMouseMessage* message) override;
    int Render(CHUDRenderMessage* message) override;
    bool DrawsNothingWhileHidden() const override;
    // Whether Render draws nothing whatever the value, range and state: a
    // hidden bar, or one drawn with frames and no caption, cursor, second
    // bar or tip whose background and fill cannot be laid out at their
    // sizes in any state. A caller that stamps the bar many times a frame
    // asks once.
    bool DrawsNothingAtAnyValue();

    void SetProgressRange(int32_t minimum, int32_t maximum, int32_t step);
    void GetProgressRange(int32_t& minimum, int32_t& maximum) const;
    int32_t SetProgressStep(int32_t step);
    // The value clamped to the range (lower bound first); the old value.
    int32_t SetProgress(int32_t value);
    int32_t GetProgress() const { return m_Value; }
    int32_t ProgressStepIt();
    void SetCaption(const std::u16string& text);
    const std::u16string& GetCaption() const;
    void ShowCaption(int32_t flag) { m_ShowCaption = flag; }
    void ShowCursor(int32_t flag) { m_ShowCursor = flag; }
    int32_t IsCaptionShown() const { return m_ShowCaption; }
    int32_t IsCursorShown() const { return m_ShowCursor; }
    void SetProgressStyle(const HUDSplitStyle* style) { m_Fill.SetStyle(style); }
    const HUDSplitStyle* GetProgressStyle() const { return m_Fill.GetStyle(); }

    // Equal bounds make the maximum minimum + 1.
    void SetCursorRange(int32_t minimum, int32_t maximum, int32_t step);
    void GetCursorRange(int32_t& minimum, int32_t& maximum) const;
    int32_t SetCursorStep(int32_t step);
    // The cursor value clamped to its range and the cursor placed from it;
    // no event. The old value.
    int32_t SetCursorProgess(int32_t value);
    int32_t GetCursorProgess() const { return m_CursorValue; }
    int32_t CursorStepIt();
    int32_t GetCursorOffset() const { return m_CursorOffset; }
    int32_t GetSnapOffset() const { return m_SnapOffset; }
    bool IsDragging() const { return m_bDragging != 0; }

    void SetExtraBarOn(uint8_t flag) { m_ExtraBarOn = flag; }
    void SetExtraBarStyle(const HUDSplitStyle* style) { m_pExtraBarStyle = style; }
    const HUDSplitStyle* GetExtraBarStyle() const { return m_pExtraBarStyle; }
    uint8_t GetExtraBarOn() const { return m_ExtraBarOn; }
    void SetSnapToValue(int32_t flag) { m_SnapToValue = flag; }
    void SetImageBarStyle(const HUDBGStyle* style) { m_pImageBarStyle = style; }
    // Window-relative; all zero means the background frame's centre piece.
    void SetFillRect(const HUD_RECT& rect) { m_FillRect = rect; }
    const HUD_RECT& GetFillRect() const { return m_FillRect; }

    // Set directly by the layout reader and game code.
    int32_t m_ExtraAmount = 20;
    int32_t m_CaptionMode = 1;
    uint8_t m_CursorDraggable = 1;
    uint8_t m_ClipCursor = 0;
    uint8_t m_CursorVCenter = 1;
    uint8_t m_FrameMode = 1;
    HUD_SIZE m_ImageBarSize;

private:
    void MoveCursorTo(const HUD_POSITION& point);
    int RenderImages(CHUDRenderMessage* message);

    int32_t m_Value = 50;
    int32_t m_Minimum = 0;
    int32_t m_Maximum = 100;
    int32_t m_Step = 1;
    HUD_RECT m_FillRect;
    uint8_t m_ExtraBarOn = 1;
    CHUDSplitFrame m_Background;
    CHUDSplitFrame m_Fill;
    CHUDText* m_pCaption = nullptr;
    CHUDBGImage m_CursorImage;
    std::unique_ptr<CHUDSplitFrame> m_pExtraBar;
    const HUDSplitStyle* m_pExtraBarStyle = nullptr;
    int32_t m_ShowCaption;
    int32_t m_ShowCursor;
    int32_t m_CursorOffset = 0;
    int32_t m_bDragging = 0;
    int32_t m_CursorMinimum = 0;
    int32_t m_CursorMaximum = 100;
    int32_t m_CursorValue = 50;
    int32_t m_CursorStep = 1;
    int32_t m_SnapOffset = 0;
    int32_t m_SnapToValue = 0;
    CHUDBGImage m_ImageBar;
    const HUDBGStyle* m_pImageBarStyle = nullptr;
};
