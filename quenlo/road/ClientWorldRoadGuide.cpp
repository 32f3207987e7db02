// The world road's steps through the guide book's hint buttons: the server
// sends the character's guides, the client asks it to offer the teaching
// guide, whose prompt rises over the bottom of the screen and lights the
// hint button; the hint button and the online surprise's button open the
// guide book on their guides, whose prizes the player takes.
#include "ClientWorldRoadSteps.h"

#include "DlgGuideSystem.h"
#include "GuideHintGui.h"
#include "GuideInfoGui.h"
#include "GuideLevelGui.h"
#include "HUDRadioButton.h"
#include "PanelGuideOnlineSurprise.h"

using namespace RoadSteps;

namespace {

// The sample's guides (data/tables/GuideTemplate.json).
constexpr int32_t kTeachingGuide = 1;
constexpr int32_t kSurpriseGuide = 2;
constexpr const char* kTeachingTitle = "The Guide Book";
constexpr const char* kSurpriseTitle = "First Day's Surprise";

std::string Narrow(const std::u16string& text)
{
    std::string out;
    KyvWideToUtf8(text.data(), text.size(), out);
    return out;
}

// The hint button of that place in the row (0 the first, the surprise's
// last), or null.
GuideHintGui* HintButton(int32_t index)
{
    if (!g_pDlgGuideSystem)
        return nullptr;
    for (GuideHintGui* button : g_pDlgGuideSystem->GetHintButtons())
        if (button->GetIndex() == index)
            return button;
    return nullptr;
}

// The button shows the guide, with its title in the tip.
bool HintShows(int32_t index, int32_t guideId, const char* title)
{
    GuideHintGui* button = HintButton(index);
    return button && button->IsVisible() && button->GetHintButton() && button->GetHintButton()->IsVisible() &&
           button->GetGuideId() == guideId && Narrow(button->GetTip()).find(title) != std::string::npos;
}

bool HintHidden(int32_t index)
{
    GuideHintGui* button = HintButton(index);
    return button && !button->IsVisible();
}

// The prompt that shows the guide, or null.
GuideInfoGui* Prompt(int32_t guideId)
{
    GuidePromptList* list = GuidePromptList::FindInstance();
    if (!list)
        return nullptr;
    for (GuideInfoGui* prompt : list->GetPrompts())
        if (prompt->IsVisible() && prompt->GetGuideId() == guideId)
            return prompt;
    return nullptr;
}

bool AnyPromptShown()
{
    GuidePromptList* list = GuidePromptList::FindInstance();
    if (list)
        for (GuideInfoGui* prompt : list->GetPrompts())
            if (prompt->IsVisible())
                return true;
    return false;
}

DlgGuideSystem* Book()
{
    return g_pDlgGuideSystem && g_pDlgGuideSystem->IsVisible() ? g_pDlgGuideSystem : nullptr;
}

// The book shows the guide on the page of its kind, with the prize button
// in that state.
bool BookShows(int32_t kind, const char* page, const char* title, const char* prizeButton, const char* caption,
               bool prizeEnabled)
{
    DlgGuideSystem* book = Book();
    CHUDRadioButton* tab = book ? book->GetKindTab(kind) : nullptr;
    auto* prize = Child<CHUDButton>("DlgGuide", prizeButton);
    return tab && tab->GetCheck() && ShowsText(Child<CHUDWindow>("DlgGuide", page), title) && prize &&
           prize->IsVisible() && (prize->IsEnable() != 0) == prizeEnabled &&
           Narrow(prize->GetCaption()) == caption;
}

bool TeachingPageShows(const char* caption, bool prizeEnabled)
{
    return BookShows(DlgGuideSystem::kGuideTeaching, "DlgGuide_Level", kTeachingTitle, "DlgGuide_Level_BtnGetPrize",
                     caption, prizeEnabled);
}

bool SurprisePageShows(const char* caption, bool prizeEnabled)
{
    return BookShows(DlgGuideSystem::kGuideOnlineSurprise, "DlgGuide_OnlineSurprise", kSurpriseTitle,
                     "DlgGuide_OnlineSurprise_BtnGetPrize", caption, prizeEnabled);
}

// A click on a hint button, then what it brings about.
std::function<EResult(SStepState&)> ClickHint(int32_t index, std::function<bool()> done, std::string otherwise)
{
    return [index, done, otherwise](SStepState& s) {
        if (s.nPhase == 0) {
            GuideHintGui* button = HintButton(index);
            CHUDWindow* control = button ? button->GetHintButton() : nullptr;
            if (!Clickable(s, control, "the hint button"))
                return EResult::Fail;
            s.nPhase = 1;
            RoadInput::Click(control);
            return EResult::Wait;
        }
        return WaitFor(s, done(), otherwise);
    };
}

} // namespace

void CClientWorldRoad::AddGuideSteps()
{
    // --- the guide book's hint buttons --------------------------------------------------
    // Aldric asks the meadow for guides; the game server sends his
    // profession and his guides: the first day's online surprise, whose
    // button shows at once. The full list makes the client ask the server
    // to offer the teaching guide, which it does: the guide's prompt rises
    // over the bottom of the screen, and two seconds on the first hint
    // button lights up beside it.
    Add("DlgChat_Input", "ask for guides on the normal channel", SayOnNormalChannel("Any guides for a newcomer?"));
    Add("DlgGuide_SurpriseMiniBtn", "shows with the first day's online surprise", [](SStepState& s) {
        return WaitFor(s, HintShows(GuideHintGui::kSurpriseIndex, kSurpriseGuide, kSurpriseTitle),
                       "the surprise's button does not show its guide");
    });
    Add("DlgGuide_MiniBtn", "shows while the new guide's prompt rises", [](SStepState& s) {
        GuideInfoGui* prompt = Prompt(kTeachingGuide);
        return WaitFor(s, prompt && ShowsText(prompt, kTeachingTitle) && HintShows(0, kTeachingGuide, kTeachingTitle),
                       "no prompt and hint button for the teaching guide");
    });
    // The player answers the prompt with its button: the book opens on the
    // guide's teaching page, and the client tells the server it was read.
    Add("DlgGuide", "open on the new guide with its prompt's button", [](SStepState& s) {
        if (s.nPhase == 0) {
            GuideInfoGui* prompt = Prompt(kTeachingGuide);
            if (!prompt)
                return Fail(s, "no prompt for the teaching guide");
            if (!Clickable(s, prompt->GetButton(), "the prompt's button"))
                return EResult::Fail;
            s.nPhase = 1;
            RoadInput::Click(prompt->GetButton());
            return EResult::Wait;
        }
        return WaitFor(s, !AnyPromptShown() && TeachingPageShows("Get prize", false),
                       "the book does not show the teaching guide");
    });
    Add("DlgGuide", "close with its close button", ByClick("DlgGuide", "DlgGuide", "DlgGuide_BtnClose", false));
    // The hint button opens the book on its guide again; the server finds
    // the guide done (the book was opened), its prize waits and the hint
    // button goes out.
    Add("DlgGuide_MiniBtn", "open the guide on the teaching page with it",
        ClickHint(0, [] { return TeachingPageShows("Get prize", true) && HintHidden(0); },
                  "the book does not show the teaching guide done, or the hint button stays"));
    // The prize button takes the prize: the server marks the guide done.
    Add("DlgGuide", "take the teaching guide's prize with its prize button",
        ClickThen("DlgGuide", "DlgGuide_Level_BtnGetPrize", [] { return TeachingPageShows("Prize taken", false); },
                  "the prize was not taken"));
    Add("DlgGuide", "close with its close button", ByClick("DlgGuide", "DlgGuide", "DlgGuide_BtnClose", false));
    // The surprise's button opens the book on the online surprise page and
    // hides while it shows; the server counts the day as spent online and
    // the surprise's prize waits, which the player takes. Once the book
    // closes the button stays hidden: nothing waits any more.
    Add("DlgGuide_SurpriseMiniBtn", "open the online surprise page with it",
        ClickHint(GuideHintGui::kSurpriseIndex,
                  [] { return SurprisePageShows("Get prize", true) && HintHidden(GuideHintGui::kSurpriseIndex); },
                  "the book does not show the surprise ready, or its button stays"));
    Add("DlgGuide", "take the surprise's prize with its prize button",
        ClickThen("DlgGuide", "DlgGuide_OnlineSurprise_BtnGetPrize",
                  [] { return SurprisePageShows("Prize taken", false); }, "the prize was not taken"));
    Add("DlgGuide", "close with its close button and no hint button left",
        ClickThen("DlgGuide", "DlgGuide_BtnClose",
                  [] { return !Shown("DlgGuide") && HintHidden(0) && HintHidden(GuideHintGui::kSurpriseIndex); },
                  "the book or a hint button stays"));
}
