// CHUDButton: the push button (window type 4). It draws a nine-piece frame
// or a background picture by its draw state, reports presses, releases,
// clicks and the pointer crossing its edge, and is the base of controls that
// are pressed the same way. The helpers below are shared by every push
// control: draw state, caption colour, property sounds and the events that
// carry a notify payload.
#pragma once

#include <cstdint>
#include <string>

#include "HUDBGImage.h"
#include "HUDSplitFrame.h"
#include "HUDWindow.h"

class CHUDText;

constexpr int32_t kHUDTypeButton = 4;

// 3 (disabled) when the message asks for it or the window is disabled, 1
// while the left button is held on it, 2 while hovered, else 0.
int32_t GetControlDrawState(CHUDWindow* window, const CHUDRenderMessage* message);
// The colour of that state in the first colour set of the window's colour
// style; white without one.
uint32_t GetControlTextColour(CHUDWindow* window, int32_t state);
// The sound named by the window's int property, when there is one.
void PlayPropertySound(CHUDWindow* window, const char* property);
// A notify message of the type with payload word 0 = data, to the native
// handler and then (unless nativeOnly) the script handler.
void RaiseNotifyEvent(CHUDWindow* window, int32_t eventId, int32_t type, uint32_t data, bool nativeOnly = false);
// Event 127 to the native handler only: a type-127 message carrying the window.
void RaiseClickNotice(CHUDWindow* window);
// The caption centred both ways, and the left-aligned default.
constexpr uint32_t kHUDCaptionCentred = 0x908;
constexpr uint32_t kHUDCaptionLeft = 0x8;

class CHUDButton : public CHUDWindow {
public:
    CHUDButton(CHUDContainer* parent, int32_t id, const HUD_RECT& rect);
    CHUDButton(int32_t typeId, CHUDContainer* parent, int32_t id, const HUD_RECT& rect);
    ~CHUDButton() override;

    void OnLButtonDown(CHUDMouseMessage* message) override;
    void OnLButtonUp(CHUDMouseMessage* message) override;
    void OnRButtonDown(CHUDMouseMessage* message) override;
    void OnRButtonUp(CHUDMouseMessage* message) override;
    void OnMouseEnter(CHUDMouseMessage* message) override;
    void OnMouseLeave() override;
    int Render(CHUDRenderMessage* message) override;
    bool DrawsNothingWhileHidden() const override;
    void SetAlpha(uint8_t alpha) override;

    void SetCaption(const std::u16string& text);
    const std::u16string& GetCaption() const;
    CHUDText* GetText() const { return m_pCaption; }
    void SetForceBGRender(int32_t flag) { m_ForceBGRender = flag; }
    int32_t GetForceBGRender() const { return m_ForceBGRender; }
    // Presses the button from code: the hook, 127 (native only), then 107.
    // Nothing at all while disabled; no sound.
    void Click();

protected:
    CHUDText* m_pCaption = nullptr;
    int32_t m_ForceBGRender = 0;
    CHUDSplitFrame m_Frame;
    CHUDBGImage m_BGImage;
};
