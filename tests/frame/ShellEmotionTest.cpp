// An emotion the game server reports on its whole way: the action spec's key
// list goes to the character's engine object, whose animator plays it on the
// model.
#include "ShellTestSupport.h"

#include <cstring>
#include <map>
#include <string>

#include "CharData.h"
#include "DataTemplate.h"
#include "GuideEmotionMessages.h"
#include "Player.h"
#include "ServerObjectMgr.h"
#include "iltcommon.h"
#include "iltmodel.h"
#include "iltserver.h"
#include "ltserverobj.h"

// Plays two emotions on the main player by feeding the game server's packet into the session's
// incoming queue and pumping it. The test then asks the engine which animation the player's model
// is playing. A clock set by hand moves time past the end of an animation, and the player's
// OnUpdate has to run after each step before the change shows. The emotion table, the model's
// animations and the list of their names must agree with each other.
extern "C" ClassDef** ObjectDLLSetup(int32_t* count, ILTServer* server, int32_t* value);

namespace {

class EmotionTable : public CDataTemplate {
public:
    const EmotionTemplate* GetEmotionTemplate(uint32_t id) const override
    {
        auto found = m_Emotions.find(id);
        return found == m_Emotions.end() ? nullptr : &found->second;
    }
    void Set(uint32_t id, const char* begin, const char* going, int32_t flag)
    {
        EmotionTemplate& emotion = m_Emotions[id];
        std::memset(&emotion, 0, sizeof(emotion));
        // Copies without the closing zero; the memset above supplies it, so a name must be shorter
        // than its field.
        std::memcpy(emotion.szBeginAct, begin, std::strlen(begin));
        std::memcpy(emotion.szGoingAct, going, std::strlen(going));
        emotion.iFlag = flag;
    }
    std::map<uint32_t, EmotionTemplate> m_Emotions;
};

// In the same order as the animations given to the model below, so that an animation index finds
// its name here.
const char* const kBodyAnimations[] = {"stand", "wave", "dance", "bow"};

} // namespace

TEST_F(ShellTest, AnEmotionTheServerReportsPlaysOnTheCharactersModel)
{
    WriteGameFolder();
    ASSERT_EQ(Shell().OnServerInitialized(), LT_OK);
    // The clock is set by hand before the engine's clock restarts, so both count from the same
    // moment.
    KyvClockSetManual(100000, 1700000000000ull);
    m_Engine.RestartClock();
    int32_t classCount = 0;
    int32_t version = 0;
    ClassDef** classes = ObjectDLLSetup(&classCount, m_Engine.GetServer(), &version);
    m_Engine.RegisterObjectClasses(classes, classCount);
    CModelDesc model;
    model.m_Animations = {{"stand", 0}, {"wave", 400}, {"dance", 900}, {"bow", 300}};
    m_Engine.RegisterModel("Models\\Body.ltb", model);
    EmotionTable emotions;
    emotions.Set(4, "wave", "", 0);
    // Emotion 5 has a second animation to go on with and flag 1; emotion 4 has neither.
    emotions.Set(5, "bow", "dance", 1);
    CDataTemplate* savedTemplate = g_pDataTemplate;
    g_pDataTemplate = &emotions;
    // Runs on an early ASSERT too, and gives the real clock back to the tests that follow.
    struct Release {
        CKyvEngine& engine;
        CDataTemplate* saved;
        ~Release()
        {
            if (g_pServerObjectMgr)
                g_pServerObjectMgr->ResetWorld();
            engine.ReleaseObjectClasses();
            g_pDataTemplate = saved;
            KyvClockSetReal();
        }
    } release{m_Engine, savedTemplate};

    OpenGameConnectionForTest();
    CHAR_DATA record{};
    record.SetWordAt(0, 501);
    auto* player = dynamic_cast<CPlayer*>(g_pServerObjectMgr->CreateMainPlayer(501, record));
    ASSERT_NE(player, nullptr);
    player->ApplyCharData();
    ObjectCreateStruct files{};
    std::strcpy(files.m_Filename, "Models\\Body.ltb");
    m_Engine.GetCommon()->SetObjectFilenames(player->GetHandle(), &files);

    auto playing = [&]() -> std::string {
        HMODELANIM index = INVALID_ANI;
        // No animation, or an index past the four names, gives an empty text instead of a read
        // outside the list.
        if (g_pLTModel->GetCurrentAnimation(player->GetHandle(), 255, &index) != LT_OK || index >= 4)
            return std::string();
        return kBodyAnimations[index];
    };
    // CharNotifyActEmotion as the game server sends it: u64 character,
    // u32 emotion, three f32 of no point.
    auto notify = [&](uint32_t emotion) {
        // 8 bytes of character id, 4 of emotion and 12 for the point make 24. The id 501 is 0x1F5,
        // so its bytes are F5 and 01, low byte first.
        uint8_t payload[24] = {};
        payload[0] = 501 & 0xFF;
        payload[1] = 501 >> 8;
        payload[8] = uint8_t(emotion);
        auto* buffer = new CPacketBuffer();
        buffer->InitForSend(int32_t(PACKET_HEADER_SIZE + sizeof(payload) + 16), CharNotifyActEmotion::kId, 0);
        buffer->AppendBytes(payload, int32_t(sizeof(payload)));
        // The length is known only after the payload is in; then the buffer is wound back and set
        // behind the header, where the handler starts to read.
        StoreLE16(buffer->GetData() + PACKET_HDR_SIZE, uint16_t(buffer->GetLength()));
        buffer->Rewind();
        buffer->Skip(PACKET_HEADER_SIZE);
        GetSpecDispatcher()->GetSession()->GetIncomingQueue()->Push(buffer);
        GetSpecDispatcher()->PumpPackets();
    };

    // A gesture played once: the wave, then the stand when its 400 ms are up.
    notify(4);
    EXPECT_EQ(playing(), "wave");
    KyvClockAdvance(450);
    player->OnUpdate();
    EXPECT_EQ(playing(), "stand");

    // A gesture without end: the bow, then the dance, which stays.
    notify(5);
    EXPECT_EQ(playing(), "bow");
    // 350 ms is past the bow's 300.
    KyvClockAdvance(350);
    player->OnUpdate();
    EXPECT_EQ(playing(), "dance");
    // Far longer than the dance's 900 ms, so a dance that ended by itself would show here.
    KyvClockAdvance(5000);
    player->OnUpdate();
    EXPECT_EQ(playing(), "dance");
    Shell().OnServerTerm();
}
