// The calls the object layer makes up into the specs, as the started server
// shell installs them: every row of the start-up table, and for the ones the
// game relies on, what a player sees through them.
#include <cstring>

#include "CharData.h"
#include "CharNoticeMessages.h"
#include "DataRecords.h"
#include "DataTemplate.h"
#include "GuildMemberMessages.h"
#include "MissionManage.h"
#include "NpcQuestMessages.h"
#include "ActiveModel.h"
#include "Npc.h"
#include "NpcComponents.h"
#include "ServerObjectMgr.h"
#include "ServerPlayer.h"
#include "ShellTestSupport.h"
#include "SpecClasses.h"
#include "SpecPointers.h"
#include "StartupHooks.h"
#include "WorldRecords.h"

extern "C" ClassDef** ObjectDLLSetup(int32_t* count, ILTServer* server, int32_t* value);

namespace {

// An arena map for every id, a guard NPC template and the levels of the
// guild building 12.
class HookShellData : public CDataTemplate {
public:
    HookShellData()
    {
        std::memset(&m_Arena, 0, sizeof(m_Arena));
        m_Arena.map_type = 101;
        std::memset(&m_Tower, 0, sizeof(m_Tower));
        m_Tower.nTemplateId = 7;
        m_Tower.iAttachId = 91;
        for (int32_t i = 0; i < 2; ++i) {
            std::memset(&m_Levels[i], 0, sizeof(m_Levels[i]));
            m_Levels[i].nBuildingId = 12;
            m_Levels[i].iLevel = i + 1;
            m_Levels[i].iAttachId = 95 + i;
        }
    }
    const MapData* GetMapData(uint32_t) const override { return &m_Arena; }
    const NpcTemplate* GetNpcTemplate(uint32_t id) const override { return id == 7 ? &m_Tower : nullptr; }
    const GuildBuildingLevel* GetGuildBuildingLevel(uint32_t building, int32_t level) const override
    {
        for (const GuildBuildingLevel& row : m_Levels)
            if (row.nBuildingId == building && row.iLevel == level)
                return &row;
        return nullptr;
    }

    MapData m_Arena;
    NpcTemplate m_Tower;
    GuildBuildingLevel m_Levels[2];
};

// The NPC's own reckoning of who took part in a fight.
struct InvolvedNpc : CNpc {
    using CNpc::GetInvolvement;
};

class ShellHooksTest : public ShellTest {
protected:
    void SetUp() override
    {
        WriteGameFolder();
        ASSERT_EQ(Shell().OnServerInitialized(), LT_OK);
        m_pSaved = g_pDataTemplate;
        g_pDataTemplate = &m_Data;
    }
    void TearDown() override
    {
        if (g_pServerObjectMgr)
            g_pServerObjectMgr->ResetWorld();
        if (m_bClasses)
            m_Engine.ReleaseObjectClasses();
        g_pDataTemplate = m_pSaved;
    }
    void RegisterClasses()
    {
        int32_t classCount = 0;
        int32_t version = 0;
        ClassDef** classes = ObjectDLLSetup(&classCount, m_Engine.GetServer(), &version);
        m_Engine.RegisterObjectClasses(classes, classCount);
        m_bClasses = true;
    }
    // A message of the game server, received as the network worker hands it
    // over.
    static void Receive(uint16_t messageId, const std::vector<uint32_t>& words, uint16_t listCount)
    {
        auto* buffer = new CPacketBuffer();
        buffer->InitForSend(int32_t(PACKET_HEADER_SIZE + 2 + words.size() * 4 + 16), messageId, 0);
        buffer->AppendU32(words.front());
        buffer->AppendU16(listCount);
        for (size_t i = 1; i < words.size(); ++i)
            buffer->AppendU32(words[i]);
        const uint16_t length = uint16_t(buffer->GetLength());
        std::memcpy(buffer->GetData() + PACKET_HDR_SIZE, &length, 2);
        buffer->Rewind();
        buffer->Skip(PACKET_HEADER_SIZE);
        GetSpecDispatcher()->GetSession()->GetIncomingQueue()->Push(buffer);
        GetSpecDispatcher()->PumpPackets();
    }

    HookShellData m_Data;
    CDataTemplate* m_pSaved = nullptr;
    bool m_bClasses = false;
};

} // namespace

TEST_F(ShellHooksTest, StartUpInstallsEveryHookOfTheTable)
{
    EXPECT_GT(GetServerStartupHooks().size(), 50u);
    for (const StartupHookRow& row : GetServerStartupHooks())
        EXPECT_TRUE(row.pIsInstalled()) << row.szName;
    for (const std::string& line : m_Engine.GetConsoleLines())
        EXPECT_EQ(line.find("Hook not installed"), std::string::npos) << line;

    // A hook taken away is named.
    m_Engine.ClearConsoleLines();
    const GuildBuildingSource source = GetGuildBuildingSource();
    SetGuildBuildingSource(nullptr);
    EXPECT_EQ(ReportMissingServerHooks(), 1u);
    EXPECT_EQ(m_Engine.GetConsoleLines(), std::vector<std::string>{"Hook not installed: GuildBuildingSource"});
    SetGuildBuildingSource(source);
}

TEST_F(ShellHooksTest, DoubleExperienceStoppedByDeathInASpecialMapIsRequested)
{
    RegisterClasses();
    CHAR_DATA record{};
    record.SetWordAt(0, 501);
    auto* player = dynamic_cast<CServerPlayer*>(g_pServerObjectMgr->CreateMainPlayer(501, record));
    ASSERT_NE(player, nullptr);
    OpenGameConnectionForTest();
    TakeSentPayloads();

    g_pDaoDoubleExpTime->m_bRunning = 1;
    player->SuspendDoubleExp();
    EXPECT_EQ(TakeSentPayloads(),
              (std::vector<std::pair<uint16_t, std::vector<uint8_t>>>{{DoubleExpTimeOperation::kId, {1}}}));
    EXPECT_TRUE(player->IsDoubleExpSuspended());
}

TEST_F(ShellHooksTest, AttacksOfTheOwnCompanionAndKind12NpcCountAsInvolvementTwoAndThree)
{
    g_pMiscSpec->SetOwnGfId(0x0000000700000031ull);
    g_pMiscSpec->SetOwnKind12NpcId(0x0000000800000032ull);
    EXPECT_EQ(InvolvedNpc::GetInvolvement(0x31, 7), 2);
    EXPECT_EQ(InvolvedNpc::GetInvolvement(0x32, 8), 3);
    EXPECT_EQ(InvolvedNpc::GetInvolvement(0x33, 8), 0);
}

TEST_F(ShellHooksTest, AGuildBuildingShowsTheModelOfItsLevel)
{
    OpenGameConnectionForTest();
    // Building 12 of guild 40 at level 2 (words 0, 1 and 5).
    Receive(GuildBuildingDataNotify::kId, {0, 40, 12, 7, 7, 3, 2, 0, 0}, 1);
    ASSERT_NE(g_pGangSpec->GetBuilding(40, 12), nullptr);

    NpcInfoEntry building{};
    building.nTemplateId = 7;
    building.nOwnerId = 40;
    building.nBuildingId = 12;
    CGBNpcComponent look;
    EXPECT_EQ(look.GetBuildingModelId(building), 96u);
    // Another building of the guild is not known: the template's model.
    building.nBuildingId = 13;
    EXPECT_EQ(look.GetBuildingModelId(building), 91u);
}

// An active model linked to a quest asks for the quest's goal states: the
// fourth word of each goal record, not the goal's type in its first.
TEST_F(ShellHooksTest, AQuestLinkedModelReadsTheGoalStatesOfTheServersQuestList)
{
    OpenGameConnectionForTest();
    auto* buffer = new CPacketBuffer();
    buffer->InitForSend(int32_t(PACKET_HEADER_SIZE + 256), QuestInfoMessage::kId, 0);
    buffer->AppendU64(501);
    buffer->AppendU32(0);
    buffer->AppendU16(1);
    for (uint32_t word : {0u, 31u, 0u, 0u, 0u, 0u, 0u})
        buffer->AppendU32(word);
    buffer->AppendU16(6);
    // Goals: {type, target, count, state}; the first done, the second running.
    for (uint32_t word : {5u, 77u, 3u, 1u, 2u, 78u, 1u, 0u})
        buffer->AppendU32(word);
    for (int i = 0; i < 16; ++i)
        buffer->AppendU32(0);
    buffer->AppendU32(0);
    buffer->AppendU32(0); // the whole list
    buffer->AppendU32(0);
    buffer->AppendU16(0);
    const uint16_t length = uint16_t(buffer->GetLength());
    std::memcpy(buffer->GetData() + PACKET_HDR_SIZE, &length, 2);
    buffer->Rewind();
    buffer->Skip(PACKET_HEADER_SIZE);
    GetSpecDispatcher()->GetSession()->GetIncomingQueue()->Push(buffer);
    GetSpecDispatcher()->PumpPackets();
    ASSERT_NE(g_pMissionManage->GetQuest(31), nullptr);

    uint32_t done[ActiveModelSpecHooks::kQuestObjectives] = {9, 9, 9, 9, 9, 9};
    ASSERT_TRUE(GetActiveModelSpecHooks().pGetQuestObjectives(31, done));
    EXPECT_EQ(done[0], 1u);
    EXPECT_EQ(done[1], 0u);
    EXPECT_EQ(done[5], 0u);
    EXPECT_FALSE(GetActiveModelSpecHooks().pGetQuestObjectives(32, done));
}
