// The main player's buffs through the started server shell: the buff spec
// takes a buff and the player's handler, which the shell connected to the
// spec, turns it into owner notices and effects.
#include <cstring>
#include <map>

#include "BuffHandlers.h"
#include "CharData.h"
#include "DataRecords.h"
#include "DataTemplate.h"
#include "Player.h"
#include "ServerObjectMgr.h"
#include "ShellTestSupport.h"

// Sends addbuff and rmbuff console lines through a started shell and checks what the main player's
// buff handler makes of them: notices to the owner, the list of kept buffs and the running
// effects. The buff data come from a small table put in place of the global one. The classes must
// be registered before the player is made, and the handler attached before the first command. At
// the end the shell is shut down to see how the hooks answer without a spec.
extern "C" ClassDef** ObjectDLLSetup(int32_t* count, ILTServer* server, int32_t* value);

namespace {

// Two buffs: 300008 without a look of its own and 41 with an effect.
class ShellBuffData : public CDataTemplate {
public:
    ShellBuffData()
    {
        std::memset(&m_Glow, 0, sizeof(m_Glow));
        m_Glow.nBuffId = 300008;
        // As an unsigned id, -1 matches no look in GetBuffPresent, so this buff has no effect to
        // run.
        m_Glow.iModelId = -1;
        std::memset(&m_Aura, 0, sizeof(m_Aura));
        m_Aura.nBuffId = 41;
        // Leads to the look with id 9041, whose effect name "aura" turns up in the handler's
        // running effects.
        m_Aura.iModelId = 9041;
        std::memset(&m_AuraLook, 0, sizeof(m_AuraLook));
        m_AuraLook.nId = 9041;
        m_AuraLook.nAffectType = 0x40;
        std::strcpy(m_AuraLook.szSpecialFx, "aura");
    }
    const BuffTemplate* GetBuffTemplate(uint32_t id) const override
    {
        return id == 300008 ? &m_Glow : id == 41 ? &m_Aura : nullptr;
    }
    const BuffPresent* GetBuffPresent(uint32_t id) const override { return id == 9041 ? &m_AuraLook : nullptr; }

    BuffTemplate m_Glow;
    BuffTemplate m_Aura;
    BuffPresent m_AuraLook;
};

} // namespace

TEST_F(ShellTest, TheMainPlayersBuffsReachItsHandlerThroughTheBuffSpec)
{
    WriteGameFolder();
    ASSERT_EQ(Shell().OnServerInitialized(), LT_OK);
    int32_t classCount = 0;
    int32_t version = 0;
    ClassDef** classes = ObjectDLLSetup(&classCount, m_Engine.GetServer(), &version);
    m_Engine.RegisterObjectClasses(classes, classCount);
    ShellBuffData data;
    CDataTemplate* const saved = g_pDataTemplate;
    g_pDataTemplate = &data;
    // Cleans up even when an ASSERT leaves the test early. It is declared after data and so ends
    // before it: the world goes first, then the classes, then the global pointer.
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
    } release{m_Engine, saved};

    CHAR_DATA record{};
    record.SetWordAt(0, 501);
    CGameObjectBase* player = g_pServerObjectMgr->CreateMainPlayer(501, record);
    ASSERT_NE(player, nullptr);
    player->SetBuffEffectsPending(0);
    auto* handler = dynamic_cast<CServerPlayerBuff*>(player->GetBuffHandler());
    ASSERT_NE(handler, nullptr);
    handler->Attach(player);
    // Drops what making the player sent, so only the commands' notices are counted.
    m_Engine.ClearRecordedMessages();

    EXPECT_TRUE(m_Engine.RunConsoleCommand("addbuff 300008"));
    EXPECT_TRUE(m_Engine.RunConsoleCommand("addbuff 41"));
    EXPECT_TRUE(m_Engine.RunConsoleCommand("rmbuff 300008"));
    std::vector<uint32_t> notices;
    for (const CRecordedMessage& message : Sent(EMessageRoute::ToObject))
        if (message.m_hTarget == player->GetHandle() && RecordedBits(message, 0) == 113)
            notices.push_back(RecordedBits(message, 32));
    // Three commands bring only two notices of kind 113.
    EXPECT_EQ(notices, (std::vector<uint32_t>{1, 2}));
    ASSERT_EQ(handler->GetKeptBuffs().size(), 1u);
    EXPECT_EQ(handler->GetKeptBuffs()[0].nBuffId, 41u);
    EXPECT_EQ(handler->GetRunningEffects(), std::vector<std::string>{"aura"});

    Shell().OnServerTerm();
    // The hooks stay installed after shut-down, but then answer null and -1.
    ASSERT_NE(GetBuffSpecHooks().pFindBuff, nullptr);
    EXPECT_EQ(GetBuffSpecHooks().pFindBuff(501, 41), nullptr) << "the spec is gone";
    EXPECT_EQ(GetBuffSpecHooks().pCountBuffEffect(501, 202), -1);
}
