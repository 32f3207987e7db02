/*
 * Builds a picture-and-text window from a guide record and reports its end to the guide system in
 * one of two ways. A click on the close button hides it and marks the label closed. StartFade
 * instead lets Render lower the alpha frame by frame until it reaches zero and hides the window,
 * after which OnHide marks the closing done. Setup has to come first, since it stores the label id
 * that the sound and both reports use.
 */
#include "DlgPicGuide.h"

#include <string>

#include <DataRecords.h>

#include "DlgGuideLabel.h"
#include "GuideSystem.h"
#include "HUDButton.h"
#include "HUDFactoryMgr.h"
#include "HUDPicture.h"
#include "HUDRes.h"
#include "HUDRichLabel.h"
#include "KyvTime.h"

namespace {

constexpr int32_t kPicGuideClick = 107;
constexpr const char* kPicGuideLayout = "DlgPicGuide.xml";

} // namespace

DlgPicGuide::DlgPicGuide() : CHUDDialog(nullptr, -1, HUD_RECT()) {}

DlgPicGuide::~DlgPicGuide() = default;

void DlgPicGuide::Setup(const GuideLabel& label)
{
    GetFactoryMgr()->LoadDialogLayout(this, kPicGuideLayout);
    Show(false);
    if (m_pText) {
        std::string markup;
        MakeGuideLabelMarkup(label, markup);
        m_pText->AppendContent(markup);
    }
    m_nLabelId = label.iLabelGuideID;
    if (m_pPicture)
        m_pPicture->SetBGStyle(GetHUDRes()->GetBGStyle(label.iGuideIcon));
}

void DlgPicGuide::StartFade()
{
    m_bFading = 1;
    m_fFadeStart = GetTimeSeconds();
}

uint8_t DlgPicGuide::FadeAlpha(float seconds)
{
    // About 1.6 seconds from opaque to gone.
    const int32_t fade = seconds > 10.0f ? 255 : int32_t(seconds * 160.0f);
    // After 0.5 seconds the fade is 80 and the alpha 175; after 1.6 seconds it is 256, and the
    // resulting -1 is clamped to 0.
    const int32_t alpha = 255 - fade;
    return uint8_t(alpha < 0 ? 0 : alpha > 255 ? 255 : alpha);
}

void DlgPicGuide::Show(bool show)
{
    ShowGuideWindow(this, show);
}

int DlgPicGuide::Render(CHUDRenderMessage* message)
{
    if (m_bFading) {
        const uint8_t alpha = FadeAlpha(GetTimeSeconds() - m_fFadeStart);
        for (CHUDWindow* child : GetChildren())
            child->SetAlpha(alpha);
        SetAlpha(alpha);
        if (alpha == 0)
            Show(false);
    }
    return CHUDDialog::Render(message);
}

int DlgPicGuide::OnInitDialog()
{
    m_pCloseBtn = dynamic_cast<CHUDButton*>(FindChildByName("DlgGuideLabel_BtnClose"));
    m_pPicture = dynamic_cast<CHUDPicture*>(FindChildByName("DlgPicGuide_GuidePic"));
    m_pText = dynamic_cast<CHUDRichLabel*>(FindChildByName("DlgPicGuide_GuideRbl"));
    if (!m_pCloseBtn || !m_pPicture || !m_pText)
        return 0;
    m_pCloseBtn->AddEventHandler(this, kPicGuideClick, &DlgPicGuide::OnCloseClick);
    return 1;
}

void DlgPicGuide::OnCloseClick(CHUDMessage*)
{
    Show(false);
    CGuideSystem::GetInstance()->MarkLabelClosed(m_nLabelId);
}

void DlgPicGuide::OnShow()
{
    PlayGuideLabelSound(m_nLabelId);
}

void DlgPicGuide::OnHide()
{
    // A hide without a fade reports nothing here. The flag is cleared before the report, so a
    // later hide does not repeat it.
    if (!m_bFading)
        return;
    m_bFading = 0;
    CGuideSystem::GetInstance()->MarkClosingDone(m_nLabelId);
}
