// Model string keys: the factory's handlers for players, NPCs and active
// models, the projectiles a fire key launches, and the model sounds.
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "AnimationKeyFactory.h"
#include "CharData.h"
#include "EffectLog.h"
#include "GameStatusManage.h"
#include "KeyTestData.h"
#include "ModelSoundPlayer.h"
#include "NewSpellCast.h"
#include "Player.h"
#include "ServerObjectMgr.h"
#include "TrackObjects.h"
#include "WeskGameSoundMgr.h"
#include "iltclient.h"
#include "iltmodel.h"

namespace {

// Tests pick a section by its number, through the action id or the spell id. FlyTrack 3 plays the
// hit effect directly on the target, 2 launches projectiles, and 7 does nothing on a fire key. The
// behaviour type decides how a player's effect name is formed.
const char kSkills[] =
    "[Skill1]\n" // a hit without projectiles; its effects follow the animation's number
    "FlyTrack = 3\nBehaveType = 2\nPrepareFireFX = \"prep\"\nProjectileHitFX = \"hit\"\n"
    "[Skill2]\n" // three bolts; effects by the weapon hand
    "FlyTrack = 2\nBehaveType = 1\nProjIgnoreBehave = 0\nProjectionBindFX = \"bolt\"\nProjectileHitFX = \"burst\"\n"
    "ProjectitlesPositionOffset = <0.0, 10.0, 0.0>\nProjectileSpeed = 100.0f\nProjectileCount = 3\n"
    "ProjectileMaxAngleOnHorizontal = 30.0f\nProjectileMinAngleOnHorizontal = -30.0f\nProjectileRange = 500.0f\n"
    "[Skill3]\n" // a behaviour that plays nothing
    "FlyTrack = 0\nBehaveType = 4\nPrepareFireFX = \"never\"\nProjectileHitFX = \"never\"\n"
    "[Skill4]\n" // a kind without an effect
    "FlyTrack = 7\nProjectileHitFX = \"unused\"\n";

// The main player made in SetUp has this id, so keys that look up their target find a real object.
constexpr uint32_t kTargetId = 501;

struct TestNpc : CGameObjectBase {
    // Every test NPC starts with a spell caster, because SetCast writes into that caster's data.
    explicit TestNpc(uint32_t kind) : m_nKind(kind) { SetSpellCaster(new TCommonSpellCast()); }
    // The kind is the test's choice, which lets one type stand for NPCs, GUI NPCs and active
    // models when the handlers check it.
    uint32_t GetObjectKind() override { return m_nKind; }
    void SetCast(uint32_t actionId, uint64_t target)
    {
        // The action id selects the [SkillN] section; the target id is looked up when a fire key
        // arrives.
        GetSpellCaster()->GetCasterData()->m_nCastActionId = actionId;
        GetSpellCaster()->GetCasterData()->m_nCurrentTarget = target;
    }
    uint32_t m_nKind;
};

// Replaces the player's cast queries with plain fields, so a test can describe a cast without
// performing one.
struct TestPlayer : CPlayer {
    const char* GetCastName() override { return m_CastName; }
    uint32_t GetCastSpellId() override { return m_nSpell; }
    uint32_t GetCastSpellTemplateId() override { return m_nTemplate; }
    uint64_t GetCastEffectTargetId() override { return m_nTarget; }
    int32_t GetWeaponHand() override { return m_nHand; }
    // The name of the cast animation. Whether the key's tracker is playing it decides between the
    // caster's action id and m_nSpell.
    const char* m_CastName = "cast2";
    uint32_t m_nSpell = 0;
    uint32_t m_nTemplate = 0;
    uint64_t m_nTarget = kTargetId;
    // Selects the part of the effect name that stands for the weapon: 3 gives "2h", 0 gives
    // "unarm".
    int32_t m_nHand = 3;
};

class StringKeyTest : public WorldTest {
protected:
    void SetUp() override
    {
        WorldTest::SetUp();
        g_pDataTemplate = &m_Tables;
        // Both settings files must exist before the Init call that reads them.
        m_Folder.Write("Game/Attributes/Skills.txt", kSkills);
        ASSERT_TRUE(m_Skills.Init("Attributes//Skills.txt"));
        m_Folder.Write("Game/Attributes/ServerSnd.txt", "[Server]\nUnused = 1\n");
        ASSERT_TRUE(m_Sounds.Init("Attributes//ServerSnd.txt"));
        m_pMgr = std::make_unique<CServerObjectMgr>();
        CHAR_DATA record{};
        // Word 0 of the record is the character id, and it has to agree with the id passed to
        // CreateMainPlayer.
        record.SetWordAt(0, kTargetId);
        m_pTarget = m_pMgr->CreateMainPlayer(kTargetId, record);
        ASSERT_NE(m_pTarget, nullptr);

        CModelDesc model;
        // The names matter to the player's handler: "cast2" ends in a number that goes into effect
        // names, "wound1h" is a hit, and "stand" and "attack" have no number.
        model.m_Animations = {{"stand", 1000}, {"cast2", 1000}, {"wound1h", 500}, {"attack", 800}};
        m_Engine.RegisterModel("Models\\hero.ltb", model);
        m_Npc.m_hObject = MakeModelObject("npc");
        m_Player.m_hObject = MakeModelObject("hero");
        // Drops what creating the objects has sent, so tests see only the effects of their own
        // keys.
        m_Engine.ClearRecordedMessages();
    }
    void TearDown() override
    {
        // The manager goes first, while the engine that holds its objects is still there.
        m_pMgr.reset();
        m_Engine.ReleaseObjectClasses();
        WorldTest::TearDown();
    }
    // Creates a bare engine object and gives it the model file, through which it gets the
    // animations registered above.
    HOBJECT MakeModelObject(const char* name)
    {
        HOBJECT object = m_Engine.CreateTestObject(name);
        ObjectCreateStruct files{};
        std::strcpy(files.m_Filename, "Models\\hero.ltb");
        Common()->SetObjectFilenames(object, &files);
        return object;
    }
    // The index is looked up by name on the object itself, so the object must already have its
    // model file.
    void PlayAnimation(HOBJECT object, const char* name, ANIMTRACKERID tracker = MAIN_TRACKER)
    {
        ASSERT_EQ(m_Engine.GetModel()->SetCurrentAnimation(object, tracker, Server()->GetAnimationIndex(object, name)),
                  LT_OK);
    }
    // The word list is taken by value and stays alive for the whole call, as the key data only
    // points at it. An empty list arrives with a count of 0.
    int32_t Key(uint32_t handlerType, CGameObjectBase* object, std::vector<const char*> words,
                int32_t tracker = MAIN_TRACKER)
    {
        ModelStringKeyData data{words.data(), int32_t(words.size())};
        return HandleModelStringKey(CAnimationKeyFactory::GetInstance().Get(handlerType), object, &data, tracker);
    }
    // Returns every sound since the start of the test, as clearing the recorded messages does not
    // clear the sounds. Tests therefore compare growing lists or counts.
    std::vector<std::string> Sounds() const
    {
        std::vector<std::string> played;
        for (const CRecordedSound& sound : m_Engine.GetRecordedSounds())
            played.emplace_back(sound.m_Info.m_szSoundName);
        return played;
    }
    std::string Target() const { return Id(m_pTarget->GetHandle()); }

    KeyTestData m_Tables;
    CSkillButeMgr m_Skills;
    CServerSoundMgr m_Sounds;
    std::unique_ptr<CServerObjectMgr> m_pMgr;
    CGameObjectBase* m_pTarget = nullptr;
    TestNpc m_Npc{kObjectKindNpc};
    TestPlayer m_Player;
};

} // namespace

TEST(AnimationKeyFactory, HandsOutOneHandlerPerObjectFamily)
{
    CAnimationKeyFactory& factory = CAnimationKeyFactory::GetInstance();
    EXPECT_EQ(&factory, &CAnimationKeyFactory::GetInstance());
    EXPECT_NE(dynamic_cast<CPlayerAnimationKey*>(factory.Get(1)), nullptr);
    EXPECT_NE(dynamic_cast<CNpcAnimationKey*>(factory.Get(2)), nullptr);
    EXPECT_NE(dynamic_cast<CActiveModelAnimationKey*>(factory.Get(3)), nullptr);
    // A handler reports the same number it is fetched by, so the two numberings must be changed
    // together.
    for (uint32_t type : {1u, 2u, 3u})
        EXPECT_EQ(factory.Get(type)->GetType(), type);
    // Numbers outside 1 to 3 give null instead of a default handler.
    EXPECT_EQ(factory.Get(0), nullptr);
    EXPECT_EQ(factory.Get(4), nullptr);
}

TEST_F(StringKeyTest, NpcKeysByTheirFirstWord)
{
    // Of the three entries only 12 is positive. Zero and negative ones count as empty, so the
    // choice of sound is certain here.
    m_Tables.AddModelSound(4, {0, -3, 12}, 50, 900, 0x1FF);
    m_Tables.AddSoundFile(12, "Snd\\roar.wav");
    // Action 1 selects the first skill section, whose effects are "prep" and "hit".
    m_Npc.SetCast(1, kTargetId);
    const std::string npc = Id(m_Npc.GetHandle());
    // Words match without regard to case. The result is 0 when there is no word at all or a needed
    // second word is missing. An unknown word and an empty effect name still give 1 but play
    // nothing. The fire key plays on the target, the others on the NPC itself.
    const struct {
        std::vector<const char*> words;
        int32_t result;
        std::vector<std::string> effects;
        std::vector<std::string> sounds;
    } cases[] = {
        {{"SND", "4"}, 1, {}, {"Snd\\roar.wav"}},
        {{"snd"}, 0, {}, {}},
        {{"Preparation"}, 1, {"play prep on " + npc + " 0"}, {}},
        {{"continuestart", "x"}, 1, {"play prep on " + npc + " 0"}, {}},
        {{"fire"}, 1, {"play hit on " + Target() + " 0"}, {}},
        {{"play_specialfx_key"}, 0, {}, {}},
        {{"play_specialfx_key", "glow"}, 1, {"play glow on " + npc + " 0"}, {}},
        {{"play_specialfx_key", ""}, 1, {}, {}},
        {{"standbyend"}, 1, {}, {}},
        {{"prep"}, 1, {}, {}},
        {{}, 0, {}, {}},
    };
    size_t soundsBefore = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.words.empty() ? "(none)" : c.words[0]);
        m_Engine.ClearRecordedMessages();
        EXPECT_EQ(Key(IAnimationKey::kNpc, &m_Npc, c.words), c.result);
        EXPECT_EQ(EffectLines(m_Engine), c.effects);
        std::vector<std::string> sounds = Sounds();
        // Cuts off the sounds of earlier rows. The first row leaves one sound, so from then on one
        // is skipped and the remaining rows must add none.
        sounds.erase(sounds.begin(), sounds.begin() + long(soundsBefore));
        soundsBefore += sounds.size();
        EXPECT_EQ(sounds, c.sounds);
    }
    const auto recorded = m_Engine.GetRecordedSounds();
    ASSERT_FALSE(recorded.empty());
    const PlaySoundInfo& played = recorded.at(0).m_Info;
    EXPECT_EQ(played.m_hObject, m_Npc.GetHandle());
    EXPECT_EQ(played.m_fOuterRadius, 900.0f);
    EXPECT_EQ(played.m_fInnerRadius, 50.0f);
    // 0x1FF is 511 and does not fit in a byte; masking it with 0xFF leaves 255.
    EXPECT_EQ(played.m_nVolume, 0xFF) << "the low 8 bits of the volume";
}

TEST_F(StringKeyTest, GuiNpcsTakeNpcKeysOtherKindsAreRefused)
{
    // A GUI NPC is a kind of its own, but the NPC handler accepts it as well.
    TestNpc gui(kObjectKindGuiNpc);
    gui.m_hObject = m_Npc.GetHandle();
    EXPECT_EQ(Key(IAnimationKey::kNpc, &gui, {"play_specialfx_key", "glow"}), 1);
    TestNpc model(kObjectKindActiveModel);
    model.m_hObject = m_Npc.GetHandle();
    // The accepted key has just played an effect, which must not count against the refused ones
    // below.
    m_Engine.ClearRecordedMessages();
    EXPECT_EQ(Key(IAnimationKey::kNpc, &model, {"play_specialfx_key", "glow"}), 0);
    // A handler checks the object's kind before it looks at the words, so even a valid sound key
    // is refused for the wrong family.
    EXPECT_EQ(Key(IAnimationKey::kPlayer, &m_Npc, {"snd", "4"}), 0);
    // A missing object is refused as well, with result 0.
    EXPECT_EQ(Key(IAnimationKey::kNpc, nullptr, {"fire"}), 0);
    EXPECT_TRUE(EffectLines(m_Engine).empty());
}

TEST_F(StringKeyTest, ActiveModelsOnlyPlayNamedEffects)
{
    TestNpc model(kObjectKindActiveModel);
    model.m_hObject = m_Npc.GetHandle();
    const std::string id = Id(model.GetHandle());
    EXPECT_EQ(Key(IAnimationKey::kActiveModel, &model, {"PLAY_SPECIALFX_KEY", "spark"}), 1);
    EXPECT_EQ(Key(IAnimationKey::kActiveModel, &model, {"play_specialfx_key"}), 0);
    // Here an unhandled word gives 0, unlike with NPCs, where "standbyend" or "prep" give 1.
    EXPECT_EQ(Key(IAnimationKey::kActiveModel, &model, {"fire"}), 0);
    // The check works in both directions: an NPC gets nothing from the active model's handler.
    EXPECT_EQ(Key(IAnimationKey::kActiveModel, &m_Npc, {"play_specialfx_key", "spark"}), 0);
    EXPECT_EQ(EffectLines(m_Engine), (std::vector<std::string>{"play spark on " + id + " 0"}));
}

TEST_F(StringKeyTest, MalformedWordListsAreCutOrRefused)
{
    m_Tables.AddModelSound(4, {12});
    m_Tables.AddSoundFile(12, "Snd\\roar.wav");
    // More than 64 words: the first 64 are read.
    std::vector<const char*> many(70, "x");
    many[0] = "snd";
    many[1] = "4";
    EXPECT_EQ(Key(IAnimationKey::kNpc, &m_Npc, many), 1);
    EXPECT_EQ(Sounds(), (std::vector<std::string>{"Snd\\roar.wav"}));

    IAnimationKey* npc = CAnimationKeyFactory::GetInstance().Get(IAnimationKey::kNpc);
    // The count claims five words but there is no list to read them from.
    const ModelStringKeyData noList{nullptr, 5};
    const char* words[] = {"snd", "4"};
    // A negative count is treated as having no words, even though the list itself is good.
    const ModelStringKeyData negative{words, -2};
    EXPECT_EQ(HandleModelStringKey(npc, &m_Npc, &noList, 0), 0);
    EXPECT_EQ(HandleModelStringKey(npc, &m_Npc, &negative, 0), 0);
    EXPECT_EQ(HandleModelStringKey(npc, &m_Npc, nullptr, 0), 0);
    // Get returns null for an unknown type, so a null handler has to be accepted here and answered
    // with 0.
    EXPECT_EQ(HandleModelStringKey(nullptr, &m_Npc, &negative, 0), 0);
    // A null word is the empty word; sound ids out of range find no record.
    const char* holes[] = {"snd", nullptr};
    const ModelStringKeyData hole{holes, 2};
    EXPECT_EQ(HandleModelStringKey(npc, &m_Npc, &hole, 0), 1);
    // Twenty nines are too large for a 64-bit number. The key counts as handled, yet no record is
    // found and nothing sounds.
    EXPECT_EQ(Key(IAnimationKey::kNpc, &m_Npc, {"snd", "99999999999999999999"}), 1);
    // The one sound is still that of the first key in this test.
    EXPECT_EQ(Sounds().size(), 1u);
}

TEST_F(StringKeyTest, TheStringKeySndSwitchMutesNpcsOnly)
{
    m_Tables.AddModelSound(4, {12});
    m_Tables.AddSoundFile(12, "Snd\\roar.wav");
    ASSERT_EQ(m_Engine.GetClient()->SetConsoleVariable("StringKeySnd", "0"), LT_OK);
    // A muted key still reports 1, so the caller cannot tell silence from a played sound by the
    // result.
    EXPECT_EQ(Key(IAnimationKey::kNpc, &m_Npc, {"snd", "4"}), 1);
    EXPECT_TRUE(Sounds().empty());
    // The player's handler does not ask the switch, so the same key is heard while NPCs are
    // silent.
    EXPECT_EQ(Key(IAnimationKey::kPlayer, &m_Player, {"snd", "4"}), 1);
    EXPECT_EQ(Sounds().size(), 1u);
    ASSERT_EQ(m_Engine.GetClient()->SetConsoleVariable("StringKeySnd", "1"), LT_OK);
    EXPECT_EQ(Key(IAnimationKey::kNpc, &m_Npc, {"snd", "4"}), 1);
    EXPECT_EQ(Sounds().size(), 2u);
}

TEST_F(StringKeyTest, ModelSoundsNeedAFilledEntryAndAFile)
{
    ModelSoundPlayer& player = ModelSoundPlayer::GetInstance();
    // All ten entries are filled with zero or negative ids, so there is nothing to choose from.
    m_Tables.AddModelSound(1, {0, 0, 0, 0, 0, -1, -2, 0, 0, 0});
    // Entry 7 names a sound that has no file record, and entry 8 below has a record with an empty
    // file name. Both make Play return false.
    m_Tables.AddModelSound(2, {7});
    m_Tables.AddModelSound(3, {8});
    m_Tables.AddSoundFile(8, "");
    // The filled entries sit between empty ones. Twenty plays must all succeed with one of the two
    // files, whichever is picked, so an empty slot must never be chosen.
    m_Tables.AddModelSound(5, {0, 9, 0, 10});
    m_Tables.AddSoundFile(9, "Snd\\a.wav");
    m_Tables.AddSoundFile(10, "Snd\\b.wav");
    EXPECT_FALSE(player.Play(m_Npc.GetHandle(), 1)) << "ten empty entries";
    EXPECT_FALSE(player.Play(m_Npc.GetHandle(), 2)) << "no sound template";
    EXPECT_FALSE(player.Play(m_Npc.GetHandle(), 3)) << "no file";
    EXPECT_FALSE(player.Play(m_Npc.GetHandle(), 6)) << "no record";
    EXPECT_TRUE(Sounds().empty());
    for (int i = 0; i < 20; ++i)
        EXPECT_TRUE(player.Play(m_Npc.GetHandle(), 5));
    for (const std::string& file : Sounds())
        EXPECT_TRUE(file == "Snd\\a.wav" || file == "Snd\\b.wav") << file;
}

TEST_F(StringKeyTest, ThreeProjectilesSpreadAndOnlyTheFirstCarriesTheHitEffect)
{
    // Action 2 selects the skill with three projectiles.
    m_Npc.SetCast(2, kTargetId);
    const LTVector from(100, 0, 0);
    Server()->SetObjectPos(m_Npc.GetHandle(), &from);
    EXPECT_EQ(Key(IAnimationKey::kNpc, &m_Npc, {"fire"}), 1);

    std::vector<KyvLinearMotion*> bolts;
    // The projectiles are not returned by the key, so they are found by walking all engine objects
    // and keeping those of the projectile type.
    for (HOBJECT object = Server()->GetNextObject(nullptr); object; object = Server()->GetNextObject(object))
        if (auto* bolt = dynamic_cast<KyvLinearMotion*>(m_Engine.GetServerObject(object)))
            bolts.push_back(bolt);
    ASSERT_EQ(bolts.size(), 3u);
    // Sorting by sideways speed gives the order from the smallest angle to the largest without
    // relying on the order in which the engine lists them.
    std::sort(bolts.begin(), bolts.end(),
              [](KyvLinearMotion* a, KyvLinearMotion* b) { return a->GetVelocity().x < b->GetVelocity().x; });
    // Three projectiles from -30 to 30 degrees lie 30 degrees apart: -30, 0 and 30. At speed 100
    // the outer two move 50 sideways and about 86.6 ahead, the middle one 100 straight ahead.
    const float side = 100.0f * std::sin(30.0f * 3.14159265f / 180.0f);
    const float ahead = 100.0f * std::cos(30.0f * 3.14159265f / 180.0f);
    const float xs[] = {-side, 0.0f, side};
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(bolts[i]->GetVelocity().x, xs[i], 1e-3f);
        EXPECT_NEAR(bolts[i]->GetVelocity().z, i == 1 ? 100.0f : ahead, 1e-3f);
        EXPECT_STREQ(bolts[i]->GetStartFx(), "bolt");
        LTVector position;
        Server()->GetObjectPos(bolts[i]->m_hObject, &position);
        // The NPC's position (100, 0, 0) plus the skill's offset (0, 10, 0).
        EXPECT_EQ(position, LTVector(100, 10, 0)) << "the offset is added unrotated";
    }
    EXPECT_STREQ(bolts[0]->GetSecondFx(), "burst") << "the first, from the minimum angle";
    EXPECT_STREQ(bolts[1]->GetSecondFx(), "");
    EXPECT_STREQ(bolts[2]->GetSecondFx(), "");
    const std::vector<std::string> effects = EffectLines(m_Engine);
    // The target gets the hit effect once for the whole volley, not once for each projectile.
    EXPECT_EQ(std::count(effects.begin(), effects.end(), "play burst on " + Target() + " 0"), 1);
}

TEST_F(StringKeyTest, AnNpcFiresNothingWithoutTargetSpellOrEffectKind)
{
    const struct {
        uint32_t action;
        uint64_t target;
    } cases[] = {{1, 0}, {1, 999}, {0, kTargetId}, {4, kTargetId}};
    for (const auto& c : cases) {
        m_Npc.SetCast(c.action, c.target);
        EXPECT_EQ(Key(IAnimationKey::kNpc, &m_Npc, {"fire"}), 1);
        EXPECT_TRUE(EffectLines(m_Engine).empty()) << c.action << " " << c.target;
    }
}

TEST_F(StringKeyTest, APlayerPreparationDuringAHitPlaysNothing)
{
    // There is no section for spell 7, so an effect can only come from the action id set below.
    m_Player.m_nSpell = 7;
    m_Player.SetSpellCaster(new TCommonSpellCast());
    m_Player.GetSpellCaster()->GetCasterData()->m_nCastActionId = 1;
    PlayAnimation(m_Player.GetHandle(), "wound1h");
    // While a hit animation plays, the preparation key is refused with 0, not merely left without
    // an effect.
    EXPECT_EQ(Key(IAnimationKey::kPlayer, &m_Player, {"preparation"}), 0);
    EXPECT_TRUE(EffectLines(m_Engine).empty());

    // The key's tracker plays the cast animation: the action id, and the
    // effect takes the animation's number in the weapon hand's pattern.
    PlayAnimation(m_Player.GetHandle(), "cast2");
    EXPECT_EQ(Key(IAnimationKey::kPlayer, &m_Player, {"preparation"}), 1);
    // The name is put together from "prep" of action 1, "2h" for weapon hand 3 and the 2 at the
    // end of "cast2".
    EXPECT_EQ(EffectLines(m_Engine), (std::vector<std::string>{"play prep2h2 on " + Id(m_Player.GetHandle()) + " 0"}));
}

TEST_F(StringKeyTest, APlayerEffectNameFollowsTheSpellsBehaviour)
{
    const std::string hero = Id(m_Player.GetHandle());
    m_Player.SetSpellCaster(new TCommonSpellCast());
    const struct {
        const char* animation;
        uint32_t actionId;
        int32_t hand;
        std::vector<std::string> effects;
    } cases[] = {
        {"cast2", 1, 3, {"play prep2h2 on " + hero + " 0"}},   // number of the animation
        {"cast2", 1, 0, {"play prepunarm2 on " + hero + " 0"}},
        {"attack", 1, 4, {}},                                  // not the cast animation: spell id 0
        {"cast2", 3, 3, {}},                                   // behaviour 4 plays nothing
        {"stand", 1, 1, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.animation);
        m_Engine.ClearRecordedMessages();
        // With spell id 0 an effect can only come from the action id, and that one counts only
        // while the cast animation plays. This is why "attack" and "stand" play nothing.
        m_Player.m_nSpell = 0;
        m_Player.m_nHand = c.hand;
        m_Player.GetSpellCaster()->GetCasterData()->m_nCastActionId = c.actionId;
        PlayAnimation(m_Player.GetHandle(), c.animation);
        EXPECT_EQ(Key(IAnimationKey::kPlayer, &m_Player, {"preparation"}), 1);
        EXPECT_EQ(EffectLines(m_Engine), c.effects);
    }
    // Without the cast animation the caster's spell id decides; an
    // animation name without a number keeps the name.
    m_Engine.ClearRecordedMessages();
    // Now "stand" is playing, so spell id 1 selects the skill. The animation has no number, so
    // neither a number nor the weapon part is added to "prep".
    m_Player.m_nSpell = 1;
    PlayAnimation(m_Player.GetHandle(), "stand");
    EXPECT_EQ(Key(IAnimationKey::kPlayer, &m_Player, {"preparation"}), 1);
    EXPECT_EQ(EffectLines(m_Engine), (std::vector<std::string>{"play prep on " + hero + " 0"}));
}

TEST_F(StringKeyTest, APlayersNamedEffectTakesItsValueAndKeepWords)
{
    const std::string hero = Id(m_Player.GetHandle());
    // The third word is the value: anything but zero counts as 1, so "5" gives 1. A fourth word of
    // "0" adds 2, while a missing or other fourth word adds nothing. "5" with "0" thus gives 1 + 2
    // = 3.
    const struct {
        std::vector<const char*> words;
        int32_t result;
        std::vector<std::string> effects;
    } cases[] = {
        {{"play_specialfx_key"}, 0, {}},
        {{"play_specialfx_key", "aura"}, 1, {"play aura on " + hero + " 0"}},
        {{"play_specialfx_key", "aura", "1"}, 1, {"play aura on " + hero + " 1"}},
        {{"play_specialfx_key", "aura", "0", "0"}, 1, {"play aura on " + hero + " 2"}},
        {{"play_specialfx_key", "aura", "5", "0"}, 1, {"play aura on " + hero + " 3"}},
        {{"play_specialfx_key", "aura", "0", "7"}, 1, {"play aura on " + hero + " 0"}},
        {{"play_specialfx_key", ""}, 1, {}},
        {{"emoteend"}, 1, {}},
    };
    for (const auto& c : cases) {
        m_Engine.ClearRecordedMessages();
        EXPECT_EQ(Key(IAnimationKey::kPlayer, &m_Player, c.words), c.result) << c.words.size();
        EXPECT_EQ(EffectLines(m_Engine), c.effects) << c.words.size();
    }
    // The five rows that played "aura" each leave an entry, even though the name is the same. The
    // empty name and the missing one leave none.
    EXPECT_EQ(m_Player.GetLoopedEffects().size(), 5u) << "looped effects are kept to be ended";
}

// The engine's key message reaches the player's handler; an empty first
// word is not handed on.
TEST_F(StringKeyTest, APlayerHandsItsModelKeysToThePlayerHandler)
{
    const std::string hero = Id(m_Player.GetHandle());
    const char* named[] = {"play_specialfx_key", "aura"};
    const char* empty[] = {"", "aura"};
    // A usable key, one with an empty first word, and one whose count is 0 although its list has
    // words. Only the first may play something.
    const ModelStringKeyData keys[] = {{named, 2}, {empty, 2}, {named, 0}};
    m_Engine.ClearRecordedMessages();
    for (const ModelStringKeyData& key : keys)
        EXPECT_EQ(m_Player.OnModelStringKey(const_cast<ModelStringKeyData*>(&key), 0), 1u);
    // The engine gets 1 back in each case, so the result says nothing about whether an effect was
    // played.
    EXPECT_EQ(m_Player.OnModelStringKey(nullptr, 0), 1u);
    EXPECT_EQ(EffectLines(m_Engine), std::vector<std::string>{"play aura on " + hero + " 0"});
}

TEST_F(StringKeyTest, APlayersHitEffectNeedsItsSpellTemplateUnlessOffline)
{
    m_Player.SetSpellCaster(new TCommonSpellCast());
    // "stand" is not the cast animation, so the skill comes from this spell id. The template id is
    // looked up separately and only decides whether the hit effect may play.
    m_Player.m_nSpell = 1;
    m_Player.m_nTemplate = 40;
    PlayAnimation(m_Player.GetHandle(), "stand");
    EXPECT_EQ(Key(IAnimationKey::kPlayer, &m_Player, {"fire"}), 1);
    EXPECT_TRUE(EffectLines(m_Engine).empty()) << "no spell template";
    m_Tables.AddSpell(40, false);
    EXPECT_EQ(Key(IAnimationKey::kPlayer, &m_Player, {"fire"}), 1);
    EXPECT_TRUE(EffectLines(m_Engine).empty()) << "template without iPlayFX";
    // Adding spell 40 again with the flag set takes the place of the entry without it.
    m_Tables.AddSpell(40, true);
    EXPECT_EQ(Key(IAnimationKey::kPlayer, &m_Player, {"fire"}), 1);
    // The messages were not cleared since the start, so the single line also shows that the two
    // earlier keys played nothing.
    EXPECT_EQ(EffectLines(m_Engine), (std::vector<std::string>{"play hit on " + Target() + " 0"}));

    // Offline the template is not asked for.
    m_Tables.m_Spells.clear();
    ASSERT_NE(g_pGameStatusSpec, nullptr);
    g_pGameStatusSpec->SetOfflineMode(1);
    m_Engine.ClearRecordedMessages();
    EXPECT_EQ(Key(IAnimationKey::kPlayer, &m_Player, {"fire"}), 1);
    // The mode is kept in a global object, so it is reset at once, before the checks that follow.
    g_pGameStatusSpec->SetOfflineMode(0);
    EXPECT_EQ(EffectLines(m_Engine), (std::vector<std::string>{"play hit on " + Target() + " 0"}));

    m_Player.m_nTarget = 999;
    m_Engine.ClearRecordedMessages();
    EXPECT_EQ(Key(IAnimationKey::kPlayer, &m_Player, {"fire"}), 1);
    EXPECT_TRUE(EffectLines(m_Engine).empty()) << "no target";
}

TEST_F(StringKeyTest, APlayersProjectilesTakeTheWeaponHandsNames)
{
    m_Player.SetSpellCaster(new TCommonSpellCast());
    m_Player.m_nSpell = 2;
    m_Player.m_nHand = 3;
    // "stand" has no number, yet the names below end in 1. This skill's behaviour goes by the
    // weapon hand, where hand 3 gives "2h1" in any case; the first skill would keep its plain name
    // here.
    PlayAnimation(m_Player.GetHandle(), "stand");
    EXPECT_EQ(Key(IAnimationKey::kPlayer, &m_Player, {"fire"}), 1);
    std::vector<std::string> bound;
    std::vector<std::string> hits;
    for (HOBJECT object = Server()->GetNextObject(nullptr); object; object = Server()->GetNextObject(object))
        if (auto* bolt = dynamic_cast<KyvLinearMotion*>(m_Engine.GetServerObject(object))) {
            bound.emplace_back(bolt->GetStartFx());
            // Projectiles without a hit effect return an empty string, so only those that carry
            // one are collected.
            if (bolt->GetSecondFx()[0])
                hits.emplace_back(bolt->GetSecondFx());
        }
    EXPECT_EQ(bound, (std::vector<std::string>{"bolt2h1", "bolt2h1", "bolt2h1"}));
    // As with NPCs, only one of the three projectiles has the hit effect, and its name is built in
    // the same way as that of the projectile.
    EXPECT_EQ(hits, (std::vector<std::string>{"burst2h1"}));
}
