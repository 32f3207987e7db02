// Console commands that make game objects and start spells.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "../objects/KeyTestData.h"
#include "CharRecords.h"
#include "../objects/ObjectMgrTestSupport.h"
#include "Attachment.h"
#include "MiscSpec.h"
#include "NewSpellCast.h"
#include "Npc.h"
#include "WorldRecords.h"
#include "ServerCommands.h"
#include "SpecPointers.h"

namespace {

// Runs console lines through the test engine and reads their effects back from the engine's
// objects, the manager's NPC table and appearance queue, and the casters of two players. A command
// that is known answers true even when it does nothing, so a refusal shows only in that state.
// Both fixtures build on the object manager's fixture: the command object is made after the base
// set-up and deleted before the base tear-down. The fire tests add a settable selection and one
// recorder per player, which shows who cast which spell at whom.
class ServerCommandsTest : public ObjectMgrTest {
protected:
    void SetUp() override
    {
        ObjectMgrTest::SetUp();
        CServerCommands::GetInstance();
    }
    void TearDown() override
    {
        // The reverse of the set-up: the commands go first, then the object classes while the
        // engine still stands, and the base fixture last.
        CServerCommands::DeleteInstance();
        m_Engine.ReleaseObjectClasses();
        ObjectMgrTest::TearDown();
    }
    std::vector<CAttachment*> Attachments()
    {
        std::vector<CAttachment*> found;
        // A null handle asks for the first object and each handle for the one after it, until null
        // ends the walk. The cast drops objects of other classes, such as the main player.
        for (HOBJECT object = Server()->GetNextObject(nullptr); object; object = Server()->GetNextObject(object))
            if (auto* attachment = dynamic_cast<CAttachment*>(m_Engine.GetServerObject(object)))
                found.push_back(attachment);
        return found;
    }
};

} // namespace

TEST_F(ServerCommandsTest, CreateModelMakesAnAttachmentAtTheMainPlayer)
{
    m_Data.AddAttachment(1, "Models\\Item\\box.ltb");
    m_Data.AddAttachment(300, "Models\\Item\\helm.ltb");
    CGameObjectBase* player = MakeMainPlayer();
    player->SetPosition(LTVector(10, 20, 30));

    EXPECT_TRUE(m_Engine.RunConsoleCommand("CreateModel 999"));
    EXPECT_TRUE(Attachments().empty()) << "no such attachment record";
    EXPECT_TRUE(m_Engine.RunConsoleCommand("CreateModel 300"));
    // Without an argument the command takes attachment record 1, which is why box.ltb is expected
    // below.
    EXPECT_TRUE(m_Engine.RunConsoleCommand("CreateModel"));
    const std::vector<CAttachment*> made = Attachments();
    ASSERT_EQ(made.size(), 2u);
    std::vector<std::string> files;
    for (CAttachment* attachment : made) {
        LTVector position;
        attachment->GetPosition(position);
        EXPECT_EQ(position, LTVector(10, 20, 30));
        files.push_back(m_Engine.GetObjectModelFile(attachment->GetHandle()));
    }
    // The walk gives the objects in the order they were made: 300 first, then the default 1.
    EXPECT_EQ(files, (std::vector<std::string>{"Models\\Item\\helm.ltb", "Models\\Item\\box.ltb"}));
}

// The object filed under the active-model id 0 steps its added effect
// through the equipment attributes' glows, one per call.
TEST_F(ServerCommandsTest, ChangeMagicFxStepsTheAddedEffectOfTheActiveModel)
{
    KeyTestData tables;
    tables.AddAttachment(40, "Models\\Active\\crystal.ltb");
    tables.AddModelTemplate(77, 40);
    tables.AddEquipAttr(425, "glow_first");
    tables.AddEquipAttr(426, "glow_second");
    g_pDataTemplate = &tables;
    ModelInfoEntry record;
    // The value leads to model template 77, and that one to attachment 40 with the crystal model.
    record.nValue3 = 77;
    CGameObjectBase* model = m_pMgr->AddActiveModel(0, record);
    ASSERT_NE(model, nullptr);
    // Socket effects as the clients near the object get them: {u8 kind,
    // object, effect, part}.
    auto effects = [&] {
        std::vector<std::string> seen;
        for (const CRecordedMessage& message : Sent(EMessageRoute::Positional)) {
            BitCursor read(message);
            const uint32_t kind = read.U(8);
            if (kind != 103 && kind != 104)
                continue;
            // The fields have to be read in the order they were written, so the object is read and
            // dropped to reach the two strings behind it.
            read.U(32);
            const std::string effect = read.S();
            seen.push_back((kind == 103 ? "add " : "remove ") + effect + " " + read.S());
        }
        // Clearing here makes each call answer only what was sent since the call before.
        m_Engine.ClearRecordedMessages();
        return seen;
    };
    // Throws away what making the model has already sent.
    effects();
    EXPECT_TRUE(m_Engine.RunConsoleCommand("ChangeMagicFx"));
    EXPECT_EQ(effects(), (std::vector<std::string>{"add glow_first fx_add_"}));
    EXPECT_TRUE(m_Engine.RunConsoleCommand("ChangeMagicFx"));
    // The second step takes the old glow off before it adds the next; the first step had none to
    // take off, so it sent one message.
    EXPECT_EQ(effects(), (std::vector<std::string>{"remove glow_first fx_add_", "add glow_second fx_add_"}));
    // The local tables end with this test, so the global goes back to the fixture's data first.
    g_pDataTemplate = &m_Data;
}

TEST_F(ServerCommandsTest, CreateNpcMakesNumberedTestNpcsAtTheMainPlayer)
{
    m_Data.AddNpcTemplate(232030, 90, "Herald");
    m_Data.AddNpcTemplate(5, 91, "Guard");
    EXPECT_TRUE(m_Engine.RunConsoleCommand("CreateNpc"));
    EXPECT_EQ(m_pMgr->GetNpcTable().size(), 0u) << "no main player";
    CGameObjectBase* player = MakeMainPlayer();
    player->SetPosition(LTVector(10, 20, 30));
    m_Engine.ClearConsoleLines();

    EXPECT_TRUE(m_Engine.RunConsoleCommand("CreateNpc"));
    // A test NPC's id is 0x6F00000000000000 plus its running number; the console prints the number
    // alone, here 1.
    const uint64_t first = 0x6F00000000000001ull;
    auto* npc = dynamic_cast<CNpc*>(m_pMgr->GetNpcObject(first));
    ASSERT_NE(npc, nullptr);
    const NpcInfoEntry* record = m_pMgr->GetNpcData(first);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->nObjectId, first);
    EXPECT_EQ(record->nTemplateId, 232030u);
    EXPECT_EQ(record->nHp, 100u);
    EXPECT_EQ(record->nMaxHp, 100u);
    float position[3];
    // Copies twelve bytes from fPosX on, which relies on the three coordinates lying next to each
    // other in the record.
    std::memcpy(position, &record->fPosX, sizeof(position));
    EXPECT_EQ(LTVector(position[0], position[1], position[2]), LTVector(10, 20, 30));
    // The name is compared byte by byte and differs from the template's "Herald".
    EXPECT_STREQ(record->szName, "\xE5\x9B\xBD\xE6\x88\x98\xE5\x8F\x91\xE5\xB8\x83\xE4\xBA\xBA");
    EXPECT_EQ(record->byKind, 4u);
    const std::vector<std::string> lines = m_Engine.GetConsoleLines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Npc ID: 1"), lines.end());

    // An unknown template makes nothing and takes no number.
    EXPECT_TRUE(m_Engine.RunConsoleCommand("CreateNpc 999"));
    EXPECT_TRUE(m_Engine.RunConsoleCommand("CreateNpc 5"));
    EXPECT_NE(m_pMgr->GetNpcObject(0x6F00000000000002ull), nullptr);
    EXPECT_EQ(m_pMgr->GetNpcTable().size(), 2u);
}

TEST_F(ServerCommandsTest, ShowRemoveAndMoveTheTestNpcs)
{
    m_Data.AddNpcTemplate(232030, 90, "Herald");
    EXPECT_TRUE(m_Engine.RunConsoleCommand("MoveLeft")) << "no test NPC yet: nothing";
    CGameObjectBase* player = MakeMainPlayer();
    // The z of 11000 lies between the two targets checked below, so MoveRight leads down to
    // 10272.562 and MoveLeft up to 11667.833.
    player->SetPosition(LTVector(22726.0f, 4571.0f, 11000.0f));
    EXPECT_TRUE(m_Engine.RunConsoleCommand("CreateNpc"));
    const uint64_t id = 0x6F00000000000001ull;
    CGameObjectBase* npc = m_pMgr->GetNpcObject(id);
    ASSERT_NE(npc, nullptr);
    HOBJECT handle = npc->GetHandle();

    // Set by hand first, so that the bit staying 1 proves that the one-argument form changed
    // nothing.
    npc->SetVisible(true);
    EXPECT_TRUE(m_Engine.RunConsoleCommand("ShowNpc 1"));
    EXPECT_EQ(Flags(handle, 0) & 1u, 1u) << "one argument does nothing";
    EXPECT_TRUE(m_Engine.RunConsoleCommand("ShowNpc 1 0"));
    EXPECT_EQ(Flags(handle, 0) & 1u, 0u);
    EXPECT_TRUE(m_Engine.RunConsoleCommand("ShowNpc 1 1"));
    EXPECT_EQ(Flags(handle, 0) & 1u, 1u);

    EXPECT_TRUE(m_Engine.RunConsoleCommand("MoveRight"));
    EXPECT_EQ(npc->GetMoveState()->m_fMoveSpeed, 250.0f);
    EXPECT_EQ(npc->GetMoveState()->m_State, 1u) << "walking";
    EXPECT_EQ(npc->GetMoveState()->m_Target.z, 10272.562f);
    EXPECT_TRUE(m_Engine.RunConsoleCommand("MoveLeft"));
    EXPECT_EQ(npc->GetMoveState()->m_Target.z, 11667.833f);

    EXPECT_TRUE(m_Engine.RunConsoleCommand("RemoveNpc 2"));
    EXPECT_NE(m_pMgr->GetNpcObject(id), nullptr);
    EXPECT_EQ(m_pMgr->GetPendingCount(true), 1u) << "its appearance still waits";
    // From here on npc and handle belong to a removed object and must not be used; the checks go
    // through the id.
    EXPECT_TRUE(m_Engine.RunConsoleCommand("RemoveNpc 1"));
    EXPECT_EQ(m_pMgr->GetNpcObject(id), nullptr);
    EXPECT_EQ(m_pMgr->GetPendingCount(true), 0u) << "a removed NPC leaves the appearance queue";
    // Would work on the removed NPC if its entry were still in the queue.
    m_pMgr->CompleteNextPendingAppearance();
    EXPECT_TRUE(m_Engine.RunConsoleCommand("MoveToPlayer")) << "the removed NPC is not touched";
}

namespace {

// A caster that records the spell starts it is handed.
class StartRecorder : public TCommonSpellCast {
public:
    explicit StartRecorder(std::vector<std::string>& starts) : m_Starts(starts) {}
    void OnSpellStart(const SpellActionRecord& record) override
    {
        m_Starts.push_back(std::to_string(record.nSpellId) + " at " + std::to_string(record.nTargetId));
    }
    // A reference to the fixture's list, so a start can be read without keeping a pointer to the
    // caster.
    std::vector<std::string>& m_Starts;
};

class SelectingMisc : public CMiscSpec {
public:
    // Stands in for the player's selection; 0 means that nothing is selected.
    uint64_t GetSelectedTargetId() override { return m_nSelected; }
    uint64_t m_nSelected = 0;
};

class FireCommandTest : public ServerCommandsTest {
protected:
    void SetUp() override
    {
        ServerCommandsTest::SetUp();
        g_pMiscSpec = &m_Misc;
        m_pMain = MakeMainPlayer(501);
        m_pMain->SetSpellCaster(new StartRecorder(m_MainStarts));
        CHAR_DATA record{};
        // Word 0 of the record carries the character's id, the same 502 that the manager files the
        // player under.
        record.SetWordAt(0, 502);
        m_pOther = m_pMgr->AddOtherPlayer(502, record);
        ASSERT_NE(m_pOther, nullptr);
        m_pOther->SetSpellCaster(new StartRecorder(m_OtherStarts));
    }
    void TearDown() override
    {
        // The global is cleared before the base tear-down, so nothing there reaches m_Misc through
        // it.
        g_pMiscSpec = nullptr;
        ServerCommandsTest::TearDown();
    }

    SelectingMisc m_Misc;
    CGameObjectBase* m_pMain = nullptr;
    CGameObjectBase* m_pOther = nullptr;
    std::vector<std::string> m_MainStarts;
    std::vector<std::string> m_OtherStarts;
};

} // namespace

TEST_F(FireCommandTest, FireStartsTheSpellOnTheMainPlayer)
{
    m_Misc.m_nSelected = 502;
    EXPECT_TRUE(m_Engine.RunConsoleCommand("Fire 5"));
    EXPECT_TRUE(m_Engine.RunConsoleCommand("FireNpc 6"));
    EXPECT_TRUE(m_Engine.RunConsoleCommand("Fire"));
    // Fire ignores the selection and hands over target 0, while FireNpc takes the selected 502.
    // The bare Fire starts nothing.
    EXPECT_EQ(m_MainStarts, (std::vector<std::string>{"5 at 0", "6 at 502"}));
    EXPECT_TRUE(m_OtherStarts.empty());
}

TEST_F(FireCommandTest, NpcFireStartsTheSpellOnTheSelectedTargetAtTheMainPlayer)
{
    EXPECT_TRUE(m_Engine.RunConsoleCommand("NpcFire 7"));
    EXPECT_TRUE(m_OtherStarts.empty()) << "nothing selected";
    m_Misc.m_nSelected = 999;
    EXPECT_TRUE(m_Engine.RunConsoleCommand("NpcFire 7"));
    EXPECT_TRUE(m_OtherStarts.empty()) << "the selection has no object";
    m_Misc.m_nSelected = 502;
    EXPECT_TRUE(m_Engine.RunConsoleCommand("NpcFire 7"));
    // The roles are turned round: the selected 502 casts and the main player 501 is the target.
    EXPECT_EQ(m_OtherStarts, (std::vector<std::string>{"7 at 501"}));
    EXPECT_TRUE(m_MainStarts.empty());
}
