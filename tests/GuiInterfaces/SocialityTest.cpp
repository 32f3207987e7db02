// The sociality window on the world windows' bed with its product layouts:
// the window and its seven tabs built from their layouts (a missing control
// fails them), the tab switching, login and logout, the friend, blacklist,
// enemy, gang and clan tabs against fake sociality, clan and gang specs,
// and the requests they send, field by field.
#include "PlayerPanelTestSupport.h"
#include "AccountProfileTestSupport.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <DataRecords.h>

#include "ClanSpec.h"
#include "DialogFactory.h"
#include "DlgClanEasyJoin.h"
#include "DlgServerList.h"
#include "DlgSociality.h"
#include "DlgGangAppoint.h"
#include "DlgGangMonger.h"
#include "DlgGang_Activity.h"
#include "DlgGang_Technology.h"
#include "GuildScienceHint.h"
#include "DlgTitle_Replace.h"
#include "GangSpec.h"
#include "HUDButton.h"
#include "HUDCheckBox.h"
#include "HUDComboBox.h"
#include "HUDLVItem.h"
#include "HUDLabel.h"
#include "HUDListItem.h"
#include "HUDListView.h"
#include "HUDMenu.h"
#include "HUDMenuItem.h"
#include "HUDMessage.h"
#include "HUDPicture.h"
#include "HUDRadioButton.h"
#include "HUDSprite.h"
#include "HUDStringTable.h"
#include "HUDTimerLabel.h"
#include "GuiTextFormats.h"
#include "DeepXml.h"
#include "HttpFixtureServer.h"
#include "KyvFormat.h"
#include "LoginProfiles.h"
#include "PanelGang.h"
#include "PanelPVPContestInfo.h"
#include "PanelSocialityBlackList.h"
#include "PanelSocialityClan.h"
#include "PanelSocialityEnemy.h"
#include "PanelSocialityFriends.h"
#include "SaleAgentSpec.h"
#include "SocialWindowService.h"
#include "SocialitySpec.h"
#include "SpecDispatcher.h"
#include "NetSession.h"
#include "MessageQueue.h"
#include "PanelFriendName.h"
#include "UserProfile.h"
#include "../net/CatalogueTestSupport.h"

namespace {

using paneltest::Fire;
using paneltest::PlayerPanelTest;

// The own character (the bed's player, "Own").
constexpr uint32_t kSocialOwnId = 7;

// Makes a record that is zero but for the fields set here. The line is 3 and the profession 1 for
// everyone, so a test that needs other values sets them afterwards.
BuddyInfoEntry SocialBuddy(uint32_t id, const char* name, bool online, uint32_t sex = 1, uint16_t level = 10)
{
    BuddyInfoEntry buddy{};
    buddy.byOnline = online ? 1 : 0;
    buddy.nSex = sex;
    buddy.nCharId = id;
    buddy.nLine = 3;
    buddy.nProfession = 1;
    buddy.wLevel = level;
    // One byte less than the array is copied into a zeroed record, so an overlong name is cut and
    // still ends in a zero.
    std::strncpy(buddy.szName, name, sizeof(buddy.szName) - 1);
    return buddy;
}

// Answers from two maps that the tests fill directly, both keyed by character id: one holds who is
// known, the other how they stand to the player. A clan or gang member can be in the first without
// being in the second.
class CSocialTestSpec final : public CSocialitySpec {
public:
    BuddyMap m_Buddies;
    // The flag bits as the tests use them: 1 blacklist, 2 friend, 16 enemy, 64 feud. One character
    // may hold several at once.
    RelationMap m_Relations;
    // Counts the calls of ClearAll, so that a test can tell that a logout reached the spec, and
    // reached it once.
    int m_Clears = 0;

    // Adding an id again replaces its buddy record. With flags 0 no relation is written, and one
    // made earlier for the same id stays.
    void Add(const BuddyInfoEntry& buddy, uint32_t flags, uint32_t value = 0)
    {
        m_Buddies[BuddyCharId(buddy)] = buddy;
        if (flags)
            m_Relations[BuddyCharId(buddy)] = SocialRelation{0, BuddyCharId(buddy), flags, value, 0};
    }
    const BuddyInfoEntry* FindBuddy(uint32_t id) override { return GetBuddy(id); }
    const BuddyMap& GetBuddyMap() override { return m_Buddies; }
    const RelationMap& GetRelationMap() override { return m_Relations; }
    const BuddyInfoEntry* GetBuddy(uint32_t id) override
    {
        auto it = m_Buddies.find(id);
        return it == m_Buddies.end() ? nullptr : &it->second;
    }
    // Only friends (bit 2) count towards the sum; the value of a relation without that bit is left
    // out.
    uint32_t SumRelationValues() override
    {
        uint32_t sum = 0;
        for (const auto& [id, relation] : m_Relations)
            if (relation.nFlags & 2)
                sum += relation.nValue;
        return sum;
    }
    // A relation that matches several bits of the mask still counts once, so a character can be
    // counted twice only by two calls with different masks.
    uint32_t CountRelations(uint32_t mask, uint8_t) override
    {
        uint32_t count = 0;
        for (const auto& [id, relation] : m_Relations)
            count += (relation.nFlags & mask) ? 1 : 0;
        return count;
    }
    // As the spec does on a logout: the records go.
    void ClearAll() override
    {
        // Clearing the maps ends the life of the records, so a pointer taken from GetBuddy before
        // a logout must not be used after it. The tests that log out while a question is open
        // bring about exactly this.
        ++m_Clears;
        m_Buddies.clear();
        m_Relations.clear();
    }
    bool HasRelation(uint32_t id, uint32_t mask) override
    {
        auto it = m_Relations.find(id);
        return it != m_Relations.end() && (it->second.nFlags & mask);
    }
    bool HasRelationByName(std::string_view name, uint32_t mask) override
    {
        // The name is held by the buddy record, not by the relation. The check with count comes
        // before the index operator, which would otherwise add an empty record for an id that has
        // none.
        for (const auto& [id, relation] : m_Relations)
            if ((relation.nFlags & mask) && m_Buddies.count(id) && BuddyName(m_Buddies[id]) == name)
                return true;
        return false;
    }
};

// A clan that exists only after Set: until then, and after ClearClan, GetClanInfo answers null,
// which stands for a player without a clan.
class CSocialTestClan final : public CClanSpec {
public:
    bool m_bHas = false;
    // Replaces the whole member list. An empty list still makes a clan, one without members, since
    // m_bHas is set in either case.
    void Set(std::initializer_list<uint32_t> members)
    {
        m_Members = members;
        m_bHas = true;
        m_ClanData.nClanId = 5;
    }
    const ClanDataEntry* GetClanInfo() override { return m_bHas ? &m_ClanData : nullptr; }
    const std::set<uint32_t>& GetMemberSet() override { return m_Members; }
    void ClearClan() override
    {
        m_Members.clear();
        m_ClanData = ClanDataEntry{};
        m_bHas = false;
    }
    // Gives the tests write access to the record that GetClanInfo hands out as const, for the
    // value and the free join mark.
    ClanDataEntry& Data() { return m_ClanData; }
};

// The player's gang as plain fields. m_nPost is the one post the player holds, and it counts only
// while m_bHas is set; post 1 is the leader's in the tests below.
class CSocialTestGang final : public CGangSpec {
public:
    std::set<uint32_t> m_Members;
    GuildDataEntry m_Guild{};
    ClanMap m_Clans;
    bool m_bHas = false;
    uint32_t m_nPost = 0;
    const GuildDataEntry* GetGuildInfo() override { return m_bHas ? &m_Guild : nullptr; }
    const std::set<uint32_t>& GetPlayerMemberSet() override { return m_Members; }
    const ClanMap& GetMemberClanMap() override { return m_Clans; }
    bool IsPlayerGuildPost(uint32_t post) override { return m_bHas && post == m_nPost; }
};

// Titles, clan posts and levels, and a record for every system message
// (its text is "#id", so that a test reads the ids shown).
class CSocialTestData final : public CDataTemplate {
public:
    std::map<uint32_t, TitleTemplate> m_Titles;
    std::map<uint32_t, ClanPossieTemplate> m_Possies;
    std::map<int32_t, ClanLevelTemplate> m_Levels;
    std::map<uint32_t, GangPossieTemplate> m_GangPossies;
    // The system message ids that were looked up, in order. It is mutable like m_Errors, because
    // the look-up is const and yet has to note the id and keep the record it returns.
    mutable std::vector<uint32_t> m_Messages;
    mutable std::map<uint32_t, Error> m_Errors;
    const TitleTemplate* GetTitleTemplate(uint32_t id) const override
    {
        auto it = m_Titles.find(id);
        return it == m_Titles.end() ? nullptr : &it->second;
    }
    const ClanPossieTemplate* GetClanPossie(uint32_t id) const override
    {
        auto it = m_Possies.find(id);
        return it == m_Possies.end() ? nullptr : &it->second;
    }
    const GangPossieTemplate* GetGangPossie(uint32_t id) const override
    {
        auto it = m_GangPossies.find(id);
        return it == m_GangPossies.end() ? nullptr : &it->second;
    }
    const ClanLevelTemplate* GetClanLevelTemplate(int32_t level) const override
    {
        auto it = m_Levels.find(level);
        return it == m_Levels.end() ? nullptr : &it->second;
    }
    const Error* GetErrorTemplate(uint32_t id) const override
    {
        // No id is unknown here: message 7044 gets the text #7044. The record lives in the map,
        // whose entries stay in place when others are added, so the returned pointer remains good
        // after later look-ups.
        m_Messages.push_back(id);
        Error& record = m_Errors[id];
        std::memset(static_cast<void*>(&record), 0, sizeof(record));
        record.iID = id;
        std::snprintf(record.szChinese, sizeof(record.szChinese), "#%u", id);
        return &record;
    }
    // The name is stored as it is, format signs included, so that a test can see what the windows
    // make of them.
    void AddTitle(uint32_t id, const char* name, uint32_t colour = 0)
    {
        TitleTemplate title;
        std::memset(static_cast<void*>(&title), 0, sizeof(title));
        title.nTitleId = id;
        std::strncpy(title.szName, name, sizeof(title.szName) - 1);
        title.nColor = colour;
        m_Titles[id] = title;
    }
};

// The quick join window asks for its page at the address this spec gives, so the tests put the
// local HTTP server's address here before they load the window.
class CSocialTestSaleAgent final : public CSaleAgentSpec {
public:
    std::string m_Url;
    const char* GetUrlAddress() override { return m_Url.c_str(); }
};

// A society action read back: the names, type, value and text.
struct SocialAction {
    // The fields stand in the order of the message, so an expected action in a test reads like the
    // request itself: own name, target name, type, value, text.
    std::string own, target;
    uint32_t type = 0, value = 0;
    std::string text;
    bool operator==(const SocialAction&) const = default;
};

// SetUp copies these into the bed's HUD folder before a window is loaded. Tests that use further
// windows, such as the appointment, activity and technology ones, write those layouts themselves.
const char* const kSocialLayouts[] = {
    "DlgSocial.xml",           "DlgSocial_Friends.xml",      "DlgFriendName.xml",
    "DlgSocial_BlackList.xml", "DlgSocial_Enemy.xml",        "DlgSocial_Clan.xml",
    "DlgSocial_Gang.xml",      "DlgSocial_PVPInfo.xml",      "DlgTitle_Replace.xml",
    "MenuSocietyFriend.xml",   "MenuSocietyBlacklist.xml",   "MenuSocietyEnemy.xml",
    "MenuSocietyClan.xml",     "MenuSocietyGang.xml",        "MenuSocietyGangPossie.xml",
    "MenuSocietyGangPossieElite.xml", "MenuSocietyGangPossieMember.xml", "MenuSocietyGangPossieMonger.xml",
    "DlgClan_Possie.xml",      "DlgClan_Join.xml",           "DlgServerList.xml",
    "DlgMultilineInputBox.xml"};

// The fixture puts fake specs behind the global pointers, chooses a server and loads the window
// last, when everything it may ask for is in place. The fakes are members, so a test changes what
// the window sees by changing them and then sending the matching notification.
class SocialityTest : public PlayerPanelTest {
protected:
    void SetUp() override
    {
        // The base class comes first because it makes the bed that the layouts are written to.
        PlayerPanelTest::SetUp();
        for (const char* layout : kSocialLayouts)
            m_pBed->WriteFile(std::string("HUD/") + layout, logintest::ReadSourceFile(layout));
        g_pDataTemplate = &m_SocialData;
        g_pSocialitySpec = &m_Social;
        g_pClanSpec = &m_Clan;
        g_pGangSpec = &m_Gang;
        // The friend rows need a chosen server.
        m_pServers = Load<DlgServerList>("DlgServerList.xml");
        ASSERT_NE(m_pServers, nullptr);
        // The parser answers the number of servers it read, one for this list.
        ASSERT_EQ(m_pServers->ParseServerList(
                      "<ServerList><ServerInfo id=\"1\" name=\"A\" ip=\"a\" port=\"1\"/></ServerList>"),
                  1);
        m_pServers->FillList();
        if (CHUDLVItem* row = m_pServers->GetListView()->GetItemAt(0, 0))
            m_pServers->GetListView()->SetSelectedRow(row);
        // The account profile is created inside the bed's own folder, which keeps the test's
        // settings apart from others.
        g_ProfileAccount.Create((m_pBed->GameFolder() + "/profile.xml").c_str());
        m_pDlg = LoadWorld<DlgSociality>("DlgSocial.xml");
        ASSERT_NE(m_pDlg, nullptr);
        // Loading may send requests of its own. Dropping them here means a test finds only what
        // its own steps cause.
        ClearSent();
    }
    void TearDown() override
    {
        // The pointers are cleared before the base class takes the bed down; the fakes themselves
        // live on until the fixture object is destroyed.
        g_pSocialitySpec = nullptr;
        g_pClanSpec = nullptr;
        g_pGangSpec = nullptr;
        g_pSaleAgentSpec = nullptr;
        PlayerPanelTest::TearDown();
        ResetAccountProfileForTest();
    }

    // Reads back the society actions among the requests sent to the server since the last
    // ClearSent. Adding Zed as a friend, for example, comes out as {Own, Zed, 257, 0, empty text}.
    std::vector<SocialAction> Actions() const
    {
        std::vector<SocialAction> actions;
        for (const CRecordedMessage& m : Sent(EMessageRoute::ToServer, 6)) {
            logintest::CFields read(m);
            // The first word is the 6 that Sent was asked for, the second is the message id. Only
            // after both have been read do the fields of the action follow.
            read.U32();
            // Other requests of the same group are passed over, so an empty result means no
            // society action, not that nothing was sent at all. Tests that care about the others
            // look at Sent or RequestIds.
            if (read.U32() != uint32_t(INLMSG_C2D_REQUEST_SOCIETY_ACTION))
                continue;
            SocialAction action;
            action.own = Str(read);
            action.target = Str(read);
            action.type = read.U32();
            action.value = read.U32();
            action.text = Str(read);
            actions.push_back(action);
        }
        return actions;
    }
    // A text lies in the message without a length, closed by a zero byte. It is read 8 bits at a
    // time, so the reader stands at the next field afterwards, and an empty text still uses up its
    // one zero byte.
    static std::string Str(logintest::CFields& read)
    {
        std::string text;
        for (char c; (c = char(read.Bits(8))) != 0;)
            text += c;
        return text;
    }
    static std::u16string Caption(CHUDListView* list, int32_t row, int32_t column)
    {
        CHUDLVItem* cell = list->GetItemAt(row, column);
        auto* label = cell ? dynamic_cast<CHUDLabel*>(cell->GetWindow()) : nullptr;
        return label ? label->GetCaption() : u"<none>";
    }
    // Builds the expected caption from the same text table the window uses, so the tests do not
    // depend on its wording. Both numbers are passed in every case; for a text that needs only
    // one, such as the line, the callers give 0 as the second.
    std::u16string Format(const char* key, int32_t a, int32_t b) const
    {
        std::u16string out;
        FormatW(out, Text(key).c_str(), a, b);
        return out;
    }
    // Chooses the list's row as a click does.
    static void ChooseRow(CHUDListView* list, int32_t row)
    {
        // The selection is made before event 117 is raised, so that a handler which asks the list
        // for its selected row finds the new one.
        list->SetSelectedRow(list->GetItemAt(row, 0));
        Fire(list, 117);
    }
    // Checks a radio button or a check box as a click does.
    template <typename T>
    static void Check(T* box, int32_t state = 1)
    {
        // The new state is set before event 109 tells of it, because setting it from code stands
        // in for what the click would have done first.
        box->SetCheck(state);
        Fire(box, 109);
    }
    // Raises the menu's event 116 with the chosen entry's id in word 1, which is how the panels
    // learn which entry was meant. The id is the entry's own number and not its place in the menu.
    static void Choose(CHUDMenu* menu, int32_t id)
    {
        menu->RaiseEvent(116, [menu, id] {
            CHUDNotifyMessage message(116, menu, menu->GetID());
            message.SetWord(1, uint32_t(id));
            return message;
        });
    }

    CSocialTestData m_SocialData;
    CSocialTestSpec m_Social;
    CSocialTestClan m_Clan;
    CSocialTestGang m_Gang;
    CSocialTestSaleAgent m_Sale;
    DlgServerList* m_pServers = nullptr;
    DlgSociality* m_pDlg = nullptr;
};

// --- the window --------------------------------------------------------------------------------

TEST_F(SocialityTest, EveryControlAndEveryTabLayoutIsNeeded)
{
    // Each case takes one control out of one layout and expects that no window comes back. Where a
    // text is given it has to appear on the console, and where it is empty no load failure may be
    // logged at all.
    const struct {
        const char* layout;
        const char* control;
        const char* logged; // empty: the tab fails silently
    } cases[] = {
        {"DlgSocial.xml", "DlgSocial_BtnHelp", "Load Control Failed m_pBtnHelp, File DlgSociality"},
        {"DlgSocial.xml", "DlgSocial_BtnClose", "Load Control Failed m_pBtnClose, File DlgSociality"},
        {"DlgSocial.xml", "DlgSocial_RadCamp", "Load Control Failed m_pRadCamp, File DlgSociality"},
        {"DlgSocial.xml", "DlgSocial_RadTitle", "Load Control Failed m_pRadTitle, File DlgSociality"},
        {"DlgSocial_Friends.xml", "DlgSocial_Friends_LblValue", ""},
        {"DlgSocial_BlackList.xml", "DlgSocial_BlackList_BtnAdd", ""},
        {"DlgSocial_Enemy.xml", "DlgSocial_Enemy_ChkHideOffline", ""},
        {"DlgSocial_Enemy.xml", "DlgSocial_Enemy_PicLockEnemy", "Load Control Failed m_pPicFeud, File PanelSocialityEnemy"},
        {"DlgSocial_Clan.xml", "DlgSocial_Clan_LblBulletin", ""},
        {"DlgSocial_Gang.xml", "DlgSocial_Gang_LstvTrumpRank",
         "Load Control Failed m_ui.m_pLstvTrumpRank, File PanelGang"},
        {"DlgSocial_Gang.xml", "DlgSocial_Gang_BtnRevenge", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.control);
        // The whole layout is read first and written back at the end of the round, so a case
        // breaks its own control and no other.
        const std::string good = logintest::ReadSourceFile(c.layout);
        m_pBed->WriteFile(std::string("HUD/") + c.layout, LayoutWithout(c.layout, c.control));
        // Lines from earlier rounds are dropped, since a failure logged then would also satisfy,
        // or spoil, the console check of this round.
        m_pBed->Engine().ClearConsoleLines();
        EXPECT_EQ(LoadWorld<DlgSociality>("DlgSocial.xml"), nullptr);
        if (*c.logged)
            EXPECT_TRUE(ConsoleHas(c.logged));
        else
            EXPECT_FALSE(ConsoleHas("Load Control Failed"));
        m_pBed->WriteFile(std::string("HUD/") + c.layout, good);
    }
}

TEST_F(SocialityTest, TabsShowTheirPanelsAndHelpReadsTheVisibleOne)
{
    // The guide book shows the help topics, and the shortcut bar holds the button whose check
    // follows the window; the checks below read both.
    ASSERT_NE(LoadGuideBook(), nullptr);
    ASSERT_NE(LoadShortcutBar(), nullptr);
    m_pDlg->Show(true);
    struct {
        int32_t tab;
        int32_t help; // the HelpID of the layout, -1 for none
    } cases[] = {{DlgSociality::kTabEnemy, 73}, {DlgSociality::kTabClan, 74}, {DlgSociality::kTabGang, 75},
                 {DlgSociality::kTabCamp, -1}, {DlgSociality::kTabFriends, 71}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tab);
        Check(m_pDlg->GetTabButton(c.tab));
        // The loop goes over the whole range of tabs and passes over one that has no panel. Of the
        // rest exactly the chosen tab's panel may show.
        for (int32_t tab = 0; tab < DlgSociality::kTabCount; ++tab) {
            if (CHUDPanel* panel = m_pDlg->GetTabPanel(tab)) {
                EXPECT_EQ(panel->IsVisible(), tab == c.tab) << tab;
            }
        }
        // The guide is closed before the help button is pressed, so the topic read afterwards
        // comes from this press and not from the tab before. For the camp tab, which has no topic,
        // the answer stays -1.
        g_pDlgGuideSystem->Show(false);
        Fire(m_pDlg->GetHelpButton(), 107);
        EXPECT_EQ(ShownHelpTopic(), c.help);
    }
    // Escape hides; the shown tab survives hiding and showing again.
    Check(m_pDlg->GetTabButton(DlgSociality::kTabEnemy));
    // The enemy tab was chosen just before the key arrives. It must still be checked after the
    // window is shown again, so hiding by Escape differs from a logout, which goes back to the
    // friends.
    CHUDKeyMessage escape(27, 0);
    m_pDlg->OnKeyDown(&escape);
    EXPECT_FALSE(m_pDlg->IsVisible());
    m_pDlg->Show(true);
    EXPECT_TRUE(m_pDlg->GetTabButton(DlgSociality::kTabEnemy)->GetCheck());
    EXPECT_TRUE(FuncButtonChecked(PanelShortcutFunc::ST_SOCIALITY));
    m_pDlg->Show(false);
    EXPECT_FALSE(FuncButtonChecked(PanelShortcutFunc::ST_SOCIALITY));
}

TEST_F(SocialityTest, LogoutReturnsToFriendsAndTheBattleSpriteFollows683)
{
    // The gang tab is chosen first, because a logout from the friends tab could not show that the
    // window goes back to it.
    m_pDlg->Show(true);
    Check(m_pDlg->GetTabButton(DlgSociality::kTabGang));
    Notify(INLMSG_S2C_PLAYER_LOGOUT);
    EXPECT_FALSE(m_pDlg->IsVisible());
    EXPECT_EQ(m_Social.m_Clears, 1);
    EXPECT_TRUE(m_pDlg->GetTabButton(DlgSociality::kTabFriends)->GetCheck());
    EXPECT_TRUE(m_pDlg->GetTabPanel(DlgSociality::kTabFriends)->IsVisible());
    EXPECT_FALSE(m_pDlg->GetTabPanel(DlgSociality::kTabGang)->IsVisible());

    CHUDRadioButton* gang = m_pDlg->GetTabButton(DlgSociality::kTabGang);
    ASSERT_NE(gang->GetSprite(), nullptr);
    // The message holds a single bit: 1 shows the sprite on the gang tab's button and 0 hides it.
    // The friends tab stays chosen throughout, so the sprite does not switch tabs.
    Notify(INLMSG_D2C_GUILDBATTLE_SHOWSPR, [](IMessageWriter& w) { w.WriteBits(1, 1); });
    EXPECT_TRUE(gang->GetSprite()->IsVisible());
    Notify(INLMSG_D2C_GUILDBATTLE_SHOWSPR, [](IMessageWriter& w) { w.WriteBits(0, 1); });
    EXPECT_FALSE(gang->GetSprite()->IsVisible());
    EXPECT_TRUE(m_pDlg->GetTabButton(DlgSociality::kTabFriends)->GetCheck());
}

TEST_F(SocialityTest, TheClanRequestsAndTheOKeyGoThroughTheWindow)
{
    // The requests differ in where the name goes. A clan post (774) carries the post as the value
    // and the member in the text, 770 names the character as the target, and founding a clan (769)
    // puts the clan's name in the text.
    m_pDlg->RequestClanPost(3, "Ann");
    m_pDlg->RequestClanPost(4);
    m_pDlg->SocietyAction(770, "Bob");
    m_pDlg->RequestCreateClan("Oak");
    EXPECT_EQ(Actions(), (std::vector<SocialAction>{{"Own", "", 774, 3, "Ann"},
                                                   {"Own", "", 774, 4, ""},
                                                   {"Own", "Bob", 770, 0, ""},
                                                   {"Own", "", 769, 0, "Oak"}}));
    // The service bound so far is kept and set again at the end, because unbinding leaves none
    // behind.
    ISocialWindowService* saved = GetSocialWindowService();
    BindSocialWindows();
    ASSERT_NE(GetSocialWindowService(), nullptr);
    EXPECT_EQ(GetSocialWindowService()->GetSocialWindow(), m_pDlg);
    UnbindSocialWindows();
    EXPECT_EQ(GetSocialWindowService(), nullptr);
    SetSocialWindowService(saved);
}

// --- friends --------------------------------------------------------------------------------------

TEST_F(SocialityTest, HiddenOfflineFriendsStillCount)
{
    // Five of the six hold the friend bit 2. Eve counts although she also holds the blacklist bit
    // 1, and Foe, with 16 only, does not. The values of the five, 5 + 1 + 2 + 3 + 4, make the 15
    // expected in the label.
    m_Social.Add(SocialBuddy(11, "Cara", true), 2, 5);
    m_Social.Add(SocialBuddy(12, "Abe", false), 2, 1);
    m_Social.Add(SocialBuddy(13, "Bea", true, 2), 2, 2);
    m_Social.Add(SocialBuddy(14, "Dan", false), 2, 3);
    m_Social.Add(SocialBuddy(15, "Eve", true), 2 | 1, 4);
    m_Social.Add(SocialBuddy(16, "Foe", true), 16);
    PanelSocialityFriends* friends = m_pDlg->GetFriendsPanel();
    Check(friends->GetHideOfflineBox());
    Notify(INLMSG_NOTIFY_CHAR_RELATION);
    CHUDListView* list = friends->GetList();
    // With Abe and Dan offline and hidden, three rows are left in the order of their names: Bea,
    // Cara, Eve. The labels keep counting all five.
    ASSERT_EQ(list->GetRowCount(), 3);
    EXPECT_EQ(PanelSocialityFriends::RowName(list->GetItemAt(0, 0)), u"Bea");
    EXPECT_EQ(PanelSocialityFriends::RowName(list->GetItemAt(2, 0)), u"Eve");
    EXPECT_EQ(Caption(list, 0, 3), Text("IDS_DLG_CHARCREATE_FEMALE"));
    EXPECT_EQ(Caption(list, 0, 5), u"2");
    EXPECT_EQ(friends->GetCountLabel()->GetCaption(), Format("IDS_DLG_SOCIAL_FRIENDS_COUNT", 5, 200));
    EXPECT_EQ(friends->GetValueLabel()->GetCaption(), Format("IDS_DLG_SOCIAL_FRIENDS_VALUE", 15, 0));

    // A removal of a blacklist entry leaves the friends alone; the right-
    // clicked friend is chosen again after a rebuild.
    ChooseRow(list, 1);
    EXPECT_EQ(friends->GetRememberedName(), u"Cara");
    EXPECT_EQ(friends->GetMenu()->GetItem(0)->GetCaption(), u"Cara");
    // The relation is taken out of the fake by hand, and the messages only tell the panel. Their
    // second field says which kind was removed: 1 is the blacklist, so the three rows stay
    // although Bea is already gone from the spec; 2 is a friend, and the list is built again with
    // two.
    m_Social.m_Relations.erase(13);
    Notify(INLMSG_NOTIFY_RELATION_REMOVE, [](IMessageWriter& w) {
        w.WriteBits64(13, 64);
        w.WriteBits(1, 32);
    });
    EXPECT_EQ(list->GetRowCount(), 3);
    Notify(INLMSG_NOTIFY_RELATION_REMOVE, [](IMessageWriter& w) {
        w.WriteBits64(13, 64);
        w.WriteBits(2, 32);
    });
    ASSERT_EQ(list->GetRowCount(), 2);
    EXPECT_EQ(PanelSocialityFriends::RowName(list->GetSelectedRow()), u"Cara");
}

// The message about a friend carries the change of the value, while the new value itself comes
// from the spec. That is why the fake is updated before the second message is sent.
TEST_F(SocialityTest, FriendValueChangesAndFriendRequests)
{
    m_Social.Add(SocialBuddy(11, "Cara", true), 2, 5);
    Notify(INLMSG_NOTIFY_CHAR_RELATION);
    PanelSocialityFriends* friends = m_pDlg->GetFriendsPanel();
    CHUDListView* list = friends->GetList();
    ASSERT_EQ(list->GetRowCount(), 1);
    // A change of 0 still tells; a fall tells nothing but shows the value.
    const size_t before = Prompts();
    Notify(INLMSG_UPDATE_FRIEND_INFO, [](IMessageWriter& w) {
        w.WriteBits(11, 32);
        w.WriteBits(0, 32);
    });
    EXPECT_EQ(Prompts(), before + 1);
    // The friend stood at 5 and falls by 3, so the fake gets 2. Both the row and the sum have to
    // show it, though no prompt appears for a fall.
    m_Social.m_Relations[11].nValue = 2;
    Notify(INLMSG_UPDATE_FRIEND_INFO, [](IMessageWriter& w) {
        w.WriteBits(11, 32);
        w.WriteBits(uint32_t(-3), 32);
    });
    EXPECT_EQ(Prompts(), before + 1);
    EXPECT_EQ(Caption(list, 0, 5), u"2");
    EXPECT_EQ(friends->GetValueLabel()->GetCaption(), Format("IDS_DLG_SOCIAL_FRIENDS_VALUE", 2, 0));

    // Add asks a name (of the window the player sees); delete and the menu's
    // entries act on the row.
    m_pDlg->Show(true);
    // An answer is queued before the button is pressed, because the box is answered as soon as it
    // opens. Here 1 accepts the typed name, 8 turns the box down and 2 is Yes to a question.
    AnswerBox(1, u"Zed");
    Fire(friends->GetAddButton(), 107);
    AnswerBox(8, u"Nope");
    Fire(friends->GetAddButton(), 107);
    ChooseRow(list, 0);
    AnswerBox(2);
    Fire(friends->GetDeleteButton(), 107);
    Choose(friends->GetMenu(), 3);
    Fire(list, 120);
    // Nope is missing because its box was turned down. The last two entries are alike: the menu's
    // entry 3 and the list's event 120 lead to the same request 1617.
    EXPECT_EQ(Actions(), (std::vector<SocialAction>{{"Own", "Zed", 257, 0, ""},
                                                   {"Own", "Cara", 258, 11, ""},
                                                   {"Own", "Cara", 1617, 0, ""},
                                                   {"Own", "Cara", 1617, 0, ""}}));
    // The delete asked the friend question first.
    ASSERT_FALSE(m_Boxes.empty());
}

// --- blacklist and enemies -------------------------------------------------------------------------

TEST_F(SocialityTest, UnblockingAsksAndSendsTheNameAndId)
{
    // One blocked character and one friend: the tab must list only the first, and the friend is
    // needed later, when he is about to be blocked.
    m_Social.Add(SocialBuddy(21, "Bad", false), 1);
    m_Social.Add(SocialBuddy(22, "Pal", true), 2);
    Notify(INLMSG_NOTIFY_CHAR_RELATION);
    PanelSocialityBlackList* blocked = m_pDlg->GetBlackListPanel();
    ASSERT_EQ(blocked->GetList()->GetRowCount(), 1);
    EXPECT_EQ(blocked->GetCountLabel()->GetCaption(), Format("IDS_DLG_SOCIAL_BLACKLIST_COUNT", 1, 50));
    ChooseRow(blocked->GetList(), 0);
    // The first attempt is answered with No (4) and sends nothing. The second goes through the
    // menu's entry 5 with Yes (2) and sends 260 with the name and the id, so button and menu ask
    // the same question.
    AnswerBox(4);
    Fire(blocked->GetDeleteButton(), 107);
    EXPECT_TRUE(Actions().empty());
    AnswerBox(2);
    Choose(blocked->GetMenu(), 5);
    EXPECT_EQ(Actions(), (std::vector<SocialAction>{{"Own", "Bad", 260, 21, ""}}));

    // Blocking a friend asks the friend question first; No sends nothing.
    ClearSent();
    m_Boxes.clear();
    // Two answers are queued and used in order: the first gives the name Pal, the second says No
    // to the question that follows because Pal is a friend. Both boxes are counted below.
    AnswerBox(1, u"Pal");
    AnswerBox(4);
    Fire(blocked->GetAddButton(), 107);
    EXPECT_TRUE(Actions().empty());
    EXPECT_EQ(m_Boxes.size(), 2u);
    // A login empties the tab, so the count falls back to 0 of 50.
    Notify(INLMSG_S2C_PLAYER_LOGIN);
    EXPECT_EQ(blocked->GetCountLabel()->GetCaption(), Format("IDS_DLG_SOCIAL_BLACKLIST_COUNT", 0, 50));
}

TEST_F(SocialityTest, DeletingAllEnemies)
{
    // Each case gives the flags of two characters. Feuds cannot be deleted this way: if there is
    // nothing else a system message says so, and if there are enemies as well the question
    // mentions the exception. With neither kind the button does nothing.
    const struct {
        const char* what;
        uint32_t flags[2];
        uint32_t message;    // system message shown, 0 none
        const char* prompt;  // the prompt line, or the question asked
        size_t sent;
    } cases[] = {
        {"only feuds", {64, 64}, 7044, nullptr, 0},
        {"nobody", {2, 2}, 0, nullptr, 0},
        {"enemies and feuds", {16, 64}, 0, "IDS_DLG_SOCIALITY_DELALL_ENEMY_EXCEPTFEUD", 1},
        {"enemies only", {16, 16}, 0, "IDS_DLG_SOCIALITY_DELALL_ENEMY", 1},
    };
    PanelSocialityEnemy* enemies = m_pDlg->GetEnemyPanel();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // All cases share one fixture, so the relations, the messages, the boxes and the requests
        // of the case before are cleared first.
        m_Social.m_Relations.clear();
        m_Social.Add(SocialBuddy(31, "Orc", true), c.flags[0]);
        m_Social.Add(SocialBuddy(32, "Elf", false), c.flags[1]);
        m_SocialData.m_Messages.clear();
        m_Boxes.clear();
        ClearSent();
        // An answer is queued only where a question is expected; one left over would be used up by
        // the next box that opens.
        if (c.prompt)
            AnswerBox(2);
        Fire(enemies->GetDeleteAllButton(), 107);
        EXPECT_EQ(m_SocialData.m_Messages, c.message ? std::vector<uint32_t>{c.message} : std::vector<uint32_t>{});
        if (c.prompt) {
            ASSERT_EQ(m_Boxes.size(), 1u);
            EXPECT_EQ(m_Boxes[0], Text(c.prompt));
        }
        const auto actions = Actions();
        ASSERT_EQ(actions.size(), c.sent);
        if (c.sent) {
            // One request covers the whole list. It names nobody and carries no id.
            EXPECT_EQ(actions[0], (SocialAction{"Own", "", 264, 0, ""}));
        }
    }
}

TEST_F(SocialityTest, FeudsShowTheLockAndCountTwiceWhenAlsoEnemies)
{
    // Orc holds both bits and Elf only the feud. Enemies (one) and feuds (two) are counted
    // separately and added, which gives 3 for the two rows.
    m_Social.Add(SocialBuddy(31, "Orc", true), 16 | 64);
    m_Social.Add(SocialBuddy(32, "Elf", false), 64);
    Notify(INLMSG_NOTIFY_CHAR_RELATION);
    PanelSocialityEnemy* enemies = m_pDlg->GetEnemyPanel();
    CHUDListView* list = enemies->GetList();
    ASSERT_EQ(list->GetRowCount(), 2);
    EXPECT_EQ(PanelSocialityEnemy::RowName(list->GetItemAt(0, 0)), u"Elf");
    // The lock shows in the row of Elf, who is a feud and nothing else, and stays hidden for Orc,
    // who is an enemy as well.
    EXPECT_TRUE(list->GetItemAt(0, 1)->GetWindow()->IsVisible());
    EXPECT_FALSE(list->GetItemAt(1, 1)->GetWindow()->IsVisible());
    EXPECT_EQ(enemies->GetCountLabel()->GetCaption(), Format("IDS_DLG_SOCIAL_ENEMY_COUNT", 3, 50));
    // A feud allows cancelling only; Yes cancels it.
    ChooseRow(list, 0);
    EXPECT_FALSE(enemies->GetMenu()->IsItemEnabled(enemies->GetMenu()->FindItem(9)));
    EXPECT_TRUE(enemies->GetMenu()->IsItemEnabled(enemies->GetMenu()->FindItem(10)));
    // Entry 10 asks before it acts, and only the Yes queued here sends 266 with Elf's name and id.
    AnswerBox(2);
    Choose(enemies->GetMenu(), 10);
    EXPECT_EQ(Actions(), (std::vector<SocialAction>{{"Own", "Elf", 266, 32, ""}}));
    // Hiding the offline enemy leaves the count.
    Check(enemies->GetHideOfflineBox());
    // Elf is the one who is offline, so Orc's row is left, while the count of 3 is taken from the
    // relations and not from the rows.
    EXPECT_EQ(list->GetRowCount(), 1);
    EXPECT_EQ(enemies->GetCountLabel()->GetCaption(), Format("IDS_DLG_SOCIAL_ENEMY_COUNT", 3, 50));
}

// --- gang --------------------------------------------------------------------------------------

TEST_F(SocialityTest, TheGangMuteEntrySendsTheLift)
{
    BuddyInfoEntry muted = SocialBuddy(41, "Mo", true);
    // Chat flag 16 marks the member as muted, so the menu entry 7 has to offer lifting the mute
    // instead of setting it.
    muted.nChatFlags = 16;
    m_Social.Add(muted, 0);
    m_Social.Add(SocialBuddy(42, "Al", false), 0);
    m_Gang.m_bHas = true;
    m_Gang.m_nPost = 1;
    // Member 43 has no buddy record and gets no row, but still counts as a member. Two rows
    // therefore stand beside a count of 1 online of 3.
    m_Gang.m_Members = {41, 42, 43};
    Check(m_pDlg->GetTabButton(DlgSociality::kTabGang));
    PanelGang* gang = m_pDlg->GetGangPanel();
    CHUDListView* list = gang->GetList();
    ASSERT_EQ(list->GetRowCount(), 2);
    EXPECT_EQ(gang->GetLabel("DlgSocial_Gang_LblCount")->GetCaption(), Format("IDS_DLG_SOCIAL_COUNT", 1, 3));
    Check(gang->GetHideOfflineBox());
    EXPECT_EQ(list->GetRowCount(), 1);
    // The hidden offline member takes a row away and leaves both numbers as they were.
    EXPECT_EQ(gang->GetLabel("DlgSocial_Gang_LblCount")->GetCaption(), Format("IDS_DLG_SOCIAL_COUNT", 1, 3));

    ChooseRow(list, 0);
    EXPECT_EQ(gang->GetMenu()->FindItem(7)->GetCaption(), Text("IDS_MENU_GANG_FREEDUMB"));
    // The leader sees the two title entries first.
    ASSERT_EQ(gang->GetPossieMenu()->GetItemCount(), 8);
    EXPECT_EQ(gang->GetPossieMenu()->GetItem(0)->GetID(), 0);
    EXPECT_EQ(gang->GetPossieMenu()->GetItem(1)->GetID(), 1);
    ClearSent();
    Choose(gang->GetMenu(), 7);
    const auto sent = Sent(EMessageRoute::ToServer, 6);
    ASSERT_EQ(sent.size(), 1u);
    // The whole message is read field by field: the group, the message id, the member's name, the
    // flag 16 and a single bit. The check that nothing remains would catch a field added at the
    // end.
    logintest::CFields read(sent[0]);
    EXPECT_EQ(read.U32(), 6u);
    EXPECT_EQ(read.U32(), uint32_t(INLMSG_CHAT_CHANNEL_DUMB));
    EXPECT_EQ(Str(read), "Mo");
    EXPECT_EQ(read.U32(), 16u);
    EXPECT_EQ(read.Bits(1), 1u);
    EXPECT_EQ(read.Remaining(), 0u);
}

// A name asked for a friend or a gang goes out only while the social window
// that asked still shows: one hidden meanwhile (the O key) sends nothing.
TEST_F(SocialityTest, ANameAskedGoesOutOnlyWhileTheSocialWindowShows)
{
    const struct {
        const char* name;
        int32_t tab;
        uint32_t action;
    } cases[] = {
        {"DlgSocial_Friends_BtnAdd", DlgSociality::kTabFriends, 257},
        {"DlgSocial_Gang_BtnApply", DlgSociality::kTabGang, 516},
    };
    for (const auto& c : cases) {
        // The shown round comes first and proves that the button works at all. Without it, the
        // empty result of the hidden round could have other causes.
        for (const bool hide : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (hide ? ", hidden" : ", shown"));
            m_pDlg->Show(true);
            Check(m_pDlg->GetTabButton(c.tab));
            CHUDButton* button = c.tab == DlgSociality::kTabGang
                                     ? m_pDlg->GetGangPanel()->GetButton(c.name)
                                     : m_pDlg->GetFriendsPanel()->GetAddButton();
            ASSERT_NE(button, nullptr);
            ClearSent();
            // The function given with the answer runs while the box is open, before the answer
            // takes effect. Hiding the window there stands for the player closing it with the
            // question still up.
            AnswerBox(1, u"Zed", [this, hide] {
                if (hide)
                    m_pDlg->Show(false);
            });
            Fire(button, 107);
            if (hide)
                EXPECT_TRUE(Actions().empty());
            else
                EXPECT_EQ(Actions(), (std::vector<SocialAction>{{"Own", "Zed", c.action, 0, ""}}));
        }
    }
}

// The gang tab's post and merchant menus appoint through the appointment
// windows, which stay closed: the answer counts while the gang tab that
// asked shows, and not once it was hidden meanwhile.
TEST_F(SocialityTest, AppointmentsFromTheGangTabGoOutWhileTheTabShows)
{
    for (const char* layout : {"DlgGangAppoint.xml", "DlgGang_Monger.xml"})
        m_pBed->WriteFile(std::string("HUD/") + layout, logintest::ReadSourceFile(layout));
    // A window that is already loaded is used again, and only a missing one is loaded from the
    // layout just written.
    DlgGangAppoint* appoint = g_pDlgGangAppoint ? g_pDlgGangAppoint : LoadWorld<DlgGangAppoint>("DlgGangAppoint.xml");
    DlgGangMonger* monger = g_pDlgGangMonger ? g_pDlgGangMonger : LoadWorld<DlgGangMonger>("DlgGang_Monger.xml");
    ASSERT_NE(appoint, nullptr);
    ASSERT_NE(monger, nullptr);
    // Both windows are closed on purpose: the appointment must work through them without opening
    // them, which the visibility checks after each question confirm.
    appoint->Show(false);
    monger->Show(false);
    GangPossieTemplate captain{};
    std::strncpy(captain.szName, "Captain", sizeof(captain.szName) - 1);
    // The post needs a record, since the menu's entry 2 stands for post 3 and the request has to
    // carry that number.
    m_SocialData.m_GangPossies[3] = captain;
    m_Social.Add(SocialBuddy(42, "Al", true), 0);
    m_Gang.m_bHas = true;
    m_Gang.m_nPost = 1;
    m_Gang.m_Members = {42};
    // The captain goes out as 520 with the post 3 as the value, the merchant as 522 with the value
    // 0. Both name the member as the target.
    const struct {
        const char* what;
        bool merchant;
        SocialAction sent;
    } cases[] = {
        {"captain", false, {"Own", "Al", 520, 3, ""}},
        {"merchant", true, {"Own", "Al", 522, 0, ""}},
    };
    for (const auto& c : cases) {
        for (const bool hide : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (hide ? ", tab hidden meanwhile" : ", tab shown"));
            m_pDlg->Show(true);
            Check(m_pDlg->GetTabButton(DlgSociality::kTabGang));
            PanelGang* gang = m_pDlg->GetGangPanel();
            ASSERT_EQ(gang->GetList()->GetRowCount(), 1);
            ChooseRow(gang->GetList(), 0);
            // The menus act on the member chosen in the list, so the choice is confirmed before
            // the menu is used.
            ASSERT_EQ(gang->GetSelectedMember(), 42u);
            ClearSent();
            m_Boxes.clear();
            AnswerBox(1, u"", [this, hide] {
                if (hide)
                    m_pDlg->Show(false);
            });
            if (c.merchant)
                Choose(gang->GetMongerMenu(), 0);
            else
                Choose(gang->GetPossieMenu(), 2); // the third entry: post 3
            // One question is asked in either round, also when the tab was hidden while it was
            // open; the difference lies only in whether the answer sends something.
            EXPECT_EQ(m_Boxes.size(), 1u);
            EXPECT_FALSE(appoint->IsVisible());
            EXPECT_FALSE(monger->IsVisible());
            if (hide)
                EXPECT_TRUE(Actions().empty());
            else
                EXPECT_EQ(Actions(), std::vector<SocialAction>{c.sent});
        }
    }
}

// The gang tab's activity button asks for the gang's activity list each
// time it shows the activity window, not only at login.
TEST_F(SocialityTest, TheActivityButtonAsksForTheListAndShowsTheWindow)
{
    m_pBed->WriteFile("HUD/DlgGang_Activity.xml", logintest::ReadSourceFile("DlgGang_Activity.xml"));
    DlgGang_Activity* activity =
        g_pDlgGangActivity ? g_pDlgGangActivity : LoadWorld<DlgGang_Activity>("DlgGang_Activity.xml");
    ASSERT_NE(activity, nullptr);
    activity->Show(false);
    // The request carries the player's character id, so the expected value is taken from the same
    // record the game reads.
    const CHAR_DATA* player = g_pServerObjectMgr ? g_pServerObjectMgr->GetPlayerCharData() : nullptr;
    ASSERT_NE(player, nullptr);
    const uint32_t own = player->GetCharId();
    m_Social.Add(SocialBuddy(42, "Al", true), 0);
    m_Gang.m_bHas = true;
    // The player holds post 3 here and not the leader's post 1, and the button works for him too.
    m_Gang.m_nPost = 3;
    m_Gang.m_Members = {42};
    m_pDlg->Show(true);
    Check(m_pDlg->GetTabButton(DlgSociality::kTabGang));
    CHUDButton* button = m_pDlg->GetGangPanel()->GetButton("DlgSocial_Gang_BtnAction");
    ASSERT_NE(button, nullptr);
    // Two rounds show that the list is asked for again on the second press. The window is hidden
    // at the start of each, so the press has something to open.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        activity->Show(false);
        ClearSent();
        Fire(button, 107);
        EXPECT_TRUE(activity->IsVisible());
        const auto sent = Sent(EMessageRoute::ToServer, 6);
        // Exactly one request is expected, made of the group, the message id and the player's id,
        // with nothing after them.
        ASSERT_EQ(sent.size(), 1u);
        logintest::CFields read(sent[0]);
        EXPECT_EQ(read.U32(), 6u);
        EXPECT_EQ(read.U32(), uint32_t(INLMSG_GUILD_ACT_LIST));
        EXPECT_EQ(read.U32(), own);
        EXPECT_EQ(read.Remaining(), 0u);
    }
}

// A logout while the kick is asked empties the buddy records (and hides the
// window): the OK that follows kicks nobody.
TEST_F(SocialityTest, ALogoutWhileTheKickIsAskedKicksNobody)
{
    // Post 1 gives the player the right to kick, and member 42 is the one whose record disappears
    // while the question is open.
    m_Social.Add(SocialBuddy(42, "Al", true), 0);
    m_Gang.m_bHas = true;
    m_Gang.m_nPost = 1;
    m_Gang.m_Members = {42};
    m_pDlg->Show(true);
    Check(m_pDlg->GetTabButton(DlgSociality::kTabGang));
    PanelGang* gang = m_pDlg->GetGangPanel();
    ASSERT_EQ(gang->GetList()->GetRowCount(), 1);
    ChooseRow(gang->GetList(), 0);
    CHUDButton* kick = gang->GetButton("DlgSocial_Gang_BtnKickPlayer");
    ASSERT_NE(kick, nullptr);
    ASSERT_TRUE(kick->IsEnable());
    ClearSent();
    // The logout arrives while the box is open and empties the buddy records. What the panel does
    // with the answer therefore has to rest on what is still there afterwards, not on the record
    // it saw before it asked.
    AnswerBox(1, u"yes", [this] { Notify(INLMSG_S2C_PLAYER_LOGOUT); });
    kick->Click();
    EXPECT_EQ(m_Boxes.size(), 1u);
    // The count of 1 proves that the logout really reached the spec during the question, so the
    // empty list of actions is not due to a notification that went astray.
    EXPECT_EQ(m_Social.m_Clears, 1);
    EXPECT_TRUE(Actions().empty());
}

// A logout while a clan post is asked empties the buddy records (and hides
// the posts): the Yes that follows appoints nobody.
TEST_F(SocialityTest, ALogoutWhileAClanPostIsAskedAppointsNobody)
{
    // The member needs a buddy record besides the entry in the clan's list, since the combo box is
    // searched for an entry that carries her id.
    m_Social.Add(SocialBuddy(51, "Ivy", true), 0);
    m_Clan.Set({51});
    DlgClan_Possie* posts = g_pDlgClanPossie ? g_pDlgClanPossie : LoadWorld<DlgClan_Possie>("DlgClan_Possie.xml");
    ASSERT_NE(posts, nullptr);
    posts->Show(true);
    // Fills the choices for post 1 from the clan's present members; without it the search below
    // would have no entry to find.
    posts->Refresh(1);
    CHUDComboBox* combo = posts->GetCombo(1);
    ASSERT_NE(combo, nullptr);
    CHUDListItem* ivy = nullptr;
    // The entry is found by the character id in its data, not by its place, so the order of the
    // choices does not matter.
    for (int32_t i = 0; i < combo->GetItemCount(); ++i)
        if (combo->GetItem(i)->GetData() == 51u)
            ivy = combo->GetItem(i);
    ASSERT_NE(ivy, nullptr);
    CHUDListItem* previous = combo->GetSelectedItem();
    ClearSent();
    AnswerBox(2, u"", [this] { Notify(INLMSG_S2C_PLAYER_LOGOUT); });
    // The event is raised by hand with the newly chosen entry as object 0 and the one chosen
    // before as object 1. The combo box's own selection is not changed for it.
    combo->RaiseEvent(117, [combo, ivy, previous] {
        CHUDNotifyMessage message(117, combo, combo->GetID());
        message.SetObject(0, ivy);
        message.SetObject(1, previous);
        return message;
    });
    EXPECT_EQ(m_Boxes.size(), 1u);
    EXPECT_TRUE(Actions().empty());
}

TEST_F(SocialityTest, TheTalismanRankingReadsOnlyTheEntriesSent)
{
    // Records for 41 and 43 only: the ranking has to cope with the third character, 42, of whom
    // nothing is known.
    m_Social.Add(SocialBuddy(41, "Mo", true), 0);
    m_Social.Add(SocialBuddy(43, "Cy", true), 0);
    PanelGang* gang = m_pDlg->GetGangPanel();
    // Three entries announced as 1000: only the three are read; 42 has no
    // buddy record and keeps its rank without a row.
    Notify(INLMSG_GANG_TRUMP_TAO, [](IMessageWriter& w) { w.WriteBits(1000, 32); });
    // The first message announces 1000 entries and holds none, so the reader must go by what is
    // left in the message and not by the number at its head.
    EXPECT_EQ(gang->GetRankList()->GetRowCount(), 0);
    Notify(INLMSG_GANG_TRUMP_TAO, [](IMessageWriter& w) {
        w.WriteBits(1000, 32);
        // Each pair is a score and a character id; a word of 0 is sent after each of the two, so
        // an entry takes four words.
        const uint32_t entries[3][2] = {{50, 41}, {90, 42}, {70, 43}};
        for (const auto& entry : entries) {
            w.WriteBits(entry[0], 32);
            w.WriteBits(0, 32);
            w.WriteBits(entry[1], 32);
            w.WriteBits(0, 32);
        }
    });
    CHUDListView* ranks = gang->GetRankList();
    // Sorted by score from the top, 42 comes first with 90, Cy second with 70 and Mo third with
    // 50. The row of 42 is left out without moving the others up, so the visible ranks begin at 2.
    ASSERT_EQ(ranks->GetRowCount(), 2);
    EXPECT_EQ(Caption(ranks, 0, 0), u"2");
    EXPECT_EQ(Caption(ranks, 0, 1), u"Cy");
    EXPECT_EQ(Caption(ranks, 1, 0), u"3");
    EXPECT_EQ(Caption(ranks, 1, 2), u"50");
}

// The timer counts a day from the time the player left a gang, which the
// character record does not hold (the sin value that once stood in for it
// does not count): the timer stays hidden.
TEST_F(SocialityTest, TheGangLeaveTimerNeedsTheTimeOfLeaving)
{
    PanelGang* gang = m_pDlg->GetGangPanel();
    // In the first case 23 hours have passed. If the old field were still taken for the time of
    // leaving, an hour would remain and the timer would show, yet hidden is expected there as in
    // the other three.
    const struct {
        uint32_t left;
        uint32_t now;
        bool hasGang;
        bool shown;
    } cases[] = {{1000, 1000 + 23 * 3600, false, false},
                 {1000, 1000 + 86400, false, false},
                 {1000, 1000 + 3600, true, false},
                 {0, 5000, false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.now - c.left);
        // The value is put into the record's sin field as bait, and the current time comes in the
        // second word of the message that follows.
        m_World.m_Player.nSin = c.left;
        m_Gang.m_bHas = c.hasGang;
        Notify(INLMSG_NETLAGINFO, [&c](IMessageWriter& w) {
            w.WriteBits(0, 32);
            w.WriteBits(c.now, 32);
        });
        EXPECT_EQ(gang->GetLeaveTimer()->IsVisible(), c.shown);
        if (c.shown) {
            // The time left inside the timer's format.
            const std::u16string format = GetHUDString("IDS_DLG_GANG_TIMER");
            const std::u16string lead = format.substr(0, format.find(u"%s"));
            ASSERT_FALSE(lead.empty());
            EXPECT_EQ(gang->GetLeaveTimer()->GetCaption().rfind(lead, 0), 0u);
            EXPECT_GT(gang->GetLeaveTimer()->GetCaption().size(), lead.size());
        }
    }
}

// --- clan ----------------------------------------------------------------------------------------

TEST_F(SocialityTest, AFullClanRefusesMoreMembers)
{
    // The ids run from 100 to 114, fifteen members. None of them has a buddy record, so the
    // refusal must go by the clan's list and not by the rows shown.
    std::set<uint32_t> members;
    for (uint32_t id = 100; id < 115; ++id)
        members.insert(id);
    m_Clan.Set({});
    // Set takes a written-out list, while these ids come from a loop, so they are assigned through
    // the reference that GetMemberSet returns. The set behind it is not const itself, which is
    // what makes the cast allowed.
    const_cast<std::set<uint32_t>&>(m_Clan.GetMemberSet()) = members;
    m_pDlg->Show(true);
    Check(m_pDlg->GetTabButton(DlgSociality::kTabClan));
    m_Boxes.clear();
    AnswerBox(1);
    Fire(m_pDlg->GetClanPanel()->GetButton("DlgSocial_Clan_BtnAdd"), 107);
    // The one box that opens is the refusal. Had the window asked for a name instead, its text
    // would differ from the one compared here.
    ASSERT_EQ(m_Boxes.size(), 1u);
    EXPECT_EQ(m_Boxes[0], Text("IDS_DLG_SOCIAL_CLAN_MAXMEMBER"));
    EXPECT_TRUE(Actions().empty());

    // With room the name goes out as 770.
    m_Clan.Set({kSocialOwnId});
    // The clan is down to one member, so the same button now asks for a name and sends it.
    m_Boxes.clear();
    AnswerBox(1, u"New");
    Fire(m_pDlg->GetClanPanel()->GetButton("DlgSocial_Clan_BtnAdd"), 107);
    EXPECT_EQ(Actions(), (std::vector<SocialAction>{{"Own", "New", 770, 0, ""}}));
}

// A logout while a clan request is asked (a member's name, the removal of
// a member, leaving) closes the window: nothing goes out for it.
TEST_F(SocialityTest, ALogoutWhileAClanRequestIsAskedSendsNothing)
{
    // The three buttons ask in different ways: adding takes a typed name and OK (1), removing and
    // leaving a plain question with Yes (2). All of them have to drop the request after a logout.
    const struct {
        const char* button;
        int32_t answer;
        const char16_t* typed;
    } cases[] = {{"DlgSocial_Clan_BtnAdd", 1, u"New"},
                 {"DlgSocial_Clan_BtnDelete", 2, u""},
                 {"DlgSocial_Clan_BtnQuit", 2, u""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        // The records and the clan are set up again in every round, because the logout of the
        // round before has emptied the buddy records and closed the window.
        m_Social.Add(SocialBuddy(kSocialOwnId, "Own", true), 0);
        m_Social.Add(SocialBuddy(9, "Ivy", false), 0);
        m_Clan.Set({kSocialOwnId, 9});
        m_pDlg->Show(true);
        Check(m_pDlg->GetTabButton(DlgSociality::kTabClan));
        Notify(INLMSG_CLAN_MEMBER_NOTIFY);
        PanelSocialityClan* clan = m_pDlg->GetClanPanel();
        ASSERT_TRUE(clan->IsVisible());
        ASSERT_EQ(clan->GetList()->GetRowCount(), 2);
        // Row 0 is Ivy, since the rows are in the order of the names. She is the member the
        // removal is about; the other two buttons do not need a row.
        ChooseRow(clan->GetList(), 0);
        CHUDButton* button = clan->GetButton(c.button);
        // The button is enabled by hand, so the question comes up whatever rights the player has
        // in this set-up.
        button->Enable(true);
        ClearSent();
        m_Boxes.clear();
        AnswerBox(c.answer, c.typed, [this] { Notify(INLMSG_S2C_PLAYER_LOGOUT); });
        Fire(button, 107);
        EXPECT_EQ(m_Boxes.size(), 1u);
        // The panel has closed together with the window, which shows that the logout was handled
        // before the answer came back.
        EXPECT_FALSE(clan->IsVisible());
        EXPECT_TRUE(Actions().empty());
    }
}

TEST_F(SocialityTest, TheRejoinTimerEndsAfterADay)
{
    PanelSocialityClan* clan = m_pDlg->GetClanPanel();
    // A day has 86400 seconds. At 86399 one second is left and the timer shows; at 86400 it is
    // over and the timer is hidden. The last case starts afresh after that and must show it again.
    const struct {
        uint32_t elapsed;
        bool shown;
    } cases[] = {{86399, true}, {86400, false}, {1, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.elapsed);
        // The leave notice brings the time; the record does not hold it.
        Notify(INLMSG_CLAN_LEAVE, [](IMessageWriter& w) { w.WriteBits(500, 32); });
        // The gang id in the character record is bait. Taken as the time of leaving, 77 instead of
        // 500 would make the first case 86822 seconds old, past the day, and the timer would be
        // hidden.
        m_World.m_Player.nGangId = 77;
        // The second word is the current time. Together with the 500 from the leave notice it
        // gives exactly the seconds named in the case.
        Notify(INLMSG_NETLAGINFO, [&c](IMessageWriter& w) {
            w.WriteBits(0, 32);
            w.WriteBits(500 + c.elapsed, 32);
        });
        CHUDLabel* timer = clan->GetLabel("DlgSocial_Clan_LblTimer");
        EXPECT_EQ(timer->IsVisible(), c.shown);
        // Here exactly one second is left, so the caption is built from a duration of 1 in the
        // window's own time format.
        if (c.elapsed == 86399) {
            std::u16string one;
            FormatDurationByFlags(one, 1, 2);
            std::u16string expected;
            FormatW(expected, Text("IDS_DLG_SOCIAL_TIMER").c_str(), one);
            EXPECT_EQ(timer->GetCaption(), expected);
        }
    }
    // In a clan it is always hidden.
    m_Clan.Set({kSocialOwnId});
    // The clan was set in the fake only, and this notification makes the tab look again.
    Notify(INLMSG_CLAN_UPDATE);
    EXPECT_FALSE(clan->GetLabel("DlgSocial_Clan_LblTimer")->IsVisible());
}

TEST_F(SocialityTest, ClanLabelsAndTitles)
{
    // The own record holds clan post 1, the leader's, and title 100 with the argument Oak. Ivy's
    // record has a title but no argument for it.
    BuddyInfoEntry own = SocialBuddy(kSocialOwnId, "Own", true);
    own.nClanPost = 1;
    own.wTitleId = 100;
    std::strncpy(own.szTitleArg, "Oak", sizeof(own.szTitleArg) - 1);
    BuddyInfoEntry other = SocialBuddy(9, "Ivy", false);
    other.wTitleId = 55;
    m_Social.Add(own, 0);
    m_Social.Add(other, 0);
    m_SocialData.AddTitle(100, "Keeper of %s %d%%");
    m_SocialData.AddTitle(55, "Scout %s");
    m_Clan.Set({kSocialOwnId, 9});
    // 0x80000000 is 2147483648, one more than a signed 32-bit number can hold. A window that read
    // the value as signed would show a negative amount.
    m_Clan.Data().nValue = 0x80000000u;
    m_Clan.Data().nFreeJoin = 1;
    m_World.m_Player.SetWordAt(31, 1);
    m_pDlg->Show(true);
    Check(m_pDlg->GetTabButton(DlgSociality::kTabClan));
    Notify(INLMSG_CLAN_MEMBER_NOTIFY);
    PanelSocialityClan* clan = m_pDlg->GetClanPanel();
    CHUDListView* list = clan->GetList();
    ASSERT_EQ(list->GetRowCount(), 2);
    EXPECT_EQ(Caption(list, 1, 0), u"Own");
    // Only the first %s is replaced by the argument. The %d and the doubled percent sign stay as
    // they are, so a title is not run through a formatter that would look for further values.
    EXPECT_EQ(Caption(list, 1, 4), u"Keeper of Oak %d%%");
    // Ivy's title argument is empty, and then the name is shown unchanged with its %s.
    EXPECT_EQ(Caption(list, 0, 4), u"Scout %s");
    std::u16string value;
    FormatW(value, Text("IDS_DLG_SOCIAL_VALUE").c_str(), FormatMoney(int64_t(0x80000000u), false, 0));
    EXPECT_EQ(clan->GetLabel("DlgSocial_Clan_LblValue")->GetCaption(), value);
    // One online of two members: Ivy was made offline.
    EXPECT_EQ(clan->GetLabel("DlgSocial_Clan_LblCount")->GetCaption(), Format("IDS_DLG_SOCIAL_COUNT", 1, 2));
    EXPECT_TRUE(clan->GetFreeJoinBox()->GetCheck());
    EXPECT_TRUE(clan->GetFreeJoinBox()->IsEnable());
    // The leader with another member cannot leave; his own row keeps
    // delete off.
    EXPECT_FALSE(clan->GetButton("DlgSocial_Clan_BtnQuit")->IsEnable());
    ChooseRow(list, 1);
    EXPECT_FALSE(clan->GetButton("DlgSocial_Clan_BtnDelete")->IsEnable());
    EXPECT_EQ(clan->GetMenu()->FindItem(6)->GetData(), 0u);
    ChooseRow(list, 0);
    // Delete depends on the chosen row and not on the post alone: it was off for the leader's own
    // row and comes on again for Ivy's.
    EXPECT_TRUE(clan->GetButton("DlgSocial_Clan_BtnDelete")->IsEnable());
    AnswerBox(2);
    Fire(clan->GetButton("DlgSocial_Clan_BtnDelete"), 107);
    // For a removal the member's name travels in the text and the target stays empty, the other
    // way round from adding one.
    EXPECT_EQ(Actions(), (std::vector<SocialAction>{{"Own", "", 772, 0, "Ivy"}}));
}

// --- the buddy record as the server sends it ----------------------------------------------------

// One buddy record in the order the server sends its fields: first byte,
// online flag, sex, character id, server line, province, two words, profession,
// clan post, gang post, clan value, first gang counter, level, title id, name,
// title argument, third text, chat flags, gang ability, partner value, the two
// VIP title ids, 36 bytes, second gang counter.
wire::Builder& SentBuddy(wire::Builder& b, uint32_t id, const char* name)
{
    return b.u8(0x5A).u8(1).u32(2).u32(id).u32(4).u32(31).u32(0xA1).u32(0xA2).u32(3).u32(2).u32(5).u32(640)
        .u32(uint32_t(-7)).u16(62).u16(100).chars(36, name).chars(36, "Elm").chars(36, "Vale").u32(16).u32(1)
        .u32(6).u32(301).u32(0).chars(36).u32(9000);
}

TEST_F(SocialityTest, FriendAndClanRowsShowTheBuddyRecordTheServerSent)
{
    // The server's buddy and relation messages go through the dispatcher to
    // the sociality spec; the windows read what it keeps. The fixture's fake
    // spec gives up the routes it took when it was made.
    CSpecDispatcher* dispatcher = GetSpecDispatcher();
    // The fake lets go of its routes before the real spec is made in the next line, so the packets
    // below reach the real one.
    dispatcher->Forget(&m_Social);
    CSocialitySpec social;
    ASSERT_NE(dispatcher->GetSession(), nullptr);
    // A packet goes into the session's incoming queue and is handled while PumpPackets runs, so
    // the spec is up to date when the call returns. The windows are not told by this function; the
    // test sends their notifications itself.
    auto deliver = [dispatcher](uint16_t id, const wire::Bytes& payload) {
        dispatcher->GetSession()->GetIncomingQueue()->Push(wire::Received(id, payload));
        dispatcher->PumpPackets();
    };
    wire::Builder buddies;
    buddies.u16(1);
    SentBuddy(buddies, 21, "Mira");
    deliver(1233, buddies);
    // One relation: a leading 0, the character 21, the flags 2 for a friend, the value 12 and a
    // closing byte. Without it Mira would be known but would not be listed among the friends.
    deliver(1232, wire::Builder().u16(1).u32(0).u32(21).u32(2).u32(12).u8(0));
    ASSERT_NE(social.GetBuddy(21), nullptr);
    g_pSocialitySpec = &social;
    m_SocialData.AddTitle(100, "Keeper of %s");
    // Title 301 is the first of the two VIP title ids in the record that was sent. The second is
    // 0, so its picture stays hidden below.
    m_SocialData.AddTitle(301, "Gold", 4);

    Notify(INLMSG_NOTIFY_CHAR_RELATION);
    CHUDListView* friends = m_pDlg->GetFriendsPanel()->GetList();
    ASSERT_EQ(friends->GetRowCount(), 1);
    EXPECT_EQ(Caption(friends, 0, 1), u"62");
    EXPECT_EQ(Caption(friends, 0, 2), GetProfessionName(3));
    EXPECT_EQ(Caption(friends, 0, 3), Text("IDS_DLG_CHARCREATE_FEMALE"));
    EXPECT_EQ(Caption(friends, 0, 4), Format("IDS_DLG_SOCIALITY_LINE", 4, 0));
    EXPECT_EQ(Caption(friends, 0, 5), u"12");
    auto* name = dynamic_cast<PanelFriendName*>(friends->GetItemAt(0, 0)->GetWindow());
    ASSERT_NE(name, nullptr);
    EXPECT_TRUE(name->GetGameVipPicture()->IsVisible());
    EXPECT_FALSE(name->GetPellixVipPicture()->IsVisible());

    // A line change from the server reaches the line cell.
    deliver(1281, wire::Builder().u64(21).u8(0).u32(9));
    Notify(INLMSG_NOTIFY_BUDDY_INFO_UPDATE_THREAD, [](IMessageWriter& w) { w.WriteBits64(21, 64); });
    EXPECT_EQ(Caption(friends, 0, 4), Format("IDS_DLG_SOCIALITY_LINE", 9, 0));

    m_Clan.Set({21});
    Notify(INLMSG_CLAN_MEMBER_NOTIFY);
    CHUDListView* clan = m_pDlg->GetClanPanel()->GetList();
    ASSERT_EQ(clan->GetRowCount(), 1);
    EXPECT_EQ(Caption(clan, 0, 0), u"Mira");
    EXPECT_EQ(Caption(clan, 0, 2), GetProfessionName(3));
    // The cells carry the plain numbers as their data besides the captions, here the profession 3
    // and the clan post 2.
    EXPECT_EQ(clan->GetItemAt(0, 2)->GetData(), 3u);
    EXPECT_EQ(clan->GetItemAt(0, 5)->GetData(), 2u);
    EXPECT_EQ(Caption(clan, 0, 4), u"Keeper of Elm");
    EXPECT_EQ(Caption(clan, 0, 6), Format("IDS_DLG_SOCIALITY_LINE", 9, 0));
    EXPECT_EQ(Caption(clan, 0, 7), u"640");
    // The real spec is a local of this test, so the pointer goes back to the fixture's fake before
    // the local is destroyed.
    g_pSocialitySpec = &m_Social;
}

// The server's messages change who is listed; each rebuild shows exactly the
// characters listed now, with what the server last said of them, also in the
// rows that were already there.
class SocialityRebuildTest : public SocialityTest {
protected:
    void SetUp() override
    {
        SocialityTest::SetUp();
        m_pDispatcher = GetSpecDispatcher();
        ASSERT_NE(m_pDispatcher->GetSession(), nullptr);
        // The fixture's fake specs give up their routes to the real ones.
        m_pDispatcher->Forget(&m_Social);
        // Both fakes give up their routes before the real specs are made below, since the real
        // ones take over the same messages.
        m_pDispatcher->Forget(&m_Gang);
        m_pSocial = std::make_unique<CSocialitySpec>();
        m_pGangSpec = std::make_unique<CGangSpec>();
        g_pSocialitySpec = m_pSocial.get();
        g_pGangSpec = m_pGangSpec.get();
        wire::Builder buddies;
        // Three characters are made known without a relation or a membership, so the lists start
        // empty and the tests decide who appears.
        buddies.u16(3);
        SentBuddy(buddies, 21, "Mira");
        SentBuddy(buddies, 22, "Nell");
        SentBuddy(buddies, 23, "Ola");
        Deliver(1233, buddies);
        // The window has to be open, because some checks look for names in what a frame draws and
        // not only in the lists.
        m_pDlg->Show(true);
    }
    void TearDown() override
    {
        // The pointers are cleared before the specs they lead to are destroyed, and both happen
        // before the base class takes the bed down.
        g_pSocialitySpec = nullptr;
        g_pGangSpec = nullptr;
        m_pGangSpec.reset();
        m_pSocial.reset();
        SocialityTest::TearDown();
    }
    // A server message through the dispatcher to the specs; the
    // notifications they raise then reach the windows as the engine
    // delivers them.
    void Deliver(uint16_t id, const wire::Bytes& payload)
    {
        // Older messages are dropped first, so that those found after the pump are the ones this
        // packet raised.
        ClearSent();
        m_pDispatcher->GetSession()->GetIncomingQueue()->Push(wire::Received(id, payload));
        m_pDispatcher->PumpPackets();
        // The raised messages are copied into a vector of their own before the first is passed on,
        // as passing them on may record further ones.
        const std::vector<CRecordedMessage> raised = Sent(EMessageRoute::ToClient, 7);
        for (const CRecordedMessage& message : raised) {
            logintest::CFields read(message);
            // The group is skipped and the message id is read, then the rest is handed over as it
            // stands.
            read.U32();
            const uint32_t eventId = read.U32();
            Notify(eventId, [&read](IMessageWriter& writer) {
                // Copies the rest in pieces of at most 32 bits until nothing is left, so no
                // knowledge of the fields is needed: 96 bits go over as three words, and 65 bits
                // as two words and a single bit.
                while (const uint32_t left = read.Remaining()) {
                    const uint32_t bits = std::min<uint32_t>(left, 32);
                    writer.WriteBits(uint32_t(read.Bits(bits)), bits);
                }
            });
        }
    }
    // The rows' captions, column by column.
    static std::vector<std::vector<std::u16string>> Rows(CHUDListView* list, int32_t columns)
    {
        // The result is a copy of the captions, so two states of a list can be compared as a
        // whole, with the number and the order of the rows included.
        std::vector<std::vector<std::u16string>> rows;
        for (int32_t row = 0; row < list->GetRowCount(); ++row) {
            std::vector<std::u16string> cells{PanelSocialityFriends::RowName(list->GetItemAt(row, 0))};
            // A friend's name sits in a window of its own and is read with RowName. If that gives
            // nothing, the first cell is read as a plain label.
            if (cells[0].empty())
                cells[0] = Caption(list, row, 0);
            for (int32_t column = 1; column < columns; ++column)
                cells.push_back(Caption(list, row, column));
            rows.push_back(cells);
        }
        return rows;
    }
    // Whether a frame of the screen draws the text anywhere.
    bool Drawn(const std::u16string& text)
    {
        // One new frame is drawn and its text searched, so a name left over on the screen counts
        // even if the list no longer has a row for it. The name may be part of a longer line.
        for (const std::u16string& line : m_pBed->DecodeText(m_pBed->Frame()))
            if (line.find(text) != std::u16string::npos)
                return true;
        return false;
    }

    CSpecDispatcher* m_pDispatcher = nullptr;
    std::unique_ptr<CSocialitySpec> m_pSocial;
    std::unique_ptr<CGangSpec> m_pGangSpec;
};

TEST_F(SocialityRebuildTest, FriendRowsFollowTheServersRelations)
{
    const std::u16string line = Format("IDS_DLG_SOCIALITY_LINE", 4, 0);
    const std::u16string female = Text("IDS_DLG_CHARCREATE_FEMALE");
    const std::u16string& profession = GetProfessionName(3);
    // Mira and Nell are friends, Ola is only known.
    Deliver(1232, wire::Builder().u16(2).u32(0).u32(21).u32(2).u32(12).u8(0).u32(0).u32(22).u32(2).u32(5).u8(0));
    CHUDListView* list = m_pDlg->GetFriendsPanel()->GetList();
    // The whole table is compared. Ola is known to the spec from the start and must be absent,
    // because no relation names her.
    EXPECT_EQ(Rows(list, 6), (std::vector<std::vector<std::u16string>>{
                                 {u"Mira", u"62", profession, female, line, u"12"},
                                 {u"Nell", u"62", profession, female, line, u"5"}}));
    // Mira is chosen now so that the rebuild below can be seen to keep the choice although the
    // rows change around her.
    ChooseRow(list, 0);

    // Ola becomes a friend and Mira's value changes; Nell stops being one.
    Deliver(1232, wire::Builder().u16(2).u32(0).u32(23).u32(2).u32(7).u8(0).u32(0).u32(21).u32(2).u32(30).u8(0));
    // The relation message only adds and changes: Nell is not in it and would stay. This removal
    // of bit 2 for her id is what takes her off the list.
    Deliver(1234, wire::Builder().u64(22).u32(2));
    EXPECT_EQ(Rows(list, 6), (std::vector<std::vector<std::u16string>>{
                                 {u"Mira", u"62", profession, female, line, u"30"},
                                 {u"Ola", u"62", profession, female, line, u"7"}}));
    // The second row showed Nell before. Its data must now be Ola's id 23 and not the old 22,
    // since whatever acts on the row goes by the id and not by the name.
    EXPECT_EQ(list->GetItemAt(1, 0)->GetData(), 23u);
    // The value cell's data has moved from 12 to 30 along with its caption.
    EXPECT_EQ(list->GetItemAt(0, 5)->GetData(), 30u);
    EXPECT_EQ(PanelSocialityFriends::RowName(list->GetSelectedRow()), u"Mira");
    // Rows and screen are checked separately, as a row could be right in the list while the old
    // text is still drawn.
    EXPECT_TRUE(Drawn(u"Ola"));
    EXPECT_FALSE(Drawn(u"Nell"));

    // Every friend gone: nothing is left of the rows.
    Deliver(1234, wire::Builder().u64(21).u32(2));
    Deliver(1234, wire::Builder().u64(23).u32(2));
    // With the last friend gone the list is empty, and the frame must show neither of the names
    // that stood there.
    EXPECT_EQ(list->GetRowCount(), 0);
    EXPECT_FALSE(Drawn(u"Mira"));
    EXPECT_FALSE(Drawn(u"Ola"));
}

TEST_F(SocialityRebuildTest, GangRowsFollowTheServersMemberList)
{
    Check(m_pDlg->GetTabButton(DlgSociality::kTabGang));
    CHUDListView* list = m_pDlg->GetGangPanel()->GetList();
    // The first byte says what to do with the ids that follow: 0 replaces the list, 1 adds to it
    // and 2 removes from it. After it come a word, the number of ids and the ids.
    Deliver(1303, wire::Builder().u8(0).u32(0).u16(2).u32(21).u32(22));
    ASSERT_EQ(list->GetRowCount(), 2);
    EXPECT_EQ(Caption(list, 0, 0), u"Mira");
    EXPECT_EQ(Caption(list, 1, 0), u"Nell");

    // Nell leaves and Ola joins: a replaced list, then an added member.
    Deliver(1303, wire::Builder().u8(0).u32(0).u16(1).u32(21));
    // The list was replaced by Mira alone just before, so adding 23 gives Mira and Ola, again two
    // rows. The second must now show Ola's data in the place that was Nell's.
    Deliver(1303, wire::Builder().u8(1).u32(0).u16(1).u32(23));
    ASSERT_EQ(list->GetRowCount(), 2);
    EXPECT_EQ(Caption(list, 0, 0), u"Mira");
    EXPECT_EQ(Caption(list, 1, 0), u"Ola");
    EXPECT_EQ(list->GetItemAt(1, 0)->GetData(), 23u);
    // The other cells of that row are read as well, level and line, since a row that kept old
    // contents might have changed its name only.
    EXPECT_EQ(Caption(list, 1, 1), u"62");
    EXPECT_EQ(Caption(list, 1, 5), Format("IDS_DLG_SOCIALITY_LINE", 4, 0));
    EXPECT_TRUE(Drawn(u"Ola"));
    EXPECT_FALSE(Drawn(u"Nell"));

    // Removing both ids empties the list; the frame is checked for a name that was in it a moment
    // before.
    Deliver(1303, wire::Builder().u8(2).u32(0).u16(2).u32(21).u32(23));
    EXPECT_EQ(list->GetRowCount(), 0);
    EXPECT_FALSE(Drawn(u"Mira"));
}

// The guild record as the server sends it (GuildDataNotify): every word and
// text that no description places holds a value of its own, which a reader
// of a guessed word would show.
wire::Bytes SentGuildRecord(uint32_t id, const char* name, uint32_t level, uint32_t fund)
{
    // The four values a test may choose come first: id, name, level and money. The filler 0x321
    // would show as 801 in a label that read one of the other words.
    wire::Builder b;
    b.u32(id).chars(36, name).u32(level).u32(fund);
    for (int i = 0; i < 13; ++i) // words 12 to 24
        b.u32(0x321);
    b.chars(256, "guessed").chars(256, "guessed").chars(512, "guessed").chars(64, "guessed");
    b.u32(3).u32(0x321).u32(0x321).u32(0x321).chars(64, "guessed");
    for (int i = 0; i < 7; ++i) // words 317 to 323
        b.u32(0x321);
    return b.bytes();
}

// One guild record from the server, read by every window that shows it: the
// gang tab and the technology window the name, level and money alike, the
// science tooltip compares with the same level and money; what the record
// does not hold (prosperity, business quota, notice) none of them shows.
TEST_F(SocialityRebuildTest, OneGuildRecordReadsAlikeInTheGangTabTheTechnologyWindowAndTheScienceTip)
{
    for (const char* layout : {"DlgGang_Technology.xml", "DlgGang_Technology_Tree.xml"})
        m_pBed->WriteFile(std::string("HUD/") + layout, logintest::ReadSourceFile(layout));
    // Short marks in brackets take the place of the long product texts, so a test can look for the
    // reason given in the tip without knowing the wording.
    m_pBed->WriteFile("HUD/GuildHintStrings.xml",
                      "<StringTable>"
                      "<String id=\"IDS_DLG_GANGTECHNOLOGY_LIMIT7_TIPS\" data=\"[level %d]\"/>"
                      "<String id=\"IDS_DLG_GANGTECHNOLOGY_LIMIT5_TIPS\" data=\"[funds short %s]\"/>"
                      "<String id=\"IDS_DLG_GANGTECHNOLOGY_LIMIT5A_TIPS\" data=\"[funds]\"/>"
                      "<String id=\"IDS_DLG_GANGTECHNOLOGY_LIMIT5B_TIPS\" data=\"[%s]\"/>"
                      "<String id=\"IDS_DLG_GANGTECHNOLOGY_LIMIT6_TIPS\" data=\"[prosperity short %d]\"/>"
                      "<String id=\"IDS_DLG_GANGTECHNOLOGY_LIMIT6A_TIPS\" data=\"[prosperity]\"/>"
                      "<String id=\"IDS_DLG_GANGTECHNOLOGY_USAGE_TIPS\" data=\"[may study]\"/>"
                      "<String id=\"IDS_DLG_GANGTECHNOLOGY_CANTSTUDY_TIPS\" data=\"[may not study]\"/>"
                      "</StringTable>");
    ASSERT_EQ(LoadStringTable("HUD\\GuildHintStrings.xml"), 1);
    auto* technology = LoadWorld<DlgGang_Technology>("DlgGang_Technology.xml");
    ASSERT_NE(technology, nullptr);
    Check(m_pDlg->GetTabButton(DlgSociality::kTabGang));
    PanelGang* gang = m_pDlg->GetGangPanel();

    // The record arrives after both windows are there, so each has to take it up from the
    // notification and not only when it is loaded.
    Deliver(1302, SentGuildRecord(900, "Meadow Wardens", 6, 25000));
    ASSERT_NE(m_pGangSpec->GetGuildInfo(), nullptr);
    // The value's type is left open, so the same helper builds the expected caption for a name,
    // for the level and for an amount already put into words.
    const auto format = [this](const char* key, auto value) {
        std::u16string out;
        FormatW(out, Text(key).c_str(), value);
        return out;
    };
    EXPECT_EQ(gang->GetLabel("DlgSocial_Gang_LblName")->GetCaption(), format("IDS_PNL_GANG_NAME", u"Meadow Wardens"));
    EXPECT_EQ(gang->GetLabel("DlgSocial_Gang_LblLevel")->GetCaption(), format("IDS_PNL_GANG_LEVEL", 6));
    EXPECT_EQ(technology->GetLabel(1)->GetCaption(), format("IDS_DLGMANAGE_TECHNOLOGY_LBLLEVEL", 6));
    EXPECT_EQ(gang->GetLabel("DlgSocial_Gang_LblValue")->GetCaption(),
              format("IDS_PNL_GANG_VALUE", FormatMoney(25000, false, 0).c_str()));
    // The two windows write the money differently, with false or true as the second argument of
    // FormatMoney, but both must start from the same 25000.
    EXPECT_EQ(technology->GetLabel(2)->GetCaption(),
              format("IDS_DLGMANAGE_TECHNOLOGY_LBLMONEY", FormatMoney(25000, true, 0).c_str()));
    // The labels for what the record does not hold stay empty, although the words and texts around
    // are filled with bait that a guess would show.
    for (const char* label : {"DlgSocial_Gang_LblBoom", "DlgSocial_Gang_LblBusinessQuota", "DlgSocial_Gang_LblTest"})
        EXPECT_EQ(gang->GetLabel(label)->GetCaption(), u"") << label;
    EXPECT_EQ(technology->GetLabel(4)->GetCaption(), u"");

    // The science tooltip: level 6 and 25000 wen are enough, one more of
    // either is not; a prosperity asked shows no line and refuses nothing.
    const struct {
        // A requirement of 0 is no requirement. Level 6 meets the gang's 6 and 7 does not; a cost
        // of 25000 is just covered and 25001 is not. The mark for missing money is left without
        // its closing bracket because the amount follows in it. The 999999 asked for prosperity
        // refuses nothing.
        int32_t level, cost, boom;
        const char* shown;
        bool may;
    } cases[] = {{6, 25000, 0, "[level 6]", true},
                 {7, 0, 0, "[level 7]", false},
                 {0, 25000, 0, "[funds]", true},
                 {0, 25001, 0, "[funds short", false},
                 {0, 0, 999999, "[may study]", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        GuildScienceTemplate science{};
        science.nScienceId = 77;
        science.iReqGuildLevel = c.level;
        science.iCost = c.cost;
        science.iBoom = c.boom;
        std::string tip;
        ASSERT_EQ(BuildGuildScienceText(tip, &science), 1);
        EXPECT_NE(tip.find(c.shown), std::string::npos) << tip;
        // The verdict opposite to the expected one must be absent from the tip, and so must a line
        // about prosperity in all five cases.
        EXPECT_EQ(tip.find(c.may ? "[may not study]" : "[may study]"), std::string::npos) << tip;
        EXPECT_EQ(tip.find("[prosperity"), std::string::npos) << tip;
    }
}

// --- quick join -------------------------------------------------------------------------------

// A clan id beyond 32 bits (2^32 + 7 would wrap to 7) is no clan id either.
TEST(SocialityQuickJoinReply, RowsWithoutAClanIdAreLeftOut)
{
    // Of the six rows only ids 7 and 8 are usable. One row has no id and one is no number.
    // 4294967303 is 2^32 + 7 and -4294967289 is 7 - 2^32, and both would turn into 7 if they were
    // cut down to 32 bits.
    FreeClanReply reply;
    DlgClanEasyJoin::ParseReply("<query page=\"2\" amount=\"5\" order=\"x\"><row clan_id=\"7\" name=\"Oak\" level=\"3\" "
                                "man_num=\"9\" guild_name=\"G\" leader_name=\"L\"/><row name=\"None\"/>"
                                "<row clan_id=\"x1\"/><row clan_id=\"4294967303\"/><row clan_id=\"-4294967289\"/>"
                                "<row clan_id=\"8\"/></query>",
                                reply);
    EXPECT_EQ(reply.page, 2);
    EXPECT_EQ(reply.pageCount, 5);
    ASSERT_EQ(reply.rows.size(), 2u);
    EXPECT_EQ(reply.rows[0].clanId, 7);
    EXPECT_EQ(reply.rows[0].clanName, "Oak");
    EXPECT_EQ(reply.rows[0].memberCount, 9);
    // The last row holds nothing but its id. It is still listed, and its missing level reads as 0.
    EXPECT_EQ(reply.rows[1].clanId, 8);
    EXPECT_EQ(reply.rows[1].level, 0);
    // A broken document changes nothing.
    DlgClanEasyJoin::ParseReply("<query page=\"1\"", reply);
    // The broken document names page 1. The reply keeps page 2 and its two rows, so the parser
    // must not write into it before the whole document has been accepted.
    EXPECT_EQ(reply.page, 2);
    EXPECT_EQ(reply.rows.size(), 2u);
}

TEST_F(SocialityTest, QuickJoinListsAPageAndJoinsByClanId)
{
    // The server gives the same page whatever is asked, so the address itself is checked on the
    // window below.
    HttpFixtureServer server([](const std::string&) {
        return FixtureReply(200, "<query page=\"0\" amount=\"1\"><row clan_id=\"777\" name=\"Oak\" level=\"2\" "
                                 "man_num=\"4\" guild_name=\"G\" leader_name=\"Lee\"/><row name=\"NoId\"/></query>");
    });
    m_Sale.m_Url = server.Url("");
    g_pSaleAgentSpec = &m_Sale;
    auto* join = LoadWorld<DlgClanEasyJoin>("DlgClan_Join.xml");
    ASSERT_NE(join, nullptr);
    Notify(INLMSG_CLAN_EASYJOIN_SHOW, [](IMessageWriter& w) { w.WriteBits(1, 32); });
    ASSERT_TRUE(join->IsVisible());
    // The window starts with page 0, and the page it shows is part of the address.
    EXPECT_EQ(join->GetQueryAddress(), server.Url("/clandataquery.php?c=0&p=0"));
    // The query runs beside the frames, so the test keeps drawing until it is over. The 20 seconds
    // are only a limit that lets a query that does not end fail the test instead of hanging it.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (join->IsQuerying() && std::chrono::steady_clock::now() < until) {
        m_pBed->Frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_FALSE(join->IsQuerying());
    // The reply has two rows, but the one without a clan id is not listed.
    ASSERT_EQ(join->GetList()->GetRowCount(), 1);
    EXPECT_EQ(Caption(join->GetList(), 0, 0), u"Oak");
    EXPECT_EQ(Caption(join->GetList(), 0, 3), u"Lee");
    // The reply is a single page, so there is neither a next nor a previous one. Joining stays off
    // until a row is chosen.
    EXPECT_FALSE(join->GetNextButton()->IsEnable());
    EXPECT_FALSE(join->GetPreviousButton()->IsEnable());
    EXPECT_FALSE(join->GetJoinButton()->IsEnable());
    ChooseRow(join->GetList(), 0);
    EXPECT_TRUE(join->GetJoinButton()->IsEnable());
    Fire(join->GetJoinButton(), 107);
    // The two equal numbers mean different things: the first 777 is the request's type, the second
    // is the clan's id from the row.
    EXPECT_EQ(Actions(), (std::vector<SocialAction>{{"Own", "", 777, 777, ""}}));
    // Hiding tells the server the window closed.
    ClearSent();
    // The logout takes the place of the close button here, and the one request that follows is the
    // window's own notice.
    Notify(INLMSG_S2C_PLAYER_LOGOUT);
    EXPECT_FALSE(join->IsVisible());
    EXPECT_EQ(RequestIds(), (std::vector<uint32_t>{uint32_t(INLMSG_C2D_REQUEST_GUICONTROL)}));
}

// A clan list nested deeper than the parser's stack can take, however the
// nesting is disguised, fails like a broken reply: nothing listed.
TEST_F(SocialityTest, QuickJoinRefusesADeeplyNestedList)
{
    // The documents are declared before the server and so outlive it, which matters because its
    // replies are made from their text.
    const auto documents = kyvtest::DeepXmlDocuments("<query page=\"0\" amount=\"2\">");
    // The server reads this pointer while it answers, and the test changes it between rounds; the
    // atomic keeps the two from meeting in the middle of a change.
    std::atomic<const std::string*> served{nullptr};
    HttpFixtureServer server([&served](const std::string&) { return FixtureReply(200, *served.load()); });
    m_Sale.m_Url = server.Url("");
    g_pSaleAgentSpec = &m_Sale;
    for (const kyvtest::DeepXmlDocument& deep : documents) {
        SCOPED_TRACE(deep.name);
        // The document for this round is set before the window opens, since opening starts the
        // query.
        served = &deep.text;
        auto* join = LoadWorld<DlgClanEasyJoin>("DlgClan_Join.xml");
        ASSERT_NE(join, nullptr);
        Notify(INLMSG_CLAN_EASYJOIN_SHOW, [](IMessageWriter& w) { w.WriteBits(1, 32); });
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (join->IsQuerying() && std::chrono::steady_clock::now() < until) {
            m_pBed->Frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        // This tells a query that ended with nothing from one that only ran into the time limit;
        // the empty list below means something in the first case only.
        ASSERT_FALSE(join->IsQuerying());
        EXPECT_EQ(join->GetList()->GetRowCount(), 0);
        EXPECT_FALSE(join->GetNextButton()->IsEnable());
        // The window is removed and destroyed after each document, so the next round loads a new
        // one with no rows or state from this one.
        GetWindowManager()->FindScreen(kScreenWorld)->RemoveWindow(join, true);
    }
}

TEST_F(SocialityTest, QuickJoinDestroyedMidQueryStopsItsWorker)
{
    // The reply is held back for 3000 ms, which leaves time to remove the window while its query
    // is still running.
    HttpFixtureServer server([](const std::string&) { return FixtureReply(200, "<query/>", "", 3000); });
    m_Sale.m_Url = server.Url("");
    g_pSaleAgentSpec = &m_Sale;
    auto* join = LoadWorld<DlgClanEasyJoin>("DlgClan_Join.xml");
    ASSERT_NE(join, nullptr);
    join->Show(true);
    ASSERT_TRUE(join->IsQuerying());
    // A second page while the first runs asks nothing more.
    join->NextPage();
    // The address already names page 1, although the query for page 0 is still under way.
    EXPECT_EQ(join->GetQueryAddress(), server.Url("/clandataquery.php?c=0&p=1"));
    const auto start = std::chrono::steady_clock::now();
    GetWindowManager()->FindScreen(kScreenWorld)->RemoveWindow(join, true);
    // Removing the window has to take less than the 3 seconds the reply is held back, so its
    // destruction must not wait for the answer to come in.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
    // The global pointer is cleared along with the window, so later code does not reach a
    // destroyed one.
    EXPECT_EQ(g_pDlgClanEasyJoin, nullptr);
}

TEST_F(SocialityTest, QuickJoinWithoutCharacterDataEndsAtOnce)
{
    // Without the object manager there is no character record to build the address from. The
    // window still opens, but its address stays empty.
    g_pServerObjectMgr = nullptr;
    auto* join = LoadWorld<DlgClanEasyJoin>("DlgClan_Join.xml");
    ASSERT_NE(join, nullptr);
    join->Show(true);
    EXPECT_TRUE(join->GetQueryAddress().empty());
    // A single frame has to be enough, with no waiting loop as in the other quick join tests,
    // because no request is under way.
    m_pBed->Frame();
    EXPECT_FALSE(join->IsQuerying());
    EXPECT_EQ(join->GetList()->GetRowCount(), 0);
    // The bed's world is set again, so that what runs after this test finds the object manager it
    // expects.
    g_pServerObjectMgr = &m_World;
}

} // namespace
