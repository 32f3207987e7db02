// The target frame on its layouts: the controls it binds, the decoration of
// each NPC kind, the level of an owned NPC, the buff rows, the hit point
// bar, the menu only for other players and its requests.
#include "SkillWindowTestSupport.h"

#include "ClientObjectRegistry.h"
#include "DlgPeaceDuel.h"
#include "DlgTarget.h"
#include "HUDLabel.h"
#include "HUDMenu.h"
#include "HUDPanel.h"
#include "HUDProgressBar.h"
#include "HUDScreen.h"
#include "HUDSlot.h"
#include "HUDStringTable.h"
#include "HUDTips.h"
#include "HUDWindowManager.h"
#include "KyvFormat.h"
#include "PanelTargetBtn.h"
#include "SkillWindowService.h"
#include "SlotObject.h"
#include "SocialitySpec.h"
#include "SpecPointers.h"
#include "WorldRecords.h"

namespace {

using skilltest::SkillWindowTest;

// Serves the target frame from plain tables that the tests edit directly. An unknown id gives
// nullptr, and the player's own record is kept apart from m_Players, reached by its own method.
class CTargetObjects final : public CServerObjectMgr {
public:
    CHAR_DATA m_Player{};
    std::map<uint64_t, CHAR_DATA> m_Players;
    std::map<uint64_t, NpcInfoEntry> m_Npcs;
    const CHAR_DATA* GetPlayerCharData() override { return &m_Player; }
    uint32_t GetPlayerId() override { return m_Player.GetCharId(); }
    const CHAR_DATA* GetCharData(uint64_t id) override
    {
        auto it = m_Players.find(id);
        return it == m_Players.end() ? nullptr : &it->second;
    }
    const NpcInfoEntry* GetNpcData(uint64_t id) override
    {
        auto it = m_Npcs.find(id);
        return it == m_Npcs.end() ? nullptr : &it->second;
    }
};

// Larger than 32 bits on purpose of the checks: cut to 32 bits it would become 1 and match no
// record, so a lost upper half shows up at once.
constexpr uint64_t kNpc = 0x500000001ull;
constexpr uint64_t kOther = 42;
constexpr uint32_t kNpcTemplate = 9001;

// The fixture puts its own object tables behind the global manager and announces objects as the
// game would. A test fills in a record, announces it, selects it by message and then reads the
// frame's controls.
class DlgTargetTest : public SkillWindowTest {
protected:
    void SetUp() override
    {
        SkillWindowTest::SetUp();
        m_Targets.m_Player = logintest::MakeChar(kPlayer, "Own", 1, 20);
        g_pServerObjectMgr = &m_Targets;
        m_pRegistry = std::make_unique<CClientObjectRegistry>();
        m_pTarget = LoadWorld<DlgTarget>("DlgTarget.xml");
        ASSERT_NE(m_pTarget, nullptr);
        ASSERT_EQ(g_pDlgTarget, m_pTarget);
        // Gives the template level 45, the upper limit used in the pet test.
        m_Data.AddNpc(kNpcTemplate, 45);
        ClearSent();
    }
    void TearDown() override
    {
        m_pRegistry.reset();
        // Hands the global back to the base fixture's manager before the base tears down, so it
        // does not go on pointing at m_Targets.
        g_pServerObjectMgr = &m_Objects;
        SkillWindowTest::TearDown();
    }
    // Tells the registry that an object exists and of which kinds it is. The fields are written in
    // the order id, object, kinds.
    void Announce(uint64_t id, uint32_t kinds)
    {
        HOBJECT object = m_pBed->Engine().CreateTestObject("target");
        Notify(INLMSG_WORLD_OBJECT_ADD, [&](IMessageWriter& w) {
            w.WriteBits64(id, 64);
            w.WriteObject(object);
            w.WriteBits(kinds, 32);
        });
    }
    // Starts from an empty record at each call, so an owner or state set earlier in the same test
    // is gone. The reference points into the map, and a test may go on editing the record through
    // it before or after selecting.
    NpcInfoEntry& AddNpc(uint8_t kind, uint32_t hp = 50, uint32_t maxHp = 100)
    {
        NpcInfoEntry& npc = m_Targets.m_Npcs[kNpc] = NpcInfoEntry{};
        npc.nObjectId = kNpc;
        npc.nTemplateId = kNpcTemplate;
        npc.nHp = hp;
        npc.nMaxHp = maxHp;
        std::strcpy(npc.szName, "Wolf");
        npc.byKind = kind;
        // Announced last, so whoever reads the record on the notice finds it filled in.
        Announce(kNpc, CClientObjectRegistry::kNpc);
        return npc;
    }
    CHAR_DATA& AddOther(uint32_t level = 33)
    {
        CHAR_DATA& other = m_Targets.m_Players[kOther] = logintest::MakeChar(uint32_t(kOther), "Pal", 2, level);
        // SetWordAt counts in words, so the byte offsets are divided by four: 148 is word 37 and
        // 1112 is word 278.
        other.SetWordAt(148 / 4, 70);
        other.SetWordAt(1112 / 4, 90);
        Announce(kOther, CClientObjectRegistry::kOtherPlayer);
        return other;
    }
    void Select(uint64_t id)
    {
        Notify(INLMSG_OBJECT_SELECTD, [id](IMessageWriter& w) { w.WriteBits64(id, 64); });
    }
    std::u16string Level() const { return m_pTarget->GetLevelLabel()->GetCaption(); }
    // Gives an empty string both for a window without a tip and for a tip of another type.
    std::u16string TipsOf(CHUDWindow* window) const
    {
        const auto* tips = dynamic_cast<const CHUDTips*>(window->GetTips());
        return tips ? tips->GetText() : std::u16string();
    }

    CTargetObjects m_Targets;
    std::unique_ptr<CClientObjectRegistry> m_pRegistry;
    DlgTarget* m_pTarget = nullptr;
};

TEST_F(DlgTargetTest, MissingControlsAreLoggedByMember)
{
    // The cases name four layouts, but DlgTarget.xml is always the one loaded: a control missing
    // from one of the others makes the whole frame fail too.
    const struct {
        const char* layout;
        const char* control;
        const char* member;
    } cases[] = {
        {"DlgTarget.xml", "DlgTarget_Lable_Name", "m_pLblName"},
        {"DlgTarget.xml", "DlgTarget_Level", "m_pPanel"},
        {"DlgTarget.xml", "DlgTarget_Mpic", "m_pMpic"},
        {"DlgTarget_Boss.xml", "DlgTarget_Boss_PicLevelBoss", "m_pPanelBoss"},
        {"DlgTarget_Buff.xml", "Buff_1_11", "m_pPanelBuff"},
        {"DlgTarget_Btn.xml", "DlgTarget_Btn_BtnPk", "m_ui.m_pBtnPk"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.control);
        const std::string original = logintest::ReadSourceFile(c.layout);
        m_pBed->WriteFile(std::string("HUD/") + c.layout, LayoutWithout(c.layout, c.control));
        m_pBed->Engine().ClearConsoleLines();
        EXPECT_EQ(LoadWorld<DlgTarget>("DlgTarget.xml"), nullptr);
        // The comma ends the member's name, so that "m_pPanel" is not satisfied by a line about
        // "m_pPanelBoss" or "m_pPanelBuff".
        EXPECT_TRUE(ConsoleHas(std::string("Load Control Failed ") + c.member + ","));
        // The broken file went in under its real name, so it has to be put back, or the next round
        // would run with two controls missing.
        m_pBed->WriteFile(std::string("HUD/") + c.layout, original);
    }
}

TEST_F(DlgTargetTest, NpcKindChoosesTheDecoration)
{
    // Only kinds 4 and 5 have a decoration of their own here; 1 gets the normal one just like 3.
    const struct {
        uint8_t kind;
        bool normal, elite, boss;
    } cases[] = {{3, true, false, false}, {4, false, true, false}, {5, false, false, true}, {1, true, false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.kind));
        // The id stays the same in each round, so the frame must choose the decoration anew on
        // Select even when the target's id has not changed.
        AddNpc(c.kind);
        Select(kNpc);
        EXPECT_TRUE(m_pTarget->IsVisible());
        EXPECT_EQ(m_pTarget->GetTargetId(), kNpc);
        EXPECT_EQ(m_pTarget->GetTargetName(), "Wolf");
        EXPECT_EQ(m_pTarget->GetVariantPanel(0)->IsVisible(), c.normal);
        EXPECT_EQ(m_pTarget->GetVariantPanel(4)->IsVisible(), c.elite);
        EXPECT_EQ(m_pTarget->GetVariantPanel(5)->IsVisible(), c.boss);
        EXPECT_FALSE(m_pTarget->GetButtonPanel()->IsVisible());
    }
}

TEST_F(DlgTargetTest, APetShowsTheLowerOfOwnerAndTemplateLevelAndAnotherNpcNone)
{
    // The template is level 45: an owner of level 30 gives 30, and one of level 50 is held down to
    // 45.
    const struct {
        uint32_t ownerLevel;
        const char16_t* shown;
    } cases[] = {{30, u"30"}, {50, u"45"}};
    for (const auto& c : cases) {
        m_Targets.m_Players[77] = logintest::MakeChar(77, "Owner", 1, c.ownerLevel);
        NpcInfoEntry& npc = AddNpc(6);
        npc.nOwnerId = 77;
        Select(kNpc);
        EXPECT_EQ(Level(), c.shown) << c.ownerLevel;
    }
    // The owner's level up shows on the next frame.
    m_Targets.m_Players[77].SetWordAt(136 / 4, 20);
    // There is no new Select here. The owner's record, whose word 136 / 4 = 34 has just become 20,
    // is read again by the frame, and 20 is below 45.
    m_pBed->Frame();
    EXPECT_EQ(Level(), u"20");

    // Another NPC's own level sits in no known field of its record: the
    // label stays empty, whatever its server state byte and the words after
    // its building id hold.
    NpcInfoEntry& monster = AddNpc(3);
    monster.byState = 1;
    // The owner exists and is now level 20, so a frame that treated this NPC as a pet would show
    // "20" instead of nothing.
    monster.nOwnerId = 77;
    monster.dwUnplaced43 = {60, 61, 62};
    Select(kNpc);
    EXPECT_EQ(Level(), u"");
    // Checked again after a frame, because the frame also refreshes the level and could fill the
    // label late.
    m_pBed->Frame();
    EXPECT_EQ(Level(), u"");
}

TEST_F(DlgTargetTest, FifteenBuffsFillTheTwelveSlotsOfTheirRow)
{
    AddNpc(3);
    // Buffs of some range are never replaced: the last three find no slot.
    for (uint32_t id = 1; id <= 15; ++id) {
        // The second argument of AddBuff chooses the row: these fifteen belong to row 0, buffs 100
        // and 101 to row 1.
        m_Data.AddBuff(id, 0).iEffectRange = 1;
        m_Buffs.Add(kNpc, id);
    }
    m_Data.AddBuff(100, 1);
    m_Buffs.Add(kNpc, 100);
    // Having no icon, this buff must take no slot, which is why row 1 ends with one visible slot
    // and not two.
    m_Data.AddBuff(101, 1, 0); // no icon
    m_Buffs.Add(kNpc, 101);
    Select(kNpc);
    int32_t shown[2] = {};
    for (int32_t row = 0; row < 2; ++row)
        for (int32_t column = 0; column < 12; ++column) {
            CHUDSlot* slot = m_pTarget->GetBuffSlot(row, column);
            if (!slot->IsVisible())
                continue;
            ++shown[row];
            const auto* object = dynamic_cast<const CBuffSlotObject*>(slot->GetObject());
            ASSERT_NE(object, nullptr);
            EXPECT_EQ(object->m_ObjectId, kNpc);
            if (row == 0) {
                // Slots fill in the order the buffs came: column 0 holds buff 1, column 11 holds
                // buff 12, and 13 to 15 are left out.
                EXPECT_EQ(object->m_BuffId, uint32_t(column + 1));
            }
        }
    EXPECT_EQ(shown[0], 12);
    EXPECT_EQ(shown[1], 1);
    // Another object's update leaves the rows; the target's own empties them.
    m_Buffs.m_Lists.clear();
    // The lists are already empty at this point, so a frame that ignored the id in the message
    // would clear its rows here.
    Notify(INLMSG_BUFF_UPDATE, [](IMessageWriter& w) { w.WriteBits64(kOther, 64); });
    EXPECT_TRUE(m_pTarget->GetBuffSlot(0, 0)->IsVisible());
    Notify(INLMSG_BUFF_UPDATE, [](IMessageWriter& w) { w.WriteBits64(kNpc, 64); });
    EXPECT_FALSE(m_pTarget->GetBuffSlot(0, 0)->IsVisible());
}

TEST_F(DlgTargetTest, HitPointBarAndItsTip)
{
    // Zero hit points is the edge case: the bar must stand at 0 with its range still set to 100.
    AddNpc(3, 0, 100);
    Select(kNpc);
    CHUDProgressBar* bar = m_pTarget->GetHpBar();
    int32_t minimum = -1, maximum = -1;
    bar->GetProgressRange(minimum, maximum);
    EXPECT_EQ(maximum, 100);
    EXPECT_EQ(bar->GetProgress(), 0);
    std::u16string expected;
    // Built from the same string table entry that the frame uses, so the test holds whatever the
    // wording of the table.
    FormatW(expected, GetHUDString("IDS_NUM_DIV_NUM").c_str(), 0, 100);
    EXPECT_EQ(TipsOf(bar), expected);
    // More than the maximum shows the maximum.
    m_Targets.m_Npcs[kNpc].nHp = 130;
    m_pBed->Frame();
    // 130 of 100 is held at 100, and the change is picked up by a frame without a new selection.
    EXPECT_EQ(bar->GetProgress(), 100);
}

TEST_F(DlgTargetTest, OnlyAnotherPlayerGetsTheMenu)
{
    AddNpc(3);
    Select(kNpc);
    m_pTarget->OpenMenu();
    CHUDScreen* screen = GetWindowManager()->FindScreen(kScreenWorld);
    // For an NPC OpenMenu must do nothing, so the menu has not become a popup of the world screen.
    EXPECT_FALSE(screen->IsPopup(m_pTarget->GetMenu()));
    EXPECT_FALSE(m_pTarget->IsMenuAllowed());

    AddOther();
    Select(kOther);
    EXPECT_TRUE(m_pTarget->IsMenuAllowed());
    EXPECT_TRUE(m_pTarget->GetButtonPanel()->IsVisible());
    EXPECT_EQ(Level(), u"33");
    m_pTarget->OpenMenu();
    EXPECT_TRUE(screen->IsPopup(m_pTarget->GetMenu()));
    EXPECT_EQ(m_pTarget->GetContextMenu(), m_pTarget->GetMenu());
    EXPECT_FALSE(m_pTarget->GetMenu()->IsItemEnabled(m_pTarget->GetMenu()->FindItem(0)));
    // The other skill windows learn the target through the service, so it must agree with the
    // frame.
    EXPECT_EQ(GetSkillWindowService()->GetTargetId(), kOther);
}

TEST_F(DlgTargetTest, DuelItemSendsTheRequestAndNamesTheOpponent)
{
    // Must exist before the item runs: the menu item is not handed this dialog, yet it writes the
    // opponent's id into it.
    DlgPeaceDuel duel;
    AddOther();
    Select(kOther);
    ClearSent();
    m_pTarget->RunMenuItem(DlgTarget::kItemDuel);
    EXPECT_EQ(duel.m_nOpponentId, uint32_t(kOther));
    const std::vector<CRecordedMessage> sent = Sent(EMessageRoute::ToServer, 6);
    ASSERT_EQ(sent.size(), 1u);
    logintest::CFields read(sent[0]);
    // The first word is skipped; the message id is the second, as in every request read here.
    read.U32();
    EXPECT_EQ(read.U32(), uint32_t(INLMSG_C2D_REQUEST_SOCIETY_ACTION));

    // The button panel runs the same items.
    ClearSent();
    m_pTarget->GetButtonPanel()->GetButton(PanelTargetBtn::kPk)->RaisePlainEvent(107);
    EXPECT_EQ(Sent(EMessageRoute::ToServer, 6).size(), 1u);
}

// Removing a friend asks first: a target chosen while the question waits
// does not change whom the confirmed request names.
TEST_F(DlgTargetTest, ARemovalNamesTheFriendAskedAboutWhateverTheTargetBecomes)
{
    // Says yes to every relation, so the removal is not turned down because "Pal" is no friend.
    class CAllFriends final : public CSocialitySpec {
    public:
        bool HasRelationByName(std::string_view, uint32_t) override { return true; }
    } friends;
    g_pSocialitySpec = &friends;
    AddOther();
    constexpr uint64_t kAnother = 43;
    m_Targets.m_Players[kAnother] = logintest::MakeChar(uint32_t(kAnother), "Bo", 2, 20);
    Announce(kAnother, CClientObjectRegistry::kOtherPlayer);
    Select(kOther);
    ASSERT_EQ(m_pTarget->GetTargetName(), "Pal");
    ClearSent();
    // Prepared before the item runs, because the question is answered inside RunMenuItem. The
    // callback changes the target to "Bo" while the question is still waiting.
    AnswerBox(1, u"", [this] { Select(kAnother); });
    m_pTarget->RunMenuItem(DlgTarget::kItemAction259);
    // Cleared while friends is still alive, since the global would otherwise outlast this local
    // object.
    g_pSocialitySpec = nullptr;
    ASSERT_EQ(m_Boxes.size(), 1u);
    // Proves that the target really changed in between; without it, finding "Pal" in the request
    // would show nothing.
    EXPECT_EQ(m_pTarget->GetTargetName(), "Bo");
    const std::vector<CRecordedMessage> sent = Sent(EMessageRoute::ToServer, 6);
    ASSERT_EQ(sent.size(), 1u);
    logintest::CFields read(sent[0]);
    read.U32();
    ASSERT_EQ(read.U32(), uint32_t(INLMSG_C2D_REQUEST_SOCIETY_ACTION));
    // Reads one zero-terminated name in 8-bit steps, so the next read starts right after the zero.
    // It also stops when fewer than 8 bits remain, so a cut-off message cannot make it loop.
    auto text = [&read] {
        std::string out;
        while (read.Remaining() >= 8) {
            const char c = char(read.Bits(8));
            if (!c)
                break;
            out += c;
        }
        return out;
    };
    // The order matters, as each read moves on through the message: the player's own name, the
    // friend's name, then the action number.
    EXPECT_EQ(text(), "Own");
    EXPECT_EQ(text(), "Pal");
    EXPECT_EQ(read.U32(), 259u);
}

TEST_F(DlgTargetTest, LogoutAndAVanishedObjectForgetTheTarget)
{
    AddOther();
    Select(kOther);
    Notify(INLMSG_S2C_PLAYER_LOGOUT);
    EXPECT_EQ(m_pTarget->GetTargetId(), 0u);
    EXPECT_TRUE(m_pTarget->GetTargetName().empty());

    // The logout cleared the target but not the frame's ability to take a new one, so the second
    // half starts from a fresh selection.
    Select(kOther);
    // Effect 114 on the target is what makes it count as vanished here. No message tells the
    // frame; it notices during its next frame, hides itself and drops the id.
    m_Buffs.m_Effects.insert({kOther, 114});
    m_pBed->Frame();
    EXPECT_FALSE(m_pTarget->IsVisible());
    EXPECT_EQ(m_pTarget->GetTargetId(), 0u);
}

} // namespace
