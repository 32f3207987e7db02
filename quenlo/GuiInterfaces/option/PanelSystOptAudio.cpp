/*
 * Hosts the volume sub-panel and a button that restores its default values. After a confirmed
 * click, LoadDefaults moves the controls to the stored defaults and makes them heard.
 */
#include "PanelSystOptAudio.h"

#include "DialogFactory.h"
#include "HUDBoxOwner.h"
#include "HUDButton.h"
#include "PanelSystOptAudioVoice.h"
#include "SystemOptionPages.h"

PanelSystOptAudio::PanelSystOptAudio(CHUDContainer* parent) : CHUDPanel(parent)
{
    ClaimWindowGlobal(g_pPanelSystOptAudio, this);
}

PanelSystOptAudio::~PanelSystOptAudio()
{
    if (g_pPanelSystOptAudio == this)
        g_pPanelSystOptAudio = nullptr;
}

int PanelSystOptAudio::OnCreate()
{
    m_pVoice = sysopt::CreatePage<PanelSystOptAudioVoice>(this, "DlgSystOpt_Audio_Voice.xml");
    return m_pVoice ? 1 : 0;
}

int PanelSystOptAudio::OnInitPanel()
{
    m_pBtnDefault = dynamic_cast<CHUDButton*>(GetChildByName("DlgSystOpt_Audio_BtnDefault"));
    if (!m_pBtnDefault)
        return 0;
    m_pBtnDefault->AddEventHandler(this, sysopt::kEventClick, [this](CHUDMessage*) {
        CHUDBoxOwner owner(this);
        const bool yes = sysopt::ConfirmDefaults("IDS_DLG_SYSTOPT_PAGE_BOXDEFAULT");
        // Both a yes and an owner still reported as shown are needed before anything is reset.
        if (owner.Shown() && yes)
            LoadDefaults();
    });
    return 1;
}

void PanelSystOptAudio::LoadDefaults()
{
    if (!m_pVoice)
        return;
    // The prefix selects the default keys, such as "DefSceneMusic". Load only moves the controls,
    // so Apply has to follow it.
    m_pVoice->Load("Def");
    m_pVoice->Apply();
}
