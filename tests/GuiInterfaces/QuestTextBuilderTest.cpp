// The quest texts byte for byte: the conversation page with its awards and
// its notification, the search and information pages, the tracker entries,
// the quit lists of the guide, the edge cases of goals, awards and quest
// variables, and the tooltip of one goal.
#include "MissionTestSupport.h"

#include <string>
#include <vector>

#include "HUDRes.h"
#include "HUDRichLabel.h"
#include "HUDRichTips.h"
#include "InlMsg.h"
#include "ObjectBankMgr.h"
#include "QuestGoalTips.h"
#include "QuestTextBuilder.h"
#include "TipLineTestSupport.h"

namespace {

using questtest::MissionTest;

// Compares the markup of the quest text writers with strings put together by small helpers that
// spell out the same elements. Each test fills quest, title, item or guide records, calls a writer
// with an output string and checks the whole text or a fragment of it. Quest 1203 is set up for
// every QuestTextBuilderTest and changed in place by some. The player's name holds angle brackets,
// so expected texts carry it escaped. Messages are counted from the last ClearSent, which
// therefore has to come before the call under test.
const std::string kQuestTextDoc = "<?xml version=\"1.0\" encoding=\"utf-8\" ?><Content>";

// A String element as the page carries it.
std::string QuestTextString(const std::string& text, uint32_t colour, int32_t font)
{
    // Only the opening tag goes through the fixed buffer, at about 55 characters at the longest;
    // the text is appended as a string and may have any length. It is not escaped here, so callers
    // pass it as the page should carry it.
    char head[96];
    std::snprintf(head, sizeof(head), "<String color = \"0x%08x\" fontstyle= \"%d\">", colour, font);
    return head + text + "</String>";
}

// Blanks are an attribute of an element without text, so a count of 4 gives blankchar="4" and not
// four spaces.
std::string QuestTextBlank(uint32_t colour, int32_t font, int count)
{
    char head[112];
    std::snprintf(head, sizeof(head), "<String color = \"0x%08x\" fontstyle= \"%d\" blankchar=\"%d\">", colour,
                  font, count);
    return std::string(head) + "</String>";
}

std::string QuestTextPara(const std::string& body) { return "<Paragraph>" + body + "</Paragraph>"; }

// The test's colour of a quest style.
constexpr uint32_t QuestTextStyle(int32_t id) { return 0xFF000000u | uint32_t(id); }

// Quest 1203 has variables in both its name and its description, and one award of several kinds,
// so a single page shows the order in which the awards are written. Title 9 has its own record
// because the page takes the title's name and colour from there.
class QuestTextBuilderTest : public MissionTest {
protected:
    void SetUp() override
    {
        MissionTest::SetUp();
        QuestData& quest = m_Quests.AddQuest(1203, "Find #name#");
        questtest::SetText(quest.szDesc, "<Paragraph><String color = \"0xffffffff\" fontstyle= \"10000\">Hello "
                                         "#name#, level #level# #sex#</String></Paragraph>");
        questtest::SetText(quest.szComplete, "<Paragraph>Thanks</Paragraph>");
        quest.nRewardItemId1 = 501;
        quest.iRewardItemCount1 = 2;
        // The choice item sits in the second place and leaves the first empty. Its icon is
        // expected with id 12, while the fixed item in place 1 has id 1.
        quest.nRewardChoiceItemId2 = 602;
        quest.iRewardChoiceItemCount2 = 1;
        quest.iRewardExp = 500;
        // A negative value, to show that the sin line is written with its sign and not dropped.
        quest.iRewardSin = -2;
        quest.iRewardTitle = 9;
        quest.iRewardGuildBoom = 3;
        m_Quests.AddTitle(9, "Brave", 0xFF00FF00);
        ClearSent();
    }
};

TEST_F(QuestTextBuilderTest, TheConversationPageIsWrittenAndAnnounced)
{
    std::string page;
    // With false the page is the offer: it carries the description and announces the accept event.
    // With true, further down, it carries the completion text and announces the complete event.
    WriteTalkQuestPage(page, 1203, false);
    const uint32_t label = QuestTextStyle(1104);
    // Compared whole, so the order of the paragraphs counts too. The title takes its colour from
    // its record, 0xFF00FF00, while the label before it keeps the label style. Experience is led
    // by an image in place of a word.
    const std::string expected =
        kQuestTextDoc + QuestTextPara(QuestTextString("Find A&lt;b&gt;", QuestTextStyle(1100), 1000)) +
        "<Paragraph><String color = \"0xffffffff\" fontstyle= \"10000\">Hello A&lt;b&gt;, level 33 "
        "heroine</String></Paragraph>" +
        QuestTextPara(QuestTextString("Rewards", QuestTextStyle(1101), 1001)) +
        QuestTextPara(QuestTextBlank(label, 1004, 1) + QuestTextString("Items:", label, 1004)) +
        QuestTextPara(QuestTextBlank(label, 1004, 1) + "<Icon id=\"1\" type=\"0\" item=\"501\" sum=\"2\"></Icon>") +
        QuestTextPara(QuestTextString("Choose one of:", QuestTextStyle(1101), 1001)) +
        QuestTextPara(QuestTextBlank(label, 1004, 1) + "<Icon id=\"12\" type=\"1\" item=\"602\" sum=\"1\"></Icon>") +
        QuestTextPara("<Image id=\"1000488\" width=\"-1\" height=\"-1\"></Image>" +
                      QuestTextString(" : 500", QuestTextStyle(1244), 1004)) +
        QuestTextPara(QuestTextString(" Sin:-2", label, 1004)) +
        QuestTextPara(QuestTextString(" Title:", label, 1004) + QuestTextString("Brave", 0xFF00FF00, 1004)) +
        QuestTextPara(QuestTextString(" Guild prosperity:3", label, 1004)) + "</Content>";
    EXPECT_EQ(page, expected);

    // The page tells the client itself which button to offer.
    auto notices = Sent(EMessageRoute::ToClient, 7);
    // Asserted, because the lines below index the first message and an empty list would be read
    // out of bounds.
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].GetEventId(), uint32_t(INLMSG_C2C_QUEST_ACCEPT));
    // Fields are read in order, so the two leading words have to be consumed before the quest id
    // comes up.
    logintest::CFields fields(notices[0]);
    fields.U32();
    fields.U32();
    EXPECT_EQ(fields.U32(), 1203u);
    EXPECT_EQ(notices[0].m_Flags, 1u);

    // Without this the accept message would still be in the list and the count of one below would
    // fail.
    ClearSent();
    std::string summary;
    WriteTalkQuestPage(summary, 1203, true);
    EXPECT_NE(summary.find("<Paragraph>Thanks</Paragraph>"), std::string::npos);
    notices = Sent(EMessageRoute::ToClient, 7);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].GetEventId(), uint32_t(INLMSG_C2C_QUEST_COMPLETE));

    // An unknown quest writes and announces nothing.
    ClearSent();
    // Quest 999 was never added.
    std::string none;
    WriteTalkQuestPage(none, 999, false);
    EXPECT_TRUE(none.empty());
    EXPECT_TRUE(Sent(EMessageRoute::ToClient, 7).empty());
}

TEST_F(QuestTextBuilderTest, TheSearchAndInformationPages)
{
    // A reference to the stored record, so later changes to the category reach the writers without
    // adding the quest again.
    QuestData& quest = m_Quests.m_Quests[1203];
    quest.iCategory = 1;
    quest.iLevel = 12;
    quest.iAcceptQuestPathId = 44;
    questtest::SetText(quest.szAcceptNpc, "Elder");
    // The goal is counted, with 5 wanted. No entry exists for the search page to take a count
    // from, so it shows (0/5).
    quest.iCheckType1 = 2;
    quest.iCheckCount1 = 5;
    questtest::SetText(quest.szCheckDesc1, "Wolves");
    std::string search;
    WriteQuestSearchText(search, quest);
    const uint32_t high = QuestTextStyle(1101);
    EXPECT_EQ(search.substr(0, kQuestTextDoc.size()), kQuestTextDoc);
    EXPECT_NE(search.find(QuestTextPara(QuestTextString("Type: ", high, 1001) + QuestTextString("Side quest", high, 1001))),
              std::string::npos);
    // The link's id is the accept path, 44, and its text is the name of the giver.
    EXPECT_NE(search.find(QuestTextPara(QuestTextString("Given by: ", high, 1001) +
                                        "<Link rdat=0 id=\"44\" color=\"0xff8080ff\" fontstyle=\"1001\" "
                                        "customdata=\"1\">Elder</Link>")),
              std::string::npos);
    EXPECT_NE(search.find(QuestTextPara(QuestTextString("Level: ", high, 1001) + QuestTextString("12", high, 1001))),
              std::string::npos);
    // The goals of a quest not accepted yet, after the condition heading.
    EXPECT_NE(search.find(QuestTextPara(QuestTextString("Goals", high, 1001)) +
                          QuestTextPara(QuestTextString(" Wolves(0/5)", QuestTextStyle(1109), 1003)) + "</Content>"),
              std::string::npos);

    // The events' category has no title of its own on the search page.
    quest.iCategory = 6;
    // A fresh string, so the missing title cannot be confused with text from the first page.
    std::string events;
    WriteQuestSearchText(events, quest);
    EXPECT_NE(events.find(QuestTextString("Type: ", high, 1001)), std::string::npos);
    EXPECT_EQ(events.find("Event quest"), std::string::npos);
    // Put back, since the information page below uses the same record.
    quest.iCategory = 1;

    // The information page of an accepted circle quest shows its round and
    // the circle awards instead of the quest's.
    CircleQuestData& circle = m_Quests.m_Circles[77];
    std::memset(static_cast<void*>(&circle), 0, sizeof(circle));
    circle.iRewardClanBoom = 4;
    // The goal has count 3 and state 1. The line reads (3/5) and still ends in [done], so the mark
    // follows the state and not the count reaching 5.
    QuestEntry entry = questtest::MakeQuestEntry(&quest, 0, {{3, 1}});
    // Circle id 77 leads to the record filled above, whose clan award of 4 is expected on the
    // page.
    entry.nCircleQuestId = 77;
    entry.nCircleRound = 4;
    std::string info;
    WriteQuestInfoText(info, &entry);
    EXPECT_NE(info.find(QuestTextPara(QuestTextString("[Round 4]", QuestTextStyle(1111), 1027) +
                                      QuestTextString("Find A&lt;b&gt;", QuestTextStyle(1100), 1000))),
              std::string::npos);
    EXPECT_NE(info.find(QuestTextPara(QuestTextString(" Wolves(3/5)", QuestTextStyle(1110), 1003) + "[done]")),
              std::string::npos);
    EXPECT_NE(info.find(" Clan prosperity:4"), std::string::npos);
    // The quest still awards title 9, so its absence shows that the quest's own awards were left
    // out.
    EXPECT_EQ(info.find("Brave"), std::string::npos);
    // A null entry leaves the text empty.
    std::string missing;
    WriteQuestInfoText(missing, nullptr);
    EXPECT_TRUE(missing.empty());
}

TEST_F(QuestTextBuilderTest, EdgeCases)
{
    // Every call starts from an empty string, so the result holds the awards of that call alone.
    const auto awards = [](const QuestData& q) {
        std::string out;
        WriteQuestAwards(out, q);
        return out;
    };
    QuestData& bare = m_Quests.AddQuest(1, "Bare");
    EXPECT_EQ(awards(bare), "");
    bare.iRewardGuildBoom = 0;
    bare.iRewardClanBoom = -1;
    // Clan boom is -1 here: the heading appears and no line follows it, whereas the cooperation
    // value of -3 further down does get its line.
    EXPECT_EQ(awards(bare), QuestTextPara(QuestTextString("Rewards", QuestTextStyle(1101), 1001)))
        << "a negative boom raises the heading but writes no line";
    bare.iRewardClanBoom = 0;
    bare.iRewardCooperate = -3;
    EXPECT_NE(awards(bare).find(" Cooperation:-3"), std::string::npos) << "other values are skipped only at 0";

    // A goal without text writes no log line, but its tracker entry stays.
    QuestData& goals = m_Quests.AddQuest(2, "Goals");
    // Logic 1 makes the goals sequential, which the checks on goal 3 below depend on.
    goals.iCheckLogic = 1;
    goals.iCheckType1 = 1;
    goals.iCheckPathId1 = 31;
    goals.iCheckType2 = 1;
    questtest::SetText(goals.szCheckDesc2, "Second");
    goals.iCheckType3 = 1;
    questtest::SetText(goals.szCheckDesc3, "Third");
    // Count and state of the three goals: the first done, the second running, the third done. Goal
    // 1 has no description, and goal 3 is held back by goal 2, so the log shows only "Second".
    QuestEntry entry = questtest::MakeQuestEntry(&goals, 0, {{0, 1}, {0, 0}, {0, 1}});
    std::string log;
    WriteQuestGoals(log, entry);
    EXPECT_EQ(log, QuestTextPara(QuestTextString(" Second", QuestTextStyle(1109), 1003)));
    std::vector<TrackTextEntry> track;
    AddTrackGoalEntries(entry, track);
    // Goal 1 keeps its entry despite having no text, and the waiting goal 3 gets none, which
    // leaves two. The first is keyed by its path id, 31.
    ASSERT_EQ(track.size(), 2u);
    EXPECT_EQ(track[0].nKey, 31u);
    EXPECT_NE(track[0].strText.find("customdata=\"0\"></Link>[done]"), std::string::npos);
    // With sequential goals, goal 3 waits for goal 2 (running or failed),
    // even when done itself.
    for (int32_t second : {0, 2}) {
        entry.stChecks[1].nGoalState = uint32_t(second);
        // Emptied before each call, so that not finding "Third" speaks for this state alone.
        log.clear();
        WriteQuestGoals(log, entry);
        EXPECT_EQ(log.find("Third"), std::string::npos) << second;
    }
    // Once goal 2 is done, goal 3 is no longer held back and its line appears.
    entry.stChecks[1].nGoalState = 1;
    log.clear();
    WriteQuestGoals(log, entry);
    EXPECT_NE(log.find("Third"), std::string::npos);

    // Quest variables.
    EXPECT_EQ(ExpandQuestText("no variables here"), "no variables here");
    // Neighbouring variables are replaced one by one, so level 33 written twice gives 3333.
    EXPECT_EQ(ExpandQuestText("#name# at #level##level#"), "A&lt;b&gt; at 3333");
    // The word index is the byte offset 84 divided by 4, that is word 21. Setting it to 1 turns
    // the earlier "heroine" into "hero".
    m_Objects.m_Player.SetWordAt(84 / 4, 1);
    EXPECT_EQ(ExpandQuestText("#sex#"), "hero");
    // Without character data every expanded text is gone, the structure
    // stays.
    m_Objects.m_bHasPlayer = false;
    EXPECT_EQ(ExpandQuestText("#name#"), "");
    std::string page;
    WriteTalkQuestPage(page, 1203, false);
    // The 23 characters after the document head are exactly an opening and a closing Paragraph
    // tag, so the title's paragraph is there but empty.
    EXPECT_EQ(page.substr(0, kQuestTextDoc.size() + 23), kQuestTextDoc + "<Paragraph></Paragraph>");
}

TEST_F(QuestTextBuilderTest, TrackerEntries)
{
    QuestData& circle = m_Quests.AddQuest(300, "Ring");
    circle.iCategory = 5;
    circle.iCompleteQuestPathId = 88;
    circle.isUseBee = 1;
    circle.nTeamIntentId = 1;
    circle.iCheckType1 = 2;
    circle.iCheckCount1 = 10;
    circle.iCheckPathId1 = 41;
    questtest::SetText(circle.szCheckDesc1, "Boars");
    // The entry's state is 1 and its single goal stands at count 10, state 1. That gives "(to hand
    // in)" on the title and [done] on the goal.
    QuestEntry entry = questtest::MakeQuestEntry(&circle, 1, {{10, 1}});
    entry.nCircleRound = 4;
    std::vector<TrackTextEntry> entries;
    AddTrackQuestEntries(entry, entries);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].nKey, 300u);
    // Quest id and path id both occur as element ids: 300 on the buttons of type 0 and 3, and 88,
    // the completion path, on the title's link and the button of type 1.
    EXPECT_EQ(entries[0].strText,
              kQuestTextDoc + "<Paragraph>" +
                  "<RadioBtn rdat=0 id=\"300\" type=\"0\" bgstyle=\"2290\" width=\"0\" height=\"0\" hint=\"\"></RadioBtn>"
                  "<Link rdat=0 id=\"88\" color=\"0xff000456\" fontstyle=\"1000\" customdata=\"300\">Ring[4/10](to "
                  "hand in)</Link>"
                  "<RadioBtn rdat=0 id=\"300\" type=\"3\" bgstyle=\"1000420\" width=\"17\" height=\"17\" "
                  "hint=\"IDS_TEAMFIND_QUEST_HINT\">IDS_CLOSE_PLAYER_LIST_QUEST</RadioBtn>"
                  "<RadioBtn rdat=0 id=\"88\" type=\"1\" bgstyle=\"1000412\" width=\"17\" height=\"17\" "
                  "hint=\"\"></RadioBtn></Paragraph></Content>");
    // A goal's entry is keyed by its path id, while its link joins quest and path as "300-41".
    // Being done, the goal has no button of type 1.
    EXPECT_EQ(entries[1].nKey, 41u);
    EXPECT_EQ(entries[1].strText,
              kQuestTextDoc + "<Paragraph>" + QuestTextBlank(QuestTextStyle(1110), 1003, 1) +
                  "<Link rdat=0 id=\"300-41\" color=\"0xff000456\" fontstyle=\"1003\" "
                  "customdata=\"0\">Boars(10/10)</Link>[done]</Paragraph></Content>");

    // The route: the first running goal with a place, else the hand-in.
    EXPECT_EQ(GetQuestRoutePathId(entry), 88);
    // Quest and goal are both set back to running, which moves the route from the hand-in at 88 to
    // the goal's own place at 41.
    entry.nState = 0;
    entry.stChecks[0].nGoalState = 0;
    EXPECT_EQ(GetQuestRoutePathId(entry), 41);
    // A running goal with a place offers the fly button.
    EXPECT_NE(MakeTrackGoalText(entry, 0).find("<RadioBtn rdat=0 id=\"41\" type=\"1\""), std::string::npos);
    // The quest has one goal, so index 1 gives an empty text.
    EXPECT_EQ(MakeTrackGoalText(entry, 1), "");

    // Goal progress: counts for counted goals, the changed flag for real
    // states.
    QuestEntry previous = entry;
    // Only the count differs, 9 before and 10 now, which is enough to be reported as progress.
    // Passing the same entry on both sides reports none.
    previous.stChecks[0].nCount = 9;
    EXPECT_TRUE(AnnounceGoalProgress(entry, reinterpret_cast<const uint8_t*>(&entry),
                                     reinterpret_cast<const uint8_t*>(&previous)));
    EXPECT_FALSE(AnnounceGoalProgress(entry, reinterpret_cast<const uint8_t*>(&entry),
                                      reinterpret_cast<const uint8_t*>(&entry)));
}

TEST_F(QuestTextBuilderTest, TheQuitListsOfTheGuide)
{
    GuideTemplate guide;
    // The record is cleared first, so that every reward not set below is 0 and stays out of the
    // lists.
    std::memset(static_cast<void*>(&guide), 0, sizeof(guide));
    questtest::SetText(guide.szTitle, "Daily");
    questtest::SetText(guide.szBrief, "See you");
    guide.iRewardExp = 70;
    guide.nRewardItemId2 = 502;
    guide.iRewardItemCount2 = 1;
    // The fourth reward has a picture but no item id. It shows up as an image in the common list
    // and is absent from the first.
    guide.iRewardItemPicture4 = 9004;
    // Reward 502 points to item 8002, whose name, "Potion", is what the common list prints beside
    // the icon of 502.
    m_Quests.AddReward(502, 8002);
    m_Quests.AddItem(8002, 12, "Potion");

    std::string first;
    // Experience and the item share the paragraph of the "Come back tomorrow" heading here, with
    // the item's icon before the experience. The common list has them the other way round.
    WriteFirstQuitAwards(first, guide);
    const uint32_t label = QuestTextStyle(1104);
    EXPECT_EQ(first, QuestTextPara(QuestTextString("See you", 0xFFFFE03D, 10000)) +
                         QuestTextPara(QuestTextString("Come back tomorrow for:", 0xFFE81320, 10000) +
                                       "<Icon id=\"2\" type=\"0\" item=\"502\" sum=\"1\"></Icon>" +
                                       QuestTextString(" Experience:70", label, 1004)));

    // Items 2 and 4 without item 1: the first item line closes the award
    // paragraph, the second stands alone.
    std::string common;
    WriteCommonQuitAwards(common, guide);
    const std::string blanks = QuestTextBlank(0xFFFFFFFF, 10000, 4);
    // Each run of blanks is one element of four. Item 2 has a run before its icon, between icon
    // and name, and after the name; item 4 has three runs and then its picture.
    EXPECT_EQ(common,
              QuestTextPara(QuestTextString("Daily" + std::string(35, ' ') + "Next reward", 0xFF38FF45, 1028)) +
                  QuestTextPara(QuestTextString(" Experience:70", label, 1004) + blanks +
                                "<Icon id=\"2\" type=\"0\" item=\"502\" sum=\"1\"></Icon>" + blanks +
                                QuestTextString("Potion", 0xFFFFFFFF, 10000) + blanks) +
                  QuestTextPara(blanks + blanks + blanks + "<Image id=\"9004\" width=\"-1\" height=\"-1\"></Image>"));
}

// The goal tips with a frame style of their own, to tell it from the default.
class QuestGoalTipsTest : public MissionTest {
protected:
    static constexpr int32_t kQuestGoalTipFrame = 1010;

    void WriteBootFiles() override
    {
        MissionTest::WriteBootFiles();
        // The style is appended after the base has written its files, since the sheet has to exist
        // by then.
        ASSERT_TRUE(m_pBed->AppendToSheet("HUD/SplitStyle.xml", HudFixtures::SplitStyle(kQuestGoalTipFrame, "HUD\\Textures\\frame.png", 4, 8)));
    }
};

TEST_F(QuestGoalTipsTest, AGoalTipShowsTheTitleAndTheGoalLine)
{
    QuestData& data = m_Quests.AddQuest(40, "Wolves");
    questtest::SetText(data.szCheckDesc1, "Hunt");
    data.iCheckCount1 = 10;
    questtest::SetText(data.szCheckDesc2, "Pelts");
    data.iCheckCount2 = 4;
    questtest::SetText(data.szCheckDesc3, "Chief");
    data.iCheckCount3 = 1;
    // The fourth goal has a description but is given kind 0 below, so the case for goal 3 shows
    // that text alone does not make a tip.
    questtest::SetText(data.szCheckDesc4, "Unused");
    // Goals {kind, -, count, state}: counted, counted and done, kind 1 (no
    // count shown) and failed, and a fourth without content.
    QuestEntry& quest = m_Missions.m_List.emplace_back(questtest::MakeQuestEntry(&data, 0));
    quest.stChecks[0] = {2, 0, 3, 0};
    quest.stChecks[1] = {3, 0, 4, 1};
    quest.stChecks[2] = {1, 0, 0, 2};
    quest.stChecks[3] = {0, 0, 0, 0};
    // Goals are indexed from 0. The expected style follows the state: 1109 running, 1110 done,
    // 1108 failed. Goal 2 is of kind 1 and shows no count although its record asks for 1.
    const struct {
        int32_t questId;
        int32_t goal;
        const char* line; // null: no tip
        int32_t style;
    } cases[] = {
        {40, 0, "Hunt(3/10)", 1109},
        {40, 1, "Pelts(4/4)[done]", 1110},
        {40, 2, "Chief[failed]", 1108},
        {40, 3, nullptr, 0}, // a goal without content
        {40, 6, nullptr, 0}, // the map's completion point
        {40, -1, nullptr, 0},
        {41, 0, nullptr, 0}, // not the player's quest
    };
    for (const auto& c : cases) {
        // Names the case in a failure message, as "40/2" for the failed goal.
        SCOPED_TRACE(std::to_string(c.questId) + "/" + std::to_string(c.goal));
        CHUDRichTips* tips = BuildQuestGoalTips(c.questId, c.goal);
        // Cases without a tip end here, before anything reads through the pointer.
        if (!c.line) {
            EXPECT_EQ(tips, nullptr);
            continue;
        }
        ASSERT_NE(tips, nullptr);
        // Nobody holds the tip when it is returned, so the test has to destroy it itself at the
        // end of each pass.
        EXPECT_EQ(tips->GetRefCount(), 0) << "handed out unheld";
        // Two lines are expected: the quest's title in its own style, then the goal line in the
        // style of its state.
        const std::vector<tiplines::TipLine> lines = tiplines::ReadTipLines(tips);
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_EQ(lines[0].text, "Wolves");
        EXPECT_EQ(lines[0].colour, QuestTextStyle(1100));
        EXPECT_EQ(lines[1].text, c.line);
        EXPECT_EQ(lines[1].colour, QuestTextStyle(c.style));
        ASSERT_NE(tips->GetLabel(), nullptr);
        EXPECT_EQ(tips->GetLabel()->GetRect().width, 200);
        ASSERT_NE(tips->GetFrame().GetStyle(), nullptr);
        // The id is the one added to the style sheet by this fixture, so a tip with the default
        // frame would fail here.
        EXPECT_EQ(tips->GetFrame().GetStyle()->id, kQuestGoalTipFrame);
        CObjectBankMgr::GetInstance()->DestroyTips(tips);
    }
    // A record without its quest data has nothing to show.
    quest.pQuestData = nullptr;
    // Goal 0 gave a tip in the loop above, so the null result comes from the cleared data pointer
    // alone.
    EXPECT_EQ(BuildQuestGoalTips(40, 0), nullptr);
}

} // namespace
