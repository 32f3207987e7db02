// The client module's spell request on its whole way: the server shell hands
// it to the main player's caster, whose cast request leaves on the game
// connection through the player spec.
#include "ShellTestSupport.h"

#include <cstring>
#include <map>

#include "CharData.h"
#include "DataTemplate.h"
#include "InlMsg.h"
#include "LoginMessages.h"
#include "MessageQueue.h"
#include "NetSession.h"
#include "PacketBuffer.h"
#include "Player.h"
#include "ServerObjectMgr.h"
#include "SpecDispatcher.h"
#include "iltcommon.h"
#include "iltserver.h"
#include "ltserverobj.h"

extern "C" ClassDef** ObjectDLLSetup(int32_t* count, ILTServer* server, int32_t* value);

namespace {

class SpellTable : public CDataTemplate {
public:
    const SpellTemplate* GetSpellTemplate(uint32_t id) const override
    {
        auto found = m_Spells.find(id);
        return found == m_Spells.end() ? nullptr : &found->second;
    }
    std::map<uint32_t, SpellTemplate> m_Spells;
};

} // namespace

TEST_F(ShellTest, AClientCastRequestLeavesForTheGameServerWithNodeTargetAndFacing)
{
    WriteGameFolder();
    ASSERT_EQ(Shell().OnServerInitialized(), LT_OK);
    int32_t classCount = 0;
    int32_t version = 0;
    ClassDef** classes = ObjectDLLSetup(&classCount, m_Engine.GetServer(), &version);
    m_Engine.RegisterObjectClasses(classes, classCount);
    SpellTable spells;
    SpellTemplate& spell = spells.m_Spells[31];
    std::memset(&spell, 0, sizeof(spell));
    spell.nSpellId = 31;
    spell.iNodeId = 0x0A0B0C0D;
    CDataTemplate* savedTemplate = g_pDataTemplate;
    g_pDataTemplate = &spells;
    struct Release {
        CKyvEngine& engine;
        CDataTemplate* saved;
        ~Release()
        {
            if (g_pServerObjectMgr)
                g_pServerObjectMgr->ResetWorld();
            engine.ReleaseObjectClasses();
            g_pDataTemplate = saved;
        }
    } release{m_Engine, savedTemplate};

    OpenGameConnectionForTest();
    TakeSentPayloads();

    CHAR_DATA record{};
    record.SetWordAt(0, 501);
    auto* player = dynamic_cast<CPlayer*>(g_pServerObjectMgr->CreateMainPlayer(501, record));
    ASSERT_NE(player, nullptr);
    player->ApplyCharData();
    // Turned half about the vertical axis: facing pi.
    player->SetRotation(LTRotation(0.0f, 1.0f, 0.0f, 0.0f));
    m_Engine.ClearRecordedMessages();

    // {10, spell id, 1 bit: not at oneself}; without a selection no target.
    IMessageWriter* writer = nullptr;
    ASSERT_EQ(m_Engine.GetCommon()->CreateMessage(&writer), LT_OK);
    writer->AddRef();
    writer->WriteBits(10, 32);
    writer->WriteBits(31, 32);
    writer->WriteBits(0, 1);
    IMessageReader* reader = writer->CreateReader();
    reader->AddRef();
    Shell().OnMessage(nullptr, reader);
    reader->Release();
    writer->Release();

    // u8 6, u32 node, u64 target, f32 facing (pi is 0x40490FDB).
    const std::vector<uint8_t> payload = {6, 0x0D, 0x0C, 0x0B, 0x0A, 0, 0, 0, 0, 0, 0, 0, 0, 0xDB, 0x0F, 0x49, 0x40};
    EXPECT_EQ(TakeSentPayloads(), (std::vector<std::pair<uint16_t, std::vector<uint8_t>>>{{54, payload}}));
    const auto notices = Sent(EMessageRoute::ToClient);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].GetEventId(), uint32_t(INLMSG_XP_SPELL_AUTO_ACTIVE_XP));
    EXPECT_EQ(RecordedBits(notices[0], 64), 31u);
    Shell().OnServerTerm();
}
