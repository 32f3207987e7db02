// The guide list page, the hint buttons and the guide prompts on their
// layouts: the controls each binds, the list's rows, marks and prizes, the
// guide actions it asks for, the book opened on a guide, the row of five
// hint buttons and the surprise button, and the column of three prompts.
#include <string>
#include <vector>

#include "GuideListTestSupport.h"

#include "GuideHintGui.h"
#include "GuideInfoGui.h"
#include "GuideLevelGui.h"
#include "HUDButton.h"
#include "HUDLVItem.h"
#include "HUDLabel.h"
#include "HUDListView.h"
#include "HUDPicture.h"
#include "HUDRadioButton.h"
#include "HUDRichLabel.h"
#include "HUDScreen.h"
#include "HUDSlot.h"
#include "HUDSprite.h"
#include "HUDStringTable.h"
#include "HUDWindowManager.h"
#include "KyvFormat.h"

namespace {

using guidelisttest::GuideListTest;

class GuideLevelGuiTest : public GuideListTest {
protected:
    GuideLevelGui* Page() const { return m_pBook->GetGuideLevelPage(); }
    // The guide id, title colour and mark styles of each row.
    struct Row {
        uint32_t guideId;
        int32_t colour;
        int32_t action, prize, done;
        bool operator==(const Row&) const = default;
    };
    std::vector<Row> Rows() const
    {
        std::vector<Row> rows;
        CHUDListView* list = Page()->GetList();
        for (int32_t i = 0; i < list->GetRowCount(); ++i) {
            Row row{list->GetItemAt(i, 0)->GetData(), -1, -1, -1, -1};
            if (const HUDColorStyle* colour = list->GetItemAt(i, 0)->GetWindow()->GetColorStyle())
                row.colour = colour->id;
            row.action = StyleOf(list->GetItemAt(i, 1)->GetWindow());
            row.prize = StyleOf(list->GetItemAt(i, 2)->GetWindow());
            row.done = StyleOf(list->GetItemAt(i, 3)->GetWindow());
            rows.push_back(row);
        }
        return rows;
    }
    std::vector<GuideHintGui*> HintButtons() const { return m_pBook->GetHintButtons(); }
    std::u16string Tip(const char* kindKey, uint32_t guideId, bool finished) const
    {
        std::u16string text;
        const std::u16string kind = GetHUDString(kindKey);
        std::u16string title;
        for (char c : "Guide " + std::to_string(guideId))
            title += char16_t(c);
        FormatW(text, GetHUDString("IDS_DLG_GUIDE_HINT_TIPS").c_str(), kind, title,
                GetHUDString("IDS_DLG_GUIDE_MOUSE_INFO"), kind, GetHUDString("IDS_DLG_GUIDE_MOUSE_INFO1"));
        if (finished)
            text += GetHUDString("IDS_DLG_GUIDE_FINISH");
        return text;
    }
    std::vector<uint32_t> ShownHintGuides() const
    {
        std::vector<uint32_t> shown;
        for (GuideHintGui* button : HintButtons())
            if (button->GetIndex() < GuideHintGui::kSurpriseIndex && button->IsVisible())
                shown.push_back(uint32_t(button->GetGuideId()));
        return shown;
    }
};

TEST_F(GuideLevelGuiTest, EachWindowIsBuiltFromItsLayoutAndFailedByAMissingControl)
{
    // The row: five hint buttons at the anchor counted from the screen's
    // right and bottom edges (layout 420, 136 on 800 x 600), the surprise
    // button where its layout puts it; all on the world screen, hidden.
    CHUDScreen* world = GetWindowManager()->FindScreen(kScreenWorld);
    ASSERT_EQ(HintButtons().size(), 6u);
    for (GuideHintGui* button : HintButtons()) {
        SCOPED_TRACE(button->GetIndex());
        EXPECT_EQ(button->GetScreen(), world);
        EXPECT_FALSE(button->IsVisible());
        ASSERT_NE(button->GetHintButton(), nullptr);
        const HUD_POSITION at = button->GetPos();
        if (button->GetIndex() == GuideHintGui::kSurpriseIndex) {
            EXPECT_EQ(at.x, 600);
            EXPECT_EQ(at.y, 120);
            ASSERT_NE(button->GetSpriteBox(), nullptr);
            EXPECT_EQ(button->GetSpriteBox()->GetSprite()->GetFile(), "HUD\\Sprite\\ICONSpr\\huaguang_jinxi_a.spr");
        } else {
            EXPECT_EQ(at.x, 380);
            EXPECT_EQ(at.y, 464);
            EXPECT_EQ(button->GetHintButton()->GetSprite()->GetFile(), "HUD\\Sprite\\GuideSpr\\GuideSpr_14.spr");
            EXPECT_FALSE(button->GetHintButton()->GetSprite()->IsVisible());
        }
    }
    // The prompts: three in a column above (800 / 2 - 150, 600 - 200).
    const std::vector<GuideInfoGui*>& prompts = GuidePromptList::GetInstance()->GetPrompts();
    ASSERT_EQ(prompts.size(), 3u);
    for (size_t k = 0; k < prompts.size(); ++k) {
        EXPECT_EQ(prompts[k]->GetPos().x, 250);
        EXPECT_EQ(prompts[k]->GetPos().y, 400 - int32_t(k) * 60);
        EXPECT_EQ(prompts[k]->GetScreen(), world);
        EXPECT_EQ(prompts[k]->GetGuideId(), -1);
    }
    GuidePromptList::DestroyInstance();

    struct Case {
        const char* layout;
        const char* control;
        const char* line;
        size_t buttons; // hint buttons the book then has
        size_t prompts; // prompts the list then has
    } cases[] = {
        {"DlgGuide_Level.xml", "DlgGuide_Level_RblCheck", "Load Control Failed m_ui.m_pCheckPoint, File GuideLevelGui, Line ",
         0, 3},
        {"DlgGuide_Level.xml", "DlgGuide_Level_LstvNew", "Load Control Failed m_ui.m_pListView, File GuideLevelGui, Line ",
         0, 3},
        {"DlgGuide_MiniBtn.xml", "DlgGuide_MiniBtn_Bt", "Load Control Failed m_pHintButton, File GuideHintGui, Line ", 1,
         3},
        {"DlgGuide_SurpriseMiniBtn.xml", "DlgGuide_SurpriseMiniBtn_PicSprShowBox",
         "Load Control Failed m_pPicSprShowBox, File GuideHintGui, Line ", 5, 3},
        {"DlgGuide_Prompt.xml", "DlgGuide_Prompt_Slot", "Load Control Failed m_ui.m_pIcon, File GuideInfoGui, Line ", 6,
         0},
        {"DlgGuide_Prompt.xml", "DlgGuide_Prompt_PicSign", "Load Control Failed m_ui.m_pPicSign, File GuideInfoGui, Line ",
         6, 0},
    };
    world->RemoveWindow(m_pBook, true);
    m_pBook = nullptr;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        m_pBed->Engine().ClearConsoleLines();
        m_pBed->WriteFile(std::string("HUD/") + c.layout, LayoutWithout(c.layout, c.control));
        DlgGuideSystem* book = LoadWorld<DlgGuideSystem>("DlgGuide.xml");
        const size_t prompts = GuidePromptList::GetInstance()->GetPrompts().size();
        EXPECT_TRUE(ConsoleHas(c.line));
        EXPECT_EQ(prompts, c.prompts);
        if (c.buttons == 0) {
            EXPECT_EQ(book, nullptr);
            EXPECT_TRUE(ConsoleHas("Load Control Failed m_ui.m_pGuideLevelGui, File DlgGuideSystem, Line "));
        } else {
            ASSERT_NE(book, nullptr);
            EXPECT_EQ(book->GetHintButtons().size(), c.buttons);
            world->RemoveWindow(book, true);
        }
        // The failed book took its buttons with it.
        for (CHUDWindow* window : {world->FindTopWindowByName("DlgGuide_MiniBtn"),
                                   world->FindTopWindowByName("DlgGuide_SurpriseMiniBtn")})
            EXPECT_EQ(window, nullptr);
        GuidePromptList::DestroyInstance();
        m_pBed->WriteFile(std::string("HUD/") + c.layout, logintest::ReadSourceFile(c.layout));
    }
}

TEST_F(GuideLevelGuiTest, TheListShowsTheKindForThePlayersRaceWithItsMarks)
{
    m_Guides.Add(1, 0);
    m_Guides.Add(2, 0);
    m_Guides.Add(3, 0);          // no entry, not done: waiting
    m_Guides.Add(4, 0);          // no entry, done
    m_Guides.Add(5, 0, false);   // another race: never listed
    m_Guides.Add(6, 1);          // another kind, its prize ready
    m_Guides.Add(7, 0, false);   // another race, done: not even listed as done
    m_Guides.Add(2050, 0);       // beyond the history: never done
    m_Spec.AddEntry(1, 1, 1, 0); // done, prize ready
    m_Spec.AddEntry(2, 0, 0, 0); // running, not seen
    m_Spec.AddEntry(5, 1, 1, 0);
    m_Spec.AddEntry(6, 1, 1, 0);
    m_Spec.AddEntry(9, 1, 1, 0); // no template
    m_Spec.m_History.SetDone(4);
    m_Spec.m_History.SetDone(7);
    m_Spec.m_History.SetDone(2050);
    m_pBook->OpenTeachingTab();
    const std::vector<Row> expected = {
        {1, 1204, 2185, 2183, 2184}, {2, 1204, 2186, 2187, 2187}, {3, 1205, 2187, 2187, 2187},
        {2050, 1205, 2187, 2187, 2187}, {4, 1204, 2185, 2187, 2184},
    };
    EXPECT_EQ(Rows(), expected);
    EXPECT_FALSE(GuideLevelGui::IsGuideComplete(2050));
    EXPECT_FALSE(GuideLevelGui::IsGuideComplete(2048));
    EXPECT_TRUE(GuideLevelGui::IsGuideComplete(4));
    // Ready prizes mark the tabs of their kinds.
    EXPECT_EQ(m_pBook->GetAttentionMarks(), 0x3u);
    EXPECT_TRUE(m_pBook->GetKindTab(1)->GetSprite()->IsVisible());

    // The level assistant tab lists kind 1; the clear event empties it.
    m_pBook->OpenLevelAssistantTab();
    EXPECT_EQ(Page()->GetKind(), 1);
    ASSERT_EQ(Rows().size(), 1u);
    EXPECT_EQ(Rows()[0].guideId, 6u);
    Notify(INLMSG_S2C_GUIDE_CLEAR);
    EXPECT_EQ(Page()->GetList()->GetRowCount(), 0);
    // A taken prize clears the marks at the next rebuild.
    for (GuideEntry& entry : m_Spec.m_Guides)
        entry.nValueC = 1;
    Notify(INLMSG_S2C_GUIDE_UPDATE, [](IMessageWriter& w) { w.WriteBits(6, 32); });
    EXPECT_EQ(Rows().size(), 1u);
    EXPECT_EQ(m_pBook->GetAttentionMarks(), 0u);
}

TEST_F(GuideLevelGuiTest, SelectingAGuideShowsItAndEveryRowAsksForActionOne)
{
    GuideTemplate& first = m_Guides.Add(1, 0);
    std::snprintf(first.szDesc, sizeof(first.szDesc), "<Paragraph><String>Walk about</String></Paragraph>");
    std::snprintf(first.szCheckDesc1, sizeof(first.szCheckDesc1), "Move once");
    std::snprintf(first.szCheckDesc2, sizeof(first.szCheckDesc2), "Jump");
    std::snprintf(first.szCheckDesc3, sizeof(first.szCheckDesc3), "Run");
    std::snprintf(first.szCheckDesc4, sizeof(first.szCheckDesc4), "Swim");
    first.iRewardGolden = 250;
    first.iRewardExp = 40;
    first.nRewardItemId1 = 77;
    first.iRewardItemCount1 = 2;
    GuideTemplate& second = m_Guides.Add(2, 0); // done, with a prize taken long ago
    second.iRewardHonor = 5;
    std::snprintf(second.szCheckDesc1, sizeof(second.szCheckDesc1), "Talk");
    m_Guides.Add(3, 0);                  // waiting
    m_Guides.Add(4, 0);                  // done, without a prize
    GuideEntry& entry = m_Spec.AddEntry(1, 1, 0, 0);
    entry.stChecks[0].nDone = 1;
    entry.stChecks[1].nDone = 0;
    entry.stChecks[2].nDone = 3; // no such state: the line is left out
    entry.stChecks[3].nDone = 2;
    m_Spec.m_Pending = {1, 3};
    m_Spec.m_History.SetDone(2);
    m_Spec.m_History.SetDone(4);
    m_pBook->Show(true);
    m_pBook->OpenTeachingTab();
    m_Spec.m_Actions.clear();

    Page()->SelectGuide(1);
    EXPECT_EQ(Page()->GetCurrentGuide(), 1u);
    EXPECT_EQ(Page()->GetTitleLabel()->GetCaption(), u"Guide 1");
    EXPECT_EQ(Page()->GetInfoLabel()->GetParagraphs().size(), 1u);
    EXPECT_EQ(Page()->GetCheckPointLabel()->GetParagraphs().size(), 3u);
    // The icons, the gold and the experience.
    EXPECT_EQ(Page()->GetAwardLabel()->GetParagraphs().size(), 3u);
    EXPECT_TRUE(Page()->GetPrizeButton()->IsEnable());
    EXPECT_EQ(m_Spec.m_Actions, (std::vector<guidelisttest::CGuideListSpec::Action>{{1, 1, 0}}));
    EXPECT_EQ(m_Spec.m_Pending, (std::vector<uint32_t>{3}));
    Page()->GetPrizeButton()->Click();
    EXPECT_EQ(m_Spec.m_Actions.back(), (guidelisttest::CGuideListSpec::Action{1, 3, 0}));

    // A waiting row asks too, and offers no prize.
    m_Spec.m_Actions.clear();
    Page()->SelectGuide(3);
    EXPECT_EQ(m_Spec.m_Actions, (std::vector<guidelisttest::CGuideListSpec::Action>{{3, 1, 0}}));
    EXPECT_FALSE(Page()->GetPrizeButton()->IsEnable());
    EXPECT_EQ(Page()->GetPrizeButton()->GetCaption(), GetHUDString("IDS_DLG_GUIDELEVEL_BTNGETPRIZE"));
    // A done guide with a prize says it was taken; one without, not.
    Page()->SelectGuide(2);
    EXPECT_EQ(Page()->GetPrizeButton()->GetCaption(), GetHUDString("IDS_DLG_GUIDELEVEL_BTNGETPRIZED"));
    // Without an entry a done guide's checks count as done.
    EXPECT_EQ(Page()->GetCheckPointLabel()->GetParagraphs().size(), 1u);
    Page()->SelectGuide(4);
    EXPECT_EQ(Page()->GetPrizeButton()->GetCaption(), GetHUDString("IDS_DLG_GUIDELEVEL_BTNGETPRIZE"));
    EXPECT_FALSE(Page()->GetPrizeButton()->IsEnable());
    // An unknown guide changes nothing.
    m_Spec.m_Actions.clear();
    Page()->SelectGuide(99);
    EXPECT_EQ(Page()->GetCurrentGuide(), 4u);
    EXPECT_TRUE(m_Spec.m_Actions.empty());

    // Hiding the book clears the selection and the texts.
    m_pBook->Show(false);
    EXPECT_EQ(Page()->GetCurrentGuide(), 0u);
    EXPECT_EQ(Page()->GetList()->GetSelectedRow(), nullptr);
    EXPECT_TRUE(Page()->GetTitleLabel()->GetCaption().empty());
    EXPECT_TRUE(Page()->GetAwardLabel()->GetParagraphs().empty());
}

// The wheel over a long description moves its text by the wheel amount the
// window hook hands on (42 a notch), not by a multiple of the bar's step;
// the bar snaps the position down to its step of 5.
TEST_F(GuideLevelGuiTest, TheWheelScrollsTheDescriptionByTheWheelAmount)
{
    GuideTemplate& guide = m_Guides.Add(1, 0);
    std::string desc;
    for (int i = 0; i < 30; ++i)
        desc += "<Paragraph><String>Walk about line " + std::to_string(i) + "</String></Paragraph>";
    std::snprintf(guide.szDesc, sizeof(guide.szDesc), "%s", desc.c_str());
    m_Spec.AddEntry(1, 1, 0, 0);
    m_pBook->Show(true);
    m_pBook->OpenTeachingTab();
    Page()->SelectGuide(1);
    CHUDRichLabel* info = Page()->GetInfoLabel();
    ASSERT_GT(info->GetContentSize()->height, info->GetRect().height + 100);
    const HUD_RECT at = info->GetScreenRect();
    m_pBed->MouseMove(at.x + at.width / 2, at.y + at.height / 2);

    m_pBed->Wheel(-42);
    EXPECT_EQ(info->GetClientOffset().y, -40);
    m_pBed->Wheel(-42);
    EXPECT_EQ(info->GetClientOffset().y, -80);
    m_pBed->Wheel(42);
    EXPECT_EQ(info->GetClientOffset().y, -35);
    // Past the top it stops there.
    m_pBed->Wheel(42);
    m_pBed->Wheel(42);
    EXPECT_EQ(info->GetClientOffset().y, 0);
}

TEST_F(GuideLevelGuiTest, ShowLevelOpensTheBookOnTheKindsTabAtTheGuide)
{
    m_Guides.Add(1, 0);
    m_Guides.Add(6, 1);
    m_Guides.Add(8, 2);
    m_Spec.AddEntry(6, 0, 0, 0);
    const struct {
        uint32_t kind;
        uint32_t guide;
        CHUDRadioButton* tab;
    } cases[] = {
        {1, 6, m_pBook->GetKindTab(1)},
        {0, 1, m_pBook->GetKindTab(0)},
        {2, 8, m_pBook->GetKindTab(2)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        m_pBook->Show(false);
        Notify(INLMSG_GUIDE_SHOW_LEVEL, [&c](IMessageWriter& w) {
            w.WriteBits(c.kind, 32);
            w.WriteBits(c.guide, 32);
        });
        EXPECT_TRUE(m_pBook->IsVisible());
        EXPECT_TRUE(c.tab->GetCheck());
        EXPECT_TRUE(Page()->IsVisible());
        EXPECT_EQ(Page()->GetKind(), int32_t(c.kind));
        EXPECT_EQ(Page()->GetCurrentGuide(), c.guide);
    }
}

TEST_F(GuideLevelGuiTest, FiveHintButtonsAtMostAndNoneForLabelsOrSurprises)
{
    struct Guide {
        uint32_t id;
        int32_t kind;
        int32_t prompt;
        uint32_t state, action, prize;
        bool pending;
    } guides[] = {
        {10, 3, 1, 0, 0, 0, false}, // labels
        {11, 4, 1, 0, 0, 0, true},  // online surprise
        {12, 0, 1, 0, 1, 0, false}, // seen, not pending
        {13, 1, 0, 0, 0, 0, false}, // no prompt, not pending
        {14, 2, 1, 1, 1, 1, true},  // pending, seen and taken
        {15, 0, 1, 1, 0, 0, false}, // finished: the tip says so
        {16, 1, 0, 0, 1, 0, true},  // pending and seen, prize not taken
        {17, 2, 1, 0, 0, 0, false},
        {18, 0, 1, 0, 0, 0, false},
        {19, 1, 1, 0, 0, 0, false},
        {20, 2, 1, 0, 0, 0, false}, // the sixth: no button left
        {21, 0, 1, 0, 0, 0, false},
    };
    for (const Guide& g : guides) {
        m_Guides.Add(g.id, g.kind).iShowPrompt = g.prompt;
        m_Spec.AddEntry(g.id, g.state, g.action, g.prize);
        if (g.pending)
            m_Spec.m_Pending.push_back(g.id);
    }
    m_Spec.AddEntry(22, 0, 0, 0); // no template
    GuideHintRow::Update(false);
    EXPECT_EQ(ShownHintGuides(), (std::vector<uint32_t>{15, 16, 17, 18, 19}));
    const std::vector<GuideHintGui*> buttons = HintButtons();
    EXPECT_EQ(buttons[0]->GetTip(), Tip("IDS_DLG_GUIDE_TEACHING", 15, true));
    EXPECT_EQ(buttons[1]->GetTip(), Tip("IDS_DLG_GUIDE_LEVELFAMULUS", 16, false));
    EXPECT_EQ(buttons[2]->GetTip(), Tip("IDS_DLG_GUIDE_GROWFAMULUS", 17, false));
    ASSERT_NE(buttons[0]->GetHintButton()->GetTips(), nullptr);
    // Buttons 1 to 4 follow the first to the right, 6 apart.
    const HUD_RECT first = buttons[0]->GetRect();
    for (int32_t k = 1; k < 5; ++k)
        EXPECT_EQ(buttons[size_t(k)]->GetPos().x, first.x + k * (first.width + 6)) << k;
    EXPECT_FALSE(buttons[5]->IsVisible());

    // Fewer guides hide the buttons left over.
    m_Spec.m_Guides.resize(7);
    GuideHintRow::Update(false);
    EXPECT_EQ(ShownHintGuides(), (std::vector<uint32_t>{15, 16}));

    // A click asks for action 1 each time and opens the book on the guide
    // through the client itself; the button stays.
    ClearSent();
    buttons[1]->GetHintButton()->Click();
    buttons[1]->GetHintButton()->Click();
    EXPECT_EQ(m_Spec.m_Actions,
              (std::vector<guidelisttest::CGuideListSpec::Action>{{16, 1, 0}, {16, 1, 0}}));
    EXPECT_EQ(SelfNotices(), (std::vector<std::vector<uint32_t>>{{7, INLMSG_GUIDE_SHOW_LEVEL, 1, 16},
                                                                  {7, INLMSG_GUIDE_SHOW_LEVEL, 1, 16}}));
    EXPECT_TRUE(buttons[1]->IsVisible());
    for (const CRecordedMessage& m : Sent(EMessageRoute::ToClient, 7))
        EXPECT_EQ(m.m_Flags, 1u);
}

TEST_F(GuideLevelGuiTest, TheFirstButtonBlinksWhenItTakesANewGuide)
{
    for (uint32_t id : {1u, 2u}) {
        m_Guides.Add(id, 0).iShowPrompt = 1;
        m_Spec.AddEntry(id, 0, 0, 0);
    }
    GuideHintGui* first = HintButtons()[0];
    CHUDSprite* sprite = first->GetHintButton()->GetSprite();
    GuideHintRow::Update(false);
    EXPECT_FALSE(sprite->IsVisible());
    first->SetGuideId(0);
    GuideHintRow::Update(true);
    EXPECT_TRUE(sprite->IsVisible());
    // The same guide again leaves the sprite as it runs.
    sprite->Show(false);
    GuideHintRow::Update(true);
    EXPECT_FALSE(sprite->IsVisible());
    m_Spec.m_Guides.erase(m_Spec.m_Guides.begin());
    GuideHintRow::Update(true);
    EXPECT_TRUE(sprite->IsVisible());
    EXPECT_EQ(first->GetGuideId(), 2);
}

TEST_F(GuideLevelGuiTest, TheSurpriseButtonStandsForTheDaysSurprise)
{
    struct Guide {
        uint32_t id;
        int32_t day;
        int32_t prompt;
        uint32_t state, prize;
    } guides[] = {
        {30, 3, 1, 0, 0}, // running, day 3
        {31, 1, 1, 1, 1}, // finished and taken: passed over
        {32, 3, 0, 0, 0}, // no prompt
        {33, 3, 1, 0, 0}, // running, day 3: replaces 30
        {34, 5, 1, 0, 0},
    };
    for (const Guide& g : guides) {
        GuideTemplate& guide = m_Guides.Add(g.id, 4);
        guide.iTriggerParam1 = g.day;
        guide.iShowPrompt = g.prompt;
        m_Spec.AddEntry(g.id, g.state, 0, g.prize);
    }
    GuideHintGui* surprise = HintButtons()[5];
    GuideHintRow::UpdateSurprise(3);
    EXPECT_TRUE(surprise->IsVisible());
    EXPECT_EQ(surprise->GetGuideId(), 33);
    EXPECT_EQ(surprise->GetTip(), Tip("IDS_DLG_GUIDE_ONLINESURPRISE", 33, false));
    EXPECT_FALSE(surprise->GetSpriteBox()->GetSprite()->IsVisible());
    // The same guide again: its sprite loops.
    GuideHintRow::UpdateSurprise(3);
    EXPECT_TRUE(surprise->GetSpriteBox()->GetSprite()->IsVisible());
    // A finished surprise whose prize waits wins at once.
    m_Spec.AddEntry(35, 1, 0, 0);
    m_Guides.Add(35, 4).iShowPrompt = 1;
    std::swap(m_Spec.m_Guides.front(), m_Spec.m_Guides.back());
    GuideHintRow::UpdateSurprise(3);
    EXPECT_EQ(surprise->GetGuideId(), 35);
    EXPECT_EQ(surprise->GetTip(), Tip("IDS_DLG_GUIDE_ONLINESURPRISE", 35, true));
    // No surprise for the day: hidden.
    m_Spec.m_Guides.front().nValueC = 1;
    GuideHintRow::UpdateSurprise(9);
    EXPECT_FALSE(surprise->IsVisible());
    // While the book shows its surprise tab the button stays hidden; hiding
    // the book refills it for the character's day.
    m_Spec.m_nCreateDays = 5;
    Notify(INLMSG_GS2C_GUIDE_ONLINE_SURPRISE_CREATE_DAY);
    m_pBook->Show(true);
    m_pBook->OpenOnlineTab();
    GuideHintRow::UpdateSurprise(5);
    EXPECT_FALSE(surprise->IsVisible());
    m_pBook->Show(false);
    EXPECT_TRUE(surprise->IsVisible());
    EXPECT_EQ(surprise->GetGuideId(), 34);

    // The player drags it about.
    const HUD_POSITION from = surprise->GetPos();
    CHUDButton* grip = surprise->GetHintButton();
    const HUD_POSITION press = grip->GetScreenPos();
    m_pBed->MouseMove(press.x + 5, press.y + 5);
    m_pBed->LeftDown(press.x + 5, press.y + 5);
    m_pBed->MouseMove(press.x + 45, press.y - 15);
    m_pBed->LeftUp(press.x + 45, press.y - 15);
    EXPECT_EQ(surprise->GetPos().x, from.x + 40);
    EXPECT_EQ(surprise->GetPos().y, from.y - 20);
}

class GuidePromptTest : public GuideLevelGuiTest {
protected:
    void SetUp() override
    {
        GuideLevelGuiTest::SetUp();
        for (uint32_t id = 1; id <= 6; ++id) {
            GuideTemplate& guide = m_Guides.Add(id, id == 5 ? 3 : id == 6 ? 4 : int32_t(id % 3));
            guide.iIconId = id % 2 ? 501 : 502;
            guide.iShowAccept = 1;
            guide.iShowComplete = 1;
            m_Spec.AddEntry(id, 0, 0, 0);
        }
    }
    std::vector<GuideInfoGui*> Prompts() const { return GuidePromptList::GetInstance()->GetPrompts(); }
    // The guides the visible prompts show, bottom to top.
    std::vector<int32_t> Column() const
    {
        std::vector<int32_t> shown;
        for (GuideInfoGui* prompt : Prompts())
            shown.push_back(prompt->IsVisible() ? prompt->GetGuideId() : 0);
        return shown;
    }
};

TEST_F(GuidePromptTest, AFourthPromptReusesTheOldestWhichMovesToTheTop)
{
    GuidePromptList* list = GuidePromptList::GetInstance();
    for (uint32_t id : {1u, 2u, 3u})
        list->ShowGuidePrompt(id, GuidePromptList::kPromptNew);
    EXPECT_EQ(Column(), (std::vector<int32_t>{1, 2, 3}));
    GuideInfoGui* oldest = Prompts()[0];
    list->ShowGuidePrompt(4, GuidePromptList::kPromptFinished);
    EXPECT_EQ(Column(), (std::vector<int32_t>{2, 3, 4}));
    EXPECT_EQ(Prompts()[2], oldest);
    EXPECT_EQ(oldest->GetPos().y, 400 - 2 * 60);
    EXPECT_EQ(Prompts()[0]->GetPos().y, 400);
    // What the prompt shows: icon, title, brief and the finished sign.
    EXPECT_EQ(oldest->GetTitleLabel()->GetCaption(), u"Guide 4");
    EXPECT_EQ(oldest->GetInfoLabel()->GetCaption(), u"Brief 4");
    EXPECT_EQ(StyleOf(oldest->GetIcon()), 502);
    EXPECT_EQ(StyleOf(oldest->GetSign()), GuidePromptList::kSignFinished);
    EXPECT_EQ(StyleOf(Prompts()[0]->GetSign()), GuidePromptList::kSignNew);
    EXPECT_EQ(oldest->GetSpriteBox()->GetSprite()->GetFile(), "HUD\\Sprite\\GuideSpr\\GuideSpr_12.spr");

    // The same guide is never shown twice at once.
    list->ShowGuidePrompt(3, GuidePromptList::kPromptFinished);
    EXPECT_EQ(Column(), (std::vector<int32_t>{2, 3, 4}));

    // A hidden prompt goes to the top, where the next one appears.
    Prompts()[0]->Show(false);
    EXPECT_EQ(Column(), (std::vector<int32_t>{3, 4, 0}));
    EXPECT_EQ(Prompts()[2]->GetPos().y, 400 - 2 * 60);
    list->ShowGuidePrompt(1, GuidePromptList::kPromptNew);
    EXPECT_EQ(Column(), (std::vector<int32_t>{3, 4, 1}));
}

TEST_F(GuidePromptTest, OnlyGuidesOfTheListedKindsGetPrompts)
{
    GuidePromptList* list = GuidePromptList::GetInstance();
    m_Spec.m_Guides[0].nValueB = 1; // guide 1 seen
    const struct {
        uint32_t guide;
        int32_t kind;
        bool shown;
    } cases[] = {
        {1, GuidePromptList::kPromptNew, false}, // a new guide already seen
        {5, GuidePromptList::kPromptNew, false}, // labels
        {6, GuidePromptList::kPromptFinished, false}, // online surprise
        {9, GuidePromptList::kPromptNew, false}, // no entry
        {2, 2, false},                           // no such prompt kind
        {1, GuidePromptList::kPromptFinished, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.guide);
        list->ShowGuidePrompt(c.guide, c.kind);
        bool shown = false;
        for (GuideInfoGui* prompt : Prompts())
            shown = shown || (prompt->IsVisible() && prompt->GetGuideId() == int32_t(c.guide));
        EXPECT_EQ(shown, c.shown);
    }
}

TEST_F(GuidePromptTest, ThePageTurnsGuideNotificationsIntoPrompts)
{
    m_Guides.Find(2).iShowAccept = 0;
    m_Guides.Find(3).iShowComplete = 0;
    auto notify = [this](uint32_t eventId, uint32_t guide) {
        Notify(eventId, [guide](IMessageWriter& w) { w.WriteBits(guide, 32); });
    };
    notify(INLMSG_S2C_GUIDE_ADD, 1);
    notify(INLMSG_S2C_GUIDE_ADD, 2);
    notify(INLMSG_S2C_GUIDE_NEW_FINISH, 3);
    notify(INLMSG_S2C_GUIDE_NEW_FINISH, 4);
    EXPECT_EQ(Column(), (std::vector<int32_t>{1, 4, 0}));
    EXPECT_EQ(StyleOf(Prompts()[1]->GetSign()), GuidePromptList::kSignFinished);
    // A short message shows nothing.
    Notify(INLMSG_S2C_GUIDE_NEW_FINISH);
    EXPECT_EQ(Column(), (std::vector<int32_t>{1, 4, 0}));
    // Clearing the guides, logging out or changing maps hides them.
    for (uint32_t eventId : {uint32_t(INLMSG_S2C_GUIDE_CLEAR), uint32_t(INLMSG_S2C_PLAYER_LOGOUT),
                             uint32_t(INLMSG_NOTIFY_GOTO_MAP)}) {
        notify(INLMSG_S2C_GUIDE_ADD, 1);
        Notify(eventId);
        EXPECT_EQ(Column(), (std::vector<int32_t>{0, 0, 0})) << eventId;
    }
}

TEST_F(GuidePromptTest, APromptStandsTenSecondsAndItsButtonOpensTheGuide)
{
    m_Guides.Find(1).iShowPrompt = 1;
    GuidePromptList* list = GuidePromptList::GetInstance();
    list->ShowGuidePrompt(1, GuidePromptList::kPromptNew);
    GuideInfoGui* prompt = Prompts()[0];
    m_pBed->Frame(1000);
    EXPECT_TRUE(prompt->IsVisible());
    // Two seconds in, the hint row is refilled with blinking every frame.
    EXPECT_EQ(ShownHintGuides(), std::vector<uint32_t>{});
    m_pBed->Frame(1500);
    EXPECT_EQ(ShownHintGuides(), std::vector<uint32_t>{1});
    EXPECT_TRUE(HintButtons()[0]->GetHintButton()->GetSprite()->IsVisible());
    m_pBed->Frame(7000);
    EXPECT_TRUE(prompt->IsVisible());
    m_pBed->Frame(600);
    EXPECT_FALSE(prompt->IsVisible());

    // The button hides the prompt and opens the guide; no action is asked.
    list->ShowGuidePrompt(2, GuidePromptList::kPromptNew);
    prompt = nullptr;
    for (GuideInfoGui* p : Prompts())
        if (p->IsVisible())
            prompt = p;
    ASSERT_NE(prompt, nullptr);
    ClearSent();
    m_Spec.m_Actions.clear();
    prompt->GetButton()->Click();
    EXPECT_FALSE(prompt->IsVisible());
    EXPECT_EQ(SelfNotices(), (std::vector<std::vector<uint32_t>>{{7, INLMSG_GUIDE_SHOW_LEVEL, 2, 2}}));
    EXPECT_TRUE(m_Spec.m_Actions.empty());
}

} // namespace
