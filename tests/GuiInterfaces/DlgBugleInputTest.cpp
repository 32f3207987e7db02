// The loudspeaker input and view on their layouts: opening with an item, the
// preview and count, the face limit, the send rules and the request, the
// server's answer; the view's line markup, its time, effect and sound.
#include "ChatWindowTestSupport.h"

#include <random>

#include <tinyxml.h>

#include "ChatMgr.h"
#include "DlgBugleInput.h"
#include "DlgChatSpeakerView.h"
#include "HUDButton.h"
#include "HUDLabel.h"
#include "HUDRichLabel.h"
#include "HUDSprite.h"
#include "MarkupSeeds.h"
#include "PlayerController.h"
#include "PlayerStatus.h"
#include "RichLabelElements.h"
#include "SpecPointers.h"

namespace {

using chattest::ChatWindowTest;

// The template id ties three things together: the template added in SetUp(), the held item's
// nTemplateId and the nPost of each line from SpeakerLine(). A line whose nPost names another id
// is ignored by the view.
constexpr uint32_t kSpeakerItem = 900;

// The bag with the loudspeaker item under its key.
class CBag final : public CItemDAO {
public:
    ITEM_INSTANCE m_Item{};
    // While this is false the lookup finds nothing, whatever m_Item holds, so the request can only
    // use the place given to Open().
    bool m_bHas = false;
    const ITEM_INSTANCE* FindItemByGuid(uint32_t container, const char* key) override
    {
        // The null test comes before the std::string is built, because building one from a null
        // pointer is undefined. The result points into the bag itself, so it stays valid only as
        // long as the fixture.
        return m_bHas && container == 2 && key && std::string(key) == m_Item.szGuid ? &m_Item : nullptr;
    }
};

// Loads both windows for each test and gives them one loudspeaker template, one channel and a bag
// that starts out finding nothing. Tests change m_Bag or m_Chat to reach the other cases.
class LoudspeakerTest : public ChatWindowTest {
protected:
    void SetUp() override
    {
        ChatWindowTest::SetUp();
        ItemTemplate& item = m_Chat.AddItem(kSpeakerItem);
        // The tests read these values back through the view: 10000 is how many milliseconds a line
        // stays, 33.7 becomes sound 33, and "horn_fx" comes back as "HORN_FX".
        item.iReuseA = 10000;
        item.iReuseC = 10;
        item.iReuseD = 0;
        item.fReuseE = 33.7f;
        std::strcpy(item.szFx, "horn_fx");
        // BuildLineMarkup() refuses a line when this channel is missing, which a later test brings
        // about by clearing the list.
        m_Chat.AddChannel(0x8000, "null");
        m_pView = LoadWorld<DlgChatSpeakerView>("DlgChat_SpeakerView.xml");
        m_pInput = LoadWorld<DlgBugleInput>("DlgChat_Speaker.xml");
        // A fatal failure here makes gtest skip the test body, so the tests can use both pointers
        // without checking them again.
        ASSERT_NE(m_pView, nullptr);
        ASSERT_NE(m_pInput, nullptr);
        m_Held = guitestItem();
        g_pItemDAO = &m_Bag;
        // Drops whatever was sent while the windows loaded, so a test counts only its own
        // messages.
        ClearSent();
    }
    void TearDown() override
    {
        // The global points at a member of this fixture and must be cleared before the fixture is
        // destroyed, or it would dangle.
        g_pItemDAO = nullptr;
        ChatWindowTest::TearDown();
    }
    static ITEM_INSTANCE guitestItem()
    {
        ITEM_INSTANCE item{};
        item.nTemplateId = kSpeakerItem;
        std::strcpy(item.szGuid, "KEY-1");
        item.byContainer = 2;
        item.bySlot = 14;
        return item;
    }
    std::string Content(const std::string& body) const
    {
        // The body goes in unescaped, so callers can pass String elements as markup.
        return "<?xml version=\"1.0\" encoding=\"utf-8\" ?><Content><Paragraph>" + body + "</Paragraph></Content>";
    }
    // A line that the view accepts as it stands. The sender id 55 comes out again as the link's
    // customdata.
    ChatLine SpeakerLine(const char* sender, const std::string& body) const
    {
        ChatLine line;
        line.nChannel = 0x8000;
        line.strSender = sender;
        line.nSenderId = 55;
        line.strContent = Content(body);
        line.nPost = int32_t(kSpeakerItem);
        return line;
    }
    DlgChatSpeakerView* m_pView = nullptr;
    DlgBugleInput* m_pInput = nullptr;
    ITEM_INSTANCE m_Held{};
    CBag m_Bag;
};

TEST_F(LoudspeakerTest, EveryControlIsBound)
{
    EXPECT_EQ(g_pDlgBugleInput, m_pInput);
    EXPECT_EQ(g_pDlgChatSpeakerView, m_pView);
    EXPECT_FALSE(m_pInput->IsVisible());
    EXPECT_EQ(m_pInput->GetMaxLength(), 60);
    EXPECT_EQ(m_pInput->m_ui.m_pLblTips->GetCaption(), u"0/60");
    // Each pair holds the control's name in the layout and the member name that the console line
    // must report for it.
    for (const auto& c : {std::pair<const char*, const char*>{"DlgChat_Speaker_Rbl", "m_ui.m_pRbl"},
                          {"DlgChat_Speaker_LblTips", "m_ui.m_pLblTips"},
                          {"DlgChat_Speaker_BtnClose", "m_ui.m_pBtnClose"}}) {
        SCOPED_TRACE(c.first);
        // Without this, a message left by the pass before could satisfy the check below.
        m_pBed->Engine().ClearConsoleLines();
        m_pBed->WriteFile("HUD/Broken.xml", LayoutWithout("DlgChat_Speaker.xml", c.first));
        EXPECT_EQ(LoadWorld<DlgBugleInput>("Broken.xml"), nullptr);
        EXPECT_TRUE(ConsoleHas(std::string("Load Control Failed ") + c.second + ", File DlgBugleInput, Line "));
        // The second window that failed leaves the global to the first.
        EXPECT_EQ(g_pDlgBugleInput, m_pInput);
    }
    m_pBed->WriteFile("HUD/Broken.xml", LayoutWithout("DlgChat_SpeakerView.xml", "DlgChat_SpeakerView_Rbl"));
    EXPECT_EQ(LoadWorld<DlgChatSpeakerView>("Broken.xml"), nullptr);
}

TEST_F(LoudspeakerTest, OpeningShowsTheItemAndTypingTheCount)
{
    m_pInput->Open(m_Held);
    EXPECT_TRUE(m_pInput->IsVisible());
    EXPECT_EQ(m_pInput->GetItemKey(), "KEY-1");
    EXPECT_EQ(m_pInput->GetIndex(), 14);
    ASSERT_NE(m_pInput->m_ui.m_pRbl->GetSprite(), nullptr);
    EXPECT_TRUE(m_pInput->m_ui.m_pRbl->GetSprite()->IsVisible());
    const std::vector<uint32_t>& status = GetPlayerStatusSet();
    EXPECT_NE(std::find(status.begin(), status.end(), DlgBugleInput::kStatusOpen), status.end());

    // Each keystroke is replayed as two messages: the character goes to the edit box, then a key
    // press goes to the window. After three such pairs the label must read 3/60.
    for (char16_t c : std::u16string(u"hey")) {
        CHUDKeyMessage typed(0, c);
        m_pInput->m_ui.m_pRdtInput->OnChar(&typed);
        CHUDKeyMessage key('A', 0);
        m_pInput->OnKeyDown(&key);
    }
    EXPECT_EQ(m_pInput->m_ui.m_pLblTips->GetCaption(), u"3/60");
    // The preview is the view's markup of the player's own line.
    ASSERT_EQ(m_pInput->m_ui.m_pRbl->GetParagraphs().size(), 1u);
    // Closing empties it all and lifts the status.
    static_cast<CHUDButton*>(m_pInput->m_ui.m_pBtnClose)->Click();
    EXPECT_FALSE(m_pInput->IsVisible());
    EXPECT_EQ(BoxText(m_pInput->m_ui.m_pRdtInput), u"");
    EXPECT_EQ(m_pInput->m_ui.m_pLblTips->GetCaption(), u"0/60");
    EXPECT_EQ(m_pInput->GetItemKey(), "");
    // The sprite object outlives the close and is only hidden, so it can still be asked for its
    // state.
    EXPECT_FALSE(m_pInput->m_ui.m_pRbl->GetSprite()->IsVisible());
    EXPECT_EQ(std::find(GetPlayerStatusSet().begin(), GetPlayerStatusSet().end(), DlgBugleInput::kStatusOpen),
              GetPlayerStatusSet().end());
}

TEST_F(LoudspeakerTest, TheRequestCarriesTheItemsPlaceAndTheMarkup)
{
    // The bag's copy sits at slot 31 in both cases and only m_bHas differs. When the key is not
    // found the request carries slot 14 from Open(); when it is found, the bag's present slot 31
    // wins.
    const struct {
        const char* what;
        bool moved;
        uint32_t container, index;
    } cases[] = {{"where it was", false, 2, 14}, {"moved in the bag", true, 2, 31}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ClearSent();
        m_Bag.m_Item = m_Held;
        m_Bag.m_Item.bySlot = 31;
        m_Bag.m_bHas = c.moved;
        m_pInput->Open(m_Held);
        TypeInto(m_pInput->m_ui.m_pRdtInput, u"buy");
        CHUDKeyMessage enter(13, 0);
        m_pInput->OnKeyDown(&enter);
        EXPECT_FALSE(m_pInput->IsVisible());
        const auto sent = Sent(EMessageRoute::ToServer, 6);
        ASSERT_EQ(sent.size(), 1u);
        // The fields must be read in the order they were written: the route's 6, the event, the
        // container, the index and then the text. Remaining() at the end proves that nothing
        // follows the text.
        logintest::CFields read(sent[0]);
        EXPECT_EQ(read.U32(), 6u);
        EXPECT_EQ(read.U32(), uint32_t(INLMSG_BUGLE_DEST_PACK_REQUEST));
        EXPECT_EQ(read.U32(), c.container);
        EXPECT_EQ(read.U32(), c.index);
        EXPECT_EQ(ReadText(read), "<?xml version=\"1.0\" encoding=\"utf-8\" ?><Content><Paragraph>"
                                  "<String color = \"0xffffffff\" fontstyle= \"10000\">buy</String>"
                                  "</Paragraph></Content>");
        EXPECT_EQ(read.Remaining(), 0u);
    }
}

TEST_F(LoudspeakerTest, SendsThatAreRefused)
{
    m_pInput->Open(m_Held);
    // Empty: a box, nothing sent.
    m_pInput->Send();
    EXPECT_EQ(OpenKyvTexts(kScreenWorld), std::vector<std::u16string>{Text("IDS_CHART_SPEAKER_CONTENT_EMPTY")});
    // The box is closed so that it can't be counted with those of later steps.
    CloseKyvBoxes(kScreenWorld);
    // Flying: a prompt; the window and its text stay.
    TypeInto(m_pInput->m_ui.m_pRdtInput, u"x");
    CPlayerController::GetInstance()->SetPlayerFlag(DlgBugleInput::kFlagFlying, true);
    m_pInput->Send();
    // The flag lives on the controller singleton, so it is lifted at once and can't leak into the
    // steps and tests that follow.
    CPlayerController::GetInstance()->SetPlayerFlag(DlgBugleInput::kFlagFlying, false);
    EXPECT_TRUE(m_pInput->IsVisible());
    EXPECT_EQ(BoxText(m_pInput->m_ui.m_pRdtInput), u"x");
    EXPECT_EQ(RequestIds(), std::vector<uint32_t>{});

    // The tenth face goes in, the eleventh is refused with message 177.
    m_pInput->m_ui.m_pRdtInput->Clear();
    // The edit box's own limit is raised to 20, above the ten faces expected, so the refusal must
    // come from the window and not from the box.
    m_pInput->m_ui.m_pRdtInput->SetMaxChatFaces(20);
    // The flying refusal has already raised a prompt, so the face refusal is measured as a
    // difference of one.
    const size_t promptsBefore = Prompts();
    for (int i = 0; i < 11; ++i) {
        CHUDStringMessage face(1005, 0);
        face.m_Value = 3;
        m_pInput->OnFacePicked(&face);
    }
    EXPECT_EQ(m_pInput->GetFaceCount(), 10);
    EXPECT_EQ(CountKind(m_pInput->m_ui.m_pRdtInput, kRichChatFace), 10);
    EXPECT_EQ(Prompts(), promptsBefore + 1);
}

TEST_F(LoudspeakerTest, TheServersAnswer)
{
    m_pInput->Open(m_Held);
    // The answer is a single 32-bit word. 0 shows the "full" box and keeps the window open for
    // another try, while 1 closes it.
    Notify(INLMSG_NOTIFY_SPEAKER_RESULT, [](IMessageWriter& w) { w.WriteBits(0, 32); });
    EXPECT_TRUE(m_pInput->IsVisible());
    EXPECT_EQ(OpenKyvTexts(kScreenWorld), std::vector<std::u16string>{Text("IDS_CHART_SPEAKER_FULL")});
    Notify(INLMSG_NOTIFY_SPEAKER_RESULT, [](IMessageWriter& w) { w.WriteBits(1, 32); });
    EXPECT_FALSE(m_pInput->IsVisible());
}

TEST_F(LoudspeakerTest, TheViewsLineMarkup)
{
    // The first String has no attributes and must receive the default colour and font style. The
    // second has a colour but no text, and must become a blankchar element that keeps its colour.
    ChatLine line = SpeakerLine("Ann", "<String>hi</String><String color=\"0xff123456\"></String>");
    std::string markup;
    ASSERT_TRUE(m_pView->BuildLineMarkup(markup, line, 10000));
    EXPECT_EQ(markup, "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n"
                      "<Content>\n"
                      "    <Paragraph>\n"
                      "        <Link id=\"Ann\" color=\"0xffffffff\" fontstyle=\"10000\" customdata=\"55\">Ann</Link>\n"
                      "        <String color=\"0xffffffff\" fontstyle=\"10000\"> says:</String>\n"
                      "        <String color=\"0xffffffff\" fontstyle=\"10000\">hi</String>\n"
                      "        <String color=\"0xff123456\" fontstyle=\"10000\" blankchar=\"1\" />\n"
                      "    </Paragraph>\n"
                      "</Content>\n");
    const struct {
        const char* what;
        std::string content;
        bool channel;
    } failures[] = {
        {"no markup", "<Content><Paragraph>", true},
        {"no Content", "<Other/>", true},
        {"no Paragraph", "<Content/>", true},
        {"no channel template", Content("<String>x</String>"), false},
    };
    for (const auto& f : failures) {
        SCOPED_TRACE(f.what);
        // The cleared list is not filled again, so this case has to stay last; any case after it
        // would fail for want of the channel.
        if (!f.channel)
            m_Chat.m_ChannelList.clear();
        line.strContent = f.content;
        EXPECT_FALSE(m_pView->BuildLineMarkup(markup, line, 10000));
    }
}

TEST_F(LoudspeakerTest, ALineLastsItsTimeAndOnlyTheOwnPlaysItsSound)
{
    m_pView->ShowLine(SpeakerLine("Ann", "<String>hi</String>"));
    EXPECT_TRUE(m_pView->IsVisible());
    EXPECT_EQ(m_pView->GetLabel()->GetParagraphs().size(), 1u);
    EXPECT_EQ(m_pView->GetEffectName(), "HORN_FX");
    EXPECT_EQ(m_pView->GetSoundId(), -1);
    // A lower bound is used because some of the 10000 ms may already have passed.
    EXPECT_GT(m_pView->GetRemainingMs(), 9000);
    // One millisecond past the line's 10000, followed by a frame in which the view can act on the
    // new time.
    m_pBed->AdvanceClock(10001);
    m_pBed->Frame();
    EXPECT_FALSE(m_pView->IsVisible());
    EXPECT_TRUE(m_pView->GetLabel()->GetParagraphs().empty());

    m_pView->ShowLine(SpeakerLine("Me", "<String>mine</String>"));
    // 33.7 is cut to 33; rounding would give 34.
    EXPECT_EQ(m_pView->GetSoundId(), 33);
    // Lines of other channels or unknown items are ignored.
    ChatLine other = SpeakerLine("Bob", "<String>x</String>");
    // Bob is not the player, so showing either of his lines would set the sound to -1. That it is
    // still 33 proves both were dropped.
    other.nChannel = 2;
    m_pView->ShowLine(other);
    other = SpeakerLine("Bob", "<String>x</String>");
    other.nPost = 1;
    m_pView->ShowLine(other);
    EXPECT_EQ(m_pView->GetSoundId(), 33);
    Notify(INLMSG_S2C_PLAYER_LOGOUT);
    EXPECT_FALSE(m_pView->IsVisible());
    EXPECT_EQ(m_pView->GetSoundId(), -1);
}

TEST_F(LoudspeakerTest, HostileContentNeverBreaksTheLineMarkup)
{
    // The markup fuzz target's seeds, mutated with a fixed seed: the view
    // either refuses a content or prints a document that reads back.
    std::vector<std::string> seeds;
    for (const auto& seed : fuzz::MarkupSeeds())
        seeds.emplace_back(seed.second.begin(), seed.second.end());
    seeds.push_back(Content("<String>hi</String>"));
    static const char* const tokens[] = {"<", ">", "/>", "\"", "0x", "&amp;", "&#0;", "<Paragraph>", "</Paragraph>",
                                         "<String>", "</String>", "<Link id=\"", "\xFF\xFE", "<Content>"};
    // std::mt19937 yields the same sequence for the same seed on every platform, so a failing
    // round can be repeated.
    std::mt19937 rng(52);
    for (int i = 0; i < 1500; ++i) {
        std::string text = seeds[rng() % seeds.size()];
        // One to four edits are made. The size test ends the loop before the text is empty, since
        // the remainder by text.size() below would then divide by zero.
        for (int edit = 1 + int(rng() % 4); edit > 0 && text.size() > 1; --edit) {
            const size_t at = rng() % text.size();
            switch (rng() % 3) {
            case 0:
                text[at] = char(rng());
                break;
            case 1:
                text.insert(at, tokens[rng() % std::size(tokens)]);
                break;
            default:
                // Removes up to 15 bytes, possibly none. A count that runs past the end is clipped
                // by std::string, and the position is always below the size.
                text.erase(at, rng() % 16);
                break;
            }
        }
        ChatLine line = SpeakerLine(i % 2 ? "Ann" : "", "");
        line.strContent = text;
        line.nTitleA = int32_t(rng());
        std::string markup;
        // About two rounds in three use font style 10000 and the rest a random one. A refusal is a
        // valid result, so only markup that was built goes on to be parsed.
        if (!m_pView->BuildLineMarkup(markup, line, int32_t(rng() % 3 ? 10000 : rng())))
            continue;
        TiXmlDocument back;
        back.Parse(markup.c_str());
        EXPECT_FALSE(back.Error()) << text;
        EXPECT_NE(back.FirstChildElement("Content"), nullptr) << text;
    }
}

} // namespace
