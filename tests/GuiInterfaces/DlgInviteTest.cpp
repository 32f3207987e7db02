// The invitation pop-ups and their manager on the world screen: one pop-up
// per type and inviter, the automatic answers of the options and the team,
// the replies byte for byte, the server's responses, the reminder of the
// activity kinds, texts from the server that are never formats, the tussle
// countdown and the stacking at the bottom right.
#include "WorldWindowTestSupport.h"

#include <cstring>
#include <map>

#include <DataRecords.h>

#include "Datalayer.h"
#include "DlgDaylyAssistant.h"
#include "DlgInvite.h"
#include "GuiTextFormats.h"
#include "HUDStringTable.h"
#include "HUDButton.h"
#include "HUDLabel.h"
#include "HUDMessage.h"
#include "HUDRichLabel.h"
#include "HUDScreen.h"
#include "HUDSystem.h"
#include "InviteMgr.h"
#include "KyvFormat.h"
#include "SocialitySpec.h"
#include "SpecPointers.h"
#include "TeamManage.h"
#include "WindowHook.h"
#include "WorldInfoSpec.h"
#include "kyvwin.h"

namespace {

using worldtest::WorldWindowTest;

// Index of the character record word that the instance test sets to 1 to show that it does not
// stop an acceptance.
constexpr int kInviteTestCombatWord = 96;

class CInviteTestTeam final : public CTeamManage {
public:
    bool m_bLeader = false;
    bool m_bFreeJoin = false;
    bool IsPlayerLeader() override { return m_bLeader; }
    bool IsFreeJoinOpen() override { return m_bFreeJoin; }
};

// Relations by name as bit sets. A name matches when it shares at least one bit with the mask, and
// a name not in the map has no relation at all.
class CInviteTestSocial final : public CSocialitySpec {
public:
    std::map<std::string, uint32_t> m_Relations;
    bool HasRelationByName(std::string_view name, uint32_t mask) override
    {
        auto it = m_Relations.find(std::string(name));
        return it != m_Relations.end() && (it->second & mask) != 0;
    }
};

class CInviteTestWorld final : public CWorldInfoSpec {
public:
    uint32_t m_nMap = 0;
    uint32_t GetMapTemplateId() override { return m_nMap; }
};

// Holds the activity, map and item records a test adds. An unknown activity or map gives null, as
// an empty table would.
class CInviteTestData final : public CDataTemplate {
public:
    std::map<uint64_t, ActivityTypeTemplate> m_Activities;
    std::map<uint32_t, MapData> m_Maps;
    ItemTemplate m_Item{};
    const ActivityTypeTemplate* GetActivityType(uint32_t infoId, uint32_t typeId) const override
    {
        // The two ids share one key, the info id in the high 32 bits: info 9 with type 2 is
        // 0x900000002. The cast must come before the shift, or the 32-bit value would be shifted
        // by its full width.
        auto it = m_Activities.find((uint64_t(infoId) << 32) | typeId);
        return it == m_Activities.end() ? nullptr : &it->second;
    }
    const MapData* GetMapData(uint32_t id) const override
    {
        auto it = m_Maps.find(id);
        return it == m_Maps.end() ? nullptr : &it->second;
    }
    // Any id but 0 finds the same blank item, so a test can name a reward without adding a record
    // for it.
    const ItemTemplate* GetItemTemplate(uint32_t id) const override { return id ? &m_Item : nullptr; }
    // Adds a zeroed activity with its ids set and returns it for the test to fill in. The
    // reference stays valid when more are added, since a std::map does not move its entries. A
    // second call with the same ids clears the first record.
    ActivityTypeTemplate& AddActivity(uint32_t infoId, uint32_t typeId)
    {
        ActivityTypeTemplate& activity = m_Activities[(uint64_t(infoId) << 32) | typeId];
        std::memset(static_cast<void*>(&activity), 0, sizeof(activity));
        activity.nInfoID = infoId;
        activity.nTypeID = typeId;
        return activity;
    }
};

class DlgInviteTest : public WorldWindowTest {
protected:
    void SetUp() override
    {
        WorldWindowTest::SetUp();
        for (const char* layout : {"DlgInvite.xml", "DlgInviteReward.xml"})
            m_pBed->WriteFile(std::string("HUD/") + layout, logintest::ReadSourceFile(layout));
        // The clock stands still until a test moves it, which makes stamps exact: 50 ms of advance
        // is a stamp 50 higher.
        KyvClockSetManual(5000000, 0);
        m_Objects.m_bHasPlayer = true;
        // The player's name is "Own". A response naming it as the responder is about the player,
        // while other names such as "Z" are someone else.
        m_Objects.m_Player = logintest::MakeChar(7, "Own");
        g_pTeamManage = &m_Team;
        g_pSocialitySpec = &m_Social;
        g_pWorldInfoSpec = &m_World;
        g_pDataTemplate = &m_Templates;
        ASSERT_EQ(Manager()->Init(), 1);
        ClearSent();
    }
    void TearDown() override
    {
        // Options and the transport switch are shared state and would otherwise carry over into
        // the next test.
        Manager()->SetOptions(false, false, false);
        InstanceTransportEnable() = false;
        g_pTeamManage = nullptr;
        g_pSocialitySpec = nullptr;
        g_pWorldInfoSpec = nullptr;
        WorldWindowTest::TearDown();
        // The real clock comes back last, after the base has taken the windows down under the
        // manual one.
        KyvClockSetReal();
    }
    static CInviteMgr* Manager() { return CInviteMgr::GetInstance(); }

    // Writes the invitation in the order the manager reads it: type, inviter, four values, two
    // texts, two activity ids. A default record leaves the fields a test does not care about as
    // they are by default.
    void Invite(uint32_t type, const char* name, const InviteRecord& record = InviteRecord())
    {
        Notify(INLMSG_GS2C_INVITE_ME, [&](IMessageWriter& w) {
            w.WriteBits(type, 32);
            HSTRING handle = g_pLTClient->CreateString(name);
            w.WriteStringHandle(handle);
            // The handle belongs to this helper, which frees it once the message has taken the
            // string.
            g_pLTClient->FreeString(handle);
            // value3 is signed in the record and travels as its 32-bit pattern, hence the cast to
            // put it in one list with the others.
            for (uint32_t value : {record.value1, record.value2, uint32_t(record.value3), record.value4})
                w.WriteBits(value, 32);
            w.WriteString(record.text1.c_str());
            w.WriteString(record.text2.c_str());
            w.WriteBits(record.activityInfoId, 32);
            w.WriteBits(record.activityTypeId, 32);
        });
    }
    // The responder is written before the inviter. The pop-up is found by the inviter, and the
    // responder decides whether the message speaks of the player or of someone else.
    void Respond(uint32_t type, uint32_t result, const char* responder, const char* inviter)
    {
        Notify(INLMSG_GS2C_INVITE_RESPONSE, [&](IMessageWriter& w) {
            w.WriteBits(type, 32);
            w.WriteBits(result, 32);
            for (const char* name : {responder, inviter}) {
                HSTRING handle = g_pLTClient->CreateString(name);
                w.WriteStringHandle(handle);
                g_pLTClient->FreeString(handle);
            }
        });
    }
    // The invitation replies sent, each as its bytes.
    std::vector<std::vector<uint8_t>> Replies() const
    {
        std::vector<std::vector<uint8_t>> replies;
        for (const CRecordedMessage& m : Sent(EMessageRoute::ToServer, 6)) {
            logintest::CFields read(m);
            std::vector<uint8_t> bytes = read.Bytes(m.m_SizeBits / 8);
            // Bytes 4 to 7 hold the code, low byte first, and this checks the lower two of them.
            // The size test comes first so that short messages are passed over instead of read
            // beyond their end.
            if (bytes.size() >= 8 && bytes[4] == uint8_t(INLMSG_C2D_RESPONSE_INVITE) && bytes[5] == 0)
                replies.push_back(bytes);
        }
        return replies;
    }
    // Builds the bytes a reply should have: id 6 and the code as 32-bit values, the answer (1
    // accepts, 2 refuses), the type and, if given, the name with its closing zero. Reply(1, 2,
    // "A") is 12 bytes; without the name it is 10.
    static std::vector<uint8_t> Reply(uint8_t answer, uint8_t type, const char* name = nullptr)
    {
        std::vector<uint8_t> bytes = {6, 0, 0, 0, uint8_t(INLMSG_C2D_RESPONSE_INVITE), 0, 0, 0, answer, type};
        if (name) {
            bytes.insert(bytes.end(), name, name + std::strlen(name));
            bytes.push_back(0);
        }
        return bytes;
    }
    // The system messages shown (bottom prompts without data-table records).
    size_t SystemMessages() const { return Prompts(); }
    // Moves the manual clock and then runs the timers. Both are needed: the timers see no time
    // pass by themselves, and moving the clock alone fires none of them.
    void Tick(uint32_t ms)
    {
        KyvClockAdvance(ms);
        CTimerList::GetInstance()->Update();
    }
    // Hands the key straight to the pop-up, so the result does not depend on which window has the
    // focus.
    void Escape(DlgInvite* popup)
    {
        CHUDKeyMessage key(27, 0);
        popup->OnKeyDown(&key);
    }

    CInviteTestTeam m_Team;
    CInviteTestSocial m_Social;
    CInviteTestWorld m_World;
    CInviteTestData m_Templates;
};

TEST_F(DlgInviteTest, EachLayoutFailsWithoutAControl)
{
    const struct {
        const char* layout;
        const char* control;
    } cases[] = {{"DlgInvite.xml", "DlgInvite_BtnOK"},
                 {"DlgInvite.xml", "DlgInvite_BtnCancel"},
                 {"DlgInvite.xml", "DlgInvite_LblMessage"},
                 {"DlgInvite.xml", "DlgInvite_Btn"},
                 {"DlgInviteReward.xml", "DlgInviteReward_Rbl"},
                 {"DlgInviteReward.xml", "DlgInviteReward_Lbl"},
                 {"DlgInviteReward.xml", "DlgInviteReward_BtnOK"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.control);
        m_pBed->WriteFile("HUD/Broken.xml", LayoutWithout(c.layout, c.control));
        // Clears the console for each row; a line left by the row before would satisfy the check
        // below.
        m_pBed->Engine().ClearConsoleLines();
        EXPECT_EQ(LoadWorld<DlgInvite>("Broken.xml"), nullptr);
        EXPECT_TRUE(ConsoleHas("Load Control Failed "));
    }
    // Both layouts are whole.
    EXPECT_NE(LoadWorld<DlgInvite>("DlgInvite.xml"), nullptr);
    EXPECT_NE(LoadWorld<DlgInviteActivity>("DlgInviteReward.xml"), nullptr);
}

TEST_F(DlgInviteTest, ATeamInvitationPopsUpOnceAndOKRepliesWithTheName)
{
    // For a team invitation value1 is the profession and value2 the number put after it, so the
    // expected text is built from "A", the name of profession 3 and 42.
    InviteRecord record;
    record.value1 = 3;
    record.value2 = 42;
    Invite(2, "A", record);
    ASSERT_EQ(Manager()->GetPopups().size(), 1u);
    DlgInvite* popup = Manager()->GetPopups()[0];
    EXPECT_TRUE(popup->IsVisible());
    std::u16string expected;
    FormatW(expected, Text("IDS_TEAM_INVITE_CONFIRM").c_str(), u"A", GetProfessionName(3).c_str(), 42);
    EXPECT_EQ(popup->GetMessageLabel()->GetCaption(), expected);
    ASSERT_NE(popup->GetViewButton(), nullptr);
    // The button carries the inviter's name as its window name, which ties it to that player.
    EXPECT_EQ(popup->GetViewButton()->GetWindowName(), "A");
    EXPECT_TRUE(Replies().empty());

    // Accepting sends the reply but does not close the pop-up. That is left to the server's
    // response, as the response test shows.
    popup->GetOKButton()->Click();
    EXPECT_EQ(Replies(), (std::vector<std::vector<uint8_t>>{Reply(1, 2, "A")}));
    EXPECT_TRUE(popup->IsVisible());

    // A repeat reuses it with a new stamp and new text; a leader sees the
    // join question.
    const uint32_t stamp = popup->GetStamp();
    KyvClockAdvance(50);
    // Leadership is read when the invitation arrives, so the change shows in the text of the
    // repeat.
    m_Team.m_bLeader = true;
    Invite(2, "A", record);
    ASSERT_EQ(Manager()->GetPopups().size(), 1u);
    EXPECT_EQ(Manager()->GetPopups()[0], popup);
    EXPECT_EQ(popup->GetStamp(), stamp + 50);
    FormatW(expected, Text("IDS_TEAM_TEAMLEADER_JOIN_CONFIRM").c_str(), u"A", GetProfessionName(3).c_str(), 42);
    EXPECT_EQ(popup->GetMessageLabel()->GetCaption(), expected);
    // Another inviter gets a pop-up of its own; Cancel refuses and hides.
    Invite(2, "B", record);
    ASSERT_EQ(Manager()->GetPopups().size(), 2u);
    DlgInvite* second = Manager()->FindPopup(2, "B", true);
    ASSERT_NE(second, nullptr);
    // The reply to "A" is still recorded and would be counted with the refusal of "B".
    ClearSent();
    second->GetCancelButton()->Click();
    EXPECT_EQ(Replies(), (std::vector<std::vector<uint8_t>>{Reply(2, 2, "B")}));
    EXPECT_FALSE(second->IsVisible());

    // Logout removes them all.
    Notify(INLMSG_S2C_PLAYER_LOGOUT);
    EXPECT_TRUE(Manager()->GetPopups().empty());
}

TEST_F(DlgInviteTest, OptionsAndTheTeamAnswerWithoutAPopup)
{
    // A leader with free join accepts every join request, without a name.
    m_Team.m_bLeader = true;
    m_Team.m_bFreeJoin = true;
    Invite(71, "A");
    Invite(101, "B");
    EXPECT_EQ(Replies(), (std::vector<std::vector<uint8_t>>{Reply(1, 71), Reply(1, 101)}));
    EXPECT_TRUE(Manager()->GetPopups().empty());

    // Refused trade and team invitations.
    m_Team.m_bLeader = false;
    m_Team.m_bFreeJoin = false;
    // The second flag is the one that refuses type 1, as the flash test sets it alone. Here both
    // refusals are on, and the replies carry no name, unlike those from a clicked button.
    Manager()->SetOptions(true, true, false);
    ClearSent();
    Invite(1, "A");
    Invite(61, "A");
    EXPECT_EQ(Replies(), (std::vector<std::vector<uint8_t>>{Reply(2, 1), Reply(2, 61)}));
    EXPECT_TRUE(Manager()->GetPopups().empty());

    // Automatic acceptance, but never for a blacklisted inviter.
    Manager()->SetOptions(false, false, true);
    // "Foe" gets two relation bits, while "Pal" is not in the map and so has no relation. Only the
    // second invitation reaches the player, and the reply count stays at 1 because nothing was
    // answered for it.
    m_Social.m_Relations["Foe"] = 1 | 16;
    ClearSent();
    Invite(2, "Pal");
    EXPECT_EQ(Replies(), (std::vector<std::vector<uint8_t>>{Reply(1, 2)}));
    EXPECT_TRUE(Manager()->GetPopups().empty());
    Invite(2, "Foe");
    ASSERT_EQ(Manager()->GetPopups().size(), 1u);
    EXPECT_TRUE(Manager()->GetPopups()[0]->IsVisible());
    EXPECT_EQ(Replies().size(), 1u);
}

TEST_F(DlgInviteTest, ResponsesShowTheirMessageAndCloseTheMatchingPopup)
{
    Invite(5, "A");
    ASSERT_EQ(Manager()->GetPopups().size(), 1u);
    DlgInvite* popup = Manager()->GetPopups()[0];
    // Result 12 for oneself: nothing shown, the pop-up stays.
    Respond(5, 12, "Own", "A");
    EXPECT_EQ(SystemMessages(), 0u);
    EXPECT_TRUE(popup->IsVisible());
    // Another inviter's response leaves it; the own one closes it.
    Respond(5, 3, "Own", "B");
    EXPECT_TRUE(popup->IsVisible());
    // Type and inviter both match now, so the pop-up closes although the responder is somebody
    // else.
    Respond(5, 2, "Z", "A");
    EXPECT_FALSE(popup->IsVisible());
    // The two messages come from the responses for "B" and "A". The first shows that a message
    // appears even when no pop-up matches.
    EXPECT_EQ(SystemMessages(), 2u);

    const struct {
        uint32_t result;
        const char* responder;
        // Printed only when a row fails. The check itself is that exactly one message appears, not
        // which one.
        uint32_t id;
    } cases[] = {{1, "Own", 15100}, {1, "Z", 15101},  {4, "Own", 15105}, {4, "Z", 15106}, {6, "Z", 15115},
                 {7, "Own", 15108}, {7, "Z", 15109},  {10, "Z", 15112},  {9, "Own", 15111}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.result);
        // Also starts the count of shown messages again, so each row expects 1 and not a running
        // total.
        ClearSent();
        Respond(5, c.result, c.responder, "A");
        EXPECT_EQ(SystemMessages(), 1u) << c.id;
    }
    // A short response is dropped.
    ClearSent();
    // Carries the type alone, without the result and the two names.
    Notify(INLMSG_GS2C_INVITE_RESPONSE, [](IMessageWriter& w) { w.WriteBits(5, 32); });
    EXPECT_EQ(SystemMessages(), 0u);
}

TEST_F(DlgInviteTest, AnActivityPopupHidesOnEscapeComesBackAndRefusesOnTheSecond)
{
    InviteRecord record;
    // The text holds more format marks than there are values. Used as a real format, "%n" and "%x"
    // would reach for arguments that do not exist.
    record.text2 = "Join for %s%n%x now";
    // value3 is the cost and value4 goes with it into the money text; a cost of 0 selects the free
    // wording further down.
    record.value3 = 250;
    record.value4 = 3;
    Invite(31, "Host", record);
    ASSERT_EQ(Manager()->GetPopups().size(), 1u);
    DlgInvite* popup = Manager()->GetPopups()[0];
    ASSERT_NE(dynamic_cast<DlgInviteActivity*>(popup), nullptr);
    // The server's text is no format: the cost fills its first "%s" only.
    std::u16string cost;
    FormatW(cost, Text("IDS_DLG_SOCIALITY_INVITE_COST").c_str(), FormatMoney(250, false, 3).c_str());
    EXPECT_EQ(popup->GetMessageLabel()->GetCaption(), u"Join for " + cost + u"%n%x now");
    // The button reads as hide, since the first dismissal of this kind only puts the invitation
    // off.
    EXPECT_EQ(popup->GetCancelButton()->GetCaption(), Text("IDS_HIDE"));

    Escape(popup);
    EXPECT_FALSE(popup->IsVisible());
    EXPECT_TRUE(Replies().empty());
    // The two ticks bracket the delay: one millisecond short of it the pop-up is still hidden, one
    // past it the pop-up is back.
    Tick(DlgInvite::kReminderMs - 1);
    EXPECT_FALSE(popup->IsVisible());
    Tick(2);
    EXPECT_TRUE(popup->IsVisible());
    EXPECT_TRUE(popup->IsReminded());
    // Once reminded, the same key refuses for good and the reply names the host.
    Escape(popup);
    EXPECT_FALSE(popup->IsVisible());
    EXPECT_EQ(Replies(), (std::vector<std::vector<uint8_t>>{Reply(2, 31, "Host")}));

    // A free activity says so; a new invitation clears the reminder.
    record.value3 = 0;
    // The refused pop-up was hidden and not deleted, so the same object takes the new invitation
    // and starts again as not reminded.
    Invite(31, "Host", record);
    EXPECT_FALSE(popup->IsReminded());
    EXPECT_EQ(popup->GetMessageLabel()->GetCaption(),
              u"Join for " + Text("IDS_DLG_SOCIALITY_INVITE_FREE") + u"%n%x now");
}

TEST_F(DlgInviteTest, TheInstanceTextTakesValueTwoAndItsRewardChoosesTheLayout)
{
    ActivityTypeTemplate& activity = m_Templates.AddActivity(9, 2);
    // A reward item other than 0 is what selects the reward layout, and with it the reward label
    // checked below.
    activity.nRewardItemId3 = 5005;
    InviteRecord record;
    // value2 fills the first "%d" alone. With 4 the text becomes "Cave 4 of %d %s", and the other
    // marks stay as plain characters.
    record.text1 = "Cave %d of %d %s";
    record.value2 = 4;
    record.activityInfoId = 9;
    record.activityTypeId = 2;
    Invite(41, "First", record);
    ASSERT_EQ(Manager()->GetPopups().size(), 1u);
    DlgInvite* popup = Manager()->GetPopups()[0];
    EXPECT_EQ(popup->GetWindowName(), "DlgInviteReward");
    std::u16string expected;
    FormatW(expected, Text("IDS_DLG_SOCIALITY_INVITE_INSTANCE").c_str(), u"Cave 4 of %d %s");
    EXPECT_EQ(popup->GetMessageLabel()->GetCaption(), expected);
    EXPECT_TRUE(popup->GetRewardLabel()->IsVisible());
    // Another inviter shares it; the first inviter's response no longer
    // finds it.
    record.value2 = uint32_t(-1);
    Invite(41, "Second", record);
    ASSERT_EQ(Manager()->GetPopups().size(), 1u);
    FormatW(expected, Text("IDS_DLG_SOCIALITY_INVITE_INSTANCE").c_str(), u"Cave %d of %d %s");
    EXPECT_EQ(popup->GetMessageLabel()->GetCaption(), expected);
    // The pop-up now belongs to "Second", so a response naming "First" must not close it.
    Respond(41, 2, "Z", "First");
    EXPECT_TRUE(popup->IsVisible());

    // A summons is refused with 19560 during combat, but the character
    // record does not hold the fighting state: no word of it refuses.
    m_Objects.m_Player.SetWordAt(kInviteTestCombatWord, 1);
    ClearSent();
    // The reply goes to the latest inviter, "Second", and not to the one the pop-up was made for.
    popup->GetOKButton()->Click();
    EXPECT_EQ(SystemMessages(), 0u);
    EXPECT_EQ(Replies(), (std::vector<std::vector<uint8_t>>{Reply(1, 41, "Second")}));
}

TEST_F(DlgInviteTest, ATransportLimitedActivityOnAnInstanceMapIsRefusedAtOnce)
{
    // The refusal needs several things together: an activity with a transport limit, a current map
    // of type 101 and the transport switch turned on. The lines below supply the rest.
    m_Templates.AddActivity(3, 1).iTransportLimitID = 8;
    MapData map{};
    map.map_type = 101;
    m_Templates.m_Maps[77] = map;
    m_World.m_nMap = 77;
    InstanceTransportEnable() = true;
    InviteRecord record;
    record.text1 = "Go";
    record.activityInfoId = 3;
    record.activityTypeId = 1;
    Invite(51, "Host", record);
    ASSERT_EQ(Manager()->GetPopups().size(), 1u);
    // The pop-up is made and listed but left hidden; the refusal is sent without the player seeing
    // it.
    EXPECT_FALSE(Manager()->GetPopups()[0]->IsVisible());
    EXPECT_EQ(Replies(), (std::vector<std::vector<uint8_t>>{Reply(2, 51, "Host")}));
    // On an ordinary map it stays.
    m_Templates.m_Maps[77].map_type = 1;
    // The map type is the one thing that changed, so it alone decides between the two outcomes.
    ClearSent();
    Invite(51, "Host", record);
    EXPECT_TRUE(Manager()->GetPopups()[0]->IsVisible());
    EXPECT_TRUE(Replies().empty());
}

namespace {
// Does nothing with any message; it only gives the test window a procedure to hold while the hook
// is installed.
LRESULT InviteEngineProc(HWND, UINT, WPARAM, LPARAM)
{
    return 0;
}
} // namespace

// An invitation the player must answer flashes the game window's taskbar
// button: three flashes 500 ms apart, until the window comes forward. One
// answered for the player, or refused at once, does not.
TEST_F(DlgInviteTest, AnInvitationToAnswerFlashesTheGameWindow)
{
    // A made-up handle. It has its procedure set and is registered with the engine before the hook
    // goes in, and the flash is later checked against this same value.
    HWND const window = reinterpret_cast<HWND>(uintptr_t(0x5100));
    SetWindowLongA(window, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(&InviteEngineProc));
    m_pBed->Engine().SetEngineObject("HWND", window);
    ASSERT_EQ(InstallWindowHook(), 1);
    // Removes the hook at every way out of the test, including an early return from a failed
    // ASSERT. It is declared after the installation, so a failed one is not undone.
    struct Unhook {
        ~Unhook() { RemoveWindowHook(); }
    } unhook;

    // The counter may already hold flashes from other tests, so only the difference counts.
    const uint32_t before = KyvGetFlashCount();
    Invite(2, "A");
    ASSERT_EQ(KyvGetFlashCount(), before + 1);
    FLASHWINFO flash{};
    ASSERT_TRUE(KyvGetLastFlash(&flash));
    EXPECT_EQ(flash.hwnd, window);
    // 14 is FLASHW_TRAY (2) plus FLASHW_TIMERNOFG (12): flash the taskbar button until the window
    // is in front.
    EXPECT_EQ(flash.dwFlags, 14u);
    EXPECT_EQ(flash.uCount, 3u);
    EXPECT_EQ(flash.dwTimeout, 500u);

    // Answered by the options: no pop-up, no flash.
    Manager()->SetOptions(false, true, false);
    Invite(1, "B");
    EXPECT_EQ(KyvGetFlashCount(), before + 1);
    // Back to no refusals, so that the last case is answered because of the map and not the
    // options.
    Manager()->SetOptions(false, false, false);

    // Refused at once on an instance map: no flash.
    m_Templates.AddActivity(3, 1).iTransportLimitID = 8;
    MapData map{};
    map.map_type = 101;
    m_Templates.m_Maps[77] = map;
    m_World.m_nMap = 77;
    InstanceTransportEnable() = true;
    InviteRecord record;
    record.activityInfoId = 3;
    record.activityTypeId = 1;
    Invite(51, "Host", record);
    EXPECT_EQ(KyvGetFlashCount(), before + 1);
}

TEST_F(DlgInviteTest, PopupsStackFromTheBottomRightByStamp)
{
    Invite(5, "A");
    // Spaces the stamps 10 ms apart. The order rests on them, and equal stamps would leave it
    // open.
    KyvClockAdvance(10);
    Invite(5, "B");
    KyvClockAdvance(10);
    Invite(7, "C");
    const HUD_SIZE screen = GetHUDSystem()->GetScreenSize();
    DlgInvite* a = Manager()->FindPopup(5, "A", true);
    DlgInvite* b = Manager()->FindPopup(5, "B", true);
    DlgInvite* c = Manager()->FindPopup(7, "C", true);
    const int32_t h = a->GetSize().height;
    const int32_t x = screen.width - a->GetSize().width;
    // The newest stamp sits lowest: "C" one height above the screen's bottom edge, "B" two and "A"
    // three.
    EXPECT_EQ(c->GetPos().y, screen.height - h);
    EXPECT_EQ(b->GetPos().y, screen.height - 2 * h);
    EXPECT_EQ(a->GetPos().y, screen.height - 3 * h);
    EXPECT_EQ(a->GetPos().x, x);
    // A hidden pop-up keeps its place; the others close up.
    const HUD_POSITION hidden = b->GetPos();
    // Closing "B" lets "A" drop from three heights to two. "B" keeps its old position, which is
    // now the same as that of "A"; this does no harm while it is hidden.
    Respond(5, 2, "Z", "B");
    EXPECT_EQ(b->GetPos().y, hidden.y);
    EXPECT_EQ(a->GetPos().y, screen.height - 2 * h);
    // A repeat moves to the bottom.
    KyvClockAdvance(10);
    // The repeat renews the stamp of "A", which makes it the newest and pushes "C" up one place.
    Invite(5, "A");
    EXPECT_EQ(a->GetPos().y, screen.height - h);
    EXPECT_EQ(c->GetPos().y, screen.height - 2 * h);
}

TEST_F(DlgInviteTest, TheTussleCountsDownToZeroWaitsAndClosesOnItsEvents)
{
    // Taken before the pop-up exists, as other windows may listen to this event too. The last
    // check expects exactly this number again.
    const size_t othersListening = Datalayer::GetInstance()->GetHandlerCount(INLMSG_TUSSLE_ENTER_NOTIFY);
    Invite(91, "Host");
    ASSERT_EQ(Manager()->GetPopups().size(), 1u);
    auto* tussle = dynamic_cast<DlgInviteTussle*>(Manager()->GetPopups()[0]);
    ASSERT_NE(tussle, nullptr);
    EXPECT_FALSE(tussle->GetCancelButton()->IsVisible());
    // Escape does nothing to it.
    Escape(tussle);
    EXPECT_TRUE(tussle->IsVisible());
    EXPECT_TRUE(Replies().empty());
    // One frame of 20 seconds runs past the whole countdown; the text must stop at a duration of
    // zero and not go below it.
    m_pBed->Frame(20000);
    std::u16string zero, expected;
    FormatDuration(zero, 0, 3);
    FormatW(expected, Text("IDS_TUSSLE_INVITE_TIME_FMT").c_str(), zero.c_str());
    EXPECT_EQ(tussle->GetMessageLabel()->GetCaption(), expected);
    // Accepting after the countdown still works and waits.
    tussle->GetOKButton()->Click();
    EXPECT_EQ(Replies(), (std::vector<std::vector<uint8_t>>{Reply(1, 91, "Host")}));
    EXPECT_TRUE(tussle->IsWaiting());
    // The button is disabled while waiting, so a second click cannot accept again.
    EXPECT_FALSE(tussle->GetOKButton()->IsEnable());
    // Runs a frame so the caption is read after the pop-up has updated in its waiting state.
    m_pBed->Frame();
    EXPECT_EQ(tussle->GetMessageLabel()->GetCaption(), Text("IDS_TUSSLE_INVITE_WAIT4OTHER"));
    // The response shows its message but leaves the pop-up to its events.
    Respond(91, 1, "Z", "Host");
    EXPECT_TRUE(tussle->IsVisible());
    Notify(INLMSG_TUSSLE_ENTER_NOTIFY);
    EXPECT_FALSE(tussle->IsVisible());
    // Gone with its screen: off the bus and out of the manager.
    GetWindowManager()->FindScreen(kScreenWorld)->RemoveWindow(tussle, true);
    EXPECT_TRUE(Manager()->GetPopups().empty());
    // The next event goes past it (a deleted pop-up would be called).
    Notify(INLMSG_TUSSLE_ENTER_NOTIFY);
    EXPECT_EQ(Datalayer::GetInstance()->GetHandlerCount(INLMSG_TUSSLE_ENTER_NOTIFY), othersListening);
}

TEST_F(DlgInviteTest, AGangApplicantGetsViewAndChatButtons)
{
    // Being in a gang is what brings the buttons for type 3; the same invitation with this word at
    // 0 gets none, as the end of the test shows.
    m_Objects.m_Player.SetWordAt(33, 1); // in a gang
    Invite(3, "Joiner");
    DlgInvite* popup = Manager()->GetPopups()[0];
    ASSERT_NE(popup->GetViewButton(), nullptr);
    ASSERT_NE(popup->GetChatButton(), nullptr);
    EXPECT_EQ(popup->GetChatButton()->GetWindowName(), "Joiner");
    CHUDButton* model = static_cast<CHUDButton*>(popup->GetChildByName("DlgInvite_Btn"));
    // The chat button stands to the right of the layout's model button with a gap of 5. The label
    // moves by the same step: from 10 to 10 plus the button's width plus 5.
    EXPECT_EQ(popup->GetChatButton()->GetPos().x, model->GetPos().x + model->GetSize().width + 5);
    EXPECT_EQ(popup->GetMessageLabel()->GetPos().x, 10 + model->GetSize().width + 5);
    ClearSent();
    popup->GetChatButton()->Click();
    const auto sent = Sent(EMessageRoute::ToServer, 6);
    ASSERT_EQ(sent.size(), 1u);
    logintest::CFields read(sent[0]);
    // Skips the message id, which the filter above has already fixed as 6, to get to the request
    // code.
    read.U32();
    EXPECT_EQ(read.U32(), uint32_t(INLMSG_C2D_REQUEST_SOCIETY_ACTION));
    // Reused for a friend invitation: no buttons, the label back in place.
    Invite(5, "Joiner");
    // Type 5 has no chat button even while the player is in a gang, so the button depends on the
    // type as well.
    DlgInvite* friendPopup = Manager()->FindPopup(5, "Joiner", true);
    EXPECT_EQ(friendPopup->GetChatButton(), nullptr);
    m_Objects.m_Player.SetWordAt(33, 0);
    // Same type and inviter, so popup is filled again: the buttons of its earlier use have to be
    // taken away and the label moved back to 10.
    Invite(3, "Joiner");
    EXPECT_EQ(popup->GetChatButton(), nullptr);
    EXPECT_EQ(popup->GetViewButton(), nullptr);
    EXPECT_EQ(popup->GetMessageLabel()->GetPos().x, 10);
}

} // namespace
