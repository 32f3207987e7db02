// Console commands that make game objects and start spells.
#include <string>
#include <vector>

#include "../objects/ObjectMgrTestSupport.h"
#include "Attachment.h"
#include "MiscSpec.h"
#include "NewSpellCast.h"
#include "ServerCommands.h"
#include "SpecPointers.h"

namespace {

class ServerCommandsTest : public ObjectMgrTest {
protected:
    void SetUp() override
    {
        ObjectMgrTest::SetUp();
        CServerCommands::GetInstance();
    }
    void TearDown() override
    {
        CServerCommands::DeleteInstance();
        m_Engine.ReleaseObjectClasses();
        ObjectMgrTest::TearDown();
    }
    std::vector<CAttachment*> Attachments()
    {
        std::vector<CAttachment*> found;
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
    EXPECT_EQ(files, (std::vector<std::string>{"Models\\Item\\helm.ltb", "Models\\Item\\box.ltb"}));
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
    std::vector<std::string>& m_Starts;
};

class SelectingMisc : public CMiscSpec {
public:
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
        record.SetWord(0, 502);
        m_pOther = m_pMgr->AddOtherPlayer(502, record);
        ASSERT_NE(m_pOther, nullptr);
        m_pOther->SetSpellCaster(new StartRecorder(m_OtherStarts));
    }
    void TearDown() override
    {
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
    EXPECT_EQ(m_OtherStarts, (std::vector<std::string>{"7 at 501"}));
    EXPECT_TRUE(m_MainStarts.empty());
}
