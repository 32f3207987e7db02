/*
 * Runs the partner window's frame: two radio buttons choose between two child panels, and a
 * separate list window stays joined to the right edge. OnCreate loads the panels, OnInitDialog
 * binds the controls, and showing or hiding the window carries the list and the refining
 * sub-panels along. Dragging either window moves the other through their two SetPos overrides. The
 * window also caches talent sums for one effect node: ApplyTalentBonus fills the cache on demand
 * and OnEvent marks it stale. The shell reaches the window through a service object that
 * BindFellowWindows installs.
 */
#include "DlgFellow.h"

#include <DataRecords.h>

#include "DAOPartner.h"
#include "DataTemplate.h"
#include "Datalayer.h"
#include "DialogFactory.h"
#include "DlgFellowFriends.h"
#include "DlgGuideSystem.h"
#include "GameActions.h"
#include "HUDButton.h"
#include "HUDMessage.h"
#include "HUDRadioButton.h"
#include "HUDScreen.h"
#include "InlMsg.h"
#include "CharSelRecords.h"
#include "PanelShortcutFunc.h"
#include "PartnerWindowService.h"
#include "PnlFellowInherence.h"
#include "PnlFellowRefining.h"
#include "PnlFellowRefiningCnt.h"
#include "PnlFellowRefiningPet.h"
#include "ServerObjectMgr.h"
#include "SpecPointers.h"

namespace {

constexpr int32_t kFellowEventClick = 107;
constexpr int32_t kFellowEventRadio = 109;
constexpr int32_t kFellowKeyEscape = 27;
// Talent records count only in the slots of the three innate groups.
constexpr uint32_t kFellowTalentSlots = 27;

// The constructor and destructor both walk this table, so an id added here is registered and
// unregistered together. It also needs a case in OnEvent, which answers 0 to ids it does not know.
const uint32_t kFellowEvents[] = {INLMSG_S2C_TALENT_ALLDETAIL, INLMSG_S2C_TALENT_ONEDETAIL};

// The cast gives null for a missing child and for a child of another type, so both are logged as a
// failed load. The caller passes its own line, which points the log at the binding that failed.
bool FellowBindRadio(CHUDDialog* dialog, CHUDRadioButton*& out, const char* name, const char* member, int line)
{
    out = dynamic_cast<CHUDRadioButton*>(dialog->FindChildByName(name));
    if (!out)
        LogLoadControlFailed(member, "GuiInterfaces\\DlgFellow", line);
    return out != nullptr;
}

bool FellowBindButton(CHUDDialog* dialog, CHUDButton*& out, const char* name, const char* member, int line)
{
    out = dynamic_cast<CHUDButton*>(dialog->FindChildByName(name));
    if (!out)
        LogLoadControlFailed(member, "GuiInterfaces\\DlgFellow", line);
    return out != nullptr;
}

// Reads the global on each call, so the service can be installed before the window exists and
// answers null while there is none.
class CPartnerWindowService final : public IPartnerWindowService {
public:
    CHUDWindow* GetPartnerWindow() override { return g_pDlgFellow; }
};

CPartnerWindowService g_PartnerWindowService;

} // namespace

DlgFellow::DlgFellow() : CHUDDialog(nullptr, -1, HUD_RECT())
{
    ClaimWindowGlobal(g_pDlgFellow, this);
    Datalayer* events = Datalayer::GetInstance();
    for (uint32_t eventId : kFellowEvents)
        events->Register(eventId, NewDatalayerCallback(this, &DlgFellow::OnEvent));
}

DlgFellow::~DlgFellow()
{
    // Cleared only while it still points here, so the end of one instance does not wipe the
    // pointer of another.
    if (g_pDlgFellow == this)
        g_pDlgFellow = nullptr;
    // The registered callbacks refer to this object and must be gone before it is. Without a
    // Datalayer there is nothing to unregister from.
    if (Datalayer* events = Datalayer::FindInstance())
        for (uint32_t eventId : kFellowEvents)
            events->Unregister(eventId, this);
}

// Both panels are required: the first one that fails to load is logged and the creation reports 0.
int DlgFellow::OnCreate()
{
    if (!CHUDDialog::OnCreate())
        return 0;
    m_ui.m_pPnlRefining = LoadChildPanel<PnlFellowRefiningCnt>("DlgFellow_Property.xml", this);
    if (!m_ui.m_pPnlRefining) {
        LogLoadControlFailed("m_ui.m_pPnlRefining", "GuiInterfaces\\DlgFellow", __LINE__);
        return 0;
    }
    m_ui.m_pPanelInnate = LoadChildPanel<PnlFellowInherence>("DlgFellow_Inherence.xml", this);
    if (!m_ui.m_pPanelInnate) {
        LogLoadControlFailed("m_ui.m_pPanelInnate", "GuiInterfaces\\DlgFellow", __LINE__);
        return 0;
    }
    return 1;
}

int DlgFellow::OnInitDialog()
{
    // The chain stops at the first control that fails, so no handler is attached to a partly bound
    // window.
    if (!FellowBindRadio(this, m_ui.m_pRadProperty, "DlgFellow_RadProperty", "m_ui.m_pRadProperty", __LINE__) ||
        !FellowBindRadio(this, m_ui.m_pRadInherence, "DlgFellow_RadInherence", "m_ui.m_pRadInherence", __LINE__) ||
        !FellowBindButton(this, m_ui.m_pBtnHelp, "DlgFellow_BtnHelp", "m_ui.m_pBtnHelp", __LINE__) ||
        !FellowBindButton(this, m_ui.m_pBtnClose, "DlgFellow_BtnClose", "m_ui.m_pBtnClose", __LINE__))
        return 0;
    m_ui.m_pRadProperty->AddEventHandler(this, kFellowEventRadio, [this](CHUDMessage*) { ApplyTabs(); });
    m_ui.m_pRadInherence->AddEventHandler(this, kFellowEventRadio, [this](CHUDMessage*) { ApplyTabs(); });
    m_ui.m_pBtnHelp->AddEventHandler(this, kFellowEventClick, [this](CHUDMessage*) { ShowHelp(); });
    m_ui.m_pBtnClose->AddEventHandler(this, kFellowEventClick, [this](CHUDMessage*) { Show(false); });
    // Brings the panels in line with the radio states at once, without waiting for the first radio
    // event.
    ApplyTabs();
    return 1;
}

void DlgFellow::OnShow()
{
    CHUDDialog::OnShow();
    if (g_pDlgFellowFriends) {
        g_pDlgFellowFriends->SetPos(HUD_POSITION(GetPos().x + GetSize().width, GetPos().y));
        g_pDlgFellowFriends->Show(true);
    }
    // Opening always starts on the property tab.
    if (m_ui.m_pRadProperty)
        m_ui.m_pRadProperty->SetCheck(1);
    // Set directly, so the panels are right even when the property radio was already checked and
    // no state event follows.
    if (m_ui.m_pPnlRefining)
        m_ui.m_pPnlRefining->Show(true);
    if (m_ui.m_pPanelInnate)
        m_ui.m_pPanelInnate->Show(false);
    // The list remembers this id even when the player's row is not there yet, and selects it again
    // after its next refresh.
    if (g_pDlgFellowFriends && g_pServerObjectMgr)
        g_pDlgFellowFriends->SelectCharacter(int32_t(g_pServerObjectMgr->GetPlayerId()));
    // OnHide hides these two sub-panels separately from their container, so they have to be shown
    // again here.
    if (m_ui.m_pPnlRefining) {
        if (PnlFellowRefining* furnaces = m_ui.m_pPnlRefining->GetFurnacePanel())
            furnaces->Show(true);
        if (PnlFellowRefiningPet* state = m_ui.m_pPnlRefining->GetStatePanel())
            state->Show(true);
    }
}

void DlgFellow::OnHide()
{
    CHUDDialog::OnHide();
    if (g_pDlgFellowFriends)
        g_pDlgFellowFriends->Show(false);
    if (m_ui.m_pPnlRefining) {
        if (PnlFellowRefining* furnaces = m_ui.m_pPnlRefining->GetFurnacePanel())
            furnaces->Show(false);
        if (PnlFellowRefiningPet* state = m_ui.m_pPnlRefining->GetStatePanel())
            state->Show(false);
    }
    // Unchecked here rather than in the close handlers, so the shortcut button is right whether
    // Escape, the close button or other code hid the window.
    if (g_pPanelShortcutFunc)
        g_pPanelShortcutFunc->SetFuncChecked(kShortcutKind, false);
}

void DlgFellow::SetPos(const HUD_POSITION& position)
{
    // The base call comes first because DockFriendList works from the position that GetPos
    // returns.
    CHUDDialog::SetPos(position);
    // Dragged by the player: the list stays joined on the right.
    if (IsLButtonPressed() && g_pDlgFellowFriends && g_pDlgFellowFriends->IsVisible())
        DockFriendList();
}

void DlgFellow::DockFriendList()
{
    // A window at x 100 with width 300 puts the list at x 400. Comparing first ends the exchange
    // between the two SetPos overrides once the list is in place. The caller has already checked
    // that the list exists.
    const HUD_POSITION at(GetPos().x + GetSize().width, GetPos().y);
    if (g_pDlgFellowFriends->GetPos().x != at.x || g_pDlgFellowFriends->GetPos().y != at.y)
        g_pDlgFellowFriends->SetPos(at);
}

void DlgFellow::OnLButtonDown(CHUDMouseMessage* message)
{
    // The list is raised along with this window, so a click on one half does not leave the other
    // behind a third window.
    if (g_pDlgFellowFriends) {
        g_pDlgFellowFriends->SetFocus(true);
        if (CHUDScreen* screen = GetScreen())
            screen->BringToFront(g_pDlgFellowFriends);
    }
    CHUDDialog::OnLButtonDown(message);
}

void DlgFellow::OnKeyDown(CHUDKeyMessage* message)
{
    if (message && message->m_Key == kFellowKeyEscape) {
        Show(false);
        // Naming a handler marks the key as taken; the base class does not see Escape.
        message->m_pHandler = this;
        return;
    }
    CHUDDialog::OnKeyDown(message);
}

void DlgFellow::ApplyTabs()
{
    if (m_ui.m_pPnlRefining && m_ui.m_pRadProperty)
        m_ui.m_pPnlRefining->Show(m_ui.m_pRadProperty->GetCheck() != 0);
    if (m_ui.m_pPanelInnate && m_ui.m_pRadInherence)
        m_ui.m_pPanelInnate->Show(m_ui.m_pRadInherence->GetCheck() != 0);
}

void DlgFellow::ShowHelp()
{
    // Only the first visible panel is asked. If it has no HelpID property, nothing opens.
    CHUDWindow* page = FindChildIf([](CHUDWindow* window, void*) { return IsVisiblePanel(window); }, nullptr);
    int32_t topic = 0;
    if (page && page->GetProperties().GetInt("HelpID", topic))
        ShowGuideBookHelp(topic);
}

CHUDSlot* DlgFellow::FindRefiningItemSlot(uint32_t itemId) const
{
    return m_ui.m_pPnlRefining ? m_ui.m_pPnlRefining->FindItemSlot(itemId) : nullptr;
}

float DlgFellow::ApplyTalentBonus(int32_t node, int32_t effect, float base)
{
    // Tooltips that ask for several effects of one node share a single pass over the talents; a
    // different node replaces the table.
    if (node != m_nBonusNode)
        RebuildTalentBonus(node);
    auto it = m_TalentBonus.find(effect);
    if (it == m_TalentBonus.end())
        return base;
    // With sums of fAdd 10 and fFactor 0.5, a base of 100 gives 10 + 100 x 1.5 = 160.
    return it->second.fAdd + base * (it->second.fFactor + 1.0f);
}

void DlgFellow::RebuildTalentBonus(int32_t node)
{
    m_nBonusNode = node;
    m_TalentBonus.clear();
    if (!g_pDaoFellow || !g_pDataTemplate || !g_pServerObjectMgr)
        return;
    const uint32_t player = g_pServerObjectMgr->GetPlayerId();
    for (const TalentRecord& talent : g_pDaoFellow->GetTalentList()) {
        // Slots 0 to 26 of the player's own records count; other owners and higher slots are
        // passed over.
        if (talent.nOwner != player || talent.nSlot >= kFellowTalentSlots)
            continue;
        const TalentLevelTemplate* level = g_pDataTemplate->GetTalentLevel(talent.nTalentId, int32_t(talent.nLevel));
        if (!level)
            continue;
        const int32_t nodes[] = {level->iEffectNodeA, level->iEffectNodeB, level->iEffectNodeC, level->iEffectNodeD,
                                 level->iEffectNodeE};
        // One match among the five nodes is enough, and then every effect of that talent level
        // counts, whatever position the node was found in.
        bool names = false;
        for (int32_t named : nodes)
            names = names || named == node;
        if (!names)
            continue;
        const struct {
            int32_t id;
            float add;
            float factor;
        } effects[] = {{level->iEffectA, level->fEffectAPara1, level->fEffectAPara2},
                       {level->iEffectB, level->fEffectBPara1, level->fEffectBPara2},
                       {level->iEffectC, level->fEffectCPara1, level->fEffectCPara2},
                       {level->iEffectD, level->fEffectDPara1, level->fEffectDPara2},
                       {level->iEffectE, level->fEffectEPara1, level->fEffectEPara2}};
        for (const auto& e : effects) {
            // Ids of zero or below mark an unused effect place and must not create an entry in the
            // table.
            if (e.id <= 0)
                continue;
            // A new entry starts at zero, so talents sharing an effect add up: factors 0.2 and 0.3
            // give 0.5, not a product.
            TalentBonus& bonus = m_TalentBonus[e.id];
            bonus.fAdd += e.add;
            bonus.fFactor += e.factor;
        }
    }
}

uint32_t DlgFellow::OnEvent(uint32_t eventId, IMessageReader* reader)
{
    (void)reader;
    // Nothing is read from the message. The talent records are consulted at the next question, so
    // the sums do not depend on this handler running after the one that stores them.
    switch (eventId) {
    case INLMSG_S2C_TALENT_ALLDETAIL:
    case INLMSG_S2C_TALENT_ONEDETAIL:
        // Rebuilt on the next question.
        m_nBonusNode = -1;
        return 1;
    default:
        return 0;
    }
}

float ApplyPartnerTalentBonus(int32_t node, int32_t effect, float base)
{
    return g_pDlgFellow ? g_pDlgFellow->ApplyTalentBonus(node, effect, base) : base;
}

void BindFellowWindows()
{
    SetPartnerWindowService(&g_PartnerWindowService);
}

void UnbindFellowWindows()
{
    // Withdrawn only if it is still the installed service, so one set later by other code stays in
    // place.
    if (GetPartnerWindowService() == &g_PartnerWindowService)
        SetPartnerWindowService(nullptr);
}
