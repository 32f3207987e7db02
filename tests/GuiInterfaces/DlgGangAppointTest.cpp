// The gang post windows on the world windows' bed with their product
// layouts: the management window (member clans, leave, dismiss, expel) and
// the post appointment window (who may change which post, the elite rule,
// appointments, titles), the post texts and the sorted member list.
#include "GangPostsTestSupport.h"

#include "DlgGangAppoint.h"
#include "DlgGangManage.h"
#include "GangMemberList.h"
#include "GuiTextFormats.h"
#include "HUDButton.h"
#include "HUDComboBox.h"
#include "HUDEditBox.h"
#include "HUDInputBox.h"
#include "HUDScreen.h"
#include "HUDListItem.h"
#include "HUDListView.h"
#include "HUDMessage.h"
#include "KyvFormat.h"
#include "iltmessage.h"

namespace {

using gangtest::GangAction;
using gangtest::GangBuddy;
using paneltest::Fire;

class GangPostsTest : public gangtest::GangWindowTest {
protected:
    void SetUp() override
    {
        GangWindowTest::SetUp();
        m_Gang.SetGuild(900, 3, 5000);
        m_Gang.m_nPost = 1;
        for (uint32_t post = 0; post < 18; ++post)
            m_GangData.AddPossie(post, ("Post" + std::to_string(post)).c_str());
        GuildLevelTemplate level;
        std::memset(static_cast<void*>(&level), 0, sizeof(level));
        level.iLevel = 3;
        level.iFeeCaptain2 = 200;
        m_GangData.m_Levels[3] = level;
        m_Social.Add(GangBuddy(41, "Mo", 3));
        m_Social.Add(GangBuddy(42, "Al", 0));
        m_Social.Add(GangBuddy(43, "Cy", 7));
        m_Gang.m_Members = {41, 42, 43};
    }
    // The next input box is confirmed as it stands, empty: the toolkit's OK
    // button stays disabled without a text, so it is enabled for the press.
    void ConfirmEmpty()
    {
        AnswerBox(0, u"", [] {
            CHUDScreen* screen = GetWindowManager()->GetActiveScreen();
            auto* input = dynamic_cast<CHUDInputBox*>(screen->FindTopWindowIf(
                [](CHUDWindow* window, void*) { return window->GetWindowName() == "DlgInputBox"; }, nullptr, true));
            if (input) {
                input->GetOKButton()->Enable(true);
                input->GetOKButton()->Click();
            }
        });
    }
    // A combo choice as the drop-down makes it: the new and previous items.
    static void Choose(CHUDComboBox* combo, int32_t index)
    {
        CHUDListItem* previous = combo->GetSelectedItem();
        CHUDListItem* chosen = combo->GetItem(index);
        combo->RaiseEvent(117, [combo, chosen, previous] {
            CHUDNotifyMessage message(117, combo, combo->GetID());
            message.SetObject(0, chosen);
            message.SetObject(1, previous);
            return message;
        });
    }
};

TEST_F(GangPostsTest, PostTextsAndTheMembersInNameOrder)
{
    EXPECT_EQ(GetGangPostText(0), Text("IDS_GANG_TITLE_0"));
    EXPECT_EQ(GetGangPostText(17), Text("IDS_GANG_TITLE_17"));
    EXPECT_EQ(GetGangPostText(18), u"");
    EXPECT_EQ(GetGangPostText(-1), u"");
    m_Gang.m_Members.insert(44); // no buddy record: left out
    std::vector<std::string> names;
    for (const BuddyInfoEntry* buddy : GetSortedGangMembers())
        names.emplace_back(BuddyName(*buddy));
    EXPECT_EQ(names, (std::vector<std::string>{"Al", "Cy", "Mo"}));
}

TEST_F(GangPostsTest, EveryControlIsNeeded)
{
    const struct {
        const char* layout;
        const char* control;
        const char* logged;
    } cases[] = {
        {"DlgGangAppoint.xml", "DlgGangAppoint_CbxLeader", "Load Control Failed m_ui.m_pCbxLeader, File DlgGangAppoint"},
        {"DlgGangAppoint.xml", "DlgGangAppoint_CbxMember4", "Load Control Failed m_ui.m_pCbxMember4, File DlgGangAppoint"},
        {"DlgGangAppoint.xml", "DlgGangAppoint_EdtTitle5",
         "Load Control Failed m_ui.m_pEditBoxTitle[nIndex], File DlgGangAppoint"},
        {"DlgGangAppoint.xml", "DlgGangAppoint_BtnEnsureChange",
         "Load Control Failed m_ui.m_pBtnEnsureChange, File DlgGangAppoint"},
        {"DlgGangManage.xml", "DlgGangManage_PicBlazon", "Load Control Failed m_ui.m_pPicBlazon, File DlgGangManage"},
        {"DlgGangManage.xml", "DlgGangManage_Lstv", "Load Control Failed m_ui.m_pListView, File DlgGangManage"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.control);
        const std::string good = logintest::ReadSourceFile(c.layout);
        m_pBed->WriteFile(std::string("HUD/") + c.layout, LayoutWithout(c.layout, c.control));
        m_pBed->Engine().ClearConsoleLines();
        if (std::string(c.layout) == "DlgGangAppoint.xml")
            EXPECT_EQ(LoadWorld<DlgGangAppoint>(c.layout), nullptr);
        else
            EXPECT_EQ(LoadWorld<DlgGangManage>(c.layout), nullptr);
        EXPECT_TRUE(ConsoleHas(c.logged));
        m_pBed->WriteFile(std::string("HUD/") + c.layout, good);
    }
    EXPECT_NE(LoadWorld<DlgGangAppoint>("DlgGangAppoint.xml"), nullptr);
    EXPECT_NE(LoadWorld<DlgGangManage>("DlgGangManage.xml"), nullptr);
}

TEST_F(GangPostsTest, WhoMayChangeWhichPost)
{
    auto* appoint = LoadWorld<DlgGangAppoint>("DlgGangAppoint.xml");
    ASSERT_NE(appoint, nullptr);
    const struct {
        uint32_t post;       // the player's post
        bool enabled[18];    // the combo boxes
    } cases[] = {
        // The leader: everything but the ordinary posts and the elites past the count of 4.
        {1, {0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0}},
        // The deputy: not posts 1 and 2.
        {2, {0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0}},
        // Anybody else: nothing.
        {5, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.post);
        m_Gang.m_nPost = c.post;
        appoint->Show(true);
        for (int32_t post = 0; post < 18; ++post)
            EXPECT_EQ(appoint->GetCombo(post)->IsEnable(), c.enabled[post]) << post;
        EXPECT_EQ(appoint->GetEnsureButton()->IsEnable(), c.post <= 2);
        appoint->Show(false);
    }
    // 571 (13, 6) opens two more elite posts for the leader.
    m_Gang.m_nPost = 1;
    appoint->Show(true);
    Notify(INLMSG_GUILDSCIENCE_RESULT, [](IMessageWriter& w) {
        w.WriteBits(13, 32);
        w.WriteBits(6, 32);
    });
    EXPECT_EQ(appoint->GetEliteCount(), 6);
    for (int32_t post = 7; post <= 14; ++post)
        EXPECT_EQ(appoint->GetCombo(post)->IsEnable(), post <= 12) << post;
    // The fill: the holder selected, ordinary members offered, the leader's box without an empty item.
    CHUDComboBox* captain = appoint->GetCombo(3);
    ASSERT_EQ(captain->GetItemCount(), 3);
    EXPECT_EQ(captain->GetItemText(captain->GetItem(0)), Text("IDS_NULL"));
    EXPECT_EQ(captain->GetSelectedItem()->GetData(), 41u);
    EXPECT_EQ(appoint->GetCombo(1)->GetItemCount(), 1);
    EXPECT_EQ(appoint->GetCombo(0)->GetItemText(appoint->GetCombo(0)->GetItem(0)),
              Text("IDS_DLGGANGAPPOINT_NO_LIMIT"));
}

TEST_F(GangPostsTest, AppointmentsFromTheTabAndTheComboBoxes)
{
    auto* appoint = LoadWorld<DlgGangAppoint>("DlgGangAppoint.xml");
    ASSERT_NE(appoint, nullptr);
    appoint->Show(true);
    // From the gang tab: a captain (post 3) to post 4 first vacates post 3; post 4's fee is shown.
    ClearSent();
    AnswerBox(1);
    appoint->AssignPost(nullptr, nullptr, 4, 41, appoint);
    ASSERT_EQ(m_Boxes.size(), 1u);
    std::u16string prompt;
    FormatW(prompt, Text("IDS_DLG_GANGAPPOINT_ASSIGN_PROMPT_FMT").c_str(), u"Mo", u"Post4",
            FormatCost(3, 200, 0));
    EXPECT_EQ(m_Boxes[0], prompt);
    EXPECT_EQ(Actions(), (std::vector<GangAction>{{"Own", "", 520, 3, ""}, {"Own", "Mo", 520, 4, ""}}));
    // The same post again asks nothing.
    m_Boxes.clear();
    ClearSent();
    appoint->AssignPost(nullptr, nullptr, 3, 41, appoint);
    EXPECT_TRUE(m_Boxes.empty());
    EXPECT_TRUE(Actions().empty());

    // From a combo box: the empty item for an elite asks to dismiss the holder and sends the empty name.
    CHUDComboBox* elite = appoint->GetCombo(7);
    ASSERT_EQ(elite->GetSelectedItem()->GetData(), 43u);
    AnswerBox(1);
    Choose(elite, 0);
    ASSERT_EQ(m_Boxes.size(), 1u);
    FormatW(prompt, Text("IDS_DLG_GANGAPPOINT_DISMISS_PROMPT_FMT").c_str(), u"Cy", u"Post7");
    EXPECT_EQ(m_Boxes[0], prompt);
    EXPECT_EQ(Actions(), (std::vector<GangAction>{{"Own", "", 520, 7, ""}}));

    // Cancelling a change returns the combo box to its member when the drop-down closes.
    appoint->Show(false);
    appoint->Show(true);
    CHUDComboBox* captain = appoint->GetCombo(3);
    CHUDListItem* held = captain->GetSelectedItem();
    ClearSent();
    AnswerBox(8);
    Choose(captain, 1);
    EXPECT_NE(captain->GetSelectedItem(), held);
    captain->RaiseEvent(115, [captain] { return CHUDMessage(115, captain, captain->GetID()); });
    EXPECT_EQ(captain->GetSelectedItem(), held);
    EXPECT_TRUE(Actions().empty());
}

TEST_F(GangPostsTest, ChangedTitlesGoOutOneRequestEach)
{
    auto* appoint = LoadWorld<DlgGangAppoint>("DlgGangAppoint.xml");
    ASSERT_NE(appoint, nullptr);
    appoint->Show(true);
    // A title of another gang or past post 17 is ignored.
    Notify(INLMSG_S2C_NOTIFY_GUILD_TITLE_NAME, [](IMessageWriter& w) {
        w.WriteBits(901, 32);
        w.WriteBits(3, 32);
        w.WriteString("Other");
    });
    Notify(INLMSG_S2C_NOTIFY_GUILD_TITLE_NAME, [](IMessageWriter& w) {
        w.WriteBits(900, 32);
        w.WriteBits(18, 32);
        w.WriteString("Past");
    });
    Notify(INLMSG_S2C_NOTIFY_GUILD_TITLE_NAME, [](IMessageWriter& w) {
        w.WriteBits(900, 32);
        w.WriteBits(5, 32);
        w.WriteString("Smith");
    });
    EXPECT_EQ(appoint->GetCustomTitle(3), "");
    EXPECT_EQ(appoint->GetCustomTitle(5), "Smith");
    EXPECT_EQ(appoint->GetTitleEdit(5)->GetText(), u"Smith");
    EXPECT_EQ(appoint->GetPostTitleName(5), u"Smith");
    EXPECT_EQ(appoint->GetPostTitleName(6), u"Post6");

    appoint->GetTitleEdit(2)->SetText(u"Second");
    appoint->GetTitleEdit(5)->SetText(u"");
    ClearSent();
    Fire(appoint->GetEnsureButton(), 107);
    const auto sent = Sent(EMessageRoute::ToServer, 6);
    ASSERT_EQ(sent.size(), 2u);
    const struct {
        uint32_t post;
        const char* title;
    } expected[] = {{2, "Second"}, {5, ""}};
    for (size_t i = 0; i < 2; ++i) {
        logintest::CFields read(sent[i]);
        EXPECT_EQ(read.U32(), 6u);
        EXPECT_EQ(read.U32(), uint32_t(INLMSG_C2S_RENAME_GUILD_TITLE_REQ));
        EXPECT_EQ(read.U32(), 900u);
        EXPECT_EQ(read.U32(), expected[i].post);
        EXPECT_EQ(Str(read), expected[i].title);
        EXPECT_EQ(read.Remaining(), 0u);
    }
    // Leaving the gang forgets the titles and the elite count.
    Notify(INLMSG_GANG_LEAVE);
    EXPECT_EQ(appoint->GetCustomTitle(5), "");
    EXPECT_EQ(m_Social.m_TitleClears, 1);
    EXPECT_FALSE(appoint->IsVisible());
}

TEST_F(GangPostsTest, ManagementConfirmsEveryAction)
{
    GuildClanMemberEntry clan{};
    clan.nValue1 = 61;
    std::strcpy(clan.szName, "Oak");
    clan.nValue3 = 12;
    m_Gang.m_Clans[61] = clan;
    m_World.m_Player.nGangId = 900;
    auto* manage = LoadWorld<DlgGangManage>("DlgGangManage.xml");
    ASSERT_NE(manage, nullptr);
    manage->Show(true);
    // The leader sees dismiss and cannot leave, even leading a clan.
    m_Clan.m_bLeader = true;
    Notify(801);
    EXPECT_TRUE(manage->GetDismissButton()->IsVisible());
    EXPECT_FALSE(manage->GetLeaveButton()->IsEnable());
    ASSERT_EQ(manage->GetList()->GetRowCount(), 1);
    EXPECT_FALSE(manage->GetKickButton()->IsEnable());
    manage->GetList()->SetSelectedRow(manage->GetList()->GetItemAt(0, 0));
    Fire(manage->GetList(), 117);
    EXPECT_TRUE(manage->GetKickButton()->IsEnable());

    const struct {
        const char* what;
        CHUDButton* button;
        const char16_t* typed;
        std::vector<GangAction> sent;
    } cases[] = {
        {"an empty dismissal is sent", manage->GetDismissButton(), u"", {{"Own", "", 514, 0, ""}}},
        {"an empty kick is not", manage->GetKickButton(), u"", {}},
        {"a kick carries the clan id", manage->GetKickButton(), u"YES", {{"Own", "", 518, 61, "YES"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        manage->Show(true);
        manage->GetList()->SetSelectedRow(manage->GetList()->GetItemAt(0, 0));
        ClearSent();
        if (*c.typed)
            AnswerBox(1, c.typed);
        else
            ConfirmEmpty();
        Fire(c.button, 107);
        EXPECT_EQ(Actions(), c.sent);
    }
    // A member who leads his clan may leave the gang he is in, and the leave
    // goes out with the typed text; the window closes.
    m_Gang.m_nPost = 5;
    Notify(801);
    manage->Show(true);
    EXPECT_FALSE(manage->GetDismissButton()->IsVisible());
    EXPECT_TRUE(manage->GetLeaveButton()->IsEnable());
    ClearSent();
    AnswerBox(1, u"BYE");
    Fire(manage->GetLeaveButton(), 107);
    EXPECT_EQ(Actions(), (std::vector<GangAction>{{"Own", "", 517, 0, "BYE"}}));
    EXPECT_FALSE(manage->IsVisible());
    // Outside a gang, or not leading his clan, he cannot.
    manage->Show(true);
    m_World.m_Player.nGangId = 0;
    Notify(801);
    EXPECT_FALSE(manage->GetLeaveButton()->IsEnable());
    m_World.m_Player.nGangId = 900;
    Notify(801);
    EXPECT_TRUE(manage->GetLeaveButton()->IsEnable());
    m_Clan.m_bLeader = false;
    Notify(801);
    EXPECT_FALSE(manage->GetLeaveButton()->IsEnable());
}

} // namespace
