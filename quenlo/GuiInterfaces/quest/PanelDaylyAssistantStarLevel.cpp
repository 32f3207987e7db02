/*
 * Fills a panel with two rows of five looping star sprites, two captions and a medal picture. The
 * loader creates the panel, loads its layout and hooks up its show and hide events. OnInitPanel
 * has to find every control before it sets up sprites, and it leaves all of them dark. After that
 * the setters store a value and switch sprites on or off, so they need to run after initialisation
 * for their effect to be seen.
 */
#include "PanelDaylyAssistantStarLevel.h"

#include <algorithm>

#include "HUDFactoryMgr.h"
#include "HUDInterface.h"
#include "HUDLabel.h"
#include "HUDMessage.h"
#include "HUDPicture.h"
#include "HUDRes.h"
#include "HUDSprite.h"
#include "ClientInterfaces.h"
#include "iltclient.h"

namespace {

constexpr const char* kStarLevelStarSprite = "hud\\Sprite\\ItemLevelSpr\\ItemLevelSpr_1.spr";
constexpr const char* kStarLevelMedalSprite = "hud\\Sprite\\MiniMap\\NewMail.spr";

void StarLevelBindFailed(const char* member, int line)
{
    if (g_pLTClient)
        g_pLTClient->PrintToConsole("Load Control Failed %s, File %s, Line %d", member,
                                    "PanelDaylyAssistantStarLevel", line);
}

} // namespace

PanelDaylyAssistantStarLevel::PanelDaylyAssistantStarLevel(CHUDContainer* parent) : CHUDPanel(parent) {}

PanelDaylyAssistantStarLevel::~PanelDaylyAssistantStarLevel() = default;

int PanelDaylyAssistantStarLevel::OnInitPanel()
{
    // The star windows are found by consecutive ids: 30003 to 30007 for experience, 30008 to 30012
    // for items. Changing kStars or either first id means changing the layout too, or the rows
    // overlap or miss a window.
    for (int32_t i = 0; i < kStars; ++i) {
        m_pExpStars[i] = GetChildByID(kFirstExpStarId + i);
        if (!m_pExpStars[i]) {
            StarLevelBindFailed("pSlot", __LINE__);
            return 0;
        }
    }
    for (int32_t i = 0; i < kStars; ++i) {
        m_pItemStars[i] = GetChildByID(kFirstItemStarId + i);
        if (!m_pItemStars[i]) {
            StarLevelBindFailed("pSlot", __LINE__);
            return 0;
        }
    }
    m_pPicMedal = dynamic_cast<CHUDPicture*>(GetChildByName("DlgGuideDaily_Level_Pic10"));
    if (!m_pPicMedal) {
        StarLevelBindFailed("m_pPicMedal", __LINE__);
        return 0;
    }
    m_pLblExp = dynamic_cast<CHUDLabel*>(GetChildByName("DlgGuideDaily_Level_LblExp"));
    if (!m_pLblExp) {
        StarLevelBindFailed("m_pLblExp", __LINE__);
        return 0;
    }
    m_pLblItem = dynamic_cast<CHUDLabel*>(GetChildByName("DlgGuideDaily_Level_LblItem"));
    if (!m_pLblItem) {
        StarLevelBindFailed("m_pLblItem", __LINE__);
        return 0;
    }
    // Every control is bound by now, so no null checks are needed. Sprites are assigned and set
    // looping once here; later calls only toggle their visibility.
    for (CHUDWindow* const* row : {m_pExpStars, m_pItemStars})
        for (int32_t i = 0; i < kStars; ++i) {
            row[i]->SetSprite(kStarLevelStarSprite);
            row[i]->SetSpriteLoop(true);
            row[i]->ShowSprite(false);
        }
    m_pPicMedal->Show(false);
    m_pPicMedal->SetSprite(kStarLevelMedalSprite);
    m_pPicMedal->SetSpriteLoop(true);
    m_pPicMedal->ShowSprite(false);
    return 1;
}

void PanelDaylyAssistantStarLevel::LightStars(CHUDWindow* const* stars, int32_t count)
{
    // Visits all five stars, not just the lit ones, so a lower count also puts out stars from an
    // earlier call. A count of 3 lights indexes 0, 1 and 2.
    for (int32_t i = 0; i < kStars; ++i)
        if (stars[i])
            stars[i]->ShowSprite(i < count);
}

void PanelDaylyAssistantStarLevel::SetExpStars(int32_t count)
{
    // The clamped value is what GetExpLevel reports: 7 is kept as 5, and -1 as 0.
    m_nExpLevel = std::clamp(count, 0, kStars);
    LightStars(m_pExpStars, m_nExpLevel);
}

void PanelDaylyAssistantStarLevel::SetItemStars(int32_t count)
{
    m_nItemLevel = std::clamp(count, 0, kStars);
    LightStars(m_pItemStars, m_nItemLevel);
}

void PanelDaylyAssistantStarLevel::SetMedal(int32_t bgStyleId)
{
    // Stored before the control check, so GetMedal returns the id even when nothing can be drawn.
    m_nMedal = bgStyleId;
    if (!m_pPicMedal || !m_pLblExp || !m_pLblItem)
        return;
    m_pPicMedal->SetBGStyle(GetHUDRes()->GetBGStyle(bgStyleId));
    // Medal and captions swap places, but the star rows are not touched; their sprites change only
    // through the two star setters.
    const bool medal = bgStyleId != 0;
    m_pPicMedal->Show(medal);
    m_pPicMedal->ShowSprite(medal);
    m_pLblExp->Show(!medal);
    m_pLblItem->Show(!medal);
}

int32_t PanelDaylyAssistantStarLevel::CountLitStars(int32_t row) const
{
    // Any row other than 0 counts as the item row. The count comes from the sprites themselves,
    // not from the stored levels.
    CHUDWindow* const* stars = row == 0 ? m_pExpStars : m_pItemStars;
    int32_t lit = 0;
    for (int32_t i = 0; i < kStars; ++i)
        if (stars[i] && stars[i]->GetSprite() && stars[i]->GetSprite()->IsVisible())
            ++lit;
    return lit;
}

PanelDaylyAssistantStarLevel* LoadDaylyAssistantStarLevel(CHUDContainer* parent)
{
    if (!parent)
        return nullptr;
    auto* panel = new PanelDaylyAssistantStarLevel(parent);
    if (!GetFactoryMgr()->LoadPanelLayout(panel, PanelDaylyAssistantStarLevel::kLayout)) {
        // Removed through the parent, so a panel whose layout failed does not stay among its
        // children.
        parent->DeleteChild(panel);
        return nullptr;
    }
    CHUDInterface* root = CHUDInterface::GetInstance();
    panel->AddEventHandler(root->GetEventSink(), 105, [root](CHUDMessage* message) { root->OnPanelShown(message); });
    panel->AddEventHandler(root->GetEventSink(), 106, [root](CHUDMessage* message) { root->OnPanelHidden(message); });
    return panel;
}
