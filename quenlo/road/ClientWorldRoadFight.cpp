// The world road's fighting steps: the elder teaches a clan spell, which
// the player puts on the shortcut bar and casts (its chant shows, and
// Escape breaks it off); the finished chant calls a hound whose mode the
// pet bar sets and whom the portrait's menu sends away; then the player
// dies and comes back at the tele point. With the game option's new
// equipment prompt on, the elder gives a better sword and talismans: the
// gain shows, the sword is announced, and the elder's talisman synthesis
// lists the talismans.
#include "ClientWorldRoadSteps.h"

#include "DlgCharHead.h"
#include "DlgIntonate.h"
#include "DlgPetShortcutBar.h"
#include "DlgRebirth.h"
#include "DlgEquipCompare.h"
#include "DlgShowGainItem.h"
#include "DlgSkillGet.h"
#include "DlgTrumpSynthesize.h"
#include "HUDSprite.h"
#include "HUDTrumpItem.h"

using namespace RoadSteps;

namespace {

// The shortcut bar's third slot takes the new spell.
constexpr int32_t kSpellShortcut = 2;
// The portrait's pet menu: its dismiss entry.
constexpr int32_t kPetMenuDismiss = 1;

CHUDSlot* SpellShortcut()
{
    auto* bar = dynamic_cast<DlgShortcutBar*>(Dlg("DlgShortcutBar"));
    return bar ? bar->GetSlotByShortcutIndex(kSpellShortcut) : nullptr;
}

DlgPetShortcutBar* PetBar()
{
    return dynamic_cast<DlgPetShortcutBar*>(Dlg("DlgPetShortcutBar"));
}

// The pet bar's mode slot shows its selection sprite.
bool PetModeHighlighted(int32_t mode)
{
    DlgPetShortcutBar* bar = PetBar();
    CHUDSlot* slot = bar ? bar->GetModeSlot(mode) : nullptr;
    CSlotObject* object = slot ? slot->GetObject() : nullptr;
    CHUDSprite* sprite = object ? object->GetEffectSprite() : nullptr;
    return sprite && sprite == bar->GetHighlighted() && sprite->IsVisible();
}

// The bag's indexes of the elder's gifts.
constexpr int32_t kSwordIndex = 6;

// A click on a link of the elder's page, then the page must close and the
// condition hold.
std::function<EResult(SStepState&)> ElderLinkThen(std::string link, std::function<bool()> done, std::string otherwise)
{
    return [link, done, otherwise](SStepState& s) {
        if (s.nPhase == 0)
            return ClickPageLink(s, link);
        return WaitFor(s, !Shown("DlgNPCconverse") && done(), otherwise);
    };
}

// A right click on the spell's shortcut slot casts it.
EResult CastFromBar(SStepState& s)
{
    CHUDSlot* slot = SpellShortcut();
    if (!slot || !slot->GetObject())
        return Fail(s, "the shortcut slot holds no spell");
    if (!Clickable(s, slot, "the spell's shortcut slot"))
        return EResult::Fail;
    s.nPhase = 1;
    RoadInput::RightClick(slot);
    return EResult::Wait;
}

DlgTrumpSynthesize* Synthesis()
{
    return dynamic_cast<DlgTrumpSynthesize*>(Dlg("DlgTrumpSynthesize"));
}

} // namespace

void CClientWorldRoad::AddFightSteps()
{
    // --- the elder's spell ---------------------------------------------------------
    // The elder teaches the clan's hound call: the server adds it to the
    // spell book, and the new-spell window offers it for the bar.
    Add("DlgNPCconverse", "open again with a click on Elder Moss", OpenElderPage);
    Add("DlgSkillGet", "offers the spell the elder teaches", ElderLinkThen("Teach me the hearth call", [] {
            auto* offer = dynamic_cast<DlgSkillGet*>(Dlg("DlgSkillGet"));
            auto* slot = Child<CHUDSlot>("DlgSkillGet", "DlgSkillGet_Slot0");
            return offer && offer->IsVisible() && offer->GetNewSpells().size() == 1 && slot && slot->GetObject() &&
                   slot->IsVisible();
        }, "the new-spell window does not offer the hearth call"));
    // Dragged onto the bar's third slot: the server confirms the shortcut,
    // and the offer goes.
    Add("DlgSkillGet", "put the spell on the shortcut bar with a drag", [](SStepState& s) {
        if (s.nPhase == 0 && SpellShortcut() && SpellShortcut()->GetObject())
            return Fail(s, "the shortcut slot is taken already");
        if (s.nPhase < 2)
            return PickAndDrop(s, Child<CHUDSlot>("DlgSkillGet", "DlgSkillGet_Slot0"), "the offered spell",
                               SpellShortcut(), "the shortcut slot");
        return WaitFor(s, SpellShortcut() && SpellShortcut()->GetObject() && !Shown("DlgSkillGet"),
                       "the spell is not on the bar, or the offer stayed");
    });

    // --- the chant --------------------------------------------------------------------
    // Cast from the bar: the server starts the chant of three seconds, and
    // the casting bar fills; Escape breaks it off and the server ends it.
    Add("DlgIntonate", "shows the chant of the spell cast with a right click on the shortcut bar", [](SStepState& s) {
        if (s.nPhase == 0)
            return CastFromBar(s);
        auto* chant = dynamic_cast<DlgIntonate*>(Dlg("DlgIntonate"));
        CHUDProgressBar* bar = chant ? chant->GetBar() : nullptr;
        return WaitFor(s, chant && chant->IsVisible() && chant->GetDurationMs() == 3000 && bar && bar->GetProgress() > 0,
                       "the casting bar does not fill");
    });
    Add("DlgIntonate", "break the chant off with the Escape key", ByKey("DlgIntonate", VK_ESCAPE, false));

    // --- the hound --------------------------------------------------------------------
    // Cast again and left to finish: the hound comes in guard mode, and the
    // pet bar shows with that mode lit.
    Add("DlgPetShortcutBar", "shows the hound the finished chant calls", [](SStepState& s) {
        if (s.nPhase == 0)
            return CastFromBar(s);
        return WaitFor(s, Shown("DlgPetShortcutBar") && !Shown("DlgIntonate") && PetModeHighlighted(3),
                       "the pet bar does not show the hound on guard");
    });
    Add("DlgPetShortcutBar", "set the hound to attack with its aggressive button",
        ClickThen("DlgPetShortcutBar", "DlgPetShortcutBar_Slot", [] { return PetModeHighlighted(2); },
                  "the aggressive button is not lit"));
    // The portrait's pet plate: its menu's dismiss entry, confirmed, sends
    // the hound away; the server removes it and the bar goes.
    Add("DlgPetShortcutBar", "close with the dismiss entry of the portrait's pet menu", [](SStepState& s) {
        auto* plate = Child<CHUDWindow>("DlgChar_Head", "DlgChar_Head_Pet_Level");
        if (s.nPhase == 0) {
            if (!Clickable(s, plate, "the portrait's pet plate"))
                return EResult::Fail;
            s.nPhase = 1;
            RoadInput::RightClick(plate);
            return EResult::Wait;
        }
        if (s.nPhase == 1) {
            auto* portrait = dynamic_cast<DlgCharHead*>(Dlg("DlgChar_Head"));
            return ClickMenuEntry(s, portrait ? portrait->GetPetMenu() : nullptr, kPetMenuDismiss);
        }
        if (s.nPhase == 2)
            return AnswerMessageBox(s, 2, "DlgMessageBox_Button_YES_OK");
        return WaitFor(s, !Shown("DlgPetShortcutBar") && !TopWindow("DlgMessageBox"), "the hound's bar stayed");
    });

    // --- death -----------------------------------------------------------------------------
    // Without the hound the wolves kill Aldric: the rebirth window counts
    // down and offers the meadow's tele point; its button brings him back.
    Add("DlgRebirth", "shows the player's death and the tele point", [](SStepState& s) {
        auto* rebirth = dynamic_cast<DlgRebirth*>(Dlg("DlgRebirth"));
        CHUDButton* tele = rebirth ? rebirth->GetButton(2) : nullptr;
        return WaitFor(s, rebirth && rebirth->IsVisible() && tele && tele->IsVisible() && tele->IsEnable() &&
                              ShowsText(rebirth, "Meadow"),
                       "the rebirth window does not offer the tele point");
    });
    Add("DlgRebirth", "come back at the tele point with its button",
        ByClick("DlgRebirth", "DlgRebirth", "DlgRebirth_Button2", false));
    // --- the elder's gifts ------------------------------------------------------------
    // The game options' new equipment prompt, switched on (the settings may
    // keep it on from an earlier run) and applied.
    Add("DlgSystem", "open again with the shortcut bar's system button",
        ByClick("DlgSystem", "DlgShortcutBar", "DlgShortcutBar_Middle_ChkSystem", true));
    Add("DlgSystOpt", "open again with the system menu's system settings button",
        ClickThen("DlgSystem", "DlgSystem_BtnSystemSet", [] { return Shown("DlgSystOpt") && !Shown("DlgSystem"); },
                  "the settings did not open"));
    Add("DlgSystOpt", "show the game page", ClickThen("DlgSystOpt", "DlgSystOpt_RadGame", [] {
            auto* other = Child<CHUDWindow>("DlgSystOpt", "DlgSystOpt_Game_RadOther");
            return other && other->IsVisible();
        }, "the game page did not show"));
    Add("DlgSystOpt", "show the game page's other settings", ClickThen("DlgSystOpt", "DlgSystOpt_Game_RadOther", [] {
            auto* prompt = Child<CHUDWindow>("DlgSystOpt", "DlgSystOpt_Game_Others_ChkShowPower");
            return prompt && prompt->IsVisible();
        }, "the other settings did not show"));
    Add("DlgSystOpt", "switch the new equipment prompt on and apply it", [](SStepState& s) {
        auto* prompt = Child<CHUDCheckBox>("DlgSystOpt", "DlgSystOpt_Game_Others_ChkShowPower");
        if (!prompt)
            return Fail(s, "no new equipment box");
        if (s.nPhase == 0) {
            s.nPhase = 1;
            if (!prompt->GetCheck()) {
                if (!Clickable(s, prompt, "the new equipment box"))
                    return EResult::Fail;
                RoadInput::Click(prompt);
            }
            return EResult::Wait;
        }
        if (s.nPhase == 1) {
            if (!prompt->GetCheck())
                return WaitFor(s, false, "the box did not turn on");
            auto* apply = Child<CHUDWindow>("DlgSystOpt", "DlgSystOpt_Btn3");
            if (!Clickable(s, apply, "the apply button"))
                return EResult::Fail;
            s.nPhase = 2;
            RoadInput::Click(apply);
            return EResult::Wait;
        }
        return WaitFor(s, g_pDlgEquipCompare && g_pDlgEquipCompare->IsEnabled(), "the prompt is not on");
    });
    Add("DlgSystOpt", "close again with the OK button",
        ClickThen("DlgSystOpt", "DlgSystOpt_Btn1", [] { return !Shown("DlgSystOpt"); }, "it did not close"));

    // The elder gives his steel sword and talismans, a new one and three
    // old ones: the gain window shows the talismans (a kind shown as a
    // gain) and fades by itself; the sword beats the rusty one worn, and the
    // prompt announces it.
    Add("DlgNPCconverse", "open again with a click on Elder Moss", OpenElderPage);
    Add("DlgGetItem", "shows the talisman the elder gives", ElderLinkThen("Take the elder's gifts", [] {
            auto* gain = dynamic_cast<DlgShowGainItem*>(Dlg("DlgGetItem"));
            CHUDSlot* slot = gain ? gain->GetSlot(0) : nullptr;
            return gain && gain->IsVisible() && gain->GetGains().size() == 2 && gain->GetGains()[0].nTemplateId == 50101 &&
                   slot && slot->IsVisible() && slot->GetObject();
        }, "the gain window does not show the talisman"));
    Add("DlgEquipCompare", "shows the better sword the elder gives", [](SStepState& s) {
        CHUDSlot* slot = g_pDlgEquipCompare ? g_pDlgEquipCompare->GetSlot(0) : nullptr;
        return WaitFor(s, Shown("DlgEquipCompare") && slot && slot->IsVisible() && slot->GetObject() &&
                              BagCount(kSwordIndex) == "1",
                       "the prompt does not announce the sword");
    });
    Add("DlgEquipCompare", "close with a click on the sword's icon", [](SStepState& s) {
        CHUDSlot* slot = g_pDlgEquipCompare ? g_pDlgEquipCompare->GetSlot(0) : nullptr;
        if (s.nPhase == 0) {
            if (!Clickable(s, slot, "the sword's icon"))
                return EResult::Fail;
            s.nPhase = 1;
            RoadInput::Click(slot);
            return EResult::Wait;
        }
        // The bag opens, and the announced sword leaves the prompt.
        return WaitFor(s, Shown("DlgPackage") && slot && !slot->IsVisible() && g_pDlgEquipCompare->GetSlotKey(0).empty(),
                       std::string(Shown("DlgPackage") ? "" : "the bag did not open; ") +
                           (slot && slot->IsVisible() ? "the icon stayed" : ""));
    });
    Add("DlgGetItem", "fades away by itself", [](SStepState& s) {
        return WaitFor(s, !Shown("DlgGetItem"), "the gain window stayed");
    });

    Add("DlgPackage", "close with the B key", ByKey("DlgPackage", 'B', false));
    // The elder's talisman synthesis: his link opens it on the server's
    // word.
    Add("DlgNPCconverse", "open again with a click on Elder Moss", OpenElderPage);
    Add("DlgTrumpSynthesize", "open with the synthesis link on the elder's page",
        ElderLinkThen("Temper my talismans", [] { return Shown("DlgTrumpSynthesize"); },
                      "the synthesis window did not open"));
    // The list holds the elder's three old talismans (level 50) first,
    // then the new one.
    Add("DlgTrumpSynthesize", "lists the player's talismans", [](SStepState& s) {
        CHUDTrumpItem* first = Synthesis() ? Synthesis()->GetRow(0) : nullptr;
        CHUDTrumpItem* last = Synthesis() ? Synthesis()->GetRow(3) : nullptr;
        return WaitFor(s, first && first->GetSlot() && first->GetSlot()->GetObject() && ShowsText(first, "Ember Talisman") &&
                              last && ShowsText(last, "Hearth Talisman"),
                       "the list does not show the talismans");
    });
    Add("DlgTrumpSynthesize", "close with its close button",
        ByClick("DlgTrumpSynthesize", "DlgTrumpSynthesize", "DlgTrumpSynthesize_BtnClose", false));
}
