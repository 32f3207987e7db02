// The buff handlers on the main player of a headless world: the notices the
// owner hears ({113, code} object messages), what the owner then records,
// the effects the client is told to play and end, render styles, scale and
// the form models of the player handlers.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "BuffHandlers.h"
#include "Component.h"
#include "DataRecords.h"
#include "EffectLog.h"
#include "ObjectMgrTestSupport.h"
#include "ServerPlayer.h"

namespace {

// The look bits of the buffs below.
enum : uint32_t {
    // Each look is one bit, so a buff can carry several at once: kStyles | kScale is 0x18.
    kModel = 0x01,
    kSecond = 0x02,
    kStyles = 0x08,
    kScale = 0x10,
    kAnimation = 0x20,
    kEffect = 0x40,
    kForm = 0x80,
};

// Buff templates and their look records; a buff's look record has the
// buff's id + 1000.
class BuffData : public FakeDataTemplate {
public:
    // The pointer leads into a std::map, so it stays valid while other buffs are added, and later
    // edits to the entry show through it.
    const BuffTemplate* GetBuffTemplate(uint32_t id) const override
    {
        auto found = m_Buffs.find(id);
        return found == m_Buffs.end() ? nullptr : &found->second;
    }
    const BuffPresent* GetBuffPresent(uint32_t id) const override
    {
        auto found = m_Presents.find(id);
        return found == m_Presents.end() ? nullptr : &found->second;
    }
    // Adding the same id again wipes the earlier entry, so no old field survives. A modelId of -1
    // stands for a buff without a look record.
    BuffTemplate& AddTemplate(uint32_t id, int32_t modelId, uint32_t effectType = 0)
    {
        BuffTemplate& buff = m_Buffs[id];
        std::memset(&buff, 0, sizeof(buff));
        buff.nBuffId = id;
        buff.iModelId = modelId;
        buff.nEffectType = effectType;
        return buff;
    }
    // Buff 1 gets look record 1001. The scale starts at 100, which is neutral, so a kScale buff
    // changes the size only when a test sets another value. The record is returned so that the
    // caller can fill in the one field it needs.
    BuffPresent& AddBuff(uint32_t id, uint32_t affect, uint32_t effectType = 0)
    {
        AddTemplate(id, int32_t(id + 1000), effectType);
        BuffPresent& present = m_Presents[id + 1000];
        std::memset(&present, 0, sizeof(present));
        present.nId = id + 1000;
        present.nAffectType = affect;
        present.iScale = 100;
        return present;
    }

    std::map<uint32_t, BuffTemplate> m_Buffs;
    std::map<uint32_t, BuffPresent> m_Presents;
};

// The buff spec as the handlers see it: the records it holds per object.
struct FakeBuffSpec {
    std::map<std::pair<uint64_t, uint32_t>, CBuffInfo> buffs;
    // False makes the count hook answer -1, while the find hook goes on working.
    bool present = true;
};
// The hooks below capture nothing and reach their state through this global. SetUp and TearDown
// both reset it, so no buff passes from one test to the next.
FakeBuffSpec g_BuffSpec;

void BindBuffSpec()
{
    BuffSpecHooks hooks;
    hooks.pFindBuff = [](uint64_t id, uint32_t buffId) -> const CBuffInfo* {
        auto found = g_BuffSpec.buffs.find({id, buffId});
        return found == g_BuffSpec.buffs.end() ? nullptr : &found->second;
    };
    // Tells apart -1, no spec at all, from 0, a spec that holds no buff of this type. The form
    // test depends on the difference.
    hooks.pCountBuffEffect = [](uint64_t id, uint32_t type) -> int32_t {
        if (!g_BuffSpec.present)
            return -1;
        int32_t count = 0;
        for (const auto& [key, buff] : g_BuffSpec.buffs)
            if (key.first == id && buff.GetBuffTemplate() && buff.GetBuffTemplate()->nEffectType == type)
                ++count;
        return count;
    };
    SetBuffSpecHooks(hooks);
}

void SetText(char* field, size_t size, const char* text)
{
    // Copies at most size - 1 characters and writes no terminator after a longer text, so it
    // relies on AddBuff having zeroed the field.
    std::strncpy(field, text, size - 1);
}

// A handler whose animation lookup finds nothing.
class NoAnimationBuff : public CNpcBuff {
public:
    // Null even when a kept buff carries the animation bit, which forces the path where the lookup
    // fails.
    const char* GetAnimationOverride() override { return nullptr; }
};

} // namespace

// Runs a buff handler against a real CServerPlayer. Add and Remove change the fake spec and call
// the handler; the handler reads the spec and the tables and sends {113, code} messages to the
// player, which writes back what it now shows. Tests therefore look at three places: the message
// log, the handler's overrides computed from its kept buffs, and its in-effect values recorded by
// the owner.
class BuffHandlersTest : public ObjectMgrTest {
protected:
    static constexpr uint32_t kCharId = 501;

    void SetUp() override
    {
        ObjectMgrTest::SetUp();
        // Set before the player is made, so that lookups during its creation already meet the buff
        // tables.
        g_pDataTemplate = &m_Buffs;
        g_BuffSpec = FakeBuffSpec();
        BindBuffSpec();
        m_pMain = dynamic_cast<CServerPlayer*>(MakeMainPlayer(kCharId));
        ASSERT_NE(m_pMain, nullptr);
        // With 0, effects play as soon as a buff arrives; with 1 they would queue until
        // PlayBuffEffects.
        m_pMain->SetBuffEffectsPending(0);
        m_pMain->SetRequestedRenderStyles("own0", "own1");
        // Must be read before Use replaces the handler the player made for itself. 99 means there
        // was none, as the kinds run from 0 to 4.
        m_nOwnKind = m_pMain->GetBuffHandler() ? m_pMain->GetBuffHandler()->GetHandlerKind() : 99;
        Use(new CNpcBuff());
    }
    void TearDown() override
    {
        g_BuffSpec = FakeBuffSpec();
        SetBuffSpecHooks(BuffSpecHooks());
        // m_Buffs is destroyed before the members of the base fixture, so the global goes back to
        // the base's m_Data rather than being left pointing at it.
        g_pDataTemplate = &m_Data;
        ObjectMgrTest::TearDown();
    }

    // Gives the main player this handler, attached.
    CBaseBuffHandler* Use(CBaseBuffHandler* handler)
    {
        // Setting the handler does not give it an owner; Attach does. One test below skips Attach
        // to get a handler without an owner.
        m_pMain->SetBuffHandler(handler);
        handler->Attach(m_pMain);
        m_pHandler = handler;
        return handler;
    }
    // The spec takes the buff, then the owner hears of it.
    int32_t Add(uint32_t buffId)
    {
        BUFF_ENTRY entry;
        entry.byOperation = 1;
        entry.nBuffId = buffId;
        // Comes before the handler call because OnBuffAdded returns 0 for a buff the spec does not
        // hold. A second Add of the same buff replaces its record instead of storing another.
        g_BuffSpec.buffs.insert_or_assign({uint64_t(kCharId), buffId}, CBuffInfo(entry));
        return m_pHandler->OnBuffAdded(buffId);
    }
    // The owner hears of the removal while the spec still holds the buff.
    int32_t Remove(uint32_t buffId)
    {
        // While the handler runs, the count hook still includes the buff that is leaving, so the
        // last buff of a type is seen as a count of 1, not 0.
        const int32_t result = m_pHandler->OnBuffRemoved(buffId);
        g_BuffSpec.buffs.erase({uint64_t(kCharId), buffId});
        return result;
    }
    // The codes of the {113, code} messages the main player got, oldest first.
    std::vector<uint32_t> Notices() const
    {
        // Other routes, other targets and messages that do not begin with 113 are passed over. The
        // list covers everything since the last Clear, not just the latest step.
        std::vector<uint32_t> codes;
        for (const CRecordedMessage& message : m_Engine.GetRecordedMessages()) {
            if (message.m_Route != EMessageRoute::ToObject || message.m_hTarget != m_pMain->GetHandle())
                continue;
            BitCursor read(message);
            if (read.U() == 113)
                codes.push_back(read.U());
        }
        return codes;
    }
    std::vector<std::string> Effects() const { return EffectLines(m_Engine); }
    std::string On() const { return " on " + Id(m_pMain->GetHandle()); }
    void Clear() { m_Engine.ClearRecordedMessages(); }
    std::pair<std::string, std::string> Styles() const
    {
        return {m_pMain->GetAppliedRenderStyle(0), m_pMain->GetAppliedRenderStyle(1)};
    }

    BuffData m_Buffs;
    CServerPlayer* m_pMain = nullptr;
    CBaseBuffHandler* m_pHandler = nullptr;
    uint32_t m_nOwnKind = 0;
};

TEST_F(BuffHandlersTest, EachHandlerNamesItsKindAndStartsWithNothingInEffect)
{
    struct Case {
        CBaseBuffHandler* handler;
        uint32_t kind;
    };
    const Case cases[] = {{new CBaseBuffHandler(), 0}, {new CPlayerBuff(), 1}, {new CServerPlayerBuff(), 2},
                          {new COtherPlayerBuff(), 3}, {new CNpcBuff(), 4}};
    for (const Case& c : cases) {
        CBaseBuffHandler* handler = Use(c.handler);
        SCOPED_TRACE(c.kind);
        EXPECT_EQ(handler->GetHandlerKind(), c.kind);
        // Nothing has a different form per getter: -1 for the models, null for the animation
        // override, an empty string for the animation in effect and 1.0 for the rate.
        EXPECT_EQ(handler->GetModelOverride(), -1);
        EXPECT_EQ(handler->GetSecondModelOverride(), -1);
        EXPECT_EQ(handler->GetAnimationOverride(), nullptr);
        EXPECT_EQ(handler->GetSecondModelInEffect(), -1);
        EXPECT_EQ(handler->GetModelInEffect(), -1);
        EXPECT_STREQ(handler->GetAnimationInEffect(), "");
        EXPECT_EQ(handler->GetRateBonus(), 1.0f);
        // Buff 7 exists nowhere, yet the refresh call still returns 1.
        EXPECT_EQ(handler->OnBuffRefreshed(7), 1);
        EXPECT_EQ(handler->OnBuffsRefreshed(), 1);
    }
    // The main player made its own at construction.
    EXPECT_EQ(m_nOwnKind, 2u);
}

TEST_F(BuffHandlersTest, BuffsWithoutALookOrAnOwnerChangeNothing)
{
    m_Buffs.AddTemplate(10, -1);           // no look record
    m_Buffs.AddTemplate(11, 4711);         // a look record the tables lack
    m_Buffs.AddBuff(12, kScale).iScale = 150;
    EXPECT_EQ(Add(10), 0);
    EXPECT_EQ(Add(11), 0);
    // Calls the handler directly, because Add would put the buff into the spec first.
    EXPECT_EQ(m_pHandler->OnBuffAdded(12), 0) << "the spec does not hold it";
    EXPECT_TRUE(m_pHandler->GetKeptBuffs().empty());
    EXPECT_EQ(Remove(10), 0);

    // Without an owner neither adds nor removals do anything.
    auto* loose = new CPlayerBuff();
    // No Attach here, so the handler has no owner. m_pHandler is set by hand because Add and
    // Remove go through it.
    m_pMain->SetBuffHandler(loose);
    m_pHandler = loose;
    m_Buffs.AddBuff(300008, kScale);
    Clear();
    EXPECT_EQ(Add(12), 0);
    EXPECT_EQ(Add(300008), 0);
    EXPECT_EQ(Remove(12), 0);
    EXPECT_TRUE(Notices().empty());
    EXPECT_TRUE(loose->GetKeptBuffs().empty());
}

TEST_F(BuffHandlersTest, AReplacementModelHidesSecondModelAndAnimationUntilItEnds)
{
    m_Buffs.AddBuff(1, kSecond).nModelId = 20;
    SetText(m_Buffs.AddBuff(2, kAnimation).szAnimation, 64, "dance");
    SetText(m_Buffs.AddBuff(3, kEffect).szSpecialFx, 64, "aura");
    m_Buffs.AddBuff(4, kModel).nModelId = 30;
    SetText(m_Buffs.AddBuff(5, kEffect).szSpecialFx, 64, "sparks");

    EXPECT_EQ(Add(1), 1);
    EXPECT_EQ(Add(2), 1);
    EXPECT_EQ(Add(3), 1);
    // 5 announces a second model and 8 an animation. The effect buff sends no notice and shows up
    // only in the effect log.
    EXPECT_EQ(Notices(), (std::vector<uint32_t>{5, 8}));
    // The owner recorded what it shows.
    EXPECT_EQ(m_pHandler->GetSecondModelInEffect(), 20);
    EXPECT_STREQ(m_pHandler->GetAnimationInEffect(), "dance");
    EXPECT_EQ(Effects(), (std::vector<std::string>{"play aura" + On() + " 1"}));

    Clear();
    EXPECT_EQ(Add(4), 1);
    // 3 announces the replacement model, then 6 and 9 take back the second model and the
    // animation. Buffs 1 and 2 are still kept; the overrides merely read as -1 and null while the
    // replacement lasts.
    EXPECT_EQ(Notices(), (std::vector<uint32_t>{3, 6, 9}));
    EXPECT_EQ(m_pHandler->GetModelOverride(), 30);
    EXPECT_EQ(m_pHandler->GetSecondModelOverride(), -1);
    EXPECT_EQ(m_pHandler->GetAnimationOverride(), nullptr);
    EXPECT_EQ(m_pHandler->GetSecondModelInEffect(), -1);
    EXPECT_STREQ(m_pHandler->GetAnimationInEffect(), "");
    // An effect that comes under the replacement waits for its end.
    Clear();
    EXPECT_EQ(Add(5), 1);
    EXPECT_TRUE(Effects().empty());

    Clear();
    EXPECT_EQ(Remove(4), 1);
    // 4 ends the replacement before 5 and 8 bring the second model and the animation back.
    EXPECT_EQ(Notices(), (std::vector<uint32_t>{4, 5, 8}));
    EXPECT_EQ(m_pHandler->GetSecondModelInEffect(), 20);
    EXPECT_STREQ(m_pHandler->GetAnimationInEffect(), "dance");
    // The aura plays anew, as the replacement had put it off too, and sparks plays for the first
    // time. They start in the order their buffs came.
    EXPECT_EQ(Effects(), (std::vector<std::string>{"play aura" + On() + " 1", "play sparks" + On() + " 1"}));
    EXPECT_EQ(m_pHandler->GetRunningEffects(), (std::vector<std::string>{"aura", "sparks"}));
}

TEST_F(BuffHandlersTest, AReplacementThatLeavesAnotherInForceSendsModelAgain)
{
    m_Buffs.AddBuff(1, kModel).nModelId = 30;
    m_Buffs.AddBuff(2, kModel).nModelId = 31;
    Add(1);
    Add(2);
    EXPECT_EQ(m_pHandler->GetModelOverride(), 31);
    Clear();
    EXPECT_EQ(Remove(2), 1);
    // The code is 3 and not 4, because buff 1 still replaces the model: the owner is told to apply
    // a replacement again, now 30 instead of 31. Code 4 is for when none is left.
    EXPECT_EQ(Notices(), (std::vector<uint32_t>{3}));
    EXPECT_EQ(m_pHandler->GetModelOverride(), 30);
}

TEST_F(BuffHandlersTest, TwoBuffsWithOneEffectStartItOnceAndStopItWithTheLast)
{
    // The two names differ only in case and count as one effect. It starts under the spelling of
    // the first buff and ends under that of the last, hence "play Aura" and later "end aura".
    SetText(m_Buffs.AddBuff(1, kEffect).szSpecialFx, 64, "Aura");
    SetText(m_Buffs.AddBuff(2, kEffect).szSpecialFx, 64, "aura");
    Add(1);
    Add(2);
    EXPECT_EQ(Effects(), (std::vector<std::string>{"play Aura" + On() + " 1"}));
    Clear();
    Remove(1);
    EXPECT_TRUE(Effects().empty());
    EXPECT_EQ(m_pHandler->GetRunningEffects().size(), 1u);
    Remove(2);
    EXPECT_EQ(Effects(), (std::vector<std::string>{"end aura" + On() + " 0"}));
    EXPECT_TRUE(m_pHandler->GetRunningEffects().empty());

    // Hidden and shown again, nothing comes back.
    Clear();
    // The ended effect must not linger in a list that showing would replay.
    m_pHandler->ShowBuffEffects(false);
    m_pHandler->ShowBuffEffects(true);
    EXPECT_TRUE(Effects().empty());
}

TEST_F(BuffHandlersTest, RenderStylesFollowTheNewestBuffThenTheObjectsOwn)
{
    BuffPresent& first = m_Buffs.AddBuff(1, kStyles);
    SetText(first.szRenderStyle0, 512, "a0");
    SetText(first.szRenderStyle1, 512, "a1");
    // The added scale bit keeps its neutral 100, so this buff shows that styles still apply when
    // they share a record with another look.
    BuffPresent& second = m_Buffs.AddBuff(2, kStyles | kScale);
    SetText(second.szRenderStyle0, 512, "b0");
    SetText(second.szRenderStyle1, 512, "b1");

    Add(1);
    EXPECT_EQ(Styles(), std::make_pair(std::string("a0"), std::string("a1")));
    Add(2);
    EXPECT_EQ(Styles(), std::make_pair(std::string("b0"), std::string("b1")));
    std::string style0;
    std::string style1;
    // The components ask the owner's handler the same.
    EXPECT_TRUE(GetOwnerRenderStyleOverride(m_pMain, style0, style1));
    EXPECT_EQ(style0 + style1, "b0b1");

    Remove(2);
    EXPECT_EQ(Styles(), std::make_pair(std::string("a0"), std::string("a1")));
    Remove(1);
    // With no style buff left, the styles requested in SetUp return, and the override query below
    // reports false.
    EXPECT_EQ(Styles(), std::make_pair(std::string("own0"), std::string("own1")));
    EXPECT_FALSE(GetOwnerRenderStyleOverride(m_pMain, style0, style1));
}

TEST_F(BuffHandlersTest, ScaleBuffsAddTheirPercentagesAndTellTheOwner)
{
    m_Buffs.AddBuff(1, kScale).iScale = 150;
    m_Buffs.AddBuff(2, kScale).iScale = 80;
    m_Buffs.AddBuff(3, kSecond).iScale = 300; // not a scale buff
    Add(1);
    Add(2);
    Add(3);
    // Each buff adds its distance from 100 percent: 1 + 0.50 - 0.20 = 1.3. The factors are not
    // multiplied, which would give 1.2. Buff 3's 300 is ignored, as it lacks the scale bit.
    EXPECT_FLOAT_EQ(m_pHandler->GetRateBonus(), 1.3f);
    EXPECT_FLOAT_EQ(m_pMain->GetScale().x, 1.3f * m_pMain->GetBaseScale());
    Remove(1);
    // Only the 80 percent buff is left: 1 - 0.20 = 0.8.
    EXPECT_FLOAT_EQ(m_pHandler->GetRateBonus(), 0.8f);
    // One 7 for each change of scale, two adds and one removal, with buff 3's second model notice
    // 5 in between.
    EXPECT_EQ(Notices(), (std::vector<uint32_t>{7, 7, 5, 7}));
}

TEST_F(BuffHandlersTest, EffectsBeforeTheEngineObjectWaitForPlayBuffEffects)
{
    // Undoes the 0 from SetUp, so that the effects queue.
    m_pMain->SetBuffEffectsPending(1);
    SetText(m_Buffs.AddBuff(1, kEffect).szSpecialFx, 64, "aura");
    SetText(m_Buffs.AddBuff(2, kEffect).szSpecialFx, 64, "halo");
    Add(1);
    Add(2);
    EXPECT_TRUE(Effects().empty());
    EXPECT_EQ(m_pHandler->GetPendingEffects(), (std::vector<std::string>{"aura", "halo"}));

    // One leaves before the object is there: it never plays.
    Remove(2);
    // The end is sent although halo never played. What matters is that it also leaves the queue,
    // so the later call plays aura alone.
    EXPECT_EQ(Effects(), (std::vector<std::string>{"end halo" + On() + " 0"}));
    Clear();
    // Clears the pending mark and moves the queued names to the running list, which is why a
    // second call has nothing to play.
    m_pMain->PlayBuffEffects();
    EXPECT_EQ(m_pMain->GetBuffEffectsPending(), 0);
    EXPECT_EQ(Effects(), (std::vector<std::string>{"play aura" + On() + " 1"}));
    EXPECT_TRUE(m_pHandler->GetPendingEffects().empty());
    EXPECT_EQ(m_pHandler->GetRunningEffects(), (std::vector<std::string>{"aura"}));
    Clear();
    m_pMain->PlayBuffEffects();
    EXPECT_TRUE(Effects().empty());
}

TEST_F(BuffHandlersTest, HidingOrShowingTwiceChangesNothingTheSecondTime)
{
    SetText(m_Buffs.AddBuff(1, kEffect).szSpecialFx, 64, "aura");
    SetText(m_Buffs.AddBuff(2, kEffect).szSpecialFx, 64, "halo");
    Add(1);
    Add(2);
    struct Step {
        bool visible;
        std::vector<std::string> effects;
    };
    // The player starts visible, so the first step is already a repeat. Hiding ends both effects
    // but keeps them in mind, and showing plays them again in the same order.
    const Step steps[] = {
        {true, {}},
        {false, {"end aura" + On() + " 0", "end halo" + On() + " 0"}},
        {false, {}},
        {true, {"play aura" + On() + " 1", "play halo" + On() + " 1"}},
        {true, {}},
    };
    for (const Step& step : steps) {
        Clear();
        m_pMain->SetVisible(step.visible);
        EXPECT_EQ(Effects(), step.effects) << step.visible;
    }
}

TEST_F(BuffHandlersTest, AnAnimationBuffWithoutAnAnimationStopsBeforeScaleAndStyles)
{
    Use(new NoAnimationBuff());
    SetText(m_Buffs.AddBuff(1, kAnimation | kScale | kStyles).szRenderStyle0, 512, "x0");
    const auto before = Styles();
    // The buff is kept before its looks are applied, and the animation is handled ahead of scale
    // and styles. The failed lookup therefore leaves one kept buff, but no notice 7 and no new
    // style.
    EXPECT_EQ(Add(1), 0);
    EXPECT_TRUE(Notices().empty());
    EXPECT_EQ(Styles(), before);
    EXPECT_EQ(m_pHandler->GetKeptBuffs().size(), 1u);
}

TEST_F(BuffHandlersTest, AnOlderSecondModelOrAnimationTakesOverWhenTheNewestEnds)
{
    m_Buffs.AddBuff(1, kSecond).nModelId = 10;
    m_Buffs.AddBuff(2, kSecond).nModelId = 20;
    SetText(m_Buffs.AddBuff(3, kAnimation).szAnimation, 64, "dance");
    SetText(m_Buffs.AddBuff(4, kAnimation).szAnimation, 64, "spin");
    for (uint32_t buff : {1u, 2u, 3u, 4u})
        Add(buff);
    EXPECT_EQ(m_pHandler->GetSecondModelInEffect(), 20);
    EXPECT_STREQ(m_pHandler->GetAnimationInEffect(), "spin");

    Clear();
    Remove(2);
    Remove(4);
    // Each removal withdraws before it applies: 6 then 5 moves the second model from 20 back to
    // 10, and 9 then 8 moves the animation from "spin" back to "dance".
    EXPECT_EQ(Notices(), (std::vector<uint32_t>{6, 5, 9, 8}));
    EXPECT_EQ(m_pHandler->GetSecondModelInEffect(), 10);
    EXPECT_STREQ(m_pHandler->GetAnimationInEffect(), "dance");

    // An older one leaving changes nothing shown.
    Add(2);
    Clear();
    Remove(1);
    EXPECT_TRUE(Notices().empty());
    Remove(2);
    // No older second model is left, so 6 stands alone with no 5 after it.
    EXPECT_EQ(Notices(), (std::vector<uint32_t>{6}));
    EXPECT_EQ(m_pHandler->GetSecondModelInEffect(), -1);
}

TEST_F(BuffHandlersTest, ABuffIsKeptOnceAndRemovedWithItsFirstCopy)
{
    m_Buffs.AddBuff(1, kModel).nModelId = 30;
    Add(1);
    Add(1);
    EXPECT_EQ(m_pHandler->GetKeptBuffs().size(), 1u);
    Clear();
    Remove(1);
    EXPECT_EQ(m_pHandler->GetModelOverride(), -1);
    // A single removal undoes both adds, and 4 shows that no replacement remained.
    EXPECT_EQ(Notices(), (std::vector<uint32_t>{4}));
}

TEST_F(BuffHandlersTest, TheLookRecordComesFromTheSpecElseFromTheTemplate)
{
    m_Buffs.AddBuff(1, kScale);
    m_Buffs.AddTemplate(2, -1);
    // Comparing addresses proves which record was found, and the address holds because map entries
    // do not move.
    const BuffPresent* own = &m_Buffs.m_Presents[1001];
    // Not held by the spec: the template's record.
    EXPECT_EQ(m_pHandler->FindBuffRecord(kCharId, 0, 1), own);
    EXPECT_EQ(m_pHandler->FindBuffRecord(kCharId, 0, 2), nullptr);
    EXPECT_EQ(m_pHandler->FindBuffRecord(kCharId, 0, 3), nullptr);
    // Held: the spec record's, even where the tables changed since.
    Add(1);
    // Cuts the template off from its look record. From here only the spec's own record can lead to
    // it, so the next two lookups differ only in the object they name.
    m_Buffs.m_Buffs[1].iModelId = -1;
    EXPECT_EQ(m_pHandler->FindBuffRecord(kCharId, 0, 1), own);
    EXPECT_EQ(m_pHandler->FindBuffRecord(kCharId, 1, 1), nullptr) << "another object";
    // A removal of a buff never kept still sends what its record implies.
    m_Buffs.AddBuff(4, kScale);
    Clear();
    // The spec does not hold buff 4 and the handler never kept it. Its look comes through the
    // template, and its scale bit alone is enough for notice 7.
    EXPECT_EQ(Remove(4), 1);
    EXPECT_EQ(Notices(), (std::vector<uint32_t>{7}));
}

// --- the player handlers -----------------------------------------------------------

TEST_F(BuffHandlersTest, TheTalismanBuffLightsAndDimsThePlayersTalisman)
{
    Use(new CServerPlayerBuff());
    m_Buffs.AddTemplate(300008, -1);
    // The return value speaks only of the look. The notices, 1 for the add and 2 for the removal,
    // depend on the buff's id, so they are sent even though the result is 0.
    EXPECT_EQ(Add(300008), 0) << "no look of its own";
    EXPECT_EQ(Remove(300008), 0);
    EXPECT_EQ(Notices(), (std::vector<uint32_t>{1, 2}));
    // The NPCs' handler knows no talisman.
    Use(new CNpcBuff());
    Clear();
    Add(300008);
    Remove(300008);
    EXPECT_TRUE(Notices().empty());
}

TEST_F(BuffHandlersTest, FormModelsComeAndGoUnlessABuffHoldsThemOff)
{
    Use(new COtherPlayerBuff());
    m_Buffs.AddBuff(1, kForm).nModelId = 77;
    // Effect type 202 is what holds a form off. The scale bit only gives these buffs a look
    // record, and it accounts for the 7 in the steps below.
    m_Buffs.AddBuff(2, kScale, 202);
    m_Buffs.AddBuff(3, kScale, 202);

    EXPECT_EQ(Add(1), 1);
    EXPECT_EQ(m_pHandler->GetModelInEffect(), 77);
    EXPECT_EQ(Notices(), (std::vector<uint32_t>{10}));

    struct Step {
        bool add;
        uint32_t buff;
        std::vector<uint32_t> notices;
    };
    // 10 applies the form and 11 takes it off. When buff 2 leaves, the spec still counts two buffs
    // of type 202, so the form stays off. When buff 3 leaves, the count is 1, the leaving buff
    // itself, and 10 brings the form back.
    const Step steps[] = {
        {true, 2, {11, 7}},   // held off
        {true, 3, {11, 7}},
        {false, 2, {7}},      // another still holds it off
        {false, 3, {10, 7}},  // the last one: the form comes back
        {false, 1, {11}},
    };
    for (const Step& step : steps) {
        Clear();
        step.add ? Add(step.buff) : Remove(step.buff);
        EXPECT_EQ(Notices(), step.notices) << step.add << " " << step.buff;
    }
    EXPECT_EQ(m_pHandler->GetModelInEffect(), -1);

    // A form that comes while a buff holds it off is kept but not applied;
    // without a buff spec nothing is applied either.
    Add(2);
    Clear();
    Add(1);
    // The form is recorded as in effect even while it is held off, so this value does not tell
    // whether the owner was told to show it. The missing notice 10 does.
    EXPECT_EQ(m_pHandler->GetModelInEffect(), 77);
    EXPECT_TRUE(Notices().empty());
    Remove(2);
    Remove(1);
    // The count hook now answers -1. No buff of type 202 is present either, so a negative count
    // must block the form just as a positive one does.
    g_BuffSpec.present = false;
    Clear();
    Add(1);
    EXPECT_TRUE(Notices().empty());
    EXPECT_EQ(m_pHandler->GetModelInEffect(), 77);
}

TEST_F(BuffHandlersTest, TextFieldsWithoutATerminatorAreReadToTheirEnd)
{
    BuffPresent& full = m_Buffs.AddBuff(1, kAnimation | kEffect | kStyles);
    // memset fills each field to its last byte. SetText would not do here, since it leaves the
    // final zero in place.
    std::memset(full.szRenderStyle0, 'r', sizeof(full.szRenderStyle0));
    std::memset(full.szRenderStyle1, 's', sizeof(full.szRenderStyle1));
    std::memset(full.szAnimation, 'a', sizeof(full.szAnimation));
    std::memset(full.szSpecialFx, 'e', sizeof(full.szSpecialFx));
    EXPECT_EQ(Add(1), 1);
    EXPECT_EQ(std::string(m_pHandler->GetAnimationOverride()), std::string(64, 'a'));
    // The name is cut at the field's 64 bytes. The removal below has to read it with the same
    // limit, or it would not match the running effect.
    EXPECT_EQ(m_pHandler->GetRunningEffects(), std::vector<std::string>{std::string(64, 'e')});
    std::string style0;
    std::string style1;
    ASSERT_TRUE(m_pHandler->GetRenderStyleOverride(style0, style1));
    EXPECT_EQ(style0, std::string(512, 'r'));
    EXPECT_EQ(style1, std::string(512, 's'));
    EXPECT_EQ(Remove(1), 1);
    EXPECT_TRUE(m_pHandler->GetRunningEffects().empty());
}
