// The picture guide: a picture with a text where its layout puts it, with a
// close button; when its label is finished it fades out, hides and reports
// itself to the guide system.
#pragma once

#include <cstdint>

#include "HUDDialog.h"

class CHUDButton;
class CHUDMessage;
class CHUDPicture;
class CHUDRichLabel;
struct GuideLabel;

class DlgPicGuide : public CHUDDialog {
public:
    DlgPicGuide();
    ~DlgPicGuide() override;

    // Builds the window from "DlgPicGuide.xml" for the record.
    void Setup(const GuideLabel& label);
    void StartFade();
    // The alpha 't' seconds into the fade.
    static uint8_t FadeAlpha(float seconds);

    void Show(bool show) override;
    int Render(CHUDRenderMessage* message) override;
    int OnInitDialog() override;
    void OnShow() override;
    void OnHide() override;

    int32_t GetLabelId() const { return m_nLabelId; }
    int32_t IsFading() const { return m_bFading; }
    CHUDButton* GetCloseButton() const { return m_pCloseBtn; }
    CHUDPicture* GetPicture() const { return m_pPicture; }
    CHUDRichLabel* GetText() const { return m_pText; }

private:
    void OnCloseClick(CHUDMessage* message);

    CHUDButton* m_pCloseBtn = nullptr;
    CHUDPicture* m_pPicture = nullptr;
    CHUDRichLabel* m_pText = nullptr;
    int32_t m_nLabelId = 0;
    int32_t m_bFading = 0;
    float m_fFadeStart = 0.0f;
};
