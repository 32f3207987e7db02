// The team member frames on their layout: every control bound (a missing
// one named on the console), five frames for six members, near and far by
// line, instance and distance, the buff rows with the full-row console line,
// the menu's requests field by field and its blocked transport, the chat
// bubble shown again after a rebuild for the rest of its time, and the
// client shell's calls through the service the module load installs.
#include "WorldWindowTestSupport.h"

#include <cstring>
#include <map>
#include <vector>

#include <DataRecords.h>

#include "DlgMiniMap.h"
#include "DlgTeamPop.h"
#include "GuiServices.h"
#include "HUDLabel.h"
#include "HUDMenu.h"
#include "HUDMenuItem.h"
#include "HUDPicture.h"
#include "HUDProgressBar.h"
#include "HUDRadioButton.h"
#include "HUDRes.h"
#include "HUDSlot.h"
#include "MiniMapTestSupport.h"
#include "PvpWindowService.h"
#include "SlotObject.h"
#include "SpecPointers.h"
#include "TeamGuiProxy.h"
#include "TeamManage.h"
#include "TeamWindowService.h"
#include "RichTextMarkup.h"

namespace {

using worldtest::Request;
using worldtest::WorldWindowTest;

constexpr uint32_t kTeamTestPlayer = 7;
// Line 2, map 3.
constexpr uint32_t kTeamTestPlayerMap = 2000003;

// The player standing at a map key, as the character record holds it: the
// line in its own word, a line map's bare id in the map word, an instance's
// whole key there.
CHAR_DATA TeamTestPlayerAt(uint32_t key)
{
    const uint32_t rest = key % 1000000;
    CHAR_DATA player = logintest::MakeChar(kTeamTestPlayer, "Own", 1, 10, rest > 1000 ? key : rest);
    player.SetWordAt(CHAR_DATA::WordOf(offsetof(CHAR_DATA, nServerLine)), key / 1000000);
    return player;
}

std::string TeamTestReadText(logintest::CFields& read)
{
    std::string text;
    for (char ch; (ch = char(read.Bits(8))) != 0;)
        text += ch;
    return text;
}

class CTeamTestBuffs final : public CDataTemplate {
public:
    std::map<uint32_t, BuffTemplate> m_Buffs;
    const BuffTemplate* GetBuffTemplate(uint32_t id) const override
    {
        auto it = m_Buffs.find(id);
        return it == m_Buffs.end() ? nullptr : &it->second;
    }
    void Add(uint32_t id, bool debuff, uint32_t icon = 5, int32_t range = 1)
    {
        BuffTemplate buff;
        std::memset(static_cast<void*>(&buff), 0, sizeof(buff));
        buff.nBuffId = id;
        buff.iBuffType = debuff ? 1 : 0;
        buff.iPersistTime = 60000;
        buff.nIconPath = icon;
        buff.iEffectRange = range;
        buff.iModelId = -1;
        m_Buffs[id] = buff;
    }
};

class CTeamTestSpec final : public CTeamManage {
public:
    std::vector<TEAM_MEMBER> m_List;
    std::map<uint32_t, std::vector<CBuffInfo>> m_BuffLists;
    bool m_bLeader = true;
    uint8_t m_nFlag = 1;
    const std::vector<TEAM_MEMBER>& GetMembers() override { return m_List; }
    const TEAM_MEMBER* FindMember(uint32_t id) override
    {
        for (const TEAM_MEMBER& member : m_List)
            if (member.nCharId == id)
                return &member;
        return nullptr;
    }
    const std::vector<CBuffInfo>* GetMemberBuffs(uint64_t id) override
    {
        auto it = m_BuffLists.find(uint32_t(id));
        return it == m_BuffLists.end() ? nullptr : &it->second;
    }
    bool IsPlayerLeader() override { return m_bLeader; }
    bool IsOtherMember(uint32_t id) override { return FindMember(id) != nullptr; }
    void SetTeamFlag(uint8_t flag) override { m_nFlag = flag; }
    TEAM_MEMBER& Add(uint32_t id, const char* name, uint32_t location = kTeamTestPlayerMap, float x = 100.0f,
                     float z = 100.0f)
    {
        TEAM_MEMBER member;
        member.nCharId = id;
        member.strName = name;
        member.nHP = 40;
        member.nMaxHP = 100;
        member.nMP = 5;
        member.nMaxMP = 50;
        member.wLevel = uint16_t(20 + id);
        member.nLocation = location;
        member.fPosX = x;
        member.fPosZ = z;
        m_List.push_back(member);
        return m_List.back();
    }
    void AddBuff(uint32_t member, uint32_t buffId)
    {
        BUFF_ENTRY entry;
        entry.byOperation = 1;
        entry.nBuffId = buffId;
        entry.nRemainTime = 60000;
        m_BuffLists[member].emplace_back(entry);
    }
};

class TeamGuiProxyTest : public WorldWindowTest {
protected:
    void SetUp() override
    {
        m_pSavedPvpService = GetPvpWindowService();
        WorldWindowTest::SetUp();
        for (const char* layout : {"DlgTeammate.xml", "MenuTeamLeader.xml", "DlgTeamMemberName.xml", "DlgChat_Party.xml"})
            m_pBed->WriteFile(std::string("HUD/") + layout, logintest::ReadSourceFile(layout));
        KyvClockSetManual(5000000, 0);
        m_Objects.m_bHasPlayer = true;
        m_Objects.m_Player = TeamTestPlayerAt(kTeamTestPlayerMap);
        g_pDataTemplate = &m_Templates;
        g_pTeamManage = &m_Team;
        m_pTeam = LoadWorld<TeamGuiProxy>("DlgTeammate.xml");
        ASSERT_NE(m_pTeam, nullptr);
        ASSERT_EQ(g_pTeamGuiProxy, m_pTeam);
        m_pBed->Engine().ClearConsoleLines();
        ClearSent();
    }
    void TearDown() override
    {
        g_pTeamManage = nullptr;
        SetPvpWindowService(m_pSavedPvpService);
        WorldWindowTest::TearDown();
        KyvClockSetReal();
    }
    void Rebuild() { Notify(INLMSG_S2C_TEAM_UPDATE); }
    std::u16string NameOf(int32_t frame) const
    {
        return m_pTeam->GetFrame(frame).pNamePanel->GetNameLabel()->GetCaption();
    }
    std::vector<uint32_t> Shown(CHUDSlot* const* row) const
    {
        std::vector<uint32_t> ids;
        for (int32_t j = 0; j < TeamGuiProxy::kBuffSlots; ++j) {
            const auto* object = dynamic_cast<const CBuffSlotObject*>(row[j]->GetObject());
            if (object && row[j]->IsVisible())
                ids.push_back(object->m_BuffId);
        }
        return ids;
    }
    void RightClickFrame(int32_t frame)
    {
        const HUD_RECT rect = m_pTeam->GetFrame(frame).pCtlSltIcon->GetScreenRect();
        m_pBed->RightClick(rect.x + 2, rect.y + 2);
    }
    void Chat(uint32_t channel, uint32_t speaker, const std::string& markup)
    {
        Notify(INLMSG_FULL_CHAT_MSG, [&](IMessageWriter& w) {
            w.WriteBits(channel, 32);
            w.WriteBits(speaker, 32);
            w.WriteBits(uint32_t(markup.size() + 1), 32);
            w.WriteString(markup.c_str());
            for (int i = 0; i < 4; ++i)
                w.WriteBits(0, 32);
            w.WriteString("Ann");
            w.WriteString("");
        });
    }
    void Tick(uint32_t ms)
    {
        KyvClockAdvance(ms);
        CTimerList::GetInstance()->Update();
    }

    CTeamTestBuffs m_Templates;
    CTeamTestSpec m_Team;
    TeamGuiProxy* m_pTeam = nullptr;
    IPvpWindowService* m_pSavedPvpService = nullptr;
};

TEST_F(TeamGuiProxyTest, AMissingControlFailsTheWindowWithItsName)
{
    const struct {
        const char* control;
        const char* member;
    } cases[] = {{"Member_0", "rMbrCtrl.pCtlRbtnMember"},
                 {"Icon_1", "rMbrCtrl.pCtlSltIcon"},
                 {"DlgTeammate_Pic2", "rMbrCtrl.m_pPicOffline"},
                 {"DlgTeammate_Pic_IQ_3", "rMbrCtrl.m_pPicInstancQueue"},
                 {"HP_4", "rMbrCtrl.pCtlPrgBarHP"},
                 {"MP_0", "rMbrCtrl.pCtlPrgBarMP"},
                 {"MemberName_1", "pHUDNameBlank"},
                 {"DlgTeammate_RadioButton_Name_2", "rMbrCtrl.pCtlRbtnNameBack"},
                 {"DBuff_3_11", "rMbrCtrl.pDBuff[j]"},
                 {"Buff_4_0", "rMbrCtrl.pBuff[j]"},
                 {"DlgTeammate_LblLevel0", "rMbrCtrl.pCtlLblLevel"},
                 {"DlgTeammate_Bnk4", "rMbrCtrl.m_pBnkChatPos"},
                 {"DlgTeammate_PicLeader_0", "m_pPicLeaderFlag"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.control);
        m_pBed->WriteFile("HUD/Broken.xml", LayoutWithout("DlgTeammate.xml", c.control));
        m_pBed->Engine().ClearConsoleLines();
        EXPECT_EQ(LoadWorld<TeamGuiProxy>("Broken.xml"), nullptr);
        EXPECT_TRUE(ConsoleHas(std::string("Load Control Failed ") + c.member));
    }
    // Without its menu layout.
    m_pBed->WriteFile("HUD/MenuTeamLeader.xml", "<nothing/>");
    m_pBed->Engine().ClearConsoleLines();
    EXPECT_EQ(LoadWorld<TeamGuiProxy>("DlgTeammate.xml"), nullptr);
    EXPECT_TRUE(ConsoleHas("Load Control Failed m_pMenuTeam"));
}

TEST_F(TeamGuiProxyTest, SixMembersFillFiveFramesInTeamOrder)
{
    const char* names[] = {"Ann", "Bob", "Cid", "Dee", "Eve", "Fay"};
    for (uint32_t i = 0; i < 6; ++i)
        m_Team.Add(11 + i, names[i]);
    m_Team.m_List[2].byOffline = 1;
    m_Team.m_List[3].byInQueue = 1; // waits in the instance queue
    m_Team.m_bLeader = false;
    Rebuild();
    EXPECT_TRUE(m_pTeam->IsVisible());
    for (int32_t i = 0; i < TeamGuiProxy::kFrameCount; ++i) {
        SCOPED_TRACE(i);
        const TeamGuiProxy::MemberCtrl& frame = m_pTeam->GetFrame(i);
        EXPECT_EQ(frame.nMemberId, uint32_t(11 + i));
        EXPECT_TRUE(frame.pCtlRbtnMember->IsVisible());
        EXPECT_EQ(frame.m_pPicOffline->IsVisible(), i == 2);
        EXPECT_EQ(frame.m_pPicInstancQueue->IsVisible(), i == 3);
        int32_t low = -1, high = -1;
        frame.pCtlPrgBarHP->GetProgressRange(low, high);
        EXPECT_EQ(high, 100);
        EXPECT_EQ(frame.pCtlPrgBarHP->GetProgress(), 40);
        frame.pCtlPrgBarMP->GetProgressRange(low, high);
        EXPECT_EQ(high, 50);
        const char16_t* const levels[] = {u"lv31", u"lv32", u"lv33", u"lv34", u"lv35"};
        EXPECT_EQ(frame.pCtlLblLevel->GetCaption(), levels[i]);
    }
    EXPECT_EQ(NameOf(0), u"Ann");
    EXPECT_EQ(NameOf(4), u"Eve");
    // The spec's team flag is cleared; the leader flag names the first frame.
    EXPECT_EQ(m_Team.m_nFlag, 0);
    EXPECT_TRUE(m_pTeam->GetLeaderFlag()->IsVisible());

    // Two members left: the other frames empty; the leader's own flag hidden.
    m_Team.m_List.resize(2);
    m_Team.m_bLeader = true;
    Rebuild();
    EXPECT_TRUE(m_pTeam->GetFrame(1).pCtlRbtnMember->IsVisible());
    EXPECT_FALSE(m_pTeam->GetFrame(2).pCtlRbtnMember->IsVisible());
    EXPECT_EQ(m_pTeam->GetFrame(2).nMemberId, 0u);
    EXPECT_FALSE(m_pTeam->GetLeaderFlag()->IsVisible());
    // No team: the window hides; the logout empties the frames.
    m_Team.m_List.clear();
    Rebuild();
    EXPECT_FALSE(m_pTeam->IsVisible());
    m_Team.Add(11, "Ann");
    Rebuild();
    Notify(INLMSG_S2C_PLAYER_LOGOUT);
    EXPECT_EQ(m_pTeam->GetFrame(0).nMemberId, 0u);
    EXPECT_FALSE(m_pTeam->GetFrame(0).pCtlRbtnMember->IsVisible());
}

TEST_F(TeamGuiProxyTest, NearnessFollowsLineInstanceAndDistance)
{
    const uint32_t instance = 3000000 + 5001; // map 5 as an instance
    const struct {
        uint32_t location;
        float x, z;
        uint32_t playerMap;
        bool near;
    } cases[] = {
        {kTeamTestPlayerMap, 100.0f, 100.0f, kTeamTestPlayerMap, true},
        {3000003, 100.0f, 100.0f, kTeamTestPlayerMap, false}, // another line, same place
        {kTeamTestPlayerMap, 4999.0f, 0.0f, kTeamTestPlayerMap, true},
        {kTeamTestPlayerMap, 5000.0f, 0.0f, kTeamTestPlayerMap, false},
        {instance, 100.0f, 100.0f, instance, true},
        {instance, 100.0f, 100.0f, instance + 1000000, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.location);
        m_Objects.m_Player = TeamTestPlayerAt(c.playerMap);
        m_Team.m_List.clear();
        m_Team.Add(11, "Ann", c.location, c.x, c.z);
        EXPECT_EQ(IsTeamMemberNear(m_Team.m_List[0]), c.near);
        Rebuild();
        const TeamGuiProxy::MemberCtrl& frame = m_pTeam->GetFrame(0);
        EXPECT_EQ(frame.bIconCovered, !c.near);
        EXPECT_EQ(frame.pCtlRbtnMember->GetSplitStyle(),
                  GetHUDRes()->GetSplitStyle(c.near ? TeamGuiProxy::kStyleNear : TeamGuiProxy::kStyleFar));
    }
    // Moving the player away shows the member far on the next update.
    m_Objects.m_Player = TeamTestPlayerAt(kTeamTestPlayerMap);
    m_Team.m_List.clear();
    m_Team.Add(11, "Ann");
    Rebuild();
    EXPECT_FALSE(m_pTeam->GetFrame(0).bIconCovered);
    m_Team.m_List[0].nLocation = 4000003;
    ITeamWindowService* const saved = GetTeamWindowService();
    BindTeamWindows();
    ASSERT_NE(GetTeamWindowService(), nullptr);
    GetTeamWindowService()->UpdateAllNearStates();
    EXPECT_TRUE(m_pTeam->GetFrame(0).bIconCovered);
    // An offline member only shows its mark.
    m_Team.m_List[0].byOffline = 1;
    Notify(INLMSG_NOTIFY_TEAMMATE_OL_STATE, [](IMessageWriter& w) { w.WriteBits(11, 32); });
    EXPECT_TRUE(m_pTeam->GetFrame(0).m_pPicOffline->IsVisible());
    GetTeamWindowService()->ResetTeamFrames();
    EXPECT_EQ(m_pTeam->GetFrame(0).nMemberId, 0u);
    UnbindTeamWindows();
    EXPECT_EQ(GetTeamWindowService(), nullptr);
    SetTeamWindowService(saved);
}

TEST_F(TeamGuiProxyTest, BuffsFillTheirRowsAndAThirteenthIsLogged)
{
    m_Team.Add(11, "Ann");
    for (uint32_t id = 100; id < 113; ++id) {
        m_Templates.Add(id, false);
        m_Team.AddBuff(11, id);
    }
    m_Templates.Add(200, true);
    m_Templates.Add(201, false, 0); // no icon
    m_Team.AddBuff(11, 201);
    m_Team.AddBuff(11, 200);
    Rebuild();
    const TeamGuiProxy::MemberCtrl& frame = m_pTeam->GetFrame(0);
    const std::vector<uint32_t> buffs = Shown(frame.pBuff);
    ASSERT_EQ(buffs.size(), 12u);
    EXPECT_EQ(buffs.front(), 100u);
    EXPECT_EQ(buffs.back(), 111u);
    EXPECT_TRUE(ConsoleHas("Team Slot Valid"));
    // The full row stopped the list: the debuff after it is not shown.
    EXPECT_TRUE(Shown(frame.pDBuff).empty());

    m_Team.m_BuffLists[11].clear();
    m_Team.AddBuff(11, 201);
    m_Team.AddBuff(11, 200);
    Notify(INLMSG_S2C_TEAM_BUFF_UPDATE, [](IMessageWriter& w) { w.WriteBits64(11, 64); });
    EXPECT_TRUE(Shown(frame.pBuff).empty());
    EXPECT_EQ(Shown(frame.pDBuff), std::vector<uint32_t>{200});
    // Offline: cleared and not refilled.
    m_Team.m_List[0].byOffline = 1;
    Notify(INLMSG_S2C_TEAM_BUFF_UPDATE, [](IMessageWriter& w) { w.WriteBits64(11, 64); });
    EXPECT_TRUE(Shown(frame.pDBuff).empty());
    // A short notice is dropped.
    Notify(INLMSG_S2C_TEAM_BUFF_UPDATE, [](IMessageWriter& w) { w.WriteBits(11, 16); });

    BuffTemplate withIcon{};
    withIcon.nIconPath = 9;
    BuffTemplate without{};
    EXPECT_TRUE(IsBuffWithoutIcon(nullptr));
    EXPECT_TRUE(IsBuffWithoutIcon(&without));
    EXPECT_FALSE(IsBuffWithoutIcon(&withIcon));
}

// A member's buff slot keeps no pointer into the member's buff list, which
// a server message may change under it at any time: its tooltip looks the
// buff up again by the member and the buff, as the list stands when the
// pointer comes over it, and a buff gone shows none.
TEST_F(TeamGuiProxyTest, ABuffTipLooksTheBuffUpInTheListAsItStandsNow)
{
    m_Team.Add(11, "Ann");
    m_Templates.Add(100, false);
    m_Team.AddBuff(11, 100);
    m_Team.m_BuffLists[11].shrink_to_fit();
    Rebuild();
    CHUDSlot* slot = m_pTeam->GetFrame(0).pBuff[0];
    ASSERT_EQ(Shown(m_pTeam->GetFrame(0).pBuff), std::vector<uint32_t>{100});
    std::vector<int32_t> tipped;
    GetGuiServiceHooks().createBuffTip = [&](const CBuffInfo* buff) -> IHUDTips* {
        tipped.push_back(int32_t(buff->nRemainTime));
        return nullptr;
    };
    const auto hover = [&] {
        const HUD_RECT rect = slot->GetScreenRect();
        m_pBed->MouseMove(rect.x + 2, rect.y + 2);
        m_pBed->Frame();
        m_pBed->MouseMove(799, 599);
    };

    // The list moves: the buff renewed with 90 s left, a second one added.
    m_Team.m_BuffLists[11].front().nRemainTime = 90000;
    m_Team.AddBuff(11, 101);
    hover();
    EXPECT_EQ(tipped, std::vector<int32_t>{90000});
    // The buff is gone from the list: no tip.
    m_Team.m_BuffLists[11].erase(m_Team.m_BuffLists[11].begin());
    m_Team.m_BuffLists[11].shrink_to_fit();
    hover();
    EXPECT_EQ(tipped, std::vector<int32_t>{90000});
}

TEST_F(TeamGuiProxyTest, TheLineSwitchIsOfferedOnlyForAMemberOnAnotherLine)
{
    m_Team.Add(11, "Ann");            // the player's line 2
    m_Team.Add(12, "Bob", 3000003);   // line 3
    Rebuild();
    for (const auto& [frame, offered] : {std::pair{0, false}, std::pair{1, true}}) {
        SCOPED_TRACE(frame);
        RightClickFrame(frame);
        ASSERT_EQ(m_pTeam->GetSelected(), frame);
        CHUDMenu* menu = m_pTeam->GetMenu();
        EXPECT_EQ(menu->IsItemEnabled(menu->FindItem(TeamGuiProxy::kMenuSwitchLine)), offered);
    }
}

TEST_F(TeamGuiProxyTest, MenuCommandsSendTheirRequests)
{
    m_Team.Add(11, "Ann");
    m_Team.Add(12, "Bob", 3000003);
    Rebuild();
    RightClickFrame(1);
    ASSERT_EQ(m_pTeam->GetSelected(), 1);
    CHUDMenu* menu = m_pTeam->GetMenu();
    EXPECT_TRUE(menu->IsVisible());
    EXPECT_EQ(menu->FindItem(TeamGuiProxy::kMenuTitle)->GetCaption(), u"Bob");
    EXPECT_EQ(menu->FindItem(TeamGuiProxy::kMenuHandOver)->GetData(), 1u);
    EXPECT_EQ(menu->FindItem(TeamGuiProxy::kMenuTransport)->GetData(), 1u);
    // Bob stands on another line: the line switch is offered.
    EXPECT_TRUE(menu->IsItemEnabled(menu->FindItem(TeamGuiProxy::kMenuSwitchLine)));

    // Transport after OK: {6, 623, id}.
    ClearSent();
    m_pTeam->OnMenuCommand(TeamGuiProxy::kMenuTransport);
    ASSERT_EQ(OpenKyvBoxes(kScreenWorld).size(), 1u);
    OpenKyvBoxes(kScreenWorld)[0]->PressButton(1);
    std::vector<Request> sent = Requests();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].words, (std::vector<uint32_t>{6, uint32_t(INLMSG_BEE_TRANS_TEAM), 12}));
    EXPECT_EQ(sent[0].restBits, 0u);
    // Under a status that blocks it: system message 18817, nothing sent.
    // A present dialog that is up blocks the hand-over.
    class CTeamTestPresents final : public IPvpWindowService {
    public:
        bool HasFriendLargess() override { return true; }
        bool IsAnyPresentWindowShown() override { return true; }
    } presents;
    SetPvpWindowService(&presents);
    ClearSent();
    const size_t prompts = Prompts();
    m_pTeam->OnMenuCommand(TeamGuiProxy::kMenuTransport);
    EXPECT_TRUE(Requests().empty());
    EXPECT_GT(Prompts(), prompts);
    EXPECT_TRUE(OpenKyvBoxes(kScreenWorld).empty());
    SetPvpWindowService(m_pSavedPvpService);

    // Line switch: the mini map takes the member and asks to switch to the
    // member's line 3 (its menu's item 2).
    minimaptest::WriteMiniMapLayouts(*m_pBed);
    DlgMiniMap* miniMap = LoadWorld<DlgMiniMap>("DlgMiniMap.xml");
    ASSERT_NE(miniMap, nullptr);
    m_Login.m_Lines = {{1, 1}, {2, 1}, {3, 1}};
    miniMap->BuildLineMenu();
    m_pTeam->OnMenuCommand(TeamGuiProxy::kMenuSwitchLine);
    EXPECT_EQ(miniMap->GetTargetMemberId(), 12);
    EXPECT_EQ(miniMap->GetTargetLineId(), 3);
    EXPECT_EQ(OpenKyvBoxes(kScreenWorld).size(), 1u);
    CloseKyvBoxes(kScreenWorld);

    // Kick after Yes: the society action {6, 210, own, name, 7, 0, ""}.
    ClearSent();
    AnswerBox(2);
    m_pTeam->OnMenuCommand(TeamGuiProxy::kMenuKick);
    sent = Requests();
    ASSERT_EQ(sent.size(), 1u);
    std::vector<CRecordedMessage> raw = Sent(EMessageRoute::ToServer, 6);
    logintest::CFields read(raw[0]);
    EXPECT_EQ(read.U32(), 6u);
    EXPECT_EQ(read.U32(), uint32_t(INLMSG_C2D_REQUEST_SOCIETY_ACTION));
    EXPECT_EQ(TeamTestReadText(read), "Own");
    EXPECT_EQ(TeamTestReadText(read), "Bob");
    EXPECT_EQ(read.U32(), 7u);
    EXPECT_EQ(read.U32(), 0u);
    EXPECT_EQ(TeamTestReadText(read), "");
    // No answers No.
    ClearSent();
    AnswerBox(4);
    m_pTeam->OnMenuCommand(TeamGuiProxy::kMenuHandOver);
    EXPECT_TRUE(Requests().empty());

    // A right click outside every frame selects none; a command then does
    // nothing.
    menu->Show(false);
    m_pBed->RightClick(790, 590);
    const HUD_RECT outside = m_pTeam->GetScreenRect();
    m_pBed->RightClick(outside.x + outside.width - 2, outside.y + outside.height - 2);
    EXPECT_EQ(m_pTeam->GetSelected(), -1);
    ClearSent();
    m_pTeam->OnMenuCommand(TeamGuiProxy::kMenuAddFriend);
    EXPECT_TRUE(Requests().empty());
}

TEST_F(TeamGuiProxyTest, ABubbleReturnsAfterARebuildForItsRemainingTime)
{
    m_Team.Add(11, "Ann");
    Rebuild();
    const std::string said = GetRichMarkupOpen(1) +
                             "<Paragraph><String color = \"0xffffffff\" fontstyle= \"10000\">hi</String></Paragraph>" +
                             GetRichMarkupClose(1);
    // Another channel or a stranger shows nothing.
    Chat(2, 11, said);
    Chat(8, 99, said);
    EXPECT_EQ(m_pTeam->GetFrame(0).pBubble, nullptr);
    Chat(8, 11, said);
    DlgTeamPop* bubble = m_pTeam->GetFrame(0).pBubble;
    ASSERT_NE(bubble, nullptr);
    EXPECT_TRUE(bubble->IsVisible());
    Tick(2000);
    Rebuild();
    EXPECT_TRUE(bubble->IsVisible());
    Tick(2999);
    EXPECT_TRUE(bubble->IsVisible());
    Tick(2);
    EXPECT_FALSE(bubble->IsVisible());
    // A rebuild after the five seconds leaves it hidden; with the switch off
    // new messages show nothing.
    Rebuild();
    EXPECT_FALSE(bubble->IsVisible());
    SetTeamBubbles(false);
    Chat(8, 11, said);
    EXPECT_FALSE(bubble->IsVisible());
    SetTeamBubbles(true);
}

} // namespace
