// The game object base: engine code dispatch, object messages, flags,
// facing, the ground probe, render styles, looped effects and the battle
// forwards.
#include <cstring>
#include <string>
#include <vector>

#include "BuffHandler.h"
#include "GameObjectBase.h"
#include "NewSpellCast.h"
#include "WorldTestSupport.h"
#include "iltcommon.h"

namespace {

using GameObjectBaseTest = WorldTest;

// Notes every game handler it gets.
struct RecordingObject : CGameObjectBase {
    // Answers 7 and notes nothing, so the returned value alone shows that this handler's answer
    // was passed on.
    uint32_t OnPreCreate(void*, float) override { return 7; }
    uint32_t OnObjectInitialUpdate(float) override { return Note("initial"); }
    uint32_t OnObjectUpdate() override { return Note("update"); }
    uint32_t OnModelStringKey(void*, int32_t value) override { return Note("key " + std::to_string(value)); }
    uint32_t OnEngineCode10() override { return Note("10"); }
    uint32_t OnEngineCode15(void*, int32_t value) override { return Note("15 " + std::to_string(value)); }
    uint32_t OnEngineCode16() override { return Note("16"); }
    int32_t OnObjectMessageId(uint32_t id, HOBJECT, IMessageReader*) override
    {
        Note("message " + std::to_string(id));
        return 1;
    }
    // Returns 0 for the handlers that use it, so a nonzero answer from EngineMessageFn must come
    // from somewhere else.
    uint32_t Note(const std::string& what)
    {
        calls.push_back(what);
        return 0;
    }
    std::vector<std::string> calls;
};

// Notes the codes and the first 32 bits of every object message it sees.
struct RecordingAggregate : IAggregate {
    uint32_t EngineMessageFn(ILTBaseClass*, uint32_t code, void*, float) override
    {
        codes.push_back(code);
        return 1;
    }
    // Reading moves the reader on, so the message id turns up here only if the reader was set back
    // to the start beforehand.
    uint32_t ObjectMessageFn(ILTBaseClass*, HOBJECT, IMessageReader* message) override
    {
        firstWords.push_back(message->ReadBits(32));
        return 1;
    }
    std::vector<uint32_t> codes;
    std::vector<uint32_t> firstWords;
};

// Writes into the caller's log by reference, also from its destructor, so the log must outlive the
// handler. The entry "deleted" makes the end of its ownership visible.
struct FakeBuffHandler : IBuffHandler {
    explicit FakeBuffHandler(std::vector<std::string>& log) : m_Log(log) {}
    ~FakeBuffHandler() override { m_Log.push_back("deleted"); }
    void Attach(CGameObjectBase*) override { m_Log.push_back("attach"); }
    uint32_t GetHandlerKind() override { return 0; }
    int32_t OnBuffAdded(uint32_t id) override { return Note("added", id); }
    int32_t OnBuffRefreshed(uint32_t id) override { return Note("refreshed", id); }
    int32_t OnBuffRemoved(uint32_t id) override { return Note("removed", id); }
    int32_t OnBuffsRefreshed() override { return 1; }
    float GetRateBonus() override { return 1.0f; }
    int32_t GetModelOverride() override { return -1; }
    int32_t GetSecondModelOverride() override { return -1; }
    const char* GetAnimationOverride() override { return nullptr; }
    void SetSecondModelInEffect(int32_t) override {}
    int32_t GetSecondModelInEffect() override { return -1; }
    void SetAnimationInEffect(const char*) override {}
    const char* GetAnimationInEffect() override { return ""; }
    int32_t GetModelInEffect() override { return -1; }
    void SetModelInEffect(int32_t) override {}
    void PlayBuffEffects() override { m_Log.push_back("play"); }
    void ShowBuffEffects(bool show) override { m_Log.push_back(show ? "show" : "hide"); }
    const BuffPresent* FindBuffRecord(uint32_t, uint32_t, uint32_t) override { return nullptr; }
    int32_t Note(const char* what, uint32_t id)
    {
        m_Log.push_back(std::string(what) + " " + std::to_string(id));
        return 1;
    }
    std::vector<std::string>& m_Log;
};

// The overrides note the call and do not pass it to TCommonSpellCast, so nothing in the base class
// reacts to these notices.
struct FakeCaster : TCommonSpellCast {
    explicit FakeCaster(std::vector<std::string>& log) : m_Log(log) {}
    void OnChantStart(const IntonateRecord& record) override { Note("chant", record.nSpellEffectId); }
    void OnChantEnd(const IntonateRecord& record) override { Note("chant end", record.nSpellEffectId); }
    void OnSpellStart(const SpellActionRecord& record) override { Note("start", record.nSpellId); }
    void OnSpellCastFailed(uint32_t, uint32_t, uint32_t spell, uint32_t code) override
    {
        // Packs two numbers into one entry: spell 24 with code 3 becomes 2403. Codes have to stay
        // below 100 to remain readable.
        Note("failed", spell * 100 + code);
    }
    void Note(const char* what, uint32_t value) { m_Log.push_back(std::string(what) + " " + std::to_string(value)); }
    std::vector<std::string>& m_Log;
};

// Searches the raw bytes. Building the string from a range keeps zero bytes, so text behind binary
// fields is found too, provided that it starts on a byte boundary.
bool Contains(const CRecordedMessage& message, const char* text)
{
    const std::string bytes(message.m_Data.begin(), message.m_Data.end());
    return bytes.find(text) != std::string::npos;
}

} // namespace

TEST_F(GameObjectBaseTest, EngineCodesReachTheirHandlersThenTheBaseClass)
{
    RecordingObject object;
    RecordingAggregate aggregate;
    // The aggregate is linked by hand. It is declared after the object and so destroyed before it,
    // which is why the link is cleared at the end of the test.
    object.m_pFirstAggregate = &aggregate;
    ObjectCreateStruct record{};
    EXPECT_EQ(object.EngineMessageFn(MID_PRECREATE, &record, 0.0f), 7u) << "code 0 answers OnPreCreate";
    EXPECT_EQ(object.EngineMessageFn(1, nullptr, 0.0f), 1u) << "the base class answers the other codes";
    object.EngineMessageFn(5, nullptr, 3.7f);
    object.EngineMessageFn(10, nullptr, 0.0f);
    object.EngineMessageFn(11, nullptr, 0.0f);
    object.EngineMessageFn(15, nullptr, 2.0f);
    object.EngineMessageFn(16, nullptr, 0.0f);
    object.EngineMessageFn(17, nullptr, 0.0f);
    object.EngineMessageFn(40, nullptr, 0.0f);
    // Code 1 is the initial update, and the float parameter is cut to an integer, 3.7 to 3. Codes
    // 11, 17 and 40 reach none of the recording handlers.
    EXPECT_EQ(object.calls, (std::vector<std::string>{"initial", "key 3", "10", "15 2", "16"}));
    // The aggregate sees every code that was sent, code 0 and those without a handler included.
    EXPECT_EQ(aggregate.codes, (std::vector<uint32_t>{0, 1, 5, 10, 11, 15, 16, 17, 40}));
    object.m_pFirstAggregate = nullptr;
}

TEST_F(GameObjectBaseTest, ObjectMessagesGoToTheAggregatesRewound)
{
    RecordingObject object;
    RecordingAggregate aggregate;
    object.m_pFirstAggregate = &aggregate;
    IMessageWriter* writer = nullptr;
    ASSERT_EQ(Common()->CreateMessage(&writer), LT_OK);
    writer->WriteBits(119, 32);
    writer->WriteBits(5, 32);
    IMessageReader* reader = writer->CreateReader();
    object.ObjectMessageFn(nullptr, reader);
    EXPECT_EQ(object.calls, (std::vector<std::string>{"message 119"}));
    // The object has already read the id when the aggregate gets the message. Without rewinding,
    // the aggregate would read the 5 that follows.
    EXPECT_EQ(aggregate.firstWords, (std::vector<uint32_t>{119}));
    // Reader and writer are separate references, and each is released once.
    reader->Release();
    writer->Release();
    object.m_pFirstAggregate = nullptr;
}

TEST_F(GameObjectBaseTest, VisibilityAndDisplayFlags)
{
    ObjectCreateStruct record{};
    // The checked cast gives null both when creation fails and when the class is of another kind,
    // so one assertion covers both.
    auto* object = dynamic_cast<CGameObjectBase*>(Server()->CreateObject(Server()->GetClass("CNpc"), &record));
    ASSERT_NE(object, nullptr) << "the game object kinds are built as the base";
    HOBJECT handle = object->GetHandle();
    EXPECT_NE(Flags(handle, 2) & 0x4, 0u) << "initial update";

    // Both bits are switched on first, so that hiding the object has something to clear. The last
    // argument is the mask of bits that may change.
    Common()->SetObjectFlags(handle, 0, 0x1, 0x1);
    Common()->SetObjectFlags(handle, 2, 0x200, 0x200);
    object->SetVisible(false);
    // The mask picks two bits of word 2 that trade places: hidden leaves 0x80000000 set and 0x200
    // clear, visible the reverse. Bit 0x1 of word 0 follows visibility.
    EXPECT_EQ(Flags(handle, 2) & 0x80000200u, 0x80000000u);
    EXPECT_EQ(Flags(handle, 0) & 0x1, 0u);
    object->SetVisible(true);
    EXPECT_EQ(Flags(handle, 2) & 0x80000200u, 0x200u);
    EXPECT_EQ(Flags(handle, 0) & 0x1, 0x1u);

    object->SetDisplayed(false);
    // This bit works the other way round: it is set while the object is not displayed.
    EXPECT_EQ(Flags(handle, 2) & 0x800, 0x800u);
    object->SetDisplayed(true);
    EXPECT_EQ(Flags(handle, 2) & 0x800, 0u);

    EXPECT_EQ(object->SetShadow(true), LT_OK);
    EXPECT_TRUE(object->HasShadow());
    object->SetShadow(false);
    EXPECT_FALSE(object->HasShadow());
}

TEST_F(GameObjectBaseTest, FacingTurnsOnlyForAHorizontalOffset)
{
    ObjectCreateStruct record{};
    HCLASS base = Server()->GetClass("CGameObjectBase");
    auto* self = dynamic_cast<CGameObjectBase*>(Server()->CreateObject(base, &record));
    auto* other = dynamic_cast<CGameObjectBase*>(Server()->CreateObject(base, &record));
    ASSERT_TRUE(self && other);
    // A turn of 60 degrees about the y axis (sine and cosine of 30 degrees). It differs from the
    // identity, so both an unwanted change and the later turn can be seen.
    const LTRotation turned(0.0f, 0.5f, 0.0f, 0.8660254f);
    self->SetRotation(turned);
    // The offset has height but no horizontal part, which gives no direction to face. The call
    // answers 0 and leaves the rotation alone, as it does for null and for the object itself.
    other->SetPosition(LTVector(0.0f, 50.0f, 0.0f));
    EXPECT_EQ(self->FaceObject(other), 0) << "straight above";
    EXPECT_EQ(self->FaceObject(nullptr), 0);
    EXPECT_EQ(self->FaceObject(self), 0);
    LTRotation rotation;
    self->GetRotation(rotation);
    EXPECT_EQ(rotation, turned);

    // The target is 50 up and 10 ahead. Only the horizontal part counts, so the result is the
    // identity without any tilt upwards.
    other->SetPosition(LTVector(0.0f, 50.0f, 10.0f));
    EXPECT_EQ(self->FaceObject(other), 1);
    self->GetRotation(rotation);
    EXPECT_NEAR(rotation.m_Quat[3], 1.0f, 1e-5f) << "looking along +z is the identity";
}

TEST_F(GameObjectBaseTest, GroundProbeFallsBackToThePhysicsDimsAndThePosition)
{
    ObjectCreateStruct record{};
    auto* object =
        dynamic_cast<CGameObjectBase*>(Server()->CreateObject(Server()->GetClass("CGameObjectBase"), &record));
    ASSERT_NE(object, nullptr);
    // Clears what creation printed, so that the first line read below comes from the probe.
    m_Engine.ClearConsoleLines();
    const LTVector position(3.0f, 40.0f, 7.0f);
    LTVector out;
    GetGroundPosition(object, out, position);
    EXPECT_EQ(out, position) << "no ground below";
    const std::vector<std::string> lines = m_Engine.GetConsoleLines();
    ASSERT_FALSE(lines.empty());
    // The animation's dims are asked for first, and this line reports that they were not available
    // before the probe falls back.
    EXPECT_EQ(lines.front(), "GetGroundPosition GetModelAnimUserDims failed!");
}

TEST_F(GameObjectBaseTest, RenderStylesAreAppliedOnlyWhenTheyChange)
{
    ObjectCreateStruct record{};
    auto* object =
        dynamic_cast<CGameObjectBase*>(Server()->CreateObject(Server()->GetClass("CGameObjectBase"), &record));
    ASSERT_NE(object, nullptr);
    // Setting the pair just stores the request; the engine hears of it in ApplyRenderStyles, which
    // sends both styles in one call.
    object->SetRequestedRenderStyles("RS\\SKINMESH.LTB", "RS\\SKINMESH_NOCULLING.LTB");
    m_Engine.ClearObjectCallLog();
    EXPECT_EQ(object->ApplyRenderStyles(), 1);
    EXPECT_EQ(m_Engine.GetObjectCallLog().size(), 1u);
    EXPECT_EQ(object->GetAppliedRenderStyle(0), "RS\\SKINMESH.LTB");
    m_Engine.ClearObjectCallLog();
    // The answer is still 1 with nothing sent, so callers cannot use it to tell whether the styles
    // changed.
    EXPECT_EQ(object->ApplyRenderStyles(), 1);
    EXPECT_TRUE(m_Engine.GetObjectCallLog().empty()) << "an unchanged pair leaves the engine alone";
}

TEST_F(GameObjectBaseTest, LoopedEffectsEndTogetherAndOnlyWhenAsked)
{
    ObjectCreateStruct record{};
    auto* object =
        dynamic_cast<CGameObjectBase*>(Server()->CreateObject(Server()->GetClass("CGameObjectBase"), &record));
    ASSERT_NE(object, nullptr);
    m_Engine.ClearRecordedMessages();
    object->StopLoopedEffects(1);
    EXPECT_TRUE(m_Engine.GetRecordedMessages().empty()) << "an empty list sends nothing";
    object->PlayLoopedEffect("aura", nullptr, 0);
    object->PlayLoopedEffect("glow", nullptr, 0);
    EXPECT_EQ(object->GetLoopedEffects(), (std::vector<std::string>{"aura", "glow"}));
    // Starting the effects may send messages of its own, so the record is emptied to leave just
    // those of the stop.
    m_Engine.ClearRecordedMessages();
    object->StopLoopedEffects(1);
    EXPECT_TRUE(object->GetLoopedEffects().empty());
    // One message goes out for each effect in the list, and the list is empty afterwards.
    EXPECT_EQ(m_Engine.GetRecordedMessages().size(), 2u);
}

TEST_F(GameObjectBaseTest, BattleNoticesReachHandlerAndCaster)
{
    // Declared outside the inner block because the handler still writes to it when the object is
    // destroyed at the block's end.
    std::vector<std::string> log;
    {
        CGameObjectBase object;
        // The object takes over the handler and deletes it in its own destruction, so the test
        // must not delete it.
        object.SetBuffHandler(new FakeBuffHandler(log));
        object.SetSpellCaster(new FakeCaster(log));
        object.OnBuffAdded(11);
        object.OnBuffChanged(12);
        object.OnBuffRemoved(13);
        EXPECT_EQ(object.GetBuffState(), 1);
        object.OnIntonateBegin(IntonateRecord{21, 0});
        object.OnIntonateEnd(IntonateRecord{22, 0});
        object.OnSpellStart(SpellActionRecord{0, 23});
        object.OnSpellCastFailed(1, 0, 24, 3);
        // The caster is still idle after the chant and spell notices: the object forwards them
        // without setting a state itself.
        EXPECT_EQ(object.GetSpellCaster()->GetState(), kCastStateIdle);
    }
    // Buff notices go to the handler and cast notices to the caster, in calling order. There is no
    // "attach" entry, so setting a handler does not call Attach.
    EXPECT_EQ(log, (std::vector<std::string>{"added 11", "refreshed 12", "removed 13", "chant 21", "chant end 22",
                                             "start 23", "failed 2403", "deleted"}));
}

TEST_F(GameObjectBaseTest, WithoutACasterTheReactionsStillShow)
{
    ObjectCreateStruct record{};
    auto* object =
        dynamic_cast<CGameObjectBase*>(Server()->CreateObject(Server()->GetClass("CGameObjectBase"), &record));
    ASSERT_NE(object, nullptr);
    // The state is 0 without a buff handler, against 1 with the fake one.
    EXPECT_EQ(object->GetBuffState(), 0);
    m_Engine.ClearRecordedMessages();
    object->OnSpellStart(SpellActionRecord{});
    object->OnIntonateBegin(IntonateRecord{});
    object->OnDodge(1, 0, 5);
    object->OnNoEffect(1, 0, 5);
    object->OnMiss(1, 0, 5);
    object->OnNoAction(1, 0, 5);
    const std::vector<CRecordedMessage> sent = ToClient();
    // Six calls but four messages: without a caster the spell start and the chant send nothing,
    // while the four reactions reach the client.
    ASSERT_EQ(sent.size(), 4u);
    // Listed in the order of the four reaction calls, since message i is compared with name i.
    const char* names[] = {"1shanbi", "1wuxiao", "1weimingzhong", "1NoneAct"};
    for (size_t i = 0; i < 4; ++i)
        EXPECT_TRUE(Contains(sent[i], names[i])) << names[i];
}

TEST_F(GameObjectBaseTest, ACommonCasterKeepsItsStateUntilItChanges)
{
    TCommonSpellCast caster;
    EXPECT_EQ(caster.GetState(), 2);
    caster.SetState(2);
    EXPECT_EQ(caster.GetState(), 2);
    caster.SetState(5);
    EXPECT_EQ(caster.GetState(), 5);
    EXPECT_EQ(caster.GetCasterData()->m_nDataKind, 1);
    EXPECT_EQ(caster.GetChantKeyName(), nullptr);
    CGameObjectBase object;
    // Without a caster the id is 0; with one it is read from the caster's data, here 31.
    EXPECT_EQ(object.GetCastActionId(), 0u);
    // Allocated with new and not deleted here, because the object takes the caster over.
    auto* owned = new TCommonSpellCast;
    owned->GetCasterData()->m_nCastActionId = 31;
    object.SetSpellCaster(owned);
    EXPECT_EQ(object.GetCastActionId(), 31u);
}
