/*
 * Fills and runs the guide bubble window. Setup loads the layout, places the bubble at its label's
 * target and sets text and icon; from then on Render looks the record up again by the stored label
 * id and moves the bubble before drawing. Showing goes through a rule shared with other label
 * windows, and the show and hide hooks play the label's sound and read the opt-out box. The label
 * id ties these steps together: while it is zero, no record is found, so there is no tracking and
 * no sound.
 */
#include "DlgGuideLabel.h"

#include <cstdio>
#include <cstring>
#include <string>

#include <DataRecords.h>

#include "CharSelRecords.h"
#include "DataTemplate.h"
#include "GuideSystem.h"
#include "HUDButton.h"
#include "HUDCheckBox.h"
#include "HUDFactoryMgr.h"
#include "HUDPicture.h"
#include "HUDRes.h"
#include "HUDRichLabel.h"
#include "RichTextMarkup.h"
#include "SoundSamples.h"
#include "option/DlgSystOpt.h"

namespace {

constexpr int32_t kGuideLabelClick = 107;
constexpr const char* kGuideLabelLayout = "DlgGuideLabel.xml";

const GuideLabel* GuideLabelRecord(int32_t labelId)
{
    // Id 0 means no label and gives null, as does a call before the data template exists, so
    // callers must test the result.
    return labelId && g_pDataTemplate ? g_pDataTemplate->GetGuideLabel(labelId) : nullptr;
}

// The direct child of that name and class, or null after the log line.
template <typename T>
T* BindGuideControl(CHUDContainer* container, const char* name, const char* member, int line)
{
    T* control = dynamic_cast<T*>(container->FindChildByName(name));
    // The line number comes from the caller because __LINE__ in here would be the same for every
    // control.
    if (!control)
        LogLoadControlFailed(member, "DlgGuideLabel", line);
    return control;
}

} // namespace

void MakeGuideLabelMarkup(const GuideLabel& label, std::string& out)
{
    out = GetRichMarkupOpen(1);
    // The description is a fixed array that may be filled to its last byte without a terminator,
    // so the length is capped at the array size.
    out.append(label.szGuideDesc, strnlen(label.szGuideDesc, sizeof(label.szGuideDesc)));
    out += GetRichMarkupClose(1);
}

void ShowGuideWindow(CHUDDialog* window, bool show)
{
    // The qualified call skips virtual dispatch on purpose: DlgGuideLabel::Show calls this
    // function, and a virtual Show would recurse without end.
    window->CHUDDialog::Show(show && CGuideSystem::GetInstance()->IsEnabled());
}

void PlayGuideLabelSound(int32_t labelId)
{
    const GuideLabel* label = GuideLabelRecord(labelId);
    if (!label || label->nSoundID == 0 || !g_pSoundSampleMgr)
        return;
    // The last played sample is stopped first so two guide sounds don't overlap. A label without a
    // sound returned earlier and leaves that sample running.
    g_pSoundSampleMgr->StopSample(g_pSoundSampleMgr->GetLastPlayedId());
    g_pSoundSampleMgr->PlaySoundEx(int32_t(label->nSoundID), 0, -1, 0);
}

DlgGuideLabel::DlgGuideLabel() = default;

DlgGuideLabel::~DlgGuideLabel() = default;

bool DlgGuideLabel::KeepsDirection(int32_t pointPosType)
{
    switch (pointPosType) {
    case 4:
    case 5:
    case 9:
    case 10:
    case 11:
        return true;
    default:
        return false;
    }
}

void DlgGuideLabel::PlaceAt(const HUD_POSITION& target, int32_t pointPosType)
{
    // Type 9, for example, only has its anchor moved, while type 3 goes through SetAnchorAndPlace.
    if (KeepsDirection(pointPosType))
        SetAnchor(target);
    else
        SetAnchorAndPlace(target);
}

void DlgGuideLabel::Setup(const GuideLabel& label, bool test)
{
    // A layout that fails to bind still leaves a window the screen can own.
    GetFactoryMgr()->LoadDialogLayout(this, kGuideLabelLayout);
    // A test window isn't hidden here and doesn't take the label id below, so a new one keeps id 0
    // and Render never moves it from the spot set here.
    if (!test)
        Show(false);
    PlaceAt(CGuideSystem::GetInstance()->GetLabelTarget(&label), label.iPointPosType);
    std::string markup;
    MakeGuideLabelMarkup(label, markup);
    SetText(markup.c_str());
    if (!test)
        m_nLabelId = label.iLabelGuideID;
    // The icon pointer is still null when the layout failed to bind.
    if (m_pPicInsert)
        m_pPicInsert->SetBGStyle(GetHUDRes()->GetBGStyle(label.iGuideIcon));
}

void DlgGuideLabel::Show(bool show)
{
    ShowGuideWindow(this, show);
}

int DlgGuideLabel::Render(CHUDRenderMessage* message)
{
    if (IsVisible())
        if (const GuideLabel* label = GuideLabelRecord(m_nLabelId))
            PlaceAt(CGuideSystem::GetInstance()->GetTargetOfLabel(m_nLabelId), label->iPointPosType);
    return CAnchoredPopup::Render(message);
}

int DlgGuideLabel::OnInitDialog()
{
    char name[64];
    for (int32_t i = 0; i < kPlacements; ++i) {
        std::snprintf(name, sizeof(name), "DlgGuideLabel_PicPointPic%02d", i);
        m_Arrows[size_t(i)] = BindGuideControl<CHUDPicture>(this, name, "m_pPointPics[i]", __LINE__);
        if (!m_Arrows[size_t(i)])
            return 0;
        // Only the arrow of the current placement starts visible.
        m_Arrows[size_t(i)]->Show(i == GetPlacement());
        std::snprintf(name, sizeof(name), "DlgGuideLabel_PicPointBnk%02d", i);
        m_Extras[size_t(i)] = BindGuideControl<CHUDPicture>(this, name, "m_pPointBnks[i]", __LINE__);
        if (!m_Extras[size_t(i)])
            return 0;
        // The extras' layout positions are kept as the offset of each placement, so they must be
        // read before anything moves these pictures.
        m_Offsets[size_t(i)] = m_Extras[size_t(i)]->GetPos();
    }
    m_pTextLabel = BindGuideControl<CHUDRichLabel>(this, "DlgGuideLabel_PicContentRLb", "m_pContentRLb", __LINE__);
    if (!m_pTextLabel)
        return 0;
    m_pFramContentBGPic =
        BindGuideControl<CHUDWindow>(this, "DlgLabelGuide_FrmContentBGPic", "m_pFramContentBGPic", __LINE__);
    if (!m_pFramContentBGPic)
        return 0;
    m_pCloseBtn = BindGuideControl<CHUDButton>(this, "DlgGuideLabel_BtnClose", "m_pCloseBtn", __LINE__);
    if (!m_pCloseBtn)
        return 0;
    m_pPicInsert = BindGuideControl<CHUDPicture>(this, "DlgGuideLabel_PicInsert", "m_pPicInsert", __LINE__);
    if (!m_pPicInsert)
        return 0;
    m_pChk = BindGuideControl<CHUDCheckBox>(this, "DlgGuideLabel_Chk", "m_pChk", __LINE__);
    if (!m_pChk)
        return 0;
    // Reapplies the current anchor once the arrows, extras and offsets are all filled in.
    SetAnchor(GetAnchor());
    m_pCloseBtn->AddEventHandler(this, kGuideLabelClick, &DlgGuideLabel::OnCloseClick);
    return 1;
}

void DlgGuideLabel::OnCloseClick(CHUDMessage*)
{
    Show(false);
    CGuideSystem::GetInstance()->MarkLabelClosed(m_nLabelId);
}

void DlgGuideLabel::OnShow()
{
    PlayGuideLabelSound(m_nLabelId);
}

void DlgGuideLabel::OnHide()
{
    // The box takes effect when the window hides, not when it is ticked, and is ignored if guides
    // are already off.
    if (CGuideSystem::GetInstance()->IsEnabled() && m_pChk && m_pChk->GetCheck())
        DlgSystOpt::DisableShowGuide(g_pDlgSystOpt);
}
