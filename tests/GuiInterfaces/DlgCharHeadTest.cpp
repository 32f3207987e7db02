// The player's portrait on its layout: the full refresh, the low-HP
// warning, the team menu's actions for leaders and others, the loot rule,
// the PK mode's answers, the PvP confirmation, the pet panel and the
// hang-up item.
#include "WorldWindowTestSupport.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <string>

#include <DataRecords.h>

#include "DlgCharHead.h"
#include "DlgPackage.h"
#include "DlgPetShortcutBar.h"
#include "HUDButton.h"
#include "HUDLabel.h"
#include "HUDMenu.h"
#include "HUDMenuItem.h"
#include "HUDModelPicture.h"
#include "HUDPicture.h"
#include "HUDProgressBar.h"
#include "HUDRes.h"
#include "HUDRichLabel.h"
#include "HUDRichTips.h"
#include "HUDSlot.h"
#include "HUDTips.h"
#include "ItemDAO.h"
#include "PlayerStatus.h"
#include "CMapMgr.h"
#include "DlgBigMap.h"
#include "RichLabelElements.h"
#include "SlotObject.h"
#include "TeamManage.h"
#include "TipHooks.h"
#include "WorldRecords.h"

namespace {

using logintest::CFields;
using worldtest::Request;
using worldtest::WorldWindowTest;

// Stands in for the team manager. A test sets the fields and the portrait reads them at its next
// refresh or menu opening, so a change here shows nothing until one of those runs.
class CFakeTeam final : public CTeamManage {
public:
    int32_t m_nMembers = 0;
    bool m_bLeader = false;
    bool m_bFreeJoin = false;
    int32_t GetMemberCount() override { return m_nMembers; }
    // Counts each member but the player as online: 3 members give 2. With no team the result is
    // held at 0 instead of falling to -1.
    int32_t CountOnlineOthers() override { return m_nMembers > 0 ? m_nMembers - 1 : 0; }
    bool IsPlayerLeader() override { return m_bLeader; }
    bool IsFreeJoinOpen() override { return m_bFreeJoin; }
};

// Holds the player's record and a single pet. Both getters hand out addresses of the members, so a
// test's later write is seen at the next read without being installed again.
class CPetObjects final : public CServerObjectMgr {
public:
    CHAR_DATA m_Player{};
    NpcInfoEntry m_Pet{};
    const CHAR_DATA* GetPlayerCharData() override { return &m_Player; }
    // The id is compared with the pet's current one, so a test takes the pet away by setting
    // nObjectId to 0: a lookup of 77 then returns null.
    const NpcInfoEntry* GetNpcData(uint64_t id) override { return id == m_Pet.nObjectId ? &m_Pet : nullptr; }
};

// Answers for one creature, one item and one keyword, each under a fixed id, and null for other
// ids. The tests must use these ids (5, 60 and 9) in their records, or the lookup fails.
class CPetData final : public CDataTemplate {
public:
    NpcTemplate m_Npc{};
    const NpcTemplate* GetNpcTemplate(uint32_t id) const override { return id == 5 ? &m_Npc : nullptr; }
    // The hang-up item 60 names keyword 9.
    ItemTemplate m_Item{};
    KeyWord m_Place{};
    // Map records by id, added by the tests with operator[]. A std::map keeps its nodes in place,
    // so a pointer from GetMapData stays valid while more records are added.
    std::map<uint32_t, MapData> m_Maps;
    const ItemTemplate* GetItemTemplate(uint32_t id) const override { return id == 60 ? &m_Item : nullptr; }
    const KeyWord* GetKeyWord(uint32_t id) const override { return id == 9 ? &m_Place : nullptr; }
    const MapData* GetMapData(uint32_t id) const override
    {
        auto it = m_Maps.find(id);
        return it == m_Maps.end() ? nullptr : &it->second;
    }
};

// The bag of the hang-up items: container 2 only.
class CHangupBag final : public CItemDAO {
public:
    // A slot number is the index in this vector. Adding an item may move the storage, so a pointer
    // from GetItem holds only until the next Put; the tests fill the bag before they install it.
    std::vector<ITEM_INSTANCE> m_Bag;
    const std::vector<ITEM_INSTANCE>& GetContainer(uint32_t id) override
    {
        // The result is a reference, so the empty answer for other containers has to outlive the
        // call; hence the static.
        static const std::vector<ITEM_INSTANCE> kNone;
        return id == 2 ? m_Bag : kNone;
    }
    const ITEM_INSTANCE* GetItem(uint32_t container, uint32_t slot) override
    {
        return container == 2 && slot < m_Bag.size() ? &m_Bag[slot] : nullptr;
    }
    // Appends an item whose slot is the bag's size before the insertion: the first gets slot 0,
    // the second slot 1. GetItem relies on that match. The slot is cast to one byte, so the
    // numbering holds for up to 256 items.
    void Put(const char* uid, uint32_t templateId, uint32_t seconds)
    {
        ITEM_INSTANCE item{};
        item.nTemplateId = templateId;
        item.byContainer = 2;
        item.bySlot = uint8_t(m_Bag.size());
        item.nHangUpTime = seconds;
        // The copy stops one byte short of the field. As the item starts zeroed, that last byte
        // stays zero and a uid that is too long is cut but still terminated.
        std::strncpy(item.szGuid, uid, sizeof(item.szGuid) - 1);
        m_Bag.push_back(item);
    }
};

// The timer element of a rich tooltip, or null.
const CHUDRichLabelTimer* CharHeadTipTimer(IHUDTips* tips)
{
    // A dynamic_cast of null gives null, so a slot without a tooltip and one with a plain tooltip
    // both end in the return below.
    const auto* rich = dynamic_cast<CHUDRichTips*>(tips);
    if (!rich || !rich->GetLabel())
        return nullptr;
    // Searches in display order and returns the first timer met. The pointer belongs to the
    // tooltip and must not be used after the tooltip is replaced.
    for (const CHUDRichLabelParagraph* paragraph : rich->GetLabel()->GetParagraphs())
        for (CHUDRichLabelElement* element : paragraph->GetElements())
            if (auto* timer = dynamic_cast<const CHUDRichLabelTimer*>(element))
                return timer;
    return nullptr;
}

// Names 77 as the player's own pet. The pet is found only while the record in CPetObjects carries
// the same id.
class CPetMisc final : public CMiscSpec {
public:
    uint64_t GetOwnGfId() override { return 77; }
};

// Puts the portrait on top of fakes for the player, the pet, the team and the templates. Tests
// follow one pattern: change a fake, send a notification or call the portrait, then check its
// controls and the messages recorded since the last ClearSent.
class DlgCharHeadTest : public WorldWindowTest {
protected:
    // The team-size tooltip's two colours (the team's own size, the
    // others), told apart.
    CHudTestBed::Options BedOptions() const override
    {
        CHudTestBed::Options options;
        options.boot = false;
        return options;
    }
    void WriteBootFiles() override
    {
        ASSERT_TRUE(m_pBed->AppendToSheet(
            "HUD/ColorStyle.xml",
            "<ColorStyle id=\"1208\"><ItemColor><Normal color=\"0xFF00FF00\"/></ItemColor></ColorStyle>"
            "<ColorStyle id=\"1209\"><ItemColor><Normal color=\"0xFF808080\"/></ItemColor></ColorStyle>"));
    }
    void SetUp() override
    {
        WorldWindowTest::SetUp();
        m_Objects.m_Player = logintest::MakeChar(7, "Own", 1, 40);
        // The fakes go in before the layout is loaded, so that whatever the portrait reads through
        // these globals while loading already comes from them.
        g_pServerObjectMgr = &m_Objects;
        g_pTeamManage = &m_Team;
        g_pMiscSpec = &m_PetMisc;
        // The base fixture's templates are kept and put back in TearDown, where the other globals
        // reset there become null.
        m_pSavedData = g_pDataTemplate;
        g_pDataTemplate = &m_Templates;
        m_pHead = LoadWorld<DlgCharHead>("DlgChar_Head.xml");
        // A fatal failure in SetUp keeps the test body from running, so the tests can use m_pHead
        // without checking it.
        ASSERT_NE(m_pHead, nullptr);
        // Drops whatever loading sent, so that a test counts only its own messages.
        ClearSent();
    }
    void TearDown() override
    {
        // The fakes are members of this fixture or locals of a test, so the globals are detached
        // before the base class takes the world down.
        g_pTeamManage = nullptr;
        g_pServerObjectMgr = nullptr;
        // Tests that install a bag also clear this themselves. It is repeated here for a test that
        // an ASSERT ends early, whose local bag is already gone.
        g_pItemDAO = nullptr;
        g_pDataTemplate = m_pSavedData;
        UnbindTipHooks();
        WorldWindowTest::TearDown();
    }
    // Takes a byte offset into the player's record and turns it into a word index: 148 becomes
    // word 37. The division drops any remainder, so offsets must be multiples of 4. Nothing on the
    // portrait changes until a notification follows.
    void SetWordAt(int offset, uint32_t value) { m_Objects.m_Player.SetWordAt(offset / 4, value); }
    // A society action's fields after the two leading words.
    struct Society {
        std::string own, target;
        uint32_t action = 0, value = 0;
        std::string text;
    };
    // Decodes the recorded requests to the server and keeps those that are society actions, in the
    // order sent. Other requests with the same leading 6 are skipped.
    std::vector<Society> SocietyActions() const
    {
        std::vector<Society> actions;
        for (const CRecordedMessage& m : Sent(EMessageRoute::ToServer, 6)) {
            CFields read(m);
            read.U32();
            if (read.U32() != uint32_t(INLMSG_C2D_REQUEST_SOCIETY_ACTION))
                continue;
            // Reads bytes up to the terminating zero and consumes it too, so the reader stands at
            // the next field. An empty string still takes one byte.
            auto text = [&read] {
                std::string s;
                for (char c; (c = char(read.Bits(8))) != 0;)
                    s += c;
                return s;
            };
            Society action;
            // Each read advances the reader, so these statements must stay in the order of the
            // message: two strings, two words, a string.
            action.own = text();
            action.target = text();
            action.action = read.U32();
            action.value = read.U32();
            action.text = text();
            actions.push_back(action);
        }
        return actions;
    }
    CPetObjects m_Objects;
    CFakeTeam m_Team;
    CPetMisc m_PetMisc;
    CPetData m_Templates;
    CDataTemplate* m_pSavedData = nullptr;
    DlgCharHead* m_pHead = nullptr;
};

// Loads the layout once more for each listed control with that control taken out. Each load must
// give null and report on the console; the portrait from SetUp is then checked for its starting
// state.
TEST_F(DlgCharHeadTest, EveryControlIsBoundAndTheMenusLoad)
{
    EXPECT_EQ(g_pDlgCharHead, m_pHead);
    for (const char* control : {"DlgChar_Head_PicHair", "DlgChar_Head_Mpic", "DlgChar_Head_Pet_Label_GradeValue",
                                "DlgChar_Head_PbrNpcHud", "DlgChar_Head_PicPvpRule"}) {
        SCOPED_TRACE(control);
        m_pBed->WriteFile("HUD/Broken.xml", LayoutWithout("DlgChar_Head.xml", control));
        // Without this, the report of the previous broken layout would satisfy the check for this
        // one.
        m_pBed->Engine().ClearConsoleLines();
        EXPECT_EQ(LoadWorld<DlgCharHead>("Broken.xml"), nullptr);
        EXPECT_TRUE(ConsoleHas(", File DlgCharHead, Line "));
    }
    ASSERT_NE(m_pHead->GetTeamMenu(), nullptr);
    ASSERT_NE(m_pHead->GetPetMenu(), nullptr);
    ASSERT_NE(m_pHead->GetPkMenu(), nullptr);
    // Item 0 of the team and pet menus is a heading that holds a name, as later tests show, so it
    // must not be selectable.
    EXPECT_FALSE(m_pHead->GetTeamMenu()->IsItemEnabled(m_pHead->GetTeamMenu()->FindItem(0)));
    EXPECT_FALSE(m_pHead->GetPetMenu()->IsItemEnabled(m_pHead->GetPetMenu()->FindItem(0)));
    // One item for each PK mode, 0 to 3.
    EXPECT_EQ(m_pHead->GetPkMenu()->GetItemCount(), 4);
    EXPECT_FALSE(m_pHead->GetCaptainMark()->IsVisible());
    EXPECT_FALSE(m_pHead->GetWarningSprite()->IsVisible());
    EXPECT_FALSE(m_pHead->GetPetPanel()->IsVisible());
}

TEST_F(DlgCharHeadTest, TheFullRefreshFillsThePortrait)
{
    // Byte offsets in the player's record: 148 and 1112 are the hit points and their maximum, 152
    // and 1116 the same for MP, 388 turns on the PvP sprite, 376 is the PK mode and 1324 turns on
    // the rule mark. The notification carries no values of its own; the portrait reads the record.
    SetWordAt(148, 30);
    SetWordAt(1112, 120);
    SetWordAt(152, 5);
    SetWordAt(1116, 50);
    SetWordAt(388, 1);
    SetWordAt(376, 2);
    SetWordAt(1324, 1);
    Notify(INLMSG_CHAR_DATA);
    EXPECT_EQ(m_pHead->GetNameLabel()->GetCaption(), u"Own");
    EXPECT_EQ(m_pHead->GetLevelLabel()->GetCaption(), u"40");
    EXPECT_EQ(m_pHead->GetHpValueLabel()->GetCaption(), u"30/120");
    EXPECT_EQ(m_pHead->GetMpValueLabel()->GetCaption(), u"5/50");
    EXPECT_EQ(m_pHead->GetHpBar()->GetProgress(), 30);
    int32_t low = 0, high = 0;
    m_pHead->GetHpBar()->GetProgressRange(low, high);
    EXPECT_EQ(high, 120);
    EXPECT_TRUE(m_pHead->GetPvpSprite()->IsVisible());
    EXPECT_TRUE(m_pHead->GetPvpRuleMark()->IsVisible());
    EXPECT_EQ(m_pHead->GetPkButton()->GetCaption(), u"Guild");
    // A PK mode outside 0..3 leaves the button as it was.
    SetWordAt(376, 4);
    // The PvP word changes together with the invalid mode. The sprite going out proves that the
    // refresh ran, so the unchanged caption means the mode was passed over.
    SetWordAt(388, 0);
    Notify(INLMSG_CHAR_DATA);
    EXPECT_EQ(m_pHead->GetPkButton()->GetCaption(), u"Guild");
    EXPECT_FALSE(m_pHead->GetPvpSprite()->IsVisible());
    // The numbers follow the check box's setting.
    m_pHead->ShowHpMpValues(false);
    EXPECT_FALSE(m_pHead->GetHpValueLabel()->IsVisible());
    EXPECT_FALSE(m_pHead->GetHpMpBackground()->IsVisible());
    m_pHead->ShowHpMpValues(true);
    EXPECT_TRUE(m_pHead->GetMpValueLabel()->IsVisible());
}

TEST_F(DlgCharHeadTest, TheWarningShowsAtAQuarterOfTheHitPoints)
{
    // The warning is due when the hit points are at most a quarter of the maximum: 25 of 100
    // warns, 26 of 100 does not. A maximum of 0 never warns, although 0 of 0 would meet the plain
    // comparison; 0 of 10 does warn.
    const struct {
        uint32_t hp, max;
        bool warn;
    } cases[] = {{25, 100, true}, {26, 100, false}, {0, 0, false}, {0, 10, true}, {100, 100, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.hp << "/" << c.max);
        SetWordAt(148, c.hp);
        SetWordAt(1112, c.max);
        // A change of a single word is announced as 768 plus its index: byte 148 is word 37, so
        // message 805, and byte 1112 is word 278, so message 1046. Either message alone must bring
        // the warning up to date.
        Notify(768 + 148 / 4);
        EXPECT_EQ(m_pHead->GetWarningSprite()->IsVisible(), c.warn);
        Notify(768 + 1112 / 4);
        EXPECT_EQ(m_pHead->GetWarningSprite()->IsVisible(), c.warn);
    }
}

TEST_F(DlgCharHeadTest, TeamMenuChoicesSendSocietyActions)
{
    const struct {
        const char* what;
        bool leader, freeJoin;
        // The menu's item ids: 2 dismisses the team, 3 leaves it, 4 switches free joining, and 100
        // to 102 choose the loot rule.
        int32_t item;
        // A value of 0 or more means that a box is expected: 2 is Yes, 4 is No and 0 closes it
        // without an answer. With -1 the choice must not open a box at all.
        int32_t button; // the answer to the box; 0 for no box
        bool sent;
        const char* target;
        // Action 6 dismisses, 5 leaves, 10 sets free joining and 9 sets the loot rule. Free
        // joining sends the reverse of its present state, 0 when open and 1 when closed. The loot
        // value is the item id less 100, so item 102 sends 2.
        uint32_t action, value;
        // A member who picks something reserved for the leader gets one prompt, and no request
        // goes out.
        size_t prompts;
        bool hiddenDuringBox = false; // the portrait hidden while the box waits
    } cases[] = {
        {"leader dismisses, YES", true, false, 2, 2, true, "Own", 6, 0, 0},
        {"leader dismisses, YES, the portrait hidden", true, false, 2, 2, false, "", 0, 0, 0, true},
        {"member leaves, YES, the portrait hidden", false, false, 3, 2, false, "", 0, 0, 0, true},
        {"leader dismisses, NO", true, false, 2, 4, false, "", 0, 0, 0},
        {"leader dismisses, box closed", true, false, 2, 0, false, "", 0, 0, 0},
        {"member dismisses", false, false, 2, -1, false, "", 0, 0, 1},
        {"member leaves, YES", false, false, 3, 2, true, "Own", 5, 0, 0},
        {"member leaves, box closed", false, false, 3, 0, false, "", 0, 0, 0},
        {"free joining open", true, true, 4, -1, true, "", 10, 0, 0},
        {"free joining closed", true, false, 4, -1, true, "", 10, 1, 0},
        {"random loot", true, false, 101, -1, true, "Own", 9, 1, 0},
        {"on-demand loot", true, false, 102, -1, true, "Own", 9, 2, 0},
        {"member picks loot", false, false, 100, -1, false, "", 0, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ClearSent();
        m_Boxes.clear();
        m_Team.m_bLeader = c.leader;
        m_Team.m_bFreeJoin = c.freeJoin;
        // A row before this one may have left the portrait hidden, and a hidden portrait ignores a
        // Yes.
        m_pHead->Show(true);
        // The answer is set up before the choice is made, because the box opens and is answered
        // within OnTeamMenuChoice. The callback runs while the box waits, which is how a row hides
        // the portrait between question and answer.
        if (c.button >= 0)
            AnswerBox(c.button, u"", [this, &c] {
                if (c.hiddenDuringBox)
                    m_pHead->Show(false);
            });
        m_pHead->OnTeamMenuChoice(c.item);
        EXPECT_EQ(m_Boxes.size(), c.button >= 0 ? 1u : 0u);
        const auto actions = SocietyActions();
        // Fatal on purpose: the checks below index the first action.
        ASSERT_EQ(actions.size(), c.sent ? 1u : 0u);
        if (c.sent) {
            EXPECT_EQ(actions[0].own, "Own");
            EXPECT_EQ(actions[0].target, c.target);
            EXPECT_EQ(actions[0].action, c.action);
            EXPECT_EQ(actions[0].value, c.value);
            EXPECT_EQ(actions[0].text, "");
        }
        EXPECT_EQ(Prompts(), c.prompts);
    }
}

// Opens the menu three times, without a team, as a member and as the leader. Items are set up at
// each opening, so the fake's new leader flag shows only after another OpenTeamMenu.
TEST_F(DlgCharHeadTest, TheTeamMenuOpensForATeamWithTheLeadersItems)
{
    CHUDMenu* menu = m_pHead->GetTeamMenu();
    m_pHead->OpenTeamMenu();
    EXPECT_FALSE(GetWindowManager()->GetActiveScreen()->IsPopup(menu)); // no team
    m_Team.m_nMembers = 3;
    m_Team.m_bFreeJoin = true;
    m_pHead->OpenTeamMenu();
    EXPECT_TRUE(GetWindowManager()->GetActiveScreen()->IsPopup(menu));
    EXPECT_EQ(menu->FindItem(0)->GetCaption(), u"Own");
    // Dismissing is hidden from a member, where the loot rule stays visible and answers with a
    // prompt.
    EXPECT_FALSE(menu->FindItem(2)->IsVisible());
    EXPECT_EQ(menu->FindItem(4)->GetCaption(), GetHUDString("IDS_MENU_CHAR_HEAD_FREEJOIN_OPENING"));
    m_Team.m_bLeader = true;
    m_pHead->OpenTeamMenu();
    EXPECT_TRUE(menu->FindItem(2)->IsVisible());
    EXPECT_TRUE(menu->FindItem(4)->IsVisible());
    GetWindowManager()->GetActiveScreen()->ClosePopups();
    // The team's size and the captain mark.
    m_pHead->RefreshTeam();
    EXPECT_EQ(m_pHead->GetTeamNumLabel()->GetCaption(), GetHUDString("IDS_NUM_3"));
    EXPECT_TRUE(m_pHead->GetCaptainMark()->IsVisible());
    // A team of one shows no number, the same as no team, and the captain mark goes out with the
    // leader flag.
    m_Team.m_nMembers = 1;
    m_Team.m_bLeader = false;
    m_pHead->RefreshTeam();
    EXPECT_EQ(m_pHead->GetTeamNumLabel()->GetCaption(), u"");
    EXPECT_FALSE(m_pHead->GetCaptainMark()->IsVisible());
}

// The team-size label's tooltip lists the team sizes 2 to 6, the team's own
// in the highlight colour; each refresh replaces it (the label holds the
// one reference), and a size past the list removes it.
TEST_F(DlgCharHeadTest, TheTeamSizeLabelShowsTheSizesTooltip)
{
    // Each string keeps a %d, so the finished row shows which size was put into it, as in "Team of
    // 2".
    std::string table = "<StringTable>";
    for (int size = 2; size <= 6; ++size)
        table += "<String id=\"IDS_TEAMNUMTIP_" + std::to_string(size) + "\" data=\"Team of %d\"/>";
    m_pBed->WriteFile("HUD/TeamSizeStrings.xml", table + "</StringTable>");
    LoadStringTable("HUD\\TeamSizeStrings.xml");
    const uint32_t own = GetHUDRes()->GetColor(1208);
    const uint32_t other = GetHUDRes()->GetColor(1209);
    // The colour checks below would pass for any row if the two styles gave the same colour.
    ASSERT_NE(own, other);
    CHUDWindow* label = m_pHead->GetTeamNumLabel();
    const struct {
        int32_t members;
        // The list starts at size 2, so the row is the size less 2: 3 members light row 1 and 6
        // light row 4. A size of 1 keeps the list without a highlight. The size 3 comes twice to
        // cover a refresh in which nothing changed.
        int32_t highlighted; // the row of the team's size, -1 for none
    } cases[] = {{1, -1}, {3, 1}, {3, 1}, {6, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.members);
        m_Team.m_nMembers = c.members;
        m_pHead->RefreshTeam();
        auto* tips = dynamic_cast<CHUDRichTips*>(label->GetTips());
        ASSERT_NE(tips, nullptr);
        // A count above 1 would mean that the refresh kept a reference of its own, and the tooltip
        // would outlive its replacement.
        EXPECT_EQ(tips->GetRefCount(), 1);
        const auto& rows = tips->GetLabel()->GetParagraphs();
        ASSERT_EQ(rows.size(), 5u);
        for (size_t row = 0; row < rows.size(); ++row) {
            // A row may be made of several text elements. They are joined before the comparison,
            // and each must have the row's colour.
            std::u16string line;
            for (CHUDRichLabelElement* element : rows[row]->GetElements()) {
                auto* text = dynamic_cast<CHUDRichLabelString*>(element);
                ASSERT_NE(text, nullptr);
                EXPECT_EQ(text->GetColor(), int32_t(row) == c.highlighted ? own : other) << row;
                line += text->GetText();
            }
            EXPECT_EQ(line, u"Team of " + std::u16string(1, char16_t(u'2' + row)));
        }
    }
    // One past the last row. Unlike a size of 1, this takes the whole tooltip away.
    m_Team.m_nMembers = 7;
    m_pHead->RefreshTeam();
    EXPECT_EQ(label->GetTips(), nullptr);
}

TEST_F(DlgCharHeadTest, TheLootRuleCaptionsTheMenuAndAnnouncesAChange)
{
    const struct {
        // The message carries the new rule and the one before it. A prompt appears only for a
        // known rule that differs from the previous one. The unknown rule 7 is still stored and
        // returned by GetDistributeMode, but changes neither caption nor prompts.
        int32_t mode, previous;
        const char* caption; // null: unchanged
        size_t prompts;
    } cases[] = {{1, 0, "IDS_MENU_TEAM_RAND_DIST", 1},
                 {1, 1, "IDS_MENU_TEAM_RAND_DIST", 0},
                 {2, 1, "IDS_MENU_TEAM_DEMAND_DIST", 1},
                 {0, 0, "IDS_MENU_TEAM_FREE_PICK", 0},
                 {7, 0, nullptr, 0}};
    CHUDMenuItem* item = m_pHead->GetTeamMenu()->FindItem(1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        ClearSent();
        // Read before the notification, since the row with an unknown rule is compared with the
        // caption left by the row before it.
        const std::u16string before = item->GetCaption();
        Notify(INLMSG_NOTIFY_TEAM_DISTRIBUTEMODE, [&c](IMessageWriter& w) {
            w.WriteBits(uint32_t(c.mode), 32);
            w.WriteBits(uint32_t(c.previous), 32);
        });
        EXPECT_EQ(m_pHead->GetDistributeMode(), c.mode);
        EXPECT_EQ(item->GetCaption(), c.caption ? GetHUDString(c.caption) : before);
        EXPECT_EQ(Prompts(), c.prompts);
    }
}

TEST_F(DlgCharHeadTest, ThePkModeAnswerShowsTheModeOrWhyNot)
{
    // The menu's mode goes to the server through the shortcut bar:
    // {6, INLMSG_SPELL_REQUESTCHANGECHARPARAM, u8 0, u32 mode}.
    ASSERT_NE(LoadShortcutBar(), nullptr);
    // Loading the shortcut bar may send messages too; the check below expects exactly one.
    ClearSent();
    m_pHead->OnPkMenuChoice(3);
    const auto sent = Sent(EMessageRoute::ToServer, 6);
    ASSERT_EQ(sent.size(), 1u);
    CFields request(sent[0]);
    request.U32();
    EXPECT_EQ(request.U32(), uint32_t(INLMSG_SPELL_REQUESTCHANGECHARPARAM));
    EXPECT_EQ(request.Bits(8), 0u);
    EXPECT_EQ(request.U32(), 3u);
    EXPECT_EQ(request.Remaining(), 0u);
    const struct {
        // Result 0 applies the mode and prompts, 2 and 3 only prompt, and 5 does neither. The rows
        // depend on their order: "Clan" comes from the first one, and the refused rows carry other
        // modes so that applying one by mistake would change the caption.
        uint32_t result;
        int32_t mode;
        const char* caption;
        size_t prompts;
    } cases[] = {{0, 1, "Clan", 1}, {2, 3, "Clan", 1}, {3, 3, "Clan", 1}, {5, 0, "Clan", 0}, {0, 0, "Peace", 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.result);
        ClearSent();
        Notify(INLMSG_PKMODE_SWITCH_RESULT, [&c](IMessageWriter& w) {
            w.WriteBits(c.result, 32);
            w.WriteBits(uint32_t(c.mode), 32);
        });
        // Widens the caption character by character, which is right only for plain ASCII text.
        EXPECT_EQ(m_pHead->GetPkButton()->GetCaption(), std::u16string(c.caption, c.caption + strlen(c.caption)));
        EXPECT_EQ(Prompts(), c.prompts);
    }
}

TEST_F(DlgCharHeadTest, ThePvpConfirmationAnswersWithOneByte)
{
    const struct {
        // The byte sent is 2 for OK and 0 for Cancel.
        int32_t button; // 1 OK, 8 Cancel
        uint32_t value;
    } cases[] = {{1, 2}, {8, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        ClearSent();
        Notify(INLMSG_NOTIFY_PVP_CONFIRM);
        // This box stays open after the notification returns, so the test finds it by name and
        // presses the button itself instead of preparing an answer beforehand.
        auto* box = dynamic_cast<TKyvMessageBox*>(
            GetWindowManager()->FindScreen(kScreenWorld)->FindTopWindowByName("DlgMessageBox"));
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->GetLabel()->GetCaption(), GetHUDString("IDS_PVP_CONFIRM"));
        box->PressButton(c.button);
        const auto requests = Requests();
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].words, (std::vector<uint32_t>{6, uint32_t(INLMSG_C2S_PVP_CONFIRM)}));
        // After the two leading words exactly one byte may follow, which is the answer.
        ASSERT_EQ(requests[0].restBits, 8u);
        const auto sent = Sent(EMessageRoute::ToServer, 6);
        CFields read(sent[0]);
        read.U32();
        read.U32();
        EXPECT_EQ(read.Bits(8), c.value);
        // Counts status 1030 in the player's set afresh at each call. Either answer adds it once,
        // and the server's response takes it away, so the second row starts without it.
        auto pending = [] {
            const auto& set = GetPlayerStatusSet();
            return std::count(set.begin(), set.end(), 1030u);
        };
        EXPECT_EQ(pending(), 1);
        Notify(INLMSG_PVP_CONFIRM_RESPONSE);
        EXPECT_EQ(pending(), 0);
    }
}

TEST_F(DlgCharHeadTest, ThePetPanelShowsThePetsLevelCappedByTheOwners)
{
    // These ids must agree with the fakes: 77 is the own pet in CPetMisc and 5 the template that
    // CPetData knows. With another id the lookup would return null.
    m_Objects.m_Pet.nObjectId = 77;
    m_Objects.m_Pet.nTemplateId = 5;
    m_Objects.m_Pet.nHp = 30;
    m_Objects.m_Pet.nMaxHp = 90;
    std::strcpy(m_Objects.m_Pet.szName, "Fang");
    const struct {
        // The level shown is the smaller of the template's and the owner's: 60 against 40 shows
        // 40, and 20 against 40 shows 20.
        int32_t templateLevel;
        uint32_t ownLevel;
        const char16_t* shown;
    } cases[] = {{60, 40, u"40"}, {20, 40, u"20"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.templateLevel);
        m_Templates.m_Npc.iLevel = c.templateLevel;
        // Byte 136 of the player's record is the owner's level.
        SetWordAt(136, c.ownLevel);
        Notify(INLMSG_D2C_GF_CREATE);
        EXPECT_TRUE(m_pHead->GetPetPanel()->IsVisible());
        EXPECT_EQ(m_pHead->GetPetLevelLabel()->GetCaption(), c.shown);
        EXPECT_EQ(m_pHead->GetPetHpBar()->GetProgress(), 30);
        EXPECT_EQ(m_pHead->GetPetMenu()->FindItem(0)->GetCaption(), u"Fang");
    }
    Notify(INLMSG_D2C_GF_DELETE);
    EXPECT_FALSE(m_pHead->GetPetPanel()->IsVisible());
    // Dismissing through the pet bar: only Yes dismisses; a box that ends
    // unanswered, or that the world's end cancels, dismisses nothing; nor
    // does a Yes for a pet the server took away, or from a portrait hidden,
    // while the box waited.
    DlgPetShortcutBar bar;
    const struct {
        int32_t button; // -1: the world left while the box waits
        size_t dismissed;
        int32_t during; // 1: the pet taken away, 2: the portrait hidden
    } answers[] = {{2, 1, 0}, {4, 0, 0}, {0, 0, 0}, {-1, 0, 0}, {2, 0, 1}, {2, 0, 2}};
    for (const auto& a : answers) {
        // Joins both fields into one number that differs for each row: Yes with the pet taken away
        // gives 21, and leaving the world gives -10.
        SCOPED_TRACE(a.button * 10 + a.during);
        ClearSent();
        // Undoes what an earlier row did while its box waited, so that each row starts with a pet
        // and a visible portrait.
        m_Objects.m_Pet.nObjectId = 77;
        m_pHead->Show(true);
        if (a.button < 0)
            ReturnToCharSelDuringBox();
        else
            AnswerBox(a.button, u"", [this, &a] {
                if (a.during == 1)
                    m_Objects.m_Pet.nObjectId = 0;
                else if (a.during == 2)
                    m_pHead->Show(false);
            });
        m_pHead->OnPetMenuChoice(1);
        const auto ids = RequestIds();
        // Counts only the pet command, so other requests, such as those of leaving the world, do
        // not disturb the result.
        EXPECT_EQ(size_t(std::count(ids.begin(), ids.end(), uint32_t(INLMSG_C2D_GF_COMMAND))), a.dismissed);
    }
}

TEST_F(DlgCharHeadTest, TheHangupItemCountsDownFromItsAnswer)
{
    CHangupBag bag;
    // Two tickets of the same template in slots 0 and 1. Only the uid and the time differ, so a
    // portrait that matched by template would take the wrong one for running.
    bag.Put("uid-0", 60, 600);
    bag.Put("uid-1", 60, 3600);
    std::strncpy(m_Templates.m_Item.szName, "Trainer's charm", sizeof(m_Templates.m_Item.szName) - 1);
    m_Templates.m_Item.nItemType = 58; // a hang-up ticket
    g_pItemDAO = &bag;
    // The inventory shows the bag; each slot starts with a tooltip of our
    // own, held here so that a replaced one is told apart.
    for (const char* layout : {"DlgPackage.xml", "DlgPackage_PanelBottom.xml", "DlgPackage_PanelSlot1.xml",
                               "DlgPackage_PanelSlot2.xml", "DlgPackage_PanelSlot3.xml",
                               "DlgPackage_PanelSlot4.xml"})
        m_pBed->WriteFile(std::string("HUD/") + layout, logintest::ReadSourceFile(layout));
    BindTipHooks(); // as the module's load step does
    DlgPackage* package = LoadWorld<DlgPackage>("DlgPackage.xml");
    ASSERT_NE(package, nullptr);
    // Announces container 2, the one the bag answers for, so that the package fills its slots. The
    // bag and the templates must be in place by now.
    Notify(INLMSG_ITEM_CONTAINER_UPDATE, [](IMessageWriter& w) { w.WriteBits(2, 32); });
    IHUDTips* stale[2] = {};
    for (int32_t i = 0; i < 2; ++i) {
        CHUDSlot* slot = package->FindSlot(i);
        ASSERT_NE(slot, nullptr);
        ASSERT_NE(slot->GetObject(), nullptr);
        slot->SetTipsText(u"stale", true);
        stale[i] = slot->GetTips();
        // The extra reference keeps the old tooltip alive. Otherwise a new one could be created at
        // the freed address and the comparison of pointers below would mean nothing.
        stale[i]->AddRef();
    }
    // Sends the server's answer: the uid, then the result as 32 bits. Result 1 starts the
    // countdown with the time stored in the matching item.
    auto answer = [this](const char* uid, uint32_t result) {
        Notify(INLMSG_HANGUP_RESPONSE, [uid, result](IMessageWriter& w) {
            w.WriteString(uid);
            w.WriteBits(result, 32);
        });
    };
    answer("uid-1", 1);
    // The slot of the item builds its tooltip again; the other keeps its own.
    EXPECT_NE(package->FindSlot(1)->GetTips(), stale[1]);
    EXPECT_NE(dynamic_cast<CHUDRichTips*>(package->FindSlot(1)->GetTips()), nullptr);
    EXPECT_EQ(package->FindSlot(0)->GetTips(), stale[0]);
    for (IHUDTips* tips : stale)
        tips->Release();
    // The running ticket is the instance, not its kind: the other ticket of
    // the same template is not running.
    EXPECT_TRUE(m_pHead->IsHangupItem("uid-1"));
    EXPECT_FALSE(m_pHead->IsHangupItem("uid-0"));
    EXPECT_FALSE(m_pHead->IsHangupItem("Trainer's charm"));
    // The time runs on the clock while the test does, so the check allows for a few seconds gone
    // from the 3600.
    EXPECT_GT(m_pHead->GetHangupRemaining(), 3590);
    EXPECT_LE(m_pHead->GetHangupRemaining(), 3600);
    // The running ticket's tooltip counts down; the other's shows its stored
    // time without a timer.
    const CHUDRichLabelTimer* timer = CharHeadTipTimer(package->FindSlot(1)->GetTips());
    ASSERT_NE(timer, nullptr);
    EXPECT_GT(timer->GetRemaining(), 3590);
    package->FindSlot(0)->RefreshTips();
    // Slot 0 still had its plain tooltip, so it is rebuilt first. The result must be a rich one,
    // so that the missing timer below is not just a failed cast.
    ASSERT_NE(dynamic_cast<CHUDRichTips*>(package->FindSlot(0)->GetTips()), nullptr);
    EXPECT_EQ(CharHeadTipTimer(package->FindSlot(0)->GetTips()), nullptr);
    // An unknown item or another result clears it.
    answer("uid-2", 1);
    // No item in the bag has the uid "uid-2", so the ticket that was running stops.
    EXPECT_FALSE(m_pHead->IsHangupItem("uid-1"));
    EXPECT_EQ(m_pHead->GetHangupRemaining(), 0);
    // A uid longer than its 72-byte field is cut there, not overrun.
    const std::string longUid(200, 'u');
    answer(longUid.c_str(), 1);
    EXPECT_EQ(m_pHead->GetHangupRemaining(), 0);
    // The bag is a local and ends with this test, so the global must let go of it first.
    g_pItemDAO = nullptr;
}

TEST_F(DlgCharHeadTest, ATrainingPlaceAnswerOpensTheBigMapThere)
{
    CHangupBag bag;
    bag.Put("uid-3", 60, 600);
    std::strncpy(m_Templates.m_Item.szName, "Field pass", sizeof(m_Templates.m_Item.szName) - 1);
    g_pItemDAO = &bag;
    // The item's iReuseC is the id of the keyword for its training place, which leads to the three
    // maps below, one for each camp.
    m_Templates.m_Item.iReuseC = 9;
    m_Templates.m_Place.nId = 9;
    std::strncpy(m_Templates.m_Place.szName, "Old mill", sizeof(m_Templates.m_Place.szName) - 1);
    m_Templates.m_Place.nCamp1MapID = 3;
    m_Templates.m_Place.nCamp2MapID = 4;
    m_Templates.m_Place.nCamp3MapID = 5;
    // Map 8 has a record but does not belong to the place, which gives the rows a player who
    // stands elsewhere.
    for (uint32_t map : {3u, 4u, 5u, 8u})
        m_Templates.m_Maps[map].nMapId = map;
    // The big map on its screen, without a map control of its own.
    auto* screen = new CHUDScreen(kScreenBigMap, "BigMap");
    GetWindowManager()->AddScreen(screen);
    ASSERT_TRUE(screen->AddWindow(new DlgBigMap()));
    CMapMgr* maps = CMapMgr::GetInstance();
    const struct {
        // The player's own map is shown if the place lists it: 4 shows 4 and 5 shows 5. From map 8
        // the first of the three, 3, is shown. A place without coordinates still opens the map;
        // keyword 10 has no record, so nothing opens.
        uint32_t playerMap;
        bool spots;
        int32_t keyword;
        uint32_t shown; // 0: the big map is not opened
    } cases[] = {{4, true, 9, 4}, {5, true, 9, 5}, {8, true, 9, 3}, {4, false, 9, 4}, {4, true, 10, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.playerMap << " " << c.spots << " " << c.keyword);
        m_Objects.m_Player = logintest::MakeChar(7, "Own", 1, 40, c.playerMap);
        m_Templates.m_Item.iReuseC = c.keyword;
        m_Templates.m_Place.fX2 = c.spots ? 120.0f : 0.0f;
        m_Templates.m_Place.fY2 = c.spots ? 340.0f : 0.0f;
        // A new manager for each row, so that a map shown by the row before cannot pass for this
        // one's. The old pointer is dead after this and has to be fetched again.
        CMapMgr::DestroyInstance();
        maps = CMapMgr::GetInstance();
        // A row that opened the big map may have left its screen active, so each row starts from
        // the world.
        GetWindowManager()->SetActiveScreen(kScreenWorld);
        Notify(INLMSG_HANGUP_RESPONSE, [](IMessageWriter& w) {
            w.WriteString("uid-3");
            // Result 3 asks for the training place instead of starting a countdown, which is why
            // IsHangupItem stays false below.
            w.WriteBits(3, 32);
        });
        // The manager returns a record even when no map is shown; its id is then 0.
        EXPECT_EQ(maps->GetShownMapRecord()->nMapId, c.shown);
        EXPECT_EQ(maps->IsBigMapShown(), c.shown != 0);
        EXPECT_FALSE(m_pHead->IsHangupItem("uid-3"));
    }
    CMapMgr::DestroyInstance();
    GetWindowManager()->SetActiveScreen(kScreenWorld);
    g_pItemDAO = nullptr;
}

TEST_F(DlgCharHeadTest, TheFigureShowsThePlayersModelAndTheBarsAreTemplates)
{
    HOBJECT model = m_pBed->Engine().CreateTestObject("own");
    Notify(INLMSG_S2C_GUI_SERVER_PLAYER, [model](IMessageWriter& w) { w.WriteObject(model); });
    EXPECT_EQ(m_pHead->GetFigure()->GetModel(), model);
    EXPECT_TRUE(m_pHead->GetFigure()->GetAnimate());
    // An empty event leaves the figure as it is.
    Notify(INLMSG_S2C_GUI_SERVER_PLAYER);
    // The event without an object must not be read as a request to empty the figure.
    EXPECT_EQ(m_pHead->GetFigure()->GetModel(), model);
    // Takes the model out again, so that the figure does not hold the test's object past the end
    // of the test.
    m_pHead->GetFigure()->SetModel(nullptr, false);

    HeadBarTemplate player, npc;
    ASSERT_TRUE(m_pHead->GetPlayerBarTemplate(player));
    ASSERT_TRUE(m_pHead->GetNpcBarTemplate(npc));
    // The two bars differ in both width and height, so a mix-up of the player's and the NPC's
    // template would fail here.
    EXPECT_EQ(player.size.width, 60);
    EXPECT_EQ(player.size.height, 6);
    EXPECT_EQ(npc.size.width, 48);
    EXPECT_EQ(npc.size.height, 5);
}

} // namespace
