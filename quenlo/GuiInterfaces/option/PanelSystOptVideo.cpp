/*
 * Runs the display and effect sub-panels behind two radio tabs and gathers their answers for the
 * window. OnCreate makes the sub-panels and OnInitPanel binds the controls; each returns 0 on
 * failure. Loading defaults calls Load with the "Def" prefix and makes no apply call here.
 */
#include "PanelSystOptVideo.h"

#include "DialogFactory.h"
#include "HUDBoxOwner.h"
#include "HUDButton.h"
#include "HUDRadioButton.h"
#include "PanelSystOptVideoDisplay.h"
#include "PanelSystOptVideoEffect.h"
#include "SystemOptionPages.h"

PanelSystOptVideo::PanelSystOptVideo(CHUDContainer* parent) : CHUDPanel(parent)
{
    ClaimWindowGlobal(g_pPanelSystOptVideo, this);
}

PanelSystOptVideo::~PanelSystOptVideo()
{
    if (g_pPanelSystOptVideo == this)
        g_pPanelSystOptVideo = nullptr;
}

int PanelSystOptVideo::OnCreate()
{
    m_pDisplay = sysopt::CreatePage<PanelSystOptVideoDisplay>(this, "DlgSystOpt_Video_Display.xml");
    if (!m_pDisplay)
        return 0;
    m_pEffect = sysopt::CreatePage<PanelSystOptVideoEffect>(this, "DlgSystOpt_Video_Effect.xml");
    return m_pEffect ? 1 : 0;
}

int PanelSystOptVideo::OnInitPanel()
{
    m_pRadDisplay = dynamic_cast<CHUDRadioButton*>(GetChildByName("DlgSystOpt_Video_RadDisplay"));
    m_pRadEffect = dynamic_cast<CHUDRadioButton*>(GetChildByName("DlgSystOpt_Video_RadEffect"));
    m_pBtnDefault = dynamic_cast<CHUDButton*>(GetChildByName("DlgSystOpt_Video_BtnDefault"));
    if (!m_pRadDisplay || !m_pRadEffect || !m_pBtnDefault)
        return 0;
    for (CHUDRadioButton* radio : {m_pRadDisplay, m_pRadEffect})
        radio->AddEventHandler(this, sysopt::kEventState, [this](CHUDMessage*) { SwitchSubPanel(); });
    m_pBtnDefault->AddEventHandler(this, sysopt::kEventClick, [this](CHUDMessage*) {
        CHUDBoxOwner owner(this);
        const bool yes = sysopt::ConfirmDefaults("IDS_DLG_SYSTOPT_PAGE_BOXDEFAULT");
        if (!owner.Shown() || !yes)
            return;
        // Only the sub-panel on view is reset by the button; LoadDefaults covers both, visible or
        // not.
        if (m_pDisplay && m_pDisplay->IsVisible())
            m_pDisplay->Load("Def");
        if (m_pEffect && m_pEffect->IsVisible())
            m_pEffect->Load("Def");
    });
    return 1;
}

void PanelSystOptVideo::Show(bool show)
{
    CHUDPanel::Show(show);
    // Without both tabs and both sub-panels only the base class's part of Show is done.
    if (!m_pRadDisplay || !m_pRadEffect || !m_pDisplay || !m_pEffect)
        return;
    m_pRadDisplay->SetCheck(1);
    // Called directly so the right sub-panel shows even if the display tab was already checked.
    // Hiding the page also returns it to that tab.
    SwitchSubPanel();
}

void PanelSystOptVideo::SwitchSubPanel()
{
    // Each sub-panel follows its own radio button, so a change of tab hides one and shows the
    // other.
    if (m_pDisplay)
        m_pDisplay->Show(m_pRadDisplay->GetCheck() != 0);
    if (m_pEffect)
        m_pEffect->Show(m_pRadEffect->GetCheck() != 0);
}

void PanelSystOptVideo::LoadDefaults()
{
    if (m_pDisplay)
        m_pDisplay->Load("Def");
    if (m_pEffect)
        m_pEffect->Load("Def");
}

bool PanelSystOptVideo::NeedsRestart() const
{
    // One sub-panel asking for a restart is enough, and one that does not exist counts as not
    // asking.
    return (m_pDisplay && m_pDisplay->NeedsRestart()) || (m_pEffect && m_pEffect->NeedsRestart());
}
