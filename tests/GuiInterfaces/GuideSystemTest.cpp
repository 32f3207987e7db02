// The guide system and its label windows on the window test bed: the guide
// list's labels (kind 3 without trigger 40, once a login), chains and the
// action at their end, the close button, script labels (id + 20000), the key
// list rule, the level that drops a label, the display condition that ends
// one, enabling, the picture guide's fade, the windows built from their
// layouts and failed by a missing control, placement on a target, the mouse,
// and the console's test label through the guide service.
#include "WorldWindowTestSupport.h"

#include <DataRecords.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <vector>

#include "DataTemplate.h"
#include "DlgGuideLabel.h"
#include "DlgPicGuide.h"
#include "GuideManage.h"
#include "GuideSystem.h"
#include "GuideSystemService.h"
#include "GuideTestSupport.h"
#include "HUDButton.h"
#include "HUDCheckBox.h"
#include "HUDFactoryMgr.h"
#include "HUDScreen.h"
#include "HUDSystem.h"
#include "HUDWindowManager.h"
#include "InlMsg.h"
#include "SpecPointers.h"

namespace {

using worldtest::WorldWindowTest;

// Drives the one guide system instance through notifications, direct calls and Update, and checks
// the label windows on its popup screen and the actions it asks of the guide spec. Templates and
// labels come from maps the tests fill. An added label is pending until Update makes it active and
// builds its window; once it is finished or closed, the tests run another Update and then look for
// the requested action or the linked label. Since the instance outlives a test, set up and tear
// down both send a logout to reset it.
const char* const kGuideTestTargetLayout = R"(<?xml version="1.0" encoding="UTF-8"?>
<HUDDialog id="-1" name="DlgGuideTarget">
  <Rect x="300" y="200" width="200" height="100"/>
  <Style color="10000" background="10000" split="10000" font="10000"/>
  <Children>
    <HUDButton id="1" name="DlgGuideTarget_Btn">
      <Rect x="20" y="30" width="40" height="20"/>
      <Style color="10000" background="10000" split="10000" font="10000"/>
    </HUDButton>
  </Children>
</HUDDialog>
)";

// Serves templates and labels by id, with null for an unknown id. A std::map keeps its nodes in
// place as it grows, so record pointers given to the guide system and references from AddLabel
// stay good while a test adds more.
class CGuideTestTemplates final : public CDataTemplate {
public:
    std::map<uint32_t, GuideTemplate> m_Guides;
    std::map<int32_t, GuideLabel> m_Labels;
    const GuideTemplate* GetGuideTemplate(uint32_t id) const override
    {
        auto it = m_Guides.find(id);
        return it == m_Guides.end() ? nullptr : &it->second;
    }
    const GuideLabel* GetGuideLabel(int32_t id) const override
    {
        auto it = m_Labels.find(id);
        return it == m_Labels.end() ? nullptr : &it->second;
    }
};

// Gives LoadWorld a dialog without behaviour to fill from the target layout, for labels that point
// at a window or depend on one being shown.
class CGuideTestTargetDialog final : public CHUDDialog {
public:
    CGuideTestTargetDialog() : CHUDDialog(nullptr, -1, HUD_RECT()) {}
};

// Puts the test's data table, spec and player around the guide system. The fixture's AddGuide,
// AddLabel and ListGuide just fill records; the guide system learns of them through a notification
// or a call on m_pGuides.
class GuideSystemTest : public WorldWindowTest {
protected:
    void SetUp() override
    {
        WorldWindowTest::SetUp();
        for (const char* layout : {"DlgGuideLabel.xml", "DlgPicGuide.xml"})
            m_pBed->WriteFile(std::string("HUD/") + layout, logintest::ReadSourceFile(layout));
        m_pSavedData = g_pDataTemplate;
        g_pDataTemplate = &m_Data;
        g_pGuideManage = &m_Spec;
        m_Objects.m_bHasPlayer = true;
        m_Objects.m_Player = logintest::MakeChar(7, "Own", 1, 30);
        m_pGuides = CGuideSystem::GetInstance();
        m_pGuides->Init();
        m_pGuides->SetEnabled(1);
        // Clears the labels and the once-a-login mark an earlier test may have left, so the next
        // guide list counts as the first.
        Notify(INLMSG_S2C_PLAYER_LOGOUT);
    }
    void TearDown() override
    {
        // The reset runs while the spec and data pointers still lead to this fixture's members;
        // both are replaced below.
        Notify(INLMSG_S2C_PLAYER_LOGOUT);
        m_pGuides->ClearLabels();
        m_pGuides->SetEnabled(0);
        g_pGuideManage = nullptr;
        g_pDataTemplate = m_pSavedData;
        WorldWindowTest::TearDown();
    }

    void AddGuide(uint32_t id, int32_t type, int32_t trigger, int32_t firstLabel)
    {
        GuideTemplate& guide = m_Data.m_Guides[id];
        guide.nGuideId = id;
        guide.iType = type;
        guide.iTriggerType = trigger;
        guide.iLabelGuideID = firstLabel;
    }
    GuideLabel& AddLabel(int32_t id, int32_t link = 0, int32_t prompt = 1)
    {
        // The defaults make a pointing label at the end of its chain: prompt type 1, link 0. The
        // caller sets finish and condition fields through the returned reference.
        GuideLabel& label = m_Data.m_Labels[id];
        label.iLabelGuideID = id;
        label.iLinkGuideID = link;
        label.iPromptType = prompt;
        std::strcpy(label.szGuideDesc, "<Paragraph><String>Go</String></Paragraph>");
        return label;
    }
    void ListGuide(uint32_t id)
    {
        GuideEntry entry;
        entry.nGuideId = id;
        m_Spec.m_Guides.push_back(entry);
    }
    void NotifyU32(uint32_t eventId, uint32_t value)
    {
        Notify(eventId, [value](IMessageWriter& w) { w.WriteBits(value, 32); });
    }
    // The label ids of the windows on the popup screen, in id order.
    std::vector<int32_t> Windows() const
    {
        std::vector<int32_t> ids;
        if (CHUDScreen* popup = m_pGuides->GetPopupScreen())
            for (CHUDWindow* window : popup->GetTopWindows()) {
                // Visibility is not looked at: a hidden label still counts while its window is on
                // the screen. Windows of other types are skipped.
                if (auto* label = dynamic_cast<DlgGuideLabel*>(window))
                    ids.push_back(label->GetLabelId());
                else if (auto* picture = dynamic_cast<DlgPicGuide*>(window))
                    ids.push_back(picture->GetLabelId());
            }
        std::sort(ids.begin(), ids.end());
        return ids;
    }
    template <typename T>
    T* Window(int32_t labelId) const
    {
        // Needs an existing popup screen, so call it after an Update has shown a label.
        for (CHUDWindow* window : m_pGuides->GetPopupScreen()->GetTopWindows())
            if (auto* found = dynamic_cast<T*>(window); found && found->GetLabelId() == labelId)
                return found;
        return nullptr;
    }
    std::vector<guidetest::CGuideActionRecorder::Action> TakeActions()
    {
        std::vector<guidetest::CGuideActionRecorder::Action> actions = m_Spec.m_Actions;
        m_Spec.m_Actions.clear();
        return actions;
    }

    CGuideTestTemplates m_Data;
    CDataTemplate* m_pSavedData = nullptr;
    guidetest::CGuideActionRecorder m_Spec;
    CGuideSystem* m_pGuides = nullptr;
};

using Action = guidetest::CGuideActionRecorder::Action;

// Of the five ids listed first, 1 alone passes: 2 has trigger 40, 3 is of kind 2, 5 leads to a
// prompt type without a window and 99 has no template. Guide 4 would pass but is not listed yet.
TEST_F(GuideSystemTest, TheGuideListLabelsStepGuidesWithoutTrigger40OnceALogin)
{
    AddGuide(1, 3, 0, 101);
    AddGuide(2, 3, 40, 102);
    AddGuide(3, 2, 0, 103);
    AddGuide(4, 3, 0, 104);
    for (int32_t id : {101, 102, 103, 104})
        AddLabel(id);
    AddLabel(105, 0, 3); // a prompt type that shows nothing
    AddGuide(5, 3, 0, 105);
    for (uint32_t id : {1u, 2u, 3u, 5u, 99u})
        ListGuide(id);
    Notify(INLMSG_S2C_GUIDE_UPDATE_FINISH);
    EXPECT_EQ(m_pGuides->GetPendingCount(), 1u);
    m_pGuides->Update();
    EXPECT_EQ(m_pGuides->GetActiveCount(), 1u);
    EXPECT_EQ(Windows(), std::vector<int32_t>{101});
    // Once a login: a second list adds nothing, a single guide does.
    ListGuide(4);
    Notify(INLMSG_S2C_GUIDE_UPDATE_FINISH);
    m_pGuides->Update();
    // Guide 4 is in the spec's list by now, yet a second list within the login is ignored.
    EXPECT_EQ(Windows(), std::vector<int32_t>{101});
    NotifyU32(INLMSG_S2C_GUIDE_ADD, 4);
    NotifyU32(INLMSG_S2C_GUIDE_ADD, 4); // not twice
    m_pGuides->Update();
    EXPECT_EQ(Windows(), (std::vector<int32_t>{101, 104}));
    // A logout resets; the next list labels again.
    Notify(INLMSG_S2C_PLAYER_LOGOUT);
    EXPECT_TRUE(Windows().empty());
    EXPECT_EQ(m_pGuides->GetActiveCount(), 0u);
    // The spec's entries survive the logout, so this list covers guide 4 as well and both labels
    // come back.
    Notify(INLMSG_S2C_GUIDE_UPDATE_FINISH);
    m_pGuides->Update();
    EXPECT_EQ(Windows(), (std::vector<int32_t>{101, 104}));
    // A short message adds nothing.
    Notify(INLMSG_S2C_GUIDE_ADD);
    EXPECT_EQ(m_pGuides->GetPendingCount(), 0u);
}

// Label 101 waits in its A slot for event 82 with value 5, then links to 102, which waits in its B
// slot for the same event with value 6. Either slot can finish a label.
TEST_F(GuideSystemTest, AChainGoesOnAndItsEndRequestsAction1)
{
    AddGuide(1, 3, 0, 101);
    AddLabel(101, 102).iFinishTypeA = 82;
    m_Data.m_Labels[101].iFinishAParam = 5;
    AddLabel(102).iFinishTypeB = 82;
    m_Data.m_Labels[102].iFinishBParam = 6;
    NotifyU32(INLMSG_S2C_GUIDE_ADD, 1);
    m_pGuides->Update();
    // Value 4 is not the 5 that 101 waits for, so nothing matches; the next call matches and
    // returns 1.
    EXPECT_EQ(m_pGuides->FireEvent(82, 4, nullptr), 0);
    EXPECT_EQ(m_pGuides->FireEvent(82, 5, nullptr), 1);
    // The match is acted on here: 102 appears, and no action is requested because the chain has
    // not ended.
    m_pGuides->Update();
    // The finished pointing label stays, off screen, until the reset.
    EXPECT_EQ(Windows(), (std::vector<int32_t>{101, 102}));
    // No label 999 exists, so equal y values mean that 101 is now placed like a label without a
    // target.
    EXPECT_EQ(m_pGuides->GetTargetOfLabel(101).y, m_pGuides->GetTargetOfLabel(999).y);
    EXPECT_TRUE(TakeActions().empty());
    // A label already pending or active is not added twice.
    m_pGuides->AddLabel(1, &m_Data.m_Labels[102]);
    m_pGuides->Update();
    m_pGuides->AddLabel(1, &m_Data.m_Labels[102]);
    EXPECT_EQ(m_pGuides->GetPendingCount(), 0u);
    EXPECT_EQ(m_pGuides->GetActiveCount(), 1u);
    m_pGuides->FireEvent(82, 6, nullptr);
    m_pGuides->Update();
    EXPECT_EQ(TakeActions(), (std::vector<Action>{{1, 1, 0}}));
    EXPECT_EQ(m_pGuides->GetActiveCount(), 0u);
}

// Label 201 gets no finish condition, so the button is what ends the step. The window hides at
// once, before the Update that drops it.
TEST_F(GuideSystemTest, TheCloseButtonEndsTheStepLikeDoingIt)
{
    AddGuide(2, 3, 0, 201);
    AddLabel(201);
    NotifyU32(INLMSG_S2C_GUIDE_ADD, 2);
    m_pGuides->Update();
    DlgGuideLabel* window = Window<DlgGuideLabel>(201);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->IsVisible());
    window->GetCloseButton()->RaisePlainEvent(107);
    EXPECT_FALSE(window->IsVisible());
    m_pGuides->Update();
    EXPECT_EQ(TakeActions(), (std::vector<Action>{{2, 1, 0}}));
    // Dropped: its window goes at once.
    EXPECT_TRUE(Windows().empty());
}

// The list "A,b" holds two keys, matched in either case; the comma separates and is no key, and
// neither is 0. No Update runs between the calls, so the label stays in place and can match
// several times.
TEST_F(GuideSystemTest, AKeyListMatchesTheFirstCharactersWithoutRegardToCase)
{
    AddLabel(301).iFinishTypeA = 21;
    std::strcpy(m_Data.m_Labels[301].szFinishAParam, "A,b");
    m_pGuides->AddLabel(1, &m_Data.m_Labels[301]);
    m_pGuides->Update();
    const struct {
        int32_t typed;
        int32_t matches;
    } cases[] = {{'a', 1}, {'B', 1}, {'A', 1}, {'b', 1}, {'c', 0}, {',', 0}, {0, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(m_pGuides->FireEvent(21, c.typed, nullptr), c.matches) << char(c.typed);
}

TEST_F(GuideSystemTest, ScriptLabelsUseTheirIdPlus20000)
{
    AddLabel(401);
    AddLabel(402);
    NotifyU32(INLMSG_ADD_GUIDE_LABEL, 401);
    NotifyU32(INLMSG_ADD_GUIDE_LABEL, 402);
    NotifyU32(INLMSG_ADD_GUIDE_LABEL, 499); // no record
    m_pGuides->Update();
    EXPECT_EQ(Windows(), (std::vector<int32_t>{401, 402}));
    // 357 removes the label shown under that id.
    NotifyU32(INLMSG_REMOVE_GUIDE_LABEL, 402);
    EXPECT_EQ(Windows(), std::vector<int32_t>{401});
    m_pGuides->MarkLabelClosed(401);
    m_pGuides->Update();
    // 401 + 20000 = 20401. Label 402 was removed, not ended, and so has requested nothing.
    EXPECT_EQ(TakeActions(), (std::vector<Action>{{20401, 1, 0}}));
}

TEST_F(GuideSystemTest, ReachingTheLevelDropsALabel)
{
    AddGuide(5, 3, 0, 501);
    AddLabel(501).iFinishTypeC = 64;
    // This 64 is the level to reach, the 64 above is the finish type; the two are separate values.
    m_Data.m_Labels[501].iFinishCParam = 64;
    NotifyU32(INLMSG_S2C_GUIDE_ADD, 5);
    m_pGuides->Update();
    // One below the goal, 63 keeps the label. Word 34 of the player holds the level, and no event
    // is fired, so Update itself must look at it.
    m_Objects.m_Player.SetWordAt(34, 63);
    m_pGuides->Update();
    EXPECT_EQ(Windows(), std::vector<int32_t>{501});
    EXPECT_TRUE(TakeActions().empty());
    m_Objects.m_Player.SetWordAt(34, 64);
    m_pGuides->Update();
    EXPECT_TRUE(Windows().empty());
    EXPECT_EQ(TakeActions(), (std::vector<Action>{{5, 1, 0}}));
}

// Both labels depend on the target dialog being shown and differ in param 2 alone: 601 has 0 and
// is hidden but kept, 602 has 1 and ends.
TEST_F(GuideSystemTest, TheDisplayConditionShowsHidesOrEndsALabel)
{
    m_pBed->WriteFile("HUD/DlgGuideTarget.xml", kGuideTestTargetLayout);
    CHUDDialog* target = LoadWorld<CGuideTestTargetDialog>("DlgGuideTarget.xml");
    ASSERT_NE(target, nullptr);
    target->Show(true);
    for (int32_t id : {601, 602}) {
        GuideLabel& label = AddLabel(id);
        label.iConditionType = 1;
        label.iConditionParam1 = 1;
        label.iConditionParam2 = id == 602 ? 1 : 0;
        std::strcpy(label.szCondition, "DlgGuideTarget");
        m_pGuides->AddLabel(id, &label);
    }
    m_pGuides->Update();
    EXPECT_TRUE(Window<DlgGuideLabel>(601)->IsVisible());
    EXPECT_TRUE(Window<DlgGuideLabel>(602)->IsVisible());
    target->Show(false);
    m_pGuides->Update();
    EXPECT_FALSE(Window<DlgGuideLabel>(601)->IsVisible());
    // With param 2 set the label ends instead.
    EXPECT_EQ(TakeActions(), (std::vector<Action>{{602, 1, 0}}));
    // Label 601 is hidden but still active, which lets it come back below without being added
    // again.
    EXPECT_EQ(m_pGuides->GetActiveCount(), 1u);

    // Disabled, labels stay hidden and a request to show is refused.
    target->Show(true);
    m_pGuides->Update();
    EXPECT_TRUE(Window<DlgGuideLabel>(601)->IsVisible());
    // Hides the window in the call itself; neither a direct Show nor an Update may bring it back
    // while disabled.
    m_pGuides->SetEnabled(0);
    EXPECT_FALSE(Window<DlgGuideLabel>(601)->IsVisible());
    Window<DlgGuideLabel>(601)->Show(true);
    EXPECT_FALSE(Window<DlgGuideLabel>(601)->IsVisible());
    m_pGuides->Update();
    EXPECT_FALSE(Window<DlgGuideLabel>(601)->IsVisible());
    m_pGuides->SetEnabled(1);
    m_pGuides->Update();
    EXPECT_TRUE(Window<DlgGuideLabel>(601)->IsVisible());
}

TEST_F(GuideSystemTest, APictureGuideFadesOutAndReportsItself)
{
    // Alpha falls in a straight line from 255 to 0 over 1.6 seconds and is cut to a whole number:
    // at 0.5 s, 255 * (1 - 0.5 / 1.6) = 175.3 gives 175. Later times stay at 0 and do not go
    // negative.
    const struct {
        float seconds;
        int alpha;
    } fades[] = {{0.0f, 255}, {0.5f, 175}, {0.8f, 127}, {1.59f, 1}, {1.6f, 0}, {5.0f, 0}, {11.0f, 0}};
    for (const auto& f : fades)
        EXPECT_EQ(DlgPicGuide::FadeAlpha(f.seconds), f.alpha) << f.seconds;

    AddLabel(701, 0, 2).iFinishTypeA = 91;
    m_pGuides->AddLabel(7, &m_Data.m_Labels[701]);
    m_pGuides->Update();
    DlgPicGuide* window = Window<DlgPicGuide>(701);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->IsVisible());
    Notify(INLMSG_ITEM_STAR_LEVEL_CHANGE, [](IMessageWriter& w) { w.WriteBits(0, 32); });
    m_pGuides->Update();
    // The action does not wait for the fade: it is already requested while the window is still up.
    EXPECT_EQ(TakeActions(), (std::vector<Action>{{7, 1, 0}}));
    EXPECT_TRUE(window->IsFading());
    const HUD_SIZE size = GetHUDSystem()->GetScreenSize();
    CHUDRenderMessage message(HUD_POSITION(0, 0), HUD_RECT(0, 0, size.width, size.height), 0);
    // Half of the 1.6 seconds, so the window is still visible when Render reads the clock.
    m_pBed->AdvanceClock(800);
    window->Render(&message);
    EXPECT_TRUE(window->IsVisible());
    // Now 1700 ms in total, past the end. Counted from the first Render it would be 900 and still
    // visible, so the fade must start at the Update above.
    m_pBed->AdvanceClock(900);
    window->Render(&message);
    EXPECT_FALSE(window->IsVisible());
    EXPECT_FALSE(window->IsFading());
    EXPECT_EQ(Windows(), std::vector<int32_t>{701});
    // This Update takes the faded window off the screen, so the window pointer is not to be used
    // after it.
    m_pGuides->Update();
    EXPECT_TRUE(Windows().empty());
}

TEST_F(GuideSystemTest, TheLabelWindowsAreBuiltFromTheirLayoutsAndFailedByAMissingControl)
{
    // These dialogs are put on no screen, so the test owns and deletes them, also after a failed
    // load.
    auto* label = new DlgGuideLabel();
    EXPECT_EQ(GetFactoryMgr()->LoadDialogLayout(label, "DlgGuideLabel.xml"), 1);
    ASSERT_NE(label->GetCheckBox(), nullptr);
    ASSERT_NE(label->GetIconPicture(), nullptr);
    for (int32_t i = 0; i < CAnchoredPopup::kPlacements; ++i)
        EXPECT_EQ(label->m_Arrows[size_t(i)]->IsVisible(), i == label->GetPlacement()) << i;
    delete label;
    auto* picture = new DlgPicGuide();
    EXPECT_EQ(GetFactoryMgr()->LoadDialogLayout(picture, "DlgPicGuide.xml"), 1);
    EXPECT_NE(picture->GetPicture(), nullptr);
    EXPECT_NE(picture->GetText(), nullptr);
    delete picture;

    // The second text is what the console line must name. Array members appear with a literal [i],
    // not the index, so Pic03 expects m_pPointPics[i].
    const struct {
        const char* control;
        const char* member;
    } labelControls[] = {
        {"DlgGuideLabel_PicPointPic03", "m_pPointPics[i]"}, {"DlgGuideLabel_PicPointBnk07", "m_pPointBnks[i]"},
        {"DlgGuideLabel_PicContentRLb", "m_pContentRLb"},    {"DlgLabelGuide_FrmContentBGPic", "m_pFramContentBGPic"},
        {"DlgGuideLabel_BtnClose", "m_pCloseBtn"},           {"DlgGuideLabel_PicInsert", "m_pPicInsert"},
        {"DlgGuideLabel_Chk", "m_pChk"},
    };
    for (const auto& c : labelControls) {
        SCOPED_TRACE(c.control);
        m_pBed->WriteFile("HUD/Broken.xml", LayoutWithout("DlgGuideLabel.xml", c.control));
        // Without this, a line left from an earlier round could satisfy the check below.
        m_pBed->Engine().ClearConsoleLines();
        auto* broken = new DlgGuideLabel();
        EXPECT_EQ(GetFactoryMgr()->LoadDialogLayout(broken, "Broken.xml"), 0);
        EXPECT_TRUE(ConsoleHas(std::string("Load Control Failed ") + c.member));
        delete broken;
    }
    // The picture guide refuses an incomplete layout too, but writes no such console line.
    for (const char* control : {"DlgGuideLabel_BtnClose", "DlgPicGuide_GuidePic", "DlgPicGuide_GuideRbl"}) {
        SCOPED_TRACE(control);
        m_pBed->WriteFile("HUD/Broken.xml", LayoutWithout("DlgPicGuide.xml", control));
        m_pBed->Engine().ClearConsoleLines();
        auto* broken = new DlgPicGuide();
        EXPECT_EQ(GetFactoryMgr()->LoadDialogLayout(broken, "Broken.xml"), 0);
        EXPECT_FALSE(ConsoleHas("Load Control Failed"));
        delete broken;
    }
}

TEST_F(GuideSystemTest, APointingLabelFollowsItsTargetAndTheTestLabelStays)
{
    m_pBed->WriteFile("HUD/DlgGuideTarget.xml", kGuideTestTargetLayout);
    CHUDDialog* target = LoadWorld<CGuideTestTargetDialog>("DlgGuideTarget.xml");
    ASSERT_NE(target, nullptr);
    target->Show(true);
    GuideLabel& record = AddLabel(801);
    record.iPointPosType = 1;
    std::strcpy(record.szPointPos, "&DlgGuideTarget&DlgGuideTarget_Btn");
    m_pGuides->AddLabel(8, &record);
    m_pGuides->Update();
    DlgGuideLabel* window = Window<DlgGuideLabel>(801);
    ASSERT_NE(window, nullptr);
    // The button's centre: (300 + 20 + 20, 200 + 30 + 10).
    EXPECT_EQ(window->GetAnchor().x, 340);
    EXPECT_EQ(window->GetAnchor().y, 240);
    const HUD_SIZE size = GetHUDSystem()->GetScreenSize();
    CHUDRenderMessage message(HUD_POSITION(0, 0), HUD_RECT(0, 0, size.width, size.height), 0);
    // The new centre is 10 + 20 + 20 = 50 across and 10 + 30 + 10 = 50 down; Render works the
    // anchor out again from the target's present place.
    target->SetPos(HUD_POSITION(10, 10));
    window->Render(&message);
    EXPECT_EQ(window->GetAnchor().x, 50);
    EXPECT_EQ(window->GetAnchor().y, 50);
    // Top left: direction 0.
    EXPECT_EQ(window->GetPlacement(), 0);

    // The console's label, through the guide service: placed once, in no map.
    BindGuideSystem();
    const size_t active = m_pGuides->GetActiveCount();
    GetGuideSystemService()->ShowTestLabel(801);
    UnbindGuideSystem();
    EXPECT_EQ(m_pGuides->GetActiveCount(), active);
    // The test label's window goes by id 0, not by the 801 of the record it shows.
    DlgGuideLabel* test = Window<DlgGuideLabel>(0);
    ASSERT_NE(test, nullptr);
    EXPECT_TRUE(test->IsVisible());
    EXPECT_EQ(test->GetAnchor().x, 50);
    // The button's centre is now (240, 240), but the test label keeps the 50 it got when it was
    // placed, as its Render does not follow the target.
    target->SetPos(HUD_POSITION(200, 200));
    test->Render(&message);
    EXPECT_EQ(test->GetAnchor().x, 50);
}

TEST_F(GuideSystemTest, ThePopupScreenTakesTheMouseOverALabel)
{
    GuideLabel& record = AddLabel(901);
    record.iPointPosType = 1;
    std::strcpy(record.szPointPos, "&DlgNowhere");
    m_pGuides->AddLabel(9, &record);
    m_pGuides->Update();
    DlgGuideLabel* window = Window<DlgGuideLabel>(901);
    ASSERT_NE(window, nullptr);
    window->SetPos(HUD_POSITION(100, 100));
    // (150, 150) lies on the window placed at (100, 100), and (900, 700) lies off it; a nonzero
    // result means the popup screen took the mouse.
    EXPECT_NE(m_pGuides->GuidePopupMouseMove(150, 150), 0);
    EXPECT_EQ(m_pGuides->GuidePopupMouseMove(900, 700), 0);
    // Takes the popup screen away as well, so a press at the point that hit before must return 0
    // without a screen to ask.
    m_pGuides->ClearLabels();
    EXPECT_EQ(m_pGuides->GuidePopupLButtonDown(150, 150), 0);
    EXPECT_EQ(m_pGuides->GetPopupScreen(), nullptr);
}

} // namespace
