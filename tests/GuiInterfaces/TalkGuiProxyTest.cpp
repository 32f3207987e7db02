// The NPC conversation on its layout: the server's pages and close, quest
// pages with Accept and Complete, the choice reward (one fitting reward is
// chosen at once), the commands the window sends and the "close" it sends
// exactly once, and the pages handed to other windows.
#include "MissionTestSupport.h"

#include <algorithm>

#include "ClientInterfaces.h"
#include "DeepXml.h"
#include "HUDButton.h"
#include "HUDLabel.h"
#include "HUDRichLabel.h"
#include "PlayerStatus.h"
#include "RichTextMarkup.h"
#include "TalkGuiProxy.h"
#include "TalkNetHandler.h"
#include "iltclient.h"

namespace {

using questtest::MissionTest;

// The pages below spell this id out in their markup, so a change here must be made there as well.
constexpr uint32_t kTalkTestQuest = 1203;

// Page() plays the server, and TalkCommands() lists what the window sent back, in order. A test
// shows a page, presses a button or calls the window, and compares that list with the commands it
// expects.
class TalkGuiProxyTest : public MissionTest {
protected:
    void SetUp() override
    {
        MissionTest::SetUp();
        // The base set-up has to run first because it makes the bed, and the layout must be among
        // the bed's files before LoadWorld asks for it.
        m_pBed->WriteFile("HUD/DlgNPCconverse.xml", logintest::ReadSourceFile("DlgNPCconverse.xml"));
        // The HUD's post-initialisation registers the handler.
        ASSERT_TRUE(TalkNetHandler::Init());
        m_pTalk = LoadWorld<TalkGuiProxy>("DlgNPCconverse.xml");
        ASSERT_NE(m_pTalk, nullptr);
        QuestData& quest = m_Quests.AddQuest(kTalkTestQuest, "Wolves");
        questtest::SetText(quest.szDesc, "<Paragraph><Link id=\"go\" customdata=\"0\">Go</Link></Paragraph>");
        ClearSent();
    }
    void TearDown() override
    {
        // The handler is released before the base fixture takes down what it was registered with.
        TalkNetHandler::Release();
        MissionTest::TearDown();
    }
    // The server's page of a kind, and the notices the page raised.
    void Page(const std::string& text, uint32_t kind = 0)
    {
        // The fields are written in the order text length, string handle, kind, and a 64-bit zero.
        // The length counts bytes without a terminator, so an empty page writes 0.
        Notify(INLMSG_SHOW_NPC_TALK, [&](IMessageWriter& w) {
            w.WriteBits(uint32_t(text.size()), 32);
            // The handle has to live until it is written; freeing it straight afterwards balances
            // CreateString.
            HSTRING handle = g_pLTClient->CreateString(text.c_str());
            w.WriteStringHandle(handle);
            g_pLTClient->FreeString(handle);
            w.WriteBits(kind, 32);
            w.WriteBits64(0, 64);
        });
        // Without this delivery a test would check the window before the page's own notices were
        // handled.
        DeliverOwnNotices();
    }
    // Choice rewards: reward 600 + n names item 7000 + n for the races given.
    void AddChoice(int n, int32_t races)
    {
        // The number n must be 1, 2 or 3, as it picks the field below without a check. The choices
        // stay in the quest until they are overwritten, so a loop over cases must set the same
        // ones each time.
        QuestData& quest = m_Quests.m_Quests[kTalkTestQuest];
        uint32_t* ids[] = {&quest.nRewardChoiceItemId1, &quest.nRewardChoiceItemId2, &quest.nRewardChoiceItemId3};
        *ids[n - 1] = uint32_t(600 + n);
        m_Quests.AddReward(uint32_t(600 + n), uint32_t(7000 + n));
        m_Quests.AddItem(uint32_t(7000 + n), 5).iReqRace = races;
    }
    // The entry is made from the address of the stored quest, so the quest must have been added
    // first, as SetUp does. Each call appends another entry.
    void HandIn() { m_Missions.m_List.push_back(questtest::MakeQuestEntry(&m_Quests.m_Quests[kTalkTestQuest], 1)); }
    static bool HasStatus(uint32_t status)
    {
        const std::vector<uint32_t>& set = GetPlayerStatusSet();
        return std::find(set.begin(), set.end(), status) != set.end();
    }
    TalkGuiProxy* m_pTalk = nullptr;
};

TEST_F(TalkGuiProxyTest, AMissingControlFailsTheWindow)
{
    EXPECT_EQ(g_pTalkGuiProxy, m_pTalk);
    EXPECT_FALSE(m_pTalk->IsVisible());
    EXPECT_FALSE(m_pTalk->GetControls().pButtonAccept->IsVisible());
    // The layout lacks just the panel, so the load must fail on that control and return null
    // instead of a half-built window.
    m_pBed->WriteFile("HUD/Broken.xml", LayoutWithout("DlgNPCconverse.xml", "DlgNPCconverse_Panel"));
    EXPECT_EQ(LoadWorld<TalkGuiProxy>("Broken.xml"), nullptr);
    EXPECT_TRUE(ConsoleHas("Load Control Failed m_BaseCtrl.pDynamicPanel, File TalkGuiProxy, Line "));
}

TEST_F(TalkGuiProxyTest, APlainPageShowsFarewellAndTheNameOnlyForKindZero)
{
    Page("<Content><Paragraph><String>Hello</String></Paragraph></Content>", 3);
    EXPECT_TRUE(m_pTalk->IsVisible());
    EXPECT_TRUE(HasStatus(TalkGuiProxy::kPlayerStatus));
    // -1 means that the page belongs to no quest.
    EXPECT_EQ(m_pTalk->GetPageQuestId(), -1);
    EXPECT_FALSE(m_pTalk->GetControls().pButtonAccept->IsVisible());
    EXPECT_TRUE(m_pTalk->GetControls().pButtonCancel->IsVisible());
    ASSERT_NE(m_pTalk->GetCurrentLabel(), nullptr);
    EXPECT_EQ(m_pTalk->GetCurrentLabel()->GetParagraphs().size(), 1u);
    EXPECT_TRUE(TalkCommands().empty());

    // The server closes the page: hidden, no "close" of ours.
    Notify(INLMSG_CLOSE_NPC_TALK);
    EXPECT_FALSE(m_pTalk->IsVisible());
    EXPECT_FALSE(HasStatus(TalkGuiProxy::kPlayerStatus));
    // The list was empty before the server's notice, so this "close" was sent while that notice
    // was handled.
    EXPECT_EQ(TalkCommands(), (std::vector<std::string>{"close"}))
        << "a page the player did not answer is closed with \"close\"";
}

TEST_F(TalkGuiProxyTest, CloseIsSentOnceByEscapeOrTheCloseButton)
{
    Page("<Content><Paragraph><String>Hi</String></Paragraph></Content>");
    // 27 is the key code of Escape.
    CHUDKeyMessage escape(27, 0);
    m_pTalk->OnKeyDown(&escape);
    EXPECT_FALSE(m_pTalk->IsVisible());
    EXPECT_EQ(TalkCommands(), (std::vector<std::string>{"close"}));

    ClearSent();
    Page("<Content><Paragraph><String>Hi</String></Paragraph></Content>");
    m_pTalk->GetControls().pButtonClose->Click();
    EXPECT_TRUE(m_pTalk->IsVisible()) << "the window waits for the server's close";
    Notify(INLMSG_CLOSE_NPC_TALK);
    EXPECT_FALSE(m_pTalk->IsVisible());
    // Checked only after the server's notice, so a second "close" sent on hiding would show up as
    // another entry.
    EXPECT_EQ(TalkCommands(), (std::vector<std::string>{"close"}));
}

// A page nested deeper than any real page, as deep as a message can carry
// it and however the nesting is disguised, is read neither as a quest page
// nor as text.
TEST_F(TalkGuiProxyTest, ADeeplyNestedPageIsNotRead)
{
    // The first root puts a valid quest element ahead of the nesting. A reader that kept what it
    // had found before giving up would report quest 1203, so the -1 below shows that the page is
    // refused as a whole.
    const std::pair<std::string, std::string> roots[] = {
        {"<page><questpage id=\"1203\"/>", "</page>"},
        {GetRichMarkupOpen(3), GetRichMarkupClose(3)},
    };
    for (const auto& [open, close] : roots)
        for (const kyvtest::DeepXmlDocument& deep : kyvtest::DeepXmlDocumentsOfSize(open, close, 65000)) {
            SCOPED_TRACE(deep.name);
            Page(deep.text);
            EXPECT_EQ(m_pTalk->GetPageQuestId(), -1);
            EXPECT_FALSE(m_pTalk->GetControls().pButtonAccept->IsVisible());
            const CHUDRichLabel* label = m_pTalk->GetCurrentLabel();
            // A missing label and a label without paragraphs both count as text that was not read.
            EXPECT_TRUE(!label || label->GetParagraphs().empty());
            // Closes the window so that the next document starts from a hidden one.
            Notify(INLMSG_CLOSE_NPC_TALK);
        }
}

TEST_F(TalkGuiProxyTest, AQuestPageOffersAcceptAndSendsIt)
{
    Page("<page><questpage id=\"1203\"/></page>");
    EXPECT_EQ(m_pTalk->GetPageQuestId(), int32_t(kTalkTestQuest));
    EXPECT_TRUE(m_pTalk->GetControls().pButtonAccept->IsVisible());
    EXPECT_EQ(m_pTalk->GetControls().pButtonAccept->GetCaption(), Text("IDS_DLG_MISSION_ACCEPT"));
    m_pTalk->GetControls().pButtonAccept->Click();
    EXPECT_EQ(TalkCommands(), (std::vector<std::string>{"quest-accept?id=1203"}));
    // The accept was the answer: the server's next page brings no "close".
    Notify(INLMSG_CLOSE_NPC_TALK);
    // The count is still 1, so the accept is the only command.
    EXPECT_EQ(TalkCommands().size(), 1u);

    // A quest page of an unknown quest: an empty page without buttons.
    ClearSent();
    Page("<page><questpage id=\"999\"/></page>");
    EXPECT_TRUE(m_pTalk->IsVisible());
    EXPECT_FALSE(m_pTalk->GetControls().pButtonAccept->IsVisible());
    EXPECT_FALSE(m_pTalk->GetControls().pButtonCancel->IsVisible());
}

TEST_F(TalkGuiProxyTest, TheChoiceRewardOfACompletion)
{
    // A reward's race mask fits when it has the bit of the player's profession, here 2. Mask 1
    // fits every race, which is why the second case picks its second reward unasked.
    const uint32_t race = 1u << 1; // the player's profession is 1
    const struct {
        const char* name;
        std::vector<int32_t> races; // per choice reward
        // Icon ids of type 1 start at 11 for the first choice reward, so 12 becomes itemid=1. Type
        // 0 is a fixed reward, and clicking it chooses nothing.
        std::vector<int32_t> clicks; // {icon id, icon type} pairs
        std::string command;         // empty: message 3032, nothing sent
    } cases[] = {
        {"one fits", {int32_t(race), 1 << 3}, {}, "quest-complete?id=1203&itemid=0"},
        {"every race fits the second", {1 << 3, 1}, {}, "quest-complete?id=1203&itemid=1"},
        {"two fit", {int32_t(race), 1}, {}, ""},
        {"two fit, one clicked", {int32_t(race), 1}, {12, 1}, "quest-complete?id=1203&itemid=1"},
        {"none fits", {1 << 3, 1 << 4}, {}, ""},
        {"a fixed reward click changes nothing", {1 << 3, 1 << 4}, {1, 0}, ""},
    };
    // Done once before the loop, as a call per case would pile up entries for the same quest.
    HandIn();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (size_t i = 0; i < c.races.size(); ++i)
            AddChoice(int(i) + 1, c.races[i]);
        ClearSent();
        Page("<page><questsummary id=\"1203\"/></page>");
        ASSERT_TRUE(m_pTalk->GetControls().pButtonAccept->IsVisible());
        EXPECT_EQ(m_pTalk->GetControls().pButtonAccept->GetCaption(), Text("IDS_DLG_MISSION_COMPLETE"));
        // Testing i + 1 against the size also covers an empty list, where size() - 1 would wrap
        // round to a huge number.
        for (size_t i = 0; i + 1 < c.clicks.size(); i += 2)
            m_pTalk->ChooseReward(c.clicks[i], c.clicks[i + 1]);
        m_pTalk->GetControls().pButtonAccept->Click();
        if (c.command.empty()) {
            EXPECT_TRUE(TalkCommands().empty());
            // The window stays open so that the player can still choose a reward.
            EXPECT_TRUE(m_pTalk->IsVisible());
        } else {
            EXPECT_EQ(TalkCommands(), (std::vector<std::string>{c.command}));
            EXPECT_EQ(m_pTalk->GetChosenReward(), -1);
        }
        // Clears the choice, so that one left by this case cannot decide the next.
        m_pTalk->ChooseReward(-1, 1);
        Notify(INLMSG_CLOSE_NPC_TALK);
    }
}

TEST_F(TalkGuiProxyTest, ALinkCarriesTheChosenReward)
{
    Page("<Content><Paragraph><String>Hi</String></Paragraph></Content>");
    m_pTalk->ChooseReward(13, 1);
    m_pTalk->SelectLink("talk-more");
    m_pTalk->SelectLink("talk-more");
    // Icon 13 is the third choice, hence itemid=2. Sending the first link uses the choice up, so
    // the same link goes out bare the second time.
    EXPECT_EQ(TalkCommands(), (std::vector<std::string>{"talk-more&itemid=2", "talk-more"}));
}

TEST_F(TalkGuiProxyTest, OtherKindsGoToTheirWindows)
{
    Page("<Content><Paragraph><String>Rank</String></Paragraph></Content>", TalkNetHandler::kKindRankReward);
    Page("", 2);
    Page("<Content><Paragraph><String>Unknown</String></Paragraph></Content>", 77);
    // One check covers all three pages above: none of their kinds, the unknown 77 included, may
    // open this window.
    EXPECT_FALSE(m_pTalk->IsVisible());
    Page("<Content><Paragraph><String>More</String></Paragraph></Content>", TalkNetHandler::kKindTalkExtra);
    EXPECT_TRUE(m_pTalk->IsVisible());
}

} // namespace
