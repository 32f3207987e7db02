// Console commands that make game objects.
#include <vector>

#include "../objects/ObjectMgrTestSupport.h"
#include "Attachment.h"
#include "ServerCommands.h"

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
