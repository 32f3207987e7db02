// CHUDPicture: a window showing its background style stretched over its
// rectangle (window type 29); the picture follows the pointer's state and
// the control reports clicks, right clicks, enter and leave.
#pragma once

#include <cstdint>

#include "HUDBGImage.h"
#include "HUDWindow.h"

constexpr int32_t kHUDTypePicture = 29;

class CHUDPicture : public CHUDWindow {
public:
    CHUDPicture(CHUDContainer* parent, int32_t id, const HUD_RECT& rect);
    ~CHUDPicture() override;

    void OnLButtonUp(CHUDMouseMessage* message) override;
    void OnRButtonUp(CHUDMouseMessage* message) override;
    void OnMouseEnter(CHUDMouseMessage* message) override;
    void OnMouseLeave() override;
    int Render(CHUDRenderMessage* message) override;
    bool DrawsNothingWhileHidden() const override;
    // The image colour keeps red, green and blue and takes the alpha.
    void SetAlpha(uint8_t alpha) override;

    void ShowImage(uint8_t show) { m_ShowImage = show; }
    uint8_t IsImageShown() const { return m_ShowImage; }
    // -1: the screen; another value draws the picture into that engine
    // render target. The toolkit never sets another target itself.
    void SetRenderTarget(int32_t target) { m_RenderTarget = target; }
    int32_t GetRenderTarget() const { return m_RenderTarget; }
    CHUDBGImage& GetImage() { return m_Image; }

private:
    void DrawIntoRenderTarget(const HUD_RECT& clip, int32_t state);

    CHUDBGImage m_Image;
    uint8_t m_ShowImage = 1;
    int32_t m_RenderTarget = -1;
};
