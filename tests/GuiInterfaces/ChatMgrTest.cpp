// The chat manager on the world screen: binding the chat windows, routing
// lines into the views and private chats, the requests it sends field by
// field, the name menu, and the view settings in the profile.
#include "ChatTestSupport.h"
#include "FreedSecretWatch.h"
#include "AccountProfileTestSupport.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <tinyxml.h>

#include "ChatService.h"
#include "ChatWindows.h"
#include "DAOPVPRevenge.h"
#include "Datalayer.h"
#include "DlgPVPRevenge.h"
#include "DlgChatP2P.h"
#include "HUDScreen.h"
#include "HUDScrollBar.h"
#include "HUDFont.h"
#include "HUDRes.h"
#include "HUDStyles.h"
#include "HUDMenu.h"
#include "HUDMenuItem.h"
#include "HUDSystem.h"
#include "LoginProfiles.h"
#include "UserProfile.h"
#include "DlgStallHost.h"
#include "DeepXml.h"
#include "DlgChatSpeakerView.h"
#include "RichTextMarkup.h"
#include "HUDRichLabel.h"
#include "HeadGUIMgr.h"
#include "RichLabelElements.h"
#include "ObjectBankMgr.h"
#include "SpecPointers.h"
#include "TKyvMessageBox.h"
#include "SlotObject.h"
#include "kyvwin.h"

namespace {

// The stall window shown in any state, keeping the item link it was given.
class CChatMgrTestStall final : public DlgStallHost {
public:
    void Show(bool show) override { CHUDDialog::Show(show); }
    void AddTemplateToStall(uint32_t templateId) override { m_nLastItemLink = templateId; }
    uint32_t m_nLastItemLink = 0;
};

using chattest::ChatTest;
using chattest::Line;
using chattest::Said;
using logintest::CFields;

constexpr int32_t kAnn = 5;

std::string ReadText(CFields& read)
{
    std::string text;
    for (char ch; (ch = char(read.Bits(8))) != 0;)
        text += ch;
    return text;
}

class ChatMgrTest : public ChatTest {
protected:
    void SetUp() override
    {
        ChatTest::SetUp();
        ASSERT_TRUE(MakeChatWindows());
        m_pSpeaker = LoadUi<DlgChatSpeakerView>("DlgChat_SpeakerView.xml", GetWindowManager()->FindScreen(kScreenWorld));
        ASSERT_NE(m_pSpeaker, nullptr);
        m_ChatData.AddLoudspeaker(kSpeakerItem, 10002, 30);
        ClearSent();
    }
    void TearDown() override
    {
        KyvClockSetReal();
        ChatTest::TearDown();
        ResetAccountProfileForTest();
    }
    // The private chat window's layouts are the data folder's.
    void WritePrivateLayout() {}
    // The line the loudspeaker view shows, none when hidden.
    size_t SpeakerLines() const
    {
        return m_pSpeaker->IsVisible() ? m_pSpeaker->GetLabel()->GetParagraphs().size() : 0;
    }
    std::u16string InputTarget() const { return chattest::InputTarget(m_pInput); }
    static constexpr uint32_t kSpeakerItem = 4040;
    CChatMgr* Chat() const { return CChatMgr::GetInstance(); }
    void Route(const ChatLine& line) { Chat()->AddChatLine(&line); }
    // A line as the chat server sends it: the chat spec holds the message
    // while the manager hears of it.
    void FromChatServer(const ChatMessageEntry& entry)
    {
        CChatSpec spec;
        g_pChatSpec = &spec;
        spec.PushMessage(entry);
        Notify(INLMSG_CHAT_MESSAGE);
        g_pChatSpec = nullptr;
    }
    // A line of the speaker's from the chat server; the speaker's bubble
    // window, null when it got none.
    CHUDRichLabel* SayFromServer(uint64_t speaker, const std::string& content)
    {
        ChatMessageEntry entry;
        entry.nChannel = kChatNormal;
        entry.strSenderName = "Ann";
        entry.nSenderId = int32_t(speaker);
        entry.strText2 = content;
        FromChatServer(entry);
        return const_cast<CHUDRichLabel*>(HeadGUIMgr::GetInstance()->GetBubbleLabel(speaker));
    }
    // Draws a bubble window (none: nothing) at kBubbleAt in a frame of its
    // own; the pixels of the box the bubble may fill there.
    static constexpr int32_t kBubbleW = 194;
    static constexpr int32_t kBubbleH = 160;
    std::vector<uint32_t> BubblePicture(CHUDRichLabel* label)
    {
        const HUD_POSITION at(420, 60);
        m_pBed->SetDrawHook([&] {
            if (!label)
                return;
            label->SetPos(at);
            CHUDRenderMessage message(HUD_POSITION(0, 0), HUD_RECT(0, 0, 1024, 768), 0);
            label->Render(&message);
        });
        const CHudImage frame = m_pBed->Rasterise(m_pBed->Frame());
        m_pBed->SetDrawHook(nullptr);
        std::vector<uint32_t> pixels;
        for (int32_t y = at.y; y < at.y + kBubbleH; ++y)
            for (int32_t x = at.x; x < at.x + kBubbleW; ++x)
                pixels.push_back(frame.At(uint32_t(x), uint32_t(y)));
        return pixels;
    }

    DlgChatSpeakerView* m_pSpeaker = nullptr;
};

TEST_F(ChatMgrTest, LoadBindsTheWorldScreensChatWindows)
{
    EXPECT_EQ(Chat()->GetTopView(), m_pTop);
    EXPECT_EQ(Chat()->GetBottomView(), m_pBottom);
    EXPECT_EQ(Chat()->GetInputDialog(), m_pInput);
    EXPECT_EQ(Chat()->GetP2PMini(), m_pMini);
    EXPECT_FALSE(m_pTop->IsBottom());
    EXPECT_TRUE(m_pBottom->IsBottom());
    EXPECT_EQ(m_pBottom->GetContextMenu(), Chat()->GetChatMenu());
    EXPECT_EQ(m_pTop->GetMaxSize().height, 260);
    EXPECT_EQ(m_pBottom->GetMaxSize().height, 335);
    EXPECT_EQ(m_pBottom->GetMaxSize().width, 560);
    // The face panel is the manager's, off the screen.
    CHUDScreen* world = GetWindowManager()->FindScreen(kScreenWorld);
    EXPECT_EQ(world->FindWindowByName("DlgChat_Face"), nullptr);
    EXPECT_NE(Chat()->GetFacePanel(), nullptr);
    EXPECT_FALSE(m_pMini->IsVisible());
}

// Each missing window or menu ends the load with 0.
TEST_F(ChatMgrTest, AMissingWindowOrMenuFailsTheLoad)
{
    CHUDScreen* world = GetWindowManager()->FindScreen(kScreenWorld);
    for (const char* name : {"DlgChat_Top", "DlgChat_Bottom", "DlgChat_Input", "DlgChat_Channel", "DlgChat_P2p_Mini"}) {
        SCOPED_TRACE(name);
        CHUDWindow* window = world->FindWindowByName(name);
        ASSERT_NE(window, nullptr);
        window->SetWindowName("Elsewhere");
        Chat()->Reset();
        EXPECT_EQ(Chat()->Load(), 0);
        window->SetWindowName(name);
    }
    Chat()->Reset();
    m_pBed->WriteFile("HUD/MenuChatRightClick.xml", "<Nothing/>");
    EXPECT_EQ(Chat()->Load(), 0);
    EXPECT_EQ(Chat()->GetTopView(), m_pTop);
    EXPECT_EQ(Chat()->GetInputDialog(), nullptr);
}

TEST_F(ChatMgrTest, LinesGoToTheViewsTheirChannelAndMasksAllow)
{
    m_ChatData.AddChannel(kChatRelayed | kChatGang, 0, 10000, 10000);
    m_ChatData.AddChannel(kChatSystem | kChatRelayed, 0, 10000, 10000);
    const struct {
        const char* what;
        int32_t channel;
        uint32_t topMask, bottomMask;
        bool topVisible;
        size_t top, bottom;
    } cases[] = {
        {"team everywhere", kChatTeam, ~0u, ~0u, true, 1, 1},
        {"team, top mask without it", kChatTeam, ~kChatTeam, ~0u, true, 0, 1},
        {"team, top hidden", kChatTeam, ~0u, ~0u, false, 0, 1},
        {"relayed gang under bit 0x100000", int32_t(kChatRelayed | kChatGang), kChatRelayed, kChatRelayed, true, 1, 1},
        {"relayed gang: the gang bit alone does not count", int32_t(kChatRelayed | kChatGang), kChatGang,
         ~kChatRelayed, true, 0, 0},
        {"system never on top", int32_t(kChatSystem), ~0u, ~0u, true, 0, 1},
        {"0x200000 in neither", int32_t(kChatNoViews | kChatTeam), ~0u, ~0u, true, 0, 0},
        {"no mask bit", kChatTeam, 0u, 0u, true, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        m_pTop->Clear();
        m_pBottom->Clear();
        Chat()->ShowTopView(c.topVisible);
        CHUDNotifyMessage top(1003, nullptr, 0), bottom(1004, nullptr, 0);
        top.SetWord(0, c.topMask);
        bottom.SetWord(0, c.bottomMask);
        Chat()->OnTopMaskChanged(&top);
        Chat()->OnBottomMaskChanged(&bottom);
        Route(Line(c.channel, "Ann", kAnn, Said("hello")));
        EXPECT_EQ(Paragraphs(m_pTop), c.top);
        EXPECT_EQ(Paragraphs(m_pBottom), c.bottom);
    }
}

TEST_F(ChatMgrTest, BlacklistedSendersAreNotShownHeardOrBubbled)
{
    m_Social.m_ById[kAnn] = 1;
    m_Social.m_ByName["Bob"] = 1;
    ChatLine whisper = Line(kChatPrivate, "Ann", kAnn, Said("psst"));
    Route(whisper);
    ChatLine shout = Line(kChatLoudspeaker, "Bob", 6, Said("hey"));
    shout.nPost = int32_t(kSpeakerItem);
    Route(shout);
    EXPECT_EQ(Paragraphs(m_pTop), 0u);
    EXPECT_EQ(Paragraphs(m_pBottom), 0u);
    EXPECT_EQ(SpeakerLines(), 0u);
    EXPECT_TRUE(Chat()->GetLastWhisperSender().empty());
    // A friend's whisper is shown and becomes the reply target.
    m_Social.m_ById.clear();
    Route(whisper);
    EXPECT_EQ(Paragraphs(m_pBottom), 1u);
    EXPECT_EQ(Chat()->GetLastWhisperSender(), u"Ann");
    Chat()->ReplyToPrivatePartner();
    EXPECT_EQ(InputTarget(), u"Ann");
}

TEST_F(ChatMgrTest, ALoudspeakerLineGoesToItsViewAndTheBottomViewRecoloured)
{
    CHUDNotifyMessage none(1004, nullptr, 0);
    none.SetWord(0, 0);
    Chat()->OnBottomMaskChanged(&none);
    ChatLine shout = Line(kChatLoudspeaker, "Ann", kAnn,
                          chattest::Document("<Paragraph><String color=\"0xff123456\">0x12345678 hey</String></Paragraph>"));
    shout.nPost = int32_t(kSpeakerItem);
    Route(shout);
    ASSERT_GE(SpeakerLines(), 1u);
    EXPECT_EQ(Paragraphs(m_pTop), 0u);
    ASSERT_EQ(Paragraphs(m_pBottom), 1u);
    std::string text;
    for (CHUDRichLabelElement* element : m_pBottom->GetLabel()->GetParagraphs()[0]->GetElements())
        if (auto* string = dynamic_cast<CHUDRichLabelString*>(element); string && string->GetChar() == u'h') {
            EXPECT_EQ(string->GetColor(), 0x8000FF00u);
        }
    // The colour code inside the text is a colour code too.
    std::u16string shown;
    for (CHUDRichLabelElement* element : m_pBottom->GetLabel()->GetParagraphs()[0]->GetElements())
        shown += element->GetText();
    EXPECT_NE(shown.find(u"0x8000ff00 hey"), std::u16string::npos);
}

TEST_F(ChatMgrTest, OnlyOtherPeoplesLinesPlayTheChannelSound)
{
    m_ChatData.AddChannel(kChatNormal, 902, 10000, 10000, 56);
    m_ChatData.AddChannel(kChatChannel4, 904, 10000, 10000, 57);
    for (uint32_t sound : {55u, 56u, 57u})
        m_ChatData.AddSound(sound);
    ASSERT_NE(g_pSoundSampleMgr, nullptr);
    const struct {
        int32_t channel;
        int32_t sender;
        int32_t relayed;
        uint32_t lastSound;
    } cases[] = {{kChatTeam, kAnn, 0, 55},
                 {kChatNormal, int32_t(kPlayerId), 0, 55},
                 {kChatChannel4, int32_t(kPlayerId), 1, 57}};
    for (const auto& c : cases) {
        ChatLine line = Line(c.channel, "Ann", c.sender, Said("x"));
        line.nRelayed = c.relayed;
        line.strTarget = "Zed";
        Route(line);
        EXPECT_EQ(g_pSoundSampleMgr->GetLastPlayedId(), c.lastSound) << c.channel;
    }
    // The own line offered its target to the input's recent targets.
    EXPECT_EQ(m_pInput->GetRecentTargets(), std::list<std::u16string>{u"Zed"});
}

// {6, 301, u32 channel, string markup, string target}, after both views
// showed their held lines.
TEST_F(ChatMgrTest, SendingIsOneRequestFieldByField)
{
    CHUDChatInputMessage send(0);
    send.m_Text = Said("hi");
    send.m_WideText = u"Bob";
    send.m_Value = kChatPrivate;
    m_pInput->RaiseEvent(1001, [&] { return send; });
    const auto sent = Sent(EMessageRoute::ToServer, 6);
    ASSERT_EQ(sent.size(), 1u);
    CFields read(sent[0]);
    EXPECT_EQ(read.U32(), 6u);
    EXPECT_EQ(read.U32(), uint32_t(INLMSG_SEND_CHAT_MSG));
    EXPECT_EQ(read.U32(), kChatPrivate);
    EXPECT_EQ(ReadText(read), Said("hi"));
    EXPECT_EQ(ReadText(read), "Bob");
    EXPECT_EQ(read.Remaining(), 0u);

    // A GM command drops its "@".
    ClearSent();
    CHUDWideTextMessage command(0);
    command.m_Text = u"@level 9";
    m_pInput->RaiseEvent(1002, [&] { return command; });
    command.m_Text = u"@";
    m_pInput->RaiseEvent(1002, [&] { return command; });
    const auto gm = Sent(EMessageRoute::ToServer, 6);
    ASSERT_EQ(gm.size(), 1u);
    CFields gmRead(gm[0]);
    EXPECT_EQ(gmRead.U32(), 6u);
    EXPECT_EQ(gmRead.U32(), uint32_t(INLMSG_CHAT_GMCOMMAND));
    EXPECT_EQ(ReadText(gmRead), "level 9");
}

TEST_F(ChatMgrTest, CharacterInformationIsAskedAtMostEveryTwoSeconds)
{
    const struct {
        float wait;
        bool sent;
    } cases[] = {{0.0f, true}, {1.5f, false}, {2.5f, true}};
    KyvClockSetManual(5000000, 0);
    for (const auto& c : cases) {
        ClearSent();
        KyvClockAdvance(uint64_t(c.wait * 1000.0f));
        Chat()->RequestCharInfo("Ann");
        const auto sent = Sent(EMessageRoute::ToServer, 6);
        ASSERT_EQ(sent.size(), c.sent ? 1u : 0u) << c.wait;
        if (c.sent) {
            CFields read(sent[0]);
            EXPECT_EQ(read.U32(), 6u);
            EXPECT_EQ(read.U32(), uint32_t(INLMSG_CHAT_CHAR_INFO_REQUEST));
            EXPECT_EQ(ReadText(read), "Ann");
            EXPECT_EQ(read.Remaining(), 0u);
        }
    }
}

TEST_F(ChatMgrTest, NameLinksWhisperAskAndOpenTheMenuExceptForTheOwnName)
{
    CHUDStringMessage ann(1007, 0), own(1007, 0);
    ann.m_Text = "Ann";
    own.m_Text = "Me";
    m_pTop->RaiseEvent(1007, [&] { return own; });
    EXPECT_TRUE(InputTarget().empty());
    m_pTop->RaiseEvent(1007, [&] { return ann; });
    EXPECT_EQ(InputTarget(), u"Ann");
    m_pTop->RaiseEvent(1009, [&] { return own; });
    EXPECT_TRUE(Sent(EMessageRoute::ToServer, 6).empty());

    CHUDMenuItem* title = Chat()->GetNameMenu()->FindItem(0);
    Chat()->ShowNameMenu(Chat()->GetNameMenu(), m_pTop, "Me");
    EXPECT_NE(title->GetCaption(), u"Me");
    Chat()->ShowNameMenu(Chat()->GetNameMenu(), m_pTop, "Ann");
    EXPECT_EQ(title->GetCaption(), u"Ann");
    EXPECT_FALSE(Chat()->GetNameMenu()->IsItemEnabled(title));
    // Item 3 asks for friendship with the name in item 0.
    Chat()->OnNameMenuCommand(Chat()->GetNameMenu(), 3);
    const auto sent = Sent(EMessageRoute::ToServer, 6);
    ASSERT_EQ(sent.size(), 1u);
    CFields read(sent[0]);
    EXPECT_EQ(read.U32(), 6u);
    EXPECT_EQ(read.U32(), uint32_t(INLMSG_C2D_REQUEST_SOCIETY_ACTION));
    EXPECT_EQ(ReadText(read), "Me");
    EXPECT_EQ(ReadText(read), "Ann");
    EXPECT_EQ(read.U32(), 257u);
}

TEST_F(ChatMgrTest, TheOwnPrivateLineToANewPeerOpensItMinimised)
{
    WritePrivateLayout();
    ChatLine line = Line(kChatPrivateWindow, "Me", kPlayerId, chattest::Document(
                                                                  "<Paragraph><String color=\"0xff00ff00\">hi</String></Paragraph>"));
    line.strTarget = "Ann";
    Route(line);
    DlgChatP2P* window = Chat()->FindPrivateWindow("Ann");
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->IsMinimized());
    EXPECT_FALSE(window->IsVisible());
    EXPECT_TRUE(m_pMini->IsListed("Ann"));
    ASSERT_EQ(window->GetHistory().size(), 1u);
    EXPECT_NE(window->GetHistory().front().find("0xffffffff"), std::string::npos);
    EXPECT_EQ(window->GetHistory().front().find("0xff00ff00"), std::string::npos);
    const auto sent = Sent(EMessageRoute::ToServer, 6);
    ASSERT_EQ(sent.size(), 1u);
    CFields read(sent[0]);
    read.U32();
    EXPECT_EQ(read.U32(), uint32_t(INLMSG_C2D_REQUEST_SOCIETY_ACTION));
    ReadText(read);
    EXPECT_EQ(ReadText(read), "Ann");
    EXPECT_EQ(read.U32(), 1618u);
    // No views for private-window lines.
    EXPECT_EQ(Paragraphs(m_pBottom), 0u);
}

TEST_F(ChatMgrTest, ViewLinksReachTheRevengeListAndTheShownStallWindow)
{
    // The revenge list holds record 42; a gang leader's transport goes at
    // once.
    m_pBed->WriteFile("HUD/DlgPVPRevenge.xml", logintest::ReadSourceFile("DlgPVPRevenge.xml"));
    auto* revenge = LoadUi<DlgPVPRevenge>("DlgPVPRevenge.xml", GetWindowManager()->FindScreen(kScreenWorld));
    ASSERT_NE(revenge, nullptr);
    CDAOPVPRevenge records;
    PvpRevengeEntry entry{};
    entry.nRecordId = 42;
    records.m_List.push_back(entry);
    g_pDAOPVPRevenge = &records;
    revenge->RebuildRows();
    g_pDAOPVPRevenge = nullptr;
    if (!m_Objects.m_bHasPlayer) {
        m_Objects.m_Player = logintest::MakeChar(7, "Me");
        m_Objects.m_bHasPlayer = true;
    }
    m_Objects.m_Player.SetWordAt(33, 1); // the gang leader's post
    ClearSent();
    CChatMgrTestStall stall;
    CHUDStringMessage transport(1006, 0), named(1006, 0);
    transport.m_Value = 42;
    named.m_Text = "Ann";
    named.m_Value = 43;
    m_pTop->RaiseEvent(1006, [&] { return transport; });
    m_pTop->RaiseEvent(1006, [&] { return named; });
    // Without the leader's post the cost is confirmed first.
    for (TKyvMessageBox* box : OpenKyvBoxes(kScreenWorld))
        box->PressButton(1);
    const auto transports = Sent(EMessageRoute::ToServer, 6);
    ASSERT_EQ(transports.size(), 1u);
    CFields read(transports[0]);
    read.U32();
    EXPECT_EQ(read.U32(), uint32_t(INLMSG_PVP_REVENGE_REQUEST_TRANSMIT));
    EXPECT_EQ(read.U32(), 42u);

    CHUDItemMessage item(1014, 0);
    item.m_Value = 1;
    const uint32_t templateId = 7788;
    std::memcpy(item.m_Item, &templateId, sizeof(templateId));
    stall.Show(false);
    m_pTop->RaiseEvent(1014, [&] { return item; });
    EXPECT_EQ(stall.m_nLastItemLink, 0u);
    stall.Show(true);
    m_pTop->RaiseEvent(1014, [&] { return item; });
    EXPECT_EQ(stall.m_nLastItemLink, templateId);
}

TEST_F(ChatMgrTest, PastFiftyWindowsTheOldestHiddenUnlistedOneGoes)
{
    WritePrivateLayout();
    KyvClockSetManual(5000000, 0);
    auto open = [this](const std::string& name, float time) {
        (void)time;
        KyvClockAdvance(1000);
        ChatLine line = Line(kChatPrivateWindow, name.c_str(), 1000, Said("x"));
        line.strTarget = "Me";
        Route(line);
    };
    for (int i = 0; i < 50; ++i)
        open("P" + std::to_string(100 + i), float(10 + i));
    EXPECT_EQ(Chat()->GetPrivateWindows().size(), 50u);
    // Every window is listed: the 51st evicts nothing.
    open("Q", 100.0f);
    EXPECT_EQ(Chat()->GetPrivateWindows().size(), 51u);
    // Closed (unlisted) windows: the oldest goes.
    m_pMini->RemoveEntry("P100");
    m_pMini->RemoveEntry("P101");
    const CHUDWindow* oldest = Chat()->FindPrivateWindow("P100");
    const CHUDWindow* oldestLog = Chat()->FindPrivateWindow("P100")->GetLog();
    CHUDScreen* screen = oldest->GetScreen();
    ASSERT_NE(screen, nullptr);
    const size_t windows = screen->GetTopWindows().size();
    // A dispatch makes the registrations waiting so far active, and one
    // after the eviction applies the removals.
    Notify(INLMSG_S2C_PLAYER_LOGIN);
    const size_t listeners = Datalayer::GetInstance()->GetHandlerCount(INLMSG_S2C_PLAYER_LOGOUT);
    open("R", 101.0f);
    EXPECT_EQ(Chat()->GetPrivateWindows().size(), 51u);
    EXPECT_FALSE(Chat()->HasPrivateWindow("P100"));
    EXPECT_TRUE(Chat()->HasPrivateWindow("P101"));
    // The evicted window went with its log: R's two came, P100's two left, and
    // no listener of theirs is left behind (ASan sees any use of them).
    const std::vector<CHUDWindow*>& top = screen->GetTopWindows();
    EXPECT_EQ(top.size(), windows);
    EXPECT_EQ(std::count(top.begin(), top.end(), oldest), 0);
    EXPECT_EQ(std::count(top.begin(), top.end(), oldestLog), 0);
    Notify(INLMSG_S2C_PLAYER_LOGIN);
    EXPECT_EQ(Datalayer::GetInstance()->GetHandlerCount(INLMSG_S2C_PLAYER_LOGOUT), listeners);
}

TEST_F(ChatMgrTest, LogoutDestroysThePrivateWindowsWithTheirLogs)
{
    WritePrivateLayout();
    CHUDScreen* screen = GetWindowManager()->FindScreen(kScreenWorld);
    const size_t windows = screen->GetTopWindows().size();
    for (const char* name : {"Ann", "Bob", "Cid"}) {
        ChatLine line = Line(kChatPrivateWindow, name, 1000, Said("x"));
        line.strTarget = "Me";
        Route(line);
    }
    ASSERT_EQ(Chat()->GetPrivateWindows().size(), 3u);
    // Each partner: a window and its log.
    EXPECT_EQ(screen->GetTopWindows().size(), windows + 6);
    Chat()->FindPrivateWindow("Ann")->Show(true);
    Notify(INLMSG_S2C_PLAYER_LOGOUT);
    EXPECT_TRUE(Chat()->GetPrivateWindows().empty());
    EXPECT_EQ(screen->GetTopWindows().size(), windows);
    EXPECT_EQ(GetActiveChatP2P(), nullptr);
    // A login and a new whisper: one window again, not one more each time.
    for (int round = 0; round < 3; ++round) {
        Notify(INLMSG_S2C_PLAYER_LOGIN);
        ChatLine line = Line(kChatPrivateWindow, "Ann", 1000, Said("again"));
        line.strTarget = "Me";
        Route(line);
        EXPECT_EQ(screen->GetTopWindows().size(), windows + 2);
        Notify(INLMSG_S2C_PLAYER_LOGOUT);
        EXPECT_EQ(screen->GetTopWindows().size(), windows);
    }
}

TEST_F(ChatMgrTest, ViewSettingsAreStoredUnscaled)
{
    const std::string path = m_pBed->GameFolder() + "/chat.xml";
    ASSERT_EQ(g_ProfileAccount.Create(path.c_str()), 1);
    GetHUDSystem()->SetUIScaleForTest(1.5f);
    m_pTop->SetSizeLimits(10, 10, 900, 900);
    m_pTop->SetRect(150, 30, 300, 150);
    Chat()->SaveSettings();
    int x = 0, y = 0, w = 0, h = 0, visible = -1;
    EXPECT_TRUE(g_ProfileAccount.GetPosition("ChatViewTop_Pos", x, y));
    EXPECT_TRUE(g_ProfileAccount.GetSize("ChatViewTop_Size", w, h));
    EXPECT_TRUE(g_ProfileAccount.GetSetting("ChatViewTop_Visible", visible));
    EXPECT_EQ(x, 100);
    EXPECT_EQ(y, 20);
    EXPECT_EQ(w, 200);
    EXPECT_EQ(h, 100);
    EXPECT_EQ(visible, 1);
    GetHUDSystem()->SetUIScaleForTest(1.0f);

    // Loading stacks the views on the input.
    Chat()->SaveSettings();
    g_ProfileAccount.SetSetting("ChatViewBottom_Channel", int(kChatTeam));
    Chat()->LoadSettings();
    // The channel filter ticks its rows from it: of the filtered channels
    // only the team's stays, bits of other channels stay set.
    uint32_t rows = 0;
    for (uint32_t row : kChatFilterRows)
        rows |= row;
    EXPECT_EQ(Chat()->GetBottomMask(), (0xFFFFFFFFu & ~rows) | kChatTeam);
    EXPECT_EQ(m_pChannel->GetBottomMask(), Chat()->GetBottomMask());
    EXPECT_EQ(m_pBottom->GetRect().y + m_pBottom->GetRect().height, m_pInput->GetRect().y);
    EXPECT_EQ(m_pTop->GetRect().y + m_pTop->GetRect().height, m_pBottom->GetRect().y);
    g_ProfileAccount.Create((m_pBed->GameFolder() + "/other.xml").c_str());
}

TEST_F(ChatMgrTest, TheChatServiceAndSlotHooksReachTheManager)
{
    BindChatWindows();
    ASSERT_NE(GetChatService(), nullptr);
    GetChatService()->SetWhisperTarget("Ann", false);
    EXPECT_EQ(InputTarget(), u"Ann");
    GetChatService()->SendEscape();
    EXPECT_FALSE(GetChatService()->IsInputOpen());
    m_Status.SetOfflineMode(1);
    GetChatService()->OpenInput();
    EXPECT_TRUE(GetChatService()->IsInputOpen());
    ASSERT_TRUE(GetGuiServiceHooks().chatInputInsertSlotLink);
    // Only an item reaches the input, which opens for it.
    EXPECT_EQ(GetGuiServiceHooks().chatInputInsertSlotLink(nullptr), 0);
    GetChatService()->SendEscape();
    ItemImage item{};
    item.nTemplateId = kSpeakerItem;
    CItemSlotObject* object = CreateItemSlotObject(&item, 2);
    ASSERT_NE(object, nullptr);
    object->AddRef();
    GetGuiServiceHooks().chatInputInsertSlotLink(object);
    object->Release();
    EXPECT_TRUE(GetChatService()->IsInputOpen());
    UnbindChatWindows();
    EXPECT_EQ(GetChatService(), nullptr);
    EXPECT_FALSE(GetGuiServiceHooks().chatInputInsertSlotLink);
}

// The client module can be unloaded and loaded again in one process: the
// shell's end goes through the chat service, the event bus goes with the
// module, and the next load's chat manager hears the chat server again.
TEST_F(ChatMgrTest, AfterTheShellEndsAndTheModuleLoadsAgainLinesStillArrive)
{
    BindChatWindows();
    ASSERT_NE(GetChatService(), nullptr);
    GetChatService()->Shutdown();
    Datalayer::DestroyInstance();
    // The face panel went with the manager; the next load's screen has one.
    ASSERT_NE(LoadUi<DlgChatFace>("DlgChat_Face.xml", GetWindowManager()->FindScreen(kScreenWorld)), nullptr);
    ASSERT_EQ(Chat()->Load(), 1);

    CChatSpec spec;
    g_pChatSpec = &spec;
    ChatMessageEntry entry;
    entry.nChannel = kChatTeam;
    entry.strSenderName = "Ann";
    entry.nSenderId = kAnn;
    entry.strText2 = chattest::Document("<Paragraph><String>again</String></Paragraph>");
    spec.PushMessage(entry);
    Notify(INLMSG_CHAT_MESSAGE);
    g_pChatSpec = nullptr;
    EXPECT_EQ(Paragraphs(m_pBottom), 1u);
    // The line was taken: the spec keeps no backlog.
    EXPECT_EQ(spec.GetFrontMessage(), nullptr);
    UnbindChatWindows();
}

// A line from the chat server keeps only what a rich edit box makes: a
// peer's link or sprite reaches no view.
TEST_F(ChatMgrTest, APeersLinkOrSpriteReachesNoView)
{
    ChatMessageEntry entry;
    entry.nChannel = kChatTeam;
    entry.strSenderName = "Ann";
    entry.nSenderId = kAnn;
    entry.strText2 = chattest::Document(
        "<Paragraph><String>go</String><Link id=\"\" customdata=\"9\">here</Link><Sprite src=\"a.spr\"/></Paragraph>");
    FromChatServer(entry);
    ASSERT_EQ(Paragraphs(m_pBottom), 1u);
    std::u16string shown;
    int links = 0;
    for (CHUDRichLabelElement* element : m_pBottom->GetLabel()->GetParagraphs()[0]->GetElements()) {
        shown += element->GetText();
        links += element->GetKind() == kRichTagLink;
    }
    EXPECT_EQ(links, 1); // the sender's name only
    EXPECT_EQ(shown.find(u"here"), std::u16string::npos);
    EXPECT_NE(shown.find(u"go"), std::u16string::npos);
}

// A line that bubbles shows in its speaker's bubble just as its text read
// alone for a bubble does: whether the bubble shares the views' parse (a
// server line, filtered, or plain local markup) or parses the text itself
// (markup the views' reader mends or strips).
TEST_F(ChatMgrTest, ABubbleShowsTheLineAsItsTextReadAloneForABubble)
{
    auto shown = [](const CHUDRichLabel* label) {
        std::vector<std::string> out;
        if (!label)
            return out;
        for (const CHUDRichLabelParagraph* paragraph : label->GetParagraphs()) {
            for (CHUDRichLabelElement* element : paragraph->GetElements()) {
                std::string entry = std::to_string(element->GetKind()) + " ";
                for (char16_t ch : element->GetText())
                    entry += ch < 0x80 ? char(ch) : '?';
                if (element->GetKind() == kRichString) {
                    const auto* string = static_cast<const CHUDRichLabelString*>(element);
                    entry += " " + std::to_string(string->GetColor()) + " " +
                             std::to_string(reinterpret_cast<uintptr_t>(string->GetFont()));
                }
                out.push_back(entry);
            }
            out.push_back("|");
        }
        return out;
    };
    const struct {
        const char* what;
        std::string content;
    } cases[] = {
        {"plain strings and a face",
         chattest::Document("<Paragraph><String>Hello there</String><ChatFace id=\"3\"/><String/></Paragraph>"
                            "<Paragraph><String color=\"0xff00ff00\">two</String></Paragraph>")},
        {"a comment before a string's text",
         chattest::Document("<Paragraph><String><!--x-->hidden</String><String>seen</String></Paragraph>")},
        {"a lead byte without its continuation",
         chattest::Document("<Paragraph><String>a\xe0</String><String>b</String></Paragraph>")},
        {"blanks and references as written", chattest::Document("<Paragraph><String>  a &amp;&#x20;b </String></Paragraph>")},
        {"texts joined where a peer's link was",
         chattest::Document("<Paragraph><String>a<Link id=\"x\">in</Link>b</String></Paragraph>")},
    };
    auto lastLine = [&shown](DlgChatView* view) {
        std::vector<std::string> all = shown(view->GetLabel());
        all.pop_back();
        const auto end = std::find(all.rbegin(), all.rend(), "|");
        return std::vector<std::string>(end.base(), all.end());
    };
    HeadGUIMgr* heads = HeadGUIMgr::GetInstance();
    constexpr uint64_t kAlone = 999;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A local line, as it is.
        heads->ClearBubbles();
        Route(Line(kChatNormal, "Ann", kAnn, c.content));
        EXPECT_GT(Paragraphs(m_pBottom), 0u);
        const bool alone = heads->AddBubble(kAlone, kChatNormal, c.content.c_str());
        EXPECT_EQ(heads->HasBubble(kAnn), alone);
        EXPECT_EQ(shown(heads->GetBubbleLabel(kAnn)), shown(heads->GetBubbleLabel(kAlone)));
        // The same line from the chat server, filtered first.
        heads->ClearBubbles();
        ChatMessageEntry entry;
        entry.nChannel = kChatNormal;
        entry.strSenderName = "Ann";
        entry.nSenderId = kAnn;
        entry.strText2 = c.content;
        FromChatServer(entry);
        std::string filtered = c.content;
        ASSERT_TRUE(FilterPeerContent(filtered));
        ASSERT_TRUE(heads->AddBubble(kAlone, kChatNormal, filtered.c_str()));
        ASSERT_TRUE(heads->HasBubble(kAnn));
        EXPECT_EQ(shown(heads->GetBubbleLabel(kAnn)), shown(heads->GetBubbleLabel(kAlone)));
        EXPECT_FALSE(shown(heads->GetBubbleLabel(kAnn)).empty());
        // The view shows it as the filtered line routed as text.
        const std::vector<std::string> fromServer = lastLine(m_pBottom);
        Route(Line(kChatNormal, "Ann", kAnn, filtered));
        EXPECT_EQ(lastLine(m_pBottom), fromServer);
    }
    heads->ClearBubbles();
}

// A bubble read again (its window, paragraph, characters and draw kept from
// a line of another length or look) draws what a fresh bubble of the same
// line draws, and that is what a label shows of the line with the bubble's
// look written into each String element: whatever colour or font style the
// line's own markup sets, and a blank for an empty String.
TEST_F(ChatMgrTest, ABubbleReadAgainDrawsWhatAFreshBubbleDraws)
{
    HeadGUIMgr* heads = HeadGUIMgr::GetInstance();
    heads->ClearBubbles();
    auto picture = [&](CHUDRichLabel* label) { return BubblePicture(label); };
    const std::vector<uint32_t> empty = picture(nullptr);
    ASSERT_TRUE(std::all_of(empty.begin(), empty.end(), [&](uint32_t p) { return p == empty[0]; }))
        << "nothing else is drawn where the bubbles are";
    // The bubble's look as its markup once carried it.
    const HUDColorStyle* bubbleStyle = GetHUDRes()->GetColorStyle(1253);
    char colour[16];
    std::snprintf(colour, sizeof(colour), "0x%08x", bubbleStyle ? bubbleStyle->colors[0][0] : 0xFFFFFFFFu);
    auto written = [&](std::string markup) {
        TiXmlDocument document;
        document.Parse(markup.c_str());
        for (TiXmlElement* paragraph = document.FirstChildElement("Content")->FirstChildElement("Paragraph");
             paragraph; paragraph = paragraph->NextSiblingElement("Paragraph"))
            for (TiXmlElement* element = paragraph->FirstChildElement("String"); element;
                 element = element->NextSiblingElement("String")) {
                element->SetAttribute("color", colour);
                element->SetAttribute("fontstyle", 1011);
                if (!element->GetText())
                    element->SetAttribute("blankchar", 1);
            }
        TiXmlPrinter printer;
        document.Accept(&printer);
        return std::string(printer.CStr());
    };
    auto say = [&](uint64_t speaker, const std::string& content) {
        CHUDRichLabel* window = SayFromServer(speaker, content);
        EXPECT_TRUE(heads->HasBubble(speaker));
        return window;
    };
    const struct {
        const char* what;
        std::string before;
        std::string line;
    } cases[] = {
        {"a long line, then a short one", Said("A much longer line than the one after it, wrapped"), Said("Short")},
        {"a short line, then a long one", Said("Hi"), Said("A line that needs more room than the one before it")},
        {"a line with its own colour and font",
         Said("plain words first"),
         chattest::Document("<Paragraph><String color=\"0xff00ff00\" fontstyle=\"1013\">green</String>"
                            "<String blankchar=\"3\"/><String>after</String></Paragraph>")},
        {"two paragraphs after one",
         chattest::Document("<Paragraph><String color=\"0xffff0000\">red words</String></Paragraph>"),
         chattest::Document("<Paragraph><String>one</String></Paragraph><Paragraph><String>two</String>"
                            "</Paragraph>")},
    };
    uint64_t speaker = 300;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Every bubble stays: the fresh speaker's window is a new one.
        const uint64_t again = speaker++;
        const uint64_t fresh = speaker++;
        say(again, c.before);
        CHUDRichLabel* reused = say(again, c.line);
        CHUDRichLabel* made = say(fresh, c.line);
        ASSERT_NE(reused, nullptr);
        ASSERT_NE(made, nullptr);
        ASSERT_NE(reused, made);
        const std::vector<uint32_t> shown = picture(reused);
        EXPECT_NE(shown, empty);
        EXPECT_EQ(shown, picture(made));
        // A label of the bubble's size with the look written into the line.
        CHUDRichLabel reference(nullptr, -1, HUD_RECT(0, 0, 194, 160));
        ASSERT_TRUE(reference.AppendContent(written(c.line), kRichEditTags));
        const HUD_SIZE* content = reference.GetContentSize();
        reference.SetSize(HUD_SIZE(content->width, std::min(content->height, 160)));
        EXPECT_EQ(reused->GetSize().width, reference.GetSize().width);
        EXPECT_EQ(reused->GetSize().height, reference.GetSize().height);
        EXPECT_EQ(shown, picture(&reference));
        // Drawn again, with nothing new, the same.
        EXPECT_EQ(picture(reused), shown);
    }
    heads->ClearBubbles();
}

// A bubble window goes back to the pool when its bubble ends and serves the
// next speaker: drawn for the first time with that speaker's line (its
// first line was never drawn, its speaker out of sight), it draws what a
// fresh window draws, whatever the line before it held.
TEST_F(ChatMgrTest, APooledBubbleFirstDrawnWithALaterLineDrawsWhatAFreshBubbleDraws)
{
    HeadGUIMgr* heads = HeadGUIMgr::GetInstance();
    const std::vector<uint32_t> empty = BubblePicture(nullptr);
    const struct {
        const char* what;
        std::string before;
        std::string line;
    } cases[] = {
        {"a long line, then a short one", Said("A much longer line than the one after it, wrapped"), Said("Short")},
        {"a short line, then a long one", Said("Hi"),
         Said("A line that needs more room than the one before it, wrapped onto the next")},
        {"one font, then two fonts and a blank",
         Said("plain words first"),
         chattest::Document("<Paragraph><String color=\"0xff00ff00\" fontstyle=\"1013\">green</String>"
                            "<String blankchar=\"3\"/><String>after</String></Paragraph>")},
        {"one paragraph, then two",
         chattest::Document("<Paragraph><String color=\"0xffff0000\">red words</String></Paragraph>"),
         chattest::Document("<Paragraph><String>one</String></Paragraph><Paragraph><String>two</String>"
                            "</Paragraph>")},
    };
    uint64_t speaker = 400;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // No window in the pool: the first speaker's is made for it.
        heads->Term();
        const uint64_t gone = speaker++;
        CHUDRichLabel* pooled = SayFromServer(gone, c.before);
        ASSERT_NE(pooled, nullptr);
        // Its bubble ends undrawn; the next speaker's line takes its window.
        m_pBed->Frame(15100);
        heads->UpdateBubbles();
        ASSERT_FALSE(heads->HasBubble(gone));
        const uint64_t next = speaker++;
        ASSERT_EQ(SayFromServer(next, c.line), pooled);
        // The pool is empty again: the same line's window is a new one.
        const uint64_t fresh = speaker++;
        CHUDRichLabel* made = SayFromServer(fresh, c.line);
        ASSERT_NE(made, nullptr);
        ASSERT_NE(made, pooled);
        const std::vector<uint32_t> shown = BubblePicture(pooled);
        EXPECT_NE(shown, empty);
        EXPECT_EQ(shown, BubblePicture(made));
        EXPECT_EQ(BubblePicture(pooled), shown);
    }
    heads->ClearBubbles();
}

// Lines from the chat server whose text is read as text (the loudspeaker's
// recolouring and view, a private window's history) get the filtered
// markup printed, as a line routed as text.
// A loudspeaker line over tall chat views: the top view gives up its upper
// part so the three stand within 595 pixels, keeps its bottom edge, and lays
// its lines out in its new height; the loudspeaker view sits on top of it.
TEST_F(ChatMgrTest, ALoudspeakerLineShrinksTheTopViewFromItsTopAndLaysItOut)
{
    m_pBottom->SetRect(4, 400, 360, 335);
    const HUD_RECT bottom = m_pBottom->GetRect();
    m_pTop->SetRect(bottom.x, bottom.y - 260, bottom.width, 260);
    const HUD_RECT before = m_pTop->GetRect();
    ASSERT_EQ(before.height, 260);
    ChatMessageEntry entry;
    entry.nChannel = kChatLoudspeaker;
    entry.strSenderName = "Ann";
    entry.nSenderId = kAnn;
    entry.nPostValue = kSpeakerItem;
    entry.strText2 = Said("hear me");
    FromChatServer(entry);
    ASSERT_TRUE(m_pSpeaker->IsVisible());
    const int32_t speaker = m_pSpeaker->GetSize().height;
    const HUD_RECT after = m_pTop->GetRect();
    EXPECT_EQ(after.height, 595 - speaker - bottom.height);
    EXPECT_EQ(after.y + after.height, before.y + before.height);
    EXPECT_EQ(m_pTop->GetLabel()->GetRect().height, after.height);
    EXPECT_EQ(m_pSpeaker->GetPos().y, after.y - speaker);
}

TEST_F(ChatMgrTest, ALoudspeakerOrPrivateLineFromTheServerIsReadAsItsFilteredText)
{
    const std::string content =
        chattest::Document("<Paragraph><String color=\"0xff123456\">0x12345678 hey</String><Sprite src=\"a\"/></Paragraph>");
    std::string filtered = content;
    ASSERT_TRUE(FilterPeerContent(filtered));
    auto fromServer = [&](uint32_t channel, int32_t post) {
        ChatMessageEntry entry;
        entry.nChannel = channel;
        entry.strSenderName = "Ann";
        entry.nSenderId = kAnn;
        entry.strText1 = "Me";
        entry.nPostValue = uint32_t(post);
        entry.strText2 = content;
        FromChatServer(entry);
    };
    auto speakerShown = [this] {
        std::u16string shown;
        for (const CHUDRichLabelParagraph* paragraph : m_pSpeaker->GetLabel()->GetParagraphs())
            for (CHUDRichLabelElement* element : paragraph->GetElements())
                shown += element->GetText();
        return shown;
    };
    auto bottomShown = [this] {
        std::u16string shown;
        for (CHUDRichLabelElement* element : m_pBottom->GetLabel()->GetParagraphs().back()->GetElements())
            shown += element->GetText();
        return shown;
    };
    fromServer(kChatLoudspeaker, int32_t(kSpeakerItem));
    ASSERT_GE(SpeakerLines(), 1u);
    ASSERT_EQ(Paragraphs(m_pBottom), 1u);
    const std::u16string speakerFromServer = speakerShown();
    const std::u16string bottomFromServer = bottomShown();
    EXPECT_NE(bottomFromServer.find(u"hey"), std::u16string::npos);
    ChatLine shout = Line(kChatLoudspeaker, "Ann", kAnn, filtered);
    shout.strTarget = "Me";
    shout.nPost = int32_t(kSpeakerItem);
    Route(shout);
    EXPECT_EQ(speakerShown(), speakerFromServer);
    ASSERT_EQ(Paragraphs(m_pBottom), 2u);
    EXPECT_EQ(bottomShown(), bottomFromServer);

    fromServer(kChatPrivateWindow, 0);
    DlgChatP2P* window = Chat()->FindPrivateWindow("Ann");
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(window->GetHistory().size(), 1u);
    ChatLine whisper = Line(kChatPrivateWindow, "Ann", kAnn, filtered);
    whisper.strTarget = "Me";
    Route(whisper);
    ASSERT_EQ(window->GetHistory().size(), 2u);
    EXPECT_EQ(window->GetHistory().back(), window->GetHistory().front());
    EXPECT_EQ(window->GetHistory().front().find("Sprite"), std::string::npos);
    EXPECT_NE(window->GetHistory().front().find("hey"), std::string::npos);
}

// Lines from the chat server nested deeper than the parser's stack can take,
// however the nesting is disguised, show nowhere: no view, no loudspeaker,
// no bubble, no private window's log.
TEST_F(ChatMgrTest, DeeplyNestedLinesFromTheServerShowNowhere)
{
    for (const kyvtest::DeepXmlDocument& deep : kyvtest::DeepXmlDocuments(GetRichMarkupOpen(3))) {
        SCOPED_TRACE(deep.name);
        CHUDRichLabel* bubble = SayFromServer(kAnn, deep.text);
        EXPECT_TRUE(!bubble || bubble->GetParagraphs().empty());
        for (const auto& [channel, post] : {std::pair<uint32_t, int32_t>(kChatLoudspeaker, int32_t(kSpeakerItem)),
                                            std::pair<uint32_t, int32_t>(kChatPrivateWindow, 0)}) {
            ChatMessageEntry entry;
            entry.nChannel = channel;
            entry.strSenderName = "Ann";
            entry.nSenderId = kAnn;
            entry.strText1 = "Me";
            entry.nPostValue = uint32_t(post);
            entry.strText2 = deep.text;
            FromChatServer(entry);
        }
        EXPECT_EQ(SpeakerLines(), 0u);
        EXPECT_EQ(Paragraphs(m_pTop), 0u);
        EXPECT_EQ(Paragraphs(m_pBottom), 0u);
        const DlgChatP2P* window = Chat()->FindPrivateWindow("Ann");
        EXPECT_TRUE(!window || window->GetHistory().empty());
    }
}

// A full log takes each new line from the server into the paragraph it
// drops: the newest line shows its own sender and text, and a double click
// on its name whispers to that sender.
TEST_F(ChatMgrTest, AFullLogShowsEachNewLineFromTheServerWhole)
{
    const uint32_t lines = DlgChatView::kMaxLines + 3;
    for (uint32_t i = 0; i < lines; ++i) {
        ChatMessageEntry entry;
        entry.nChannel = kChatTeam;
        entry.strSenderName = "Peer" + std::to_string(i);
        entry.nSenderId = int32_t(100 + i);
        entry.strText2 = Said(i % 2 ? "short" + std::to_string(i) : "said " + std::to_string(i));
        FromChatServer(entry);
    }
    auto text = [](const CHUDRichLabelParagraph* paragraph) {
        std::u16string shown;
        for (CHUDRichLabelElement* element : paragraph->GetElements())
            shown += element->GetText();
        return shown;
    };
    for (DlgChatView* view : {m_pTop, m_pBottom}) {
        const auto& paragraphs = view->GetLabel()->GetParagraphs();
        ASSERT_EQ(paragraphs.size(), size_t(DlgChatView::kMaxLines));
        EXPECT_NE(text(paragraphs.front()).find(u"Peer3 "), std::u16string::npos);
        const std::u16string newest = text(paragraphs.back());
        EXPECT_NE(newest.find(u"Peer52 "), std::u16string::npos);
        EXPECT_NE(newest.find(u"said 52"), std::u16string::npos);
        // Nothing of the line whose paragraph it took, nor of any other.
        EXPECT_EQ(newest.find(u"Peer"), newest.rfind(u"Peer"));
        EXPECT_EQ(newest.find(u"said"), newest.rfind(u"said"));
    }
    const std::vector<std::u16string> drawn = m_pBed->DecodeText(m_pBed->Frame());
    EXPECT_TRUE(std::any_of(drawn.begin(), drawn.end(), [](const std::u16string& line) {
        return line.find(u"Peer52 ") != std::u16string::npos && line.find(u"said 52") != std::u16string::npos;
    }));

    // The name's first character, at the bottom of the top view's log.
    CHUDRichLabel* label = m_pTop->GetLabel();
    const CHUDRichLabelParagraph* newest = label->GetParagraphs().back();
    CHUDRichLabelElement* name = nullptr;
    for (CHUDRichLabelElement* element : newest->GetElements())
        if (element->GetKind() == kRichTagLink)
            name = element;
    ASSERT_NE(name, nullptr);
    const CHUDRichLabelElement* first = name->GetChild(0);
    ASSERT_NE(first, nullptr);
    int32_t top = label->GetClientOffset().y;
    for (const CHUDRichLabelParagraph* paragraph : label->GetParagraphs())
        if (paragraph != newest)
            top += paragraph->GetSize().height;
    const HUD_POSITION origin = label->GetScreenPos();
    m_pBed->DoubleClick(origin.x + first->GetPos().x + 2, origin.y + top + first->GetPos().y + 2);
    EXPECT_EQ(InputTarget(), u"Peer52");
}

// A hostile long line from the chat server: once the full log has dropped
// it again, the storage its reading took (the filter's buffer, the
// paragraph's lists) is given back, not kept for every line after it.
// Under AddressSanitizer the watch sees every block the thread takes,
// malloc's too (the libraries' own heaps among them), so what it keeps is
// not the chat's storage alone: the build without sanitizers measures it.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kKeptBytesMeasured = false;
#else
constexpr bool kKeptBytesMeasured = true;
#endif

class ChatLongLineTest : public ChatMgrTest {
protected:
    void Receive(const std::string& name, const std::string& text)
    {
        ChatMessageEntry entry;
        entry.nChannel = kChatTeam;
        entry.strSenderName = name;
        entry.nSenderId = 321;
        entry.strText2 = text;
        FromChatServer(entry);
    }
    // The engine's records of messages are the test's, not the client's:
    // emptied as the lines come.
    void FillTheLog()
    {
        for (uint32_t i = 0; i < DlgChatView::kMaxLines + 5; ++i) {
            m_pBed->Engine().ClearRecordedMessages();
            Receive("Peer", Said("said " + std::to_string(i % 10)));
        }
        m_pBed->Engine().ClearRecordedMessages();
    }
    // The bytes kept from before the long line to after the log dropped it.
    int64_t KeptByALongLine(size_t nameLength, bool drawn)
    {
        for (int i = 0; i < 3; ++i) {
            FillTheLog();
            m_pBed->Frame();
        }
        std::string words;
        for (int i = 0; i < 4000; ++i)
            words += "said ";
        CFreedSecretWatch heap("");
        Receive(std::string(nameLength, 'P'), Said(words) + std::string(2000, ' '));
        if (drawn) {
            m_pBed->Frame();
            m_pBed->Engine().ClearRecordedDraws();
        }
        EXPECT_GT(heap.BytesKept(), 100000);
        FillTheLog();
        return heap.BytesKept();
    }
};

TEST_F(ChatLongLineTest, ALongLineLeavesNoStorageBehindOnceItHasLeftTheLog)
{
    if (!kKeptBytesMeasured)
        GTEST_SKIP() << "the bytes kept are measured in the build without sanitizers";
    EXPECT_LT(KeptByALongLine(4, false), 16 * 1024);
}

// The header's texts, the header's elements kept from line to line and the
// paragraph's spare links keep no room for a long sender name after the
// line (one of 30,000 characters left about 330 KB behind).
TEST_F(ChatLongLineTest, ALongSenderNameLeavesNoStorageBehindOnceItHasLeftTheLog)
{
    if (!kKeptBytesMeasured)
        GTEST_SKIP() << "the bytes kept are measured in the build without sanitizers";
    EXPECT_LT(KeptByALongLine(30000, false), 16 * 1024);
}

// A paragraph's glyph quads are put together in a scratch store kept from
// draw to draw, which keeps no more than a usual paragraph's room (it kept
// the longest paragraph's ever drawn: 2.3 MB after this line).
TEST_F(ChatLongLineTest, ADrawnLongLineLeavesNoStorageBehindOnceItHasLeftTheLog)
{
    if (!kKeptBytesMeasured)
        GTEST_SKIP() << "the bytes kept are measured in the build without sanitizers";
    EXPECT_LT(KeptByALongLine(4, true), 16 * 1024);
}

// A full log reads each new line into the paragraph of the line it drops,
// into the String elements and glyph runs that line had: a name the pointer
// was over when its line left draws its characters again as new ones (no
// underline), the log shows what a log that never had the pointer over it
// shows, and the glyphs of the lines that left go back to their font.
TEST_F(ChatMgrTest, AFullLogDrawsItsNewLinesAsALogThatNeverHadThePointerOverIt)
{
    auto receive = [&](uint32_t from, uint32_t to) {
        for (uint32_t i = from; i < to; ++i) {
            ChatMessageEntry entry;
            entry.nChannel = kChatTeam;
            // Only the first ten lines' sender has a "Q".
            entry.strSenderName = i < 10 ? "Quin" : "Peer" + std::to_string(i % 7);
            entry.nSenderId = int32_t(100 + (i < 10 ? 0 : 1 + i % 7));
            entry.strText2 = Said("said " + std::to_string(i));
            FromChatServer(entry);
        }
    };
    // The line that takes the paragraph of line 9, the last one of "Quin".
    const uint32_t lines = 10 + DlgChatView::kMaxLines + 1;
    auto views = [&] {
        const CHudImage frame = m_pBed->Rasterise(m_pBed->Frame());
        std::vector<uint32_t> pixels;
        for (DlgChatView* view : {m_pTop, m_pBottom}) {
            const HUD_POSITION at = view->GetScreenPos();
            const HUD_RECT& rect = view->GetRect();
            for (int32_t y = std::max(at.y, 0); y < std::min<int32_t>(at.y + rect.height, frame.m_Height); ++y)
                for (int32_t x = std::max(at.x, 0); x < std::min<int32_t>(at.x + rect.width, frame.m_Width); ++x)
                    pixels.push_back(frame.At(uint32_t(x), uint32_t(y)));
        }
        return pixels;
    };
    // The references to the glyph of "Q" the log holds over others'.
    CHUDFont* font = nullptr;
    auto heldQ = [&] {
        const int32_t count = font->GetGlyph(u'Q')->references - 1;
        font->ReleaseGlyph(u'Q');
        return count;
    };
    m_pBed->MouseMove(1000, 700);
    receive(0, lines);
    const std::vector<uint32_t> untouched = views();
    ASSERT_FALSE(untouched.empty());
    const auto* shown = static_cast<const CHUDRichLabelString*>(
        m_pTop->GetLabel()->GetParagraphs().back()->GetElements().back());
    ASSERT_EQ(shown->GetKind(), kRichString);
    font = shown->GetFont() ? shown->GetFont()->font : nullptr;
    ASSERT_NE(font, nullptr);
    const int32_t othersQ = heldQ();

    Notify(INLMSG_S2C_PLAYER_LOGOUT);
    receive(0, 10);
    EXPECT_GT(heldQ(), othersQ);
    // The pointer over the newest name: its characters are underlined.
    CHUDRichLabel* label = m_pTop->GetLabel();
    const CHUDRichLabelParagraph* newest = label->GetParagraphs().back();
    CHUDRichLabelElement* name = nullptr;
    for (CHUDRichLabelElement* element : newest->GetElements())
        if (element->GetKind() == kRichLink)
            name = element;
    ASSERT_NE(name, nullptr);
    const CHUDRichLabelElement* first = name->GetChild(0);
    ASSERT_NE(first, nullptr);
    const HUD_POSITION origin = label->GetScreenPos();
    const std::vector<uint32_t> plain = views();
    m_pBed->MouseMove(origin.x + first->GetPos().x + 2,
                      origin.y + label->GetClientOffset().y + label->GetContentSize()->height -
                          newest->GetSize().height + first->GetPos().y + 2);
    ASSERT_NE(views(), plain) << "the name under the pointer is underlined";
    // The pointer stays while the lines come, until line 9's paragraph
    // took a line of its own.
    receive(10, lines);
    m_pBed->MouseMove(1000, 700);
    EXPECT_EQ(views(), untouched);
    EXPECT_EQ(heldQ(), othersQ) << "no element holds the glyph of the lines that left";
}

// A full log reads the chat server's lines into paragraphs kept from older
// lines of other lengths, looks and sender links, with the content's look
// taken apart from the line: it draws what a log of the same lines printed
// with their look written in draws.
TEST_F(ChatMgrTest, AFullLogDrawsServerLinesAsTheirPrintedLinesDraw)
{
    const struct {
        const char* sender;
        std::string content;
    } cases[] = {
        {"Annabelle", Said("A long line from a long name that wraps in the log more than once, and on")},
        {"Bo", Said("short")},
        {"Cy", chattest::Document("<Paragraph><String color=\"0xff00ff00\" fontstyle=\"1013\">green</String>"
                                  "<String blankchar=\"2\"/><String>plain</String></Paragraph>")},
        {"Dee", chattest::Document("<Paragraph><String fontstyle=\"1011\">own font</String><String/></Paragraph>")},
    };
    auto view = [&] {
        const CHudImage frame = m_pBed->Rasterise(m_pBed->Frame());
        const HUD_POSITION at = m_pBottom->GetScreenPos();
        const HUD_RECT& rect = m_pBottom->GetRect();
        std::vector<uint32_t> pixels;
        for (int32_t y = std::max(at.y, 0); y < std::min<int32_t>(at.y + rect.height, frame.m_Height); ++y)
            for (int32_t x = std::max(at.x, 0); x < std::min<int32_t>(at.x + rect.width, frame.m_Width); ++x)
                pixels.push_back(frame.At(uint32_t(x), uint32_t(y)));
        return pixels;
    };
    const uint32_t lines = DlgChatView::kMaxLines + 13;
    std::vector<std::string> printed;
    for (uint32_t i = 0; i < lines; ++i) {
        const auto& c = cases[(i * 3) % std::size(cases)];
        ChatMessageEntry entry;
        entry.nChannel = kChatTeam;
        entry.strSenderName = c.sender;
        entry.nSenderId = int32_t(100 + i % 5);
        entry.strText2 = c.content;
        FromChatServer(entry);
        std::string filtered = c.content;
        ASSERT_TRUE(FilterPeerContent(filtered));
        std::string markup;
        ASSERT_EQ(FormatChatLine(Line(kChatTeam, c.sender, int32_t(100 + i % 5), filtered), markup), 1);
        printed.push_back(markup);
    }
    ASSERT_EQ(Paragraphs(m_pBottom), size_t(DlgChatView::kMaxLines));
    const std::vector<uint32_t> fromServer = view();
    ASSERT_FALSE(fromServer.empty());
    m_pBottom->Clear();
    for (uint32_t i = lines - DlgChatView::kMaxLines; i < lines; ++i)
        m_pBottom->AddLine(printed[i]);
    ASSERT_EQ(Paragraphs(m_pBottom), size_t(DlgChatView::kMaxLines));
    EXPECT_EQ(view(), fromServer);
}

// The views read a line's header from elements kept from line to line and
// refilled: each line from the chat server shows the header its own printed
// line (the header built into its document) shows, whatever header came
// before it, also when it is held while the player reads older lines.
TEST_F(ChatMgrTest, EachLineFromTheServerShowsItsOwnHeader)
{
    m_ChatData.AddTitle(5, 1201);
    m_ChatData.AddTitle(6, 1202);
    const struct {
        const char* what;
        uint32_t channel;
        const char* sender;
        int32_t id, titleA, titleB, extra;
    } cases[] = {
        {"team with two titles", kChatTeam, "Ann", kAnn, 5, 6, 0},
        {"team without titles", kChatTeam, "Bob", kAnn + 1, 0, 0, 0},
        {"system without a sender", kChatSystem, "", 0, 0, 0, 0},
        {"gang notice with its transport link", kChatGang, "", 0, 0, 0, 7},
        {"team with one title", kChatTeam, "Cy", kAnn + 2, 6, 0, 0},
        {"nearby", kChatNormal, "Ann", kAnn, 0, 0, 0},
    };
    auto describe = [](const CHUDRichLabelParagraph* paragraph) {
        std::vector<std::string> out;
        for (CHUDRichLabelElement* element : paragraph->GetElements()) {
            std::string entry = std::to_string(element->GetKind()) + " " + element->GetMarkup() + " ";
            for (char16_t ch : element->GetText())
                entry += ch < 0x80 ? char(ch) : '?';
            if (element->GetKind() == kRichString)
                entry += " " + std::to_string(static_cast<const CHUDRichLabelString*>(element)->GetColor());
            out.push_back(entry);
        }
        return out;
    };
    CHUDRichLabel* log = m_pBottom->GetLabel();
    for (const bool held : {false, true}) {
        SCOPED_TRACE(held ? "held" : "shown at once");
        if (held) {
            for (int i = 0; i < 20; ++i)
                Route(Line(kChatTeam, "Filler", kAnn + 9, Said("filler")));
            ASSERT_TRUE(m_pBottom->GetScrollBar()->IsVisible());
            CHUDMouseMessage up(kMouseWheel, HUD_POSITION(40, 40), 100000);
            m_pBottom->OnMouseWheel(&up);
        }
        std::vector<std::vector<std::string>> expected;
        for (const auto& c : cases) {
            ChatMessageEntry entry;
            entry.nChannel = c.channel;
            entry.strSenderName = c.sender;
            entry.nSenderId = uint32_t(c.id);
            entry.nTitleA = uint32_t(c.titleA);
            entry.nTitleB = uint32_t(c.titleB);
            entry.nExtraValue = uint32_t(c.extra);
            entry.strText2 = Said(std::string("said: ") + c.what);
            FromChatServer(entry);

            ChatLine line = Line(int32_t(c.channel), c.sender, c.id, entry.strText2);
            line.nTitleA = c.titleA;
            line.nTitleB = c.titleB;
            line.nExtra = c.extra;
            std::string printed;
            ASSERT_EQ(FormatChatLine(line, printed), 1);
            CHUDRichLabel reference(nullptr, -1, log->GetRect());
            ASSERT_EQ(reference.AppendContent(printed), 1);
            ASSERT_EQ(reference.GetParagraphs().size(), 1u);
            expected.push_back(describe(reference.GetParagraphs().front()));
            if (!held) {
                SCOPED_TRACE(c.what);
                EXPECT_EQ(describe(log->GetParagraphs().back()), expected.back());
            }
        }
        if (held) {
            EXPECT_EQ(m_pBottom->GetHeldLineCount(), std::size(cases));
            CHUDMouseMessage down(kMouseWheel, HUD_POSITION(40, 40), -100000);
            m_pBottom->OnMouseWheel(&down);
            ASSERT_EQ(m_pBottom->GetHeldLineCount(), 0u);
            const auto& paragraphs = log->GetParagraphs();
            ASSERT_GE(paragraphs.size(), std::size(cases));
            for (size_t i = 0; i < std::size(cases); ++i) {
                SCOPED_TRACE(cases[i].what);
                EXPECT_EQ(describe(paragraphs[paragraphs.size() - std::size(cases) + i]), expected[i]);
            }
        }
        // The titles, the transport link and the names are where the
        // header has them.
        const std::string all = ::testing::PrintToString(expected);
        EXPECT_NE(all.find("1201"), std::string::npos);
        EXPECT_NE(all.find("Cy"), std::string::npos);
    }
}

// A log cleared by the server (the player's logout) reads its next line
// into the paragraph and name link it kept: a right press on the old name
// is no right click on the new one, and the new name is what the view
// shows and what a double click whispers to.
TEST_F(ChatMgrTest, ANamePressedBeforeTheLogIsClearedIsNoClickOnTheNextLinesName)
{
    auto receive = [&](const char* sender, int32_t id, const char* said) {
        ChatMessageEntry entry;
        entry.nChannel = kChatTeam;
        entry.strSenderName = sender;
        entry.nSenderId = id;
        entry.strText2 = Said(said);
        FromChatServer(entry);
    };
    CHUDRichLabel* label = m_pTop->GetLabel();
    auto nameAt = [&] {
        const CHUDRichLabelParagraph* paragraph = label->GetParagraphs().back();
        for (CHUDRichLabelElement* element : paragraph->GetElements())
            if (element->GetKind() == kRichTagLink) {
                const CHUDRichLabelElement* first = element->GetChild(0);
                const HUD_POSITION origin = label->GetScreenPos();
                return HUD_POSITION(origin.x + first->GetPos().x + 2,
                                    origin.y + label->GetClientOffset().y + first->GetPos().y + 2);
            }
        return HUD_POSITION(-1, -1);
    };
    receive("Ann", kAnn, "hello");
    const HUD_POSITION ann = nameAt();
    ASSERT_GE(ann.x, 0);
    m_pBed->RightDown(ann.x, ann.y);
    Notify(INLMSG_S2C_PLAYER_LOGOUT);
    ASSERT_TRUE(label->GetParagraphs().empty());
    receive("Bob", kAnn + 1, "again");
    const HUD_POSITION bob = nameAt();
    ASSERT_EQ(bob.x, ann.x);
    ASSERT_EQ(bob.y, ann.y);
    // The name menu's first item shows the name it was opened for.
    CHUDMenuItem* title = Chat()->GetNameMenu()->FindItem(0);
    m_pBed->RightUp(bob.x, bob.y);
    EXPECT_NE(title->GetCaption(), u"Bob");

    const std::vector<std::u16string> drawn = m_pBed->DecodeText(m_pBed->Frame());
    EXPECT_TRUE(std::any_of(drawn.begin(), drawn.end(), [](const std::u16string& line) {
        return line.find(u"Bob ") != std::u16string::npos && line.find(u"again") != std::u16string::npos;
    }));
    EXPECT_TRUE(std::none_of(drawn.begin(), drawn.end(),
                             [](const std::u16string& line) { return line.find(u"Ann") != std::u16string::npos; }));
    m_pBed->DoubleClick(bob.x, bob.y);
    EXPECT_EQ(InputTarget(), u"Bob");
    m_pBed->RightClick(bob.x, bob.y);
    EXPECT_EQ(title->GetCaption(), u"Bob");
}

} // namespace
