/*
 * Draws the loading screen and feeds it. OnInitDialog binds the nested controls, Prepare then
 * sizes them for the current screen and picks the map's picture and tip, and SetProgress moves the
 * bar from then on. Render paints frame, caption and picture itself and leaves the children to the
 * container. The picture's style is a resource this dialog holds: each one acquired is released
 * when it is replaced or when the dialog goes.
 */
#include "DlgLevelLoading.h"

#include <string>

#include "CharSelRecords.h"
#include "DataTemplate.h"
#include "DialogFactory.h"
#include "HUDLabel.h"
#include "HUDProgressBar.h"
#include "HUDRes.h"
#include "HUDStyles.h"
#include "HUDSystem.h"
#include "HUDText.h"
#include "KyvText.h"
#include "LevelLoadingCtrl.h"
#include "SpecPointers.h"
#include "iltclient.h"
#include "ltbasedefs.h"

DlgLevelLoading* g_pDlgLevelLoading = nullptr;

DlgLevelLoading::DlgLevelLoading(CHUDContainer* parent, int32_t id, const HUD_RECT& rect) : CHUDDialog(parent, id, rect)
{
    ClaimWindowGlobal(g_pDlgLevelLoading, this);
}

DlgLevelLoading::~DlgLevelLoading()
{
    if (m_pBackground)
        GetHUDRes()->ReleaseItemBG(m_pBackground);
    if (g_pDlgLevelLoading == this)
        g_pDlgLevelLoading = nullptr;
}

int DlgLevelLoading::OnInitDialog()
{
    // The controls are nested, so each lookup starts from the one before: the picture holds the
    // centre panel, and the panel holds the tip and the bar. Any miss stops the load.
    m_pPnlScale = GetChildByName("DlgLevelLoadingPicture");
    if (!m_pPnlScale) {
        LogLoadControlFailed("m_pPnlScale", "DlgLevelLoading", __LINE__);
        return 0;
    }
    auto* picture = dynamic_cast<CHUDContainer*>(m_pPnlScale);
    m_pPnlCenter = picture ? picture->GetChildByName("PnlLevelLoading") : nullptr;
    if (!m_pPnlCenter) {
        LogLoadControlFailed("m_pPnlCenter", "DlgLevelLoading", __LINE__);
        return 0;
    }
    auto* center = dynamic_cast<CHUDContainer*>(m_pPnlCenter);
    m_pLblTips = center ? dynamic_cast<CHUDLabel*>(center->GetChildByName("DlgLoading_LblTips")) : nullptr;
    if (!m_pLblTips) {
        LogLoadControlFailed("m_pLblTips", "DlgLevelLoading", __LINE__);
        return 0;
    }
    // The centre panel cannot be null here: without it the tip would be null too and the load
    // would have ended above.
    m_pPbr = dynamic_cast<CHUDProgressBar*>(center->GetChildByName("DlgLoading_Pbr"));
    if (!m_pPbr) {
        LogLoadControlFailed("m_pPbr", "DlgLevelLoading", __LINE__);
        return 0;
    }
    m_pPbr->SetProgressRange(0, 100, 1);
    m_pPbr->SetProgress(0);
    return 1;
}

void DlgLevelLoading::Layout()
{
    const HUD_SIZE screen = GetHUDSystem()->GetScreenSize();
    SetSize(screen);
    // The picture keeps 4:3: a wider screen takes the full height, any other
    // the full width. In double precision: a 960-pixel picture puts the panel
    // at 724 (just below 725), which single precision would round up.
    const double aspect = double(screen.width) / double(screen.height);
    // At 1920x1080 the aspect is 1.78, so the picture becomes 1440x1080; at 1280x1024 it is 1.25,
    // giving 1280x960. The factor lies slightly above 4/3 so that truncation does not lose a
    // pixel: 1080 * 1.3333334 is just over 1440. An exact 4:3 screen falls in the other branch.
    if (aspect > 1.3333334)
        m_pPnlScale->SetSize(HUD_SIZE(int32_t(double(screen.height) * 1.3333334), screen.height));
    else
        m_pPnlScale->SetSize(HUD_SIZE(screen.width, int32_t(double(screen.width) * 0.75)));
    AlignChild(m_pPnlScale, kHUDAlignHCenter | kHUDAlignVCenter);
    const HUD_SIZE picture = m_pPnlScale->GetSize();
    const HUD_SIZE panel = m_pPnlCenter->GetSize();
    m_pPnlCenter->SetPos(HUD_POSITION((picture.width - panel.width) / 2, int32_t(double(picture.height) * 0.7552083)));
}

void DlgLevelLoading::Prepare(uint32_t mapId)
{
    // Comes first because the image below takes its size from the picture control that Layout
    // resizes.
    Layout();
    SetProgress(0);
    const MapData* map = g_pDataTemplate ? g_pDataTemplate->GetMapData(mapId) : nullptr;
    if (!map)
        return;
    CHUDRes* res = GetHUDRes();
    // The old style goes back before the new one is taken, and the pointer is nulled so that a
    // failed load leaves nothing for the destructor to release twice.
    if (m_pBackground) {
        res->ReleaseItemBG(m_pBackground);
        m_pBackground = nullptr;
    }
    m_pBackground = res->AcquireItemBG(map->iLoadingBGStyle);
    if (!m_pBackground)
        m_pBackground = res->AcquireItemBG(kFallbackBGStyle);
    if (m_pBackground) {
        m_Image.SetStyle(&m_pBackground->sets[0]);
        m_Image.SetSize(m_pPnlScale->GetSize());
        m_Image.SetState(0);
    }
    std::u16string tip;
    // The data template needs no second null check: the map record came from it.
    const char* text = g_pDataTemplate->GetRandomLoadingTip();
    MultiByteToWide(text ? text : "", tip, true);
    m_pLblTips->SetCaption(tip);
}

void DlgLevelLoading::SetProgress(int32_t value)
{
    // The value is stored before the lock is taken, so GetLastProgress can return it without
    // waiting for a frame, and even when no bar is bound. It is not clamped here.
    m_nProgress.store(value, std::memory_order_relaxed);
    // The loading thread reads the bar while it draws.
    CRenderSection section;
    if (m_pPbr)
        m_pPbr->SetProgress(value);
}

int DlgLevelLoading::Render(CHUDRenderMessage* message)
{
    if (!m_bVisible)
        return 0;
    // The dialog's own frame and caption, as any dialog draws them.
    CHUDSplitFrame& frame = GetFrame();
    frame.SetStyle(m_pSplitStyle);
    frame.SetSize(GetSize());
    int32_t state = kStateNormal;
    // Disabled wins over focused, whether it comes from the message or from the dialog itself. The
    // same state then picks the caption colour.
    if (message->m_State == kStateDisable || !m_bEnabled)
        state = kStateDisable;
    else if (GetFocus())
        state = kStateFocus;
    frame.SetState(state);
    const HUD_POSITION at = GetScreenPos();
    frame.Draw(at, message->m_Clip);
    if (CHUDText* caption = GetCaption()) {
        caption->SetExtent(m_Rect.width, frame.GetPieceRect(0, 1).height);
        caption->SetColor(m_pColorStyle ? m_pColorStyle->colors[0][state] : 0xFFFFFFFF);
        caption->Draw(at, message->m_Clip);
    }
    // The picture under the children, clipped to the dialog.
    if (m_pBackground && m_pPnlScale) {
        const HUD_RECT clip = GetScreenRect();
        m_Image.Draw(m_pPnlScale->GetScreenPos(), clip);
    }
    // Calls the container's Render, not the dialog's, since the frame and caption are already
    // drawn; drawing them again would cover the picture.
    return CHUDContainer::Render(message);
}
