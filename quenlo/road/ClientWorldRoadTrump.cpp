// The world road's talisman steps: the elder's new talisman worn with a
// right click in the bag brings up the talisman bar, whose button wakes the
// talisman's XP once the server says it is ready; taken off again on the
// equipment tab, the bar goes. Then the elder's synthesis: two of his old
// talismans dragged from the list onto the innate tab's cards and mixed
// show the innate result, and the spell tab does the same with the last
// one. At the end Brenna is the target again, as the road found her.
#include "ClientWorldRoadSteps.h"

#include "DlgTrumpShortcutBar.h"
#include "DlgTrumpSynthesize.h"
#include "DlgTrumpSynthesizeInnateCheck.h"
#include "DlgTrumpSynthesizeSpellCheck.h"
#include "HUDSystem.h"
#include "HUDTrumpCard.h"
#include "HUDTrumpItem.h"
#include "PanelPropertyEquipment.h"
#include "TrumpSynthPanel.h"

using namespace RoadSteps;

namespace {

constexpr uint64_t kBrennaId = 502;
// The bag index of the elder's new talisman, and its place when worn: the
// equipment's first talisman position.
constexpr int32_t kTalismanIndex = 7;
constexpr int32_t kTalismanPosition = 11;
constexpr int32_t kEquipmentTab = 0;

DlgTrumpSynthesize* Synthesis()
{
    return dynamic_cast<DlgTrumpSynthesize*>(Dlg("DlgTrumpSynthesize"));
}

CHUDSlot* TalismanOnEquipmentTab()
{
    auto* property = dynamic_cast<DlgProperty*>(Dlg("DlgProperty"));
    auto* equipment = property ? dynamic_cast<PanelPropertyEquipment*>(property->GetTabPanel(kEquipmentTab)) : nullptr;
    return equipment ? equipment->GetSlot(kTalismanPosition) : nullptr;
}

// The tab's panel, shown.
CTrumpSynthPanel* ShownPanel(int32_t tab)
{
    CTrumpSynthPanel* panel = Synthesis() ? Synthesis()->GetPanel(tab) : nullptr;
    return panel && panel->IsVisible() ? panel : nullptr;
}

// The talisman of a list row dragged onto a card of the tab: the card then
// holds the row's bag slot, and the row is greyed.
std::function<EResult(SStepState&)> DragRowToCard(int32_t tab, int32_t row, bool main)
{
    return [tab, row, main](SStepState& s) {
        CTrumpSynthPanel* panel = ShownPanel(tab);
        CHUDTrumpItem* item = Synthesis() ? Synthesis()->GetRow(row) : nullptr;
        CHUDTrumpCard* card = panel ? (main ? panel->GetMainCard() : panel->GetSubCard()) : nullptr;
        CHUDSlot* from = item ? item->GetSlot() : nullptr;
        if (!card || !from)
            return Fail(s, "no such tab, row or card");
        if (s.nPhase == 0) {
            if (!from->GetObject())
                return Fail(s, "the row shows no talisman");
            if (card->GetWindowData() != uint32_t(-1))
                return Fail(s, "the card holds a talisman already");
            s.strWhy = std::to_string(from->GetSlotIndex());
        }
        if (s.nPhase < 2)
            return PickAndDrop(s, from, "the row's talisman", card, main ? "the main card" : "the sub card");
        return WaitFor(s, std::to_string(int32_t(card->GetWindowData())) == s.strWhy && card->GetTrumpItem(),
                       "the card does not hold the row's talisman");
    };
}

// The tab's mix button, answered Yes: after the animation the request goes,
// and the server's answer shows the result window.
std::function<EResult(SStepState&)> MixThen(int32_t tab, const char* result)
{
    return [tab, result](SStepState& s) {
        CTrumpSynthPanel* panel = ShownPanel(tab);
        if (!panel)
            return Fail(s, "the tab is not shown");
        if (s.nPhase == 0) {
            CHUDButton* mix = panel->GetMixButton();
            if (!Clickable(s, mix, "the mix button"))
                return EResult::Fail;
            if (!mix->IsEnable())
                return Fail(s, "the mix button is disabled");
            s.nPhase = 1;
            RoadInput::Click(mix);
            return EResult::Wait;
        }
        if (s.nPhase == 1)
            return AnswerMessageBox(s, 1, "DlgMessageBox_Button_YES_OK");
        return WaitFor(s, Shown(result) && panel->GetAnimationState() == 0 && !panel->GetMixButton()->IsEnable(),
                       "the result did not show");
    };
}

} // namespace

void CClientWorldRoad::AddTrumpSteps()
{
    // --- the talisman bar --------------------------------------------------------------
    // The elder's new talisman, used from the bag, goes onto the first
    // talisman place; the bar shows, and the server tells that the
    // talisman's XP is ready. Its spell slots stay empty: the talisman's
    // record does not say which of its spells is which.
    Add("DlgPackage", "open with the B key", ByKey("DlgPackage", 'B', true));
    Add("DlgTrumpShortcutBar", "shows the talisman worn with a right click in the bag", [](SStepState& s) {
        if (s.nPhase == 0) {
            if (BagCount(kTalismanIndex) != "1")
                return Fail(s, "the bag holds no talisman at index 7");
            if (!Clickable(s, BagSlot(kTalismanIndex), "the talisman's slot"))
                return EResult::Fail;
            s.nPhase = 1;
            RoadInput::RightClick(BagSlot(kTalismanIndex));
            return EResult::Wait;
        }
        DlgTrumpShortcutBar* bar = g_pDlgTrumpShortcutBar;
        const HUD_SIZE screen = GetHUDSystem()->GetScreenSize();
        const HUD_RECT at = bar ? bar->GetScreenRect() : HUD_RECT{};
        const bool onScreen = at.x >= 0 && at.y >= 0 && at.x + at.width <= screen.width &&
                              at.y + at.height <= screen.height;
        return WaitFor(s, BagCount(kTalismanIndex).empty() && Shown("DlgTrumpShortcutBar") && bar && onScreen &&
                              bar->GetXpState() == DlgTrumpShortcutBar::XP_READY &&
                              bar->GetActivateButton()->IsEnable(),
                       "the talisman bar does not show the XP ready on the screen (at " + std::to_string(at.x) + ", " +
                           std::to_string(at.y) + ", " + std::to_string(at.width) + " x " + std::to_string(at.height) +
                           ")");
    });
    Add("DlgPackage", "close with the B key", ByKey("DlgPackage", 'B', false));
    Add("DlgTrumpShortcutBar", "activate the XP with its button", ClickThen("DlgTrumpShortcutBar",
        "DlgTrumpShortcutBar_BtnTrump", [] {
            DlgTrumpShortcutBar* bar = g_pDlgTrumpShortcutBar;
            return bar && bar->IsXpActive() && !bar->GetActivateButton()->IsEnable();
        }, "the XP did not become active"));
    // Taken off with a right click on the equipment tab, the talisman goes
    // back into the bag and the bar goes.
    Add("DlgProperty", "open with the shortcut bar's property button",
        ByClick("DlgProperty", "DlgShortcutBar", "DlgShortcutBar_Middle_ChkProperty", true));
    Add("DlgProperty", "show the equipment tab", ClickThen("DlgProperty", "DlgProperty_RadEquipment", [] {
            CHUDSlot* slot = TalismanOnEquipmentTab();
            return slot && slot->IsVisible() && slot->GetObject();
        }, "the equipment tab does not show the talisman"));
    Add("DlgTrumpShortcutBar", "close with a right click on the talisman on the equipment tab", [](SStepState& s) {
        if (s.nPhase == 0) {
            if (!Clickable(s, TalismanOnEquipmentTab(), "the talisman's equipment slot"))
                return EResult::Fail;
            s.nPhase = 1;
            RoadInput::RightClick(TalismanOnEquipmentTab());
            return EResult::Wait;
        }
        CHUDSlot* slot = TalismanOnEquipmentTab();
        return WaitFor(s, !Shown("DlgTrumpShortcutBar") && slot && !slot->GetObject(),
                       "the talisman bar stayed");
    });
    Add("DlgProperty", "close with the shortcut bar's property button",
        ByClick("DlgProperty", "DlgShortcutBar", "DlgShortcutBar_Middle_ChkProperty", false));

    // --- the elder's synthesis ------------------------------------------------------------
    Add("DlgNPCconverse", "open again with a click on Elder Moss", OpenElderPage);
    Add("DlgTrumpSynthesize", "open with the synthesis link on the elder's page", [](SStepState& s) {
        if (s.nPhase == 0) {
            int32_t x = 0, y = 0;
            if (!ElementPoint(NpcPage(), "Temper my talismans", x, y))
                return Fail(s, "the page shows no synthesis link: \"" + LabelText(NpcPage()) + "\"");
            s.nPhase = 1;
            RoadInput::ClickAt(x, y);
            return EResult::Wait;
        }
        // The old talismans (level 50) come first on the innate tab.
        CHUDTrumpItem* first = Synthesis() ? Synthesis()->GetRow(0) : nullptr;
        return WaitFor(s, !Shown("DlgNPCconverse") && Shown("DlgTrumpSynthesize") && ShownPanel(0) && first &&
                              ShowsText(first, "Ember Talisman"),
                       "the synthesis window does not list the old talismans");
    });
    // The innate synthesis: two old talismans, the second used up; the
    // result compares the main talisman before and after (of what its
    // record holds, only the return level).
    Add("DlgTrumpSynthesize", "put the first talisman on the innate tab's main card with a drag",
        DragRowToCard(DlgTrumpSynthesize::TAB_INNATE, 0, true));
    Add("DlgTrumpSynthesize", "put the second talisman on the innate tab's sub card with a drag",
        DragRowToCard(DlgTrumpSynthesize::TAB_INNATE, 1, false));
    Add("DlgTrumpSynthesize_InnateCheck", "shows the innate synthesis' result after the mix button and Yes",
        MixThen(DlgTrumpSynthesize::TAB_INNATE, "DlgTrumpSynthesize_InnateCheck"));
    Add("DlgTrumpSynthesize_InnateCheck", "close with its OK button",
        ByClick("DlgTrumpSynthesize_InnateCheck", "DlgTrumpSynthesize_InnateCheck",
                "DlgTrumpSynthesize_InnateCheck_BtnOK", false));
    // The spell synthesis: the main talisman again, with the last old one.
    Add("DlgTrumpSynthesize", "show the spell tab", ClickThen("DlgTrumpSynthesize", "DlgTrumpSynthesize_RadSpell", [] {
            return ShownPanel(DlgTrumpSynthesize::TAB_SPELL) && Synthesis()->GetTab() == DlgTrumpSynthesize::TAB_SPELL;
        }, "the spell tab did not show"));
    Add("DlgTrumpSynthesize", "put the first talisman on the spell tab's main card with a drag",
        DragRowToCard(DlgTrumpSynthesize::TAB_SPELL, 0, true));
    Add("DlgTrumpSynthesize", "put the second talisman on the spell tab's sub card with a drag",
        DragRowToCard(DlgTrumpSynthesize::TAB_SPELL, 1, false));
    Add("DlgTrumpSynthesize_SpellCheck", "shows the spell synthesis' result after the mix button and Yes",
        MixThen(DlgTrumpSynthesize::TAB_SPELL, "DlgTrumpSynthesize_SpellCheck"));
    Add("DlgTrumpSynthesize_SpellCheck", "close with its OK button",
        ByClick("DlgTrumpSynthesize_SpellCheck", "DlgTrumpSynthesize_SpellCheck",
                "DlgTrumpSynthesize_SpellCheck_BtnOK", false));
    Add("DlgTrumpSynthesize", "close with its close button",
        ByClick("DlgTrumpSynthesize", "DlgTrumpSynthesize", "DlgTrumpSynthesize_BtnClose", false));

    // --- Brenna again ------------------------------------------------------------------
    // The elder's page made him the target: a click on Brenna selects her
    // again.
    Add("DlgTarget", "shows Brenna again after a click on her", [](SStepState& s) {
        HOBJECT brenna = g_pClientObjectRegistry ? g_pClientObjectRegistry->GetObject(kBrennaId) : nullptr;
        LTVector position;
        int32_t x = 0, y = 0;
        if (!brenna || g_pLTClient->GetObjectPos(brenna, &position) != LT_OK || !WorldToScreen(position, x, y))
            return Fail(s, "Brenna is not on the screen");
        if (s.nPhase == 0) {
            s.nPhase = 1;
            RoadInput::ClickAt(x, y);
            return EResult::Wait;
        }
        return WaitFor(s, ShowsText(Dlg("DlgTarget"), "Brenna"), "the target frame does not show Brenna");
    });
}
