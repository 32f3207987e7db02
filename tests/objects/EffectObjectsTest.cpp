// Special-effect, sound and touch objects, and the effect names their editor
// plug-ins list.
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "WorldTestSupport.h"
#include "DeferredCreateMgr.h"
#include "EffectFileNames.h"
#include "SoundButeMgr.h"
#include "SoundFX.h"
#include "SpecialFX.h"
#include "WeskGameSoundMgr.h"
#include "iltsoundmgr.h"

namespace {

// A list of editor choices: the slots the engine hands a plug-in.
struct Choices {
    // The slots point into m_Text, one every length bytes. Resizing m_Text or copying a Choices
    // would leave them pointing at the wrong storage.
    explicit Choices(uint32_t capacity, uint32_t length = 64) : m_Text(capacity * length), m_Slots(capacity)
    {
        for (uint32_t i = 0; i < capacity; ++i)
            m_Slots[i] = &m_Text[i * length];
        m_Length = length;
    }
    // Reads the first m_Count slots as C strings, so it relies on the plug-in ending each name
    // with a zero within its slot.
    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (uint32_t i = 0; i < m_Count; ++i)
            names.push_back(m_Slots[i]);
        return names;
    }
    // m_Count is handed over as it stands and not reset, so use a fresh Choices for each listing.
    LTRESULT Ask(IObjectPlugin& plugin, const char* folder, const char* property)
    {
        return plugin.GetPropertyStrings(folder, property, m_Slots.data(), &m_Count, uint32_t(m_Slots.size()),
                                         m_Length);
    }
    std::vector<char> m_Text;
    std::vector<char*> m_Slots;
    uint32_t m_Count = 0;
    uint32_t m_Length = 0;
};

// Lowest byte first: 5 becomes 05 00 00 00. Building from a character list keeps the zero bytes,
// which a string literal would lose at the first one.
std::string U32(uint32_t value)
{
    return std::string{char(value), char(value >> 8), char(value >> 16), char(value >> 24)};
}

// A binary effect file: a group of one sibling, then the effects.
std::string BinaryEffects(const std::vector<std::string>& names, uint32_t declared = 0xFFFFFFFFu)
{
    // The fixed part is 4 + 4 + 5 + 8 + 4 + 4 = 29 bytes, so the effect count sits at byte 29 and
    // the first effect starts at byte 33. The cut file in the tests depends on these sizes.
    std::string file = U32(1) + U32(5) + "group" + std::string(8, '\0') + U32(1) + std::string(4, '\0');
    // 0xFFFFFFFF stands for "use the real number of names", so that value cannot itself be
    // declared as a count. Other values let a test write a count that disagrees with the names.
    file += U32(declared == 0xFFFFFFFFu ? uint32_t(names.size()) : declared);
    for (const std::string& name : names)
        file += U32(uint32_t(name.size())) + name + std::string(16, '\0');
    return file;
}

// The text form of the same structure: sibling count, group name, four keys, effect count, then a
// name line and four more keys per effect. lastKey sets the fourth group key, whose value 0 has a
// meaning of its own to the reader.
std::string TextEffects(int siblings, const std::vector<std::string>& names, int lastKey = 5)
{
    std::string file = "Siblings: " + std::to_string(siblings) + "\nGroup: The group\n";
    file += "A 1\nB 2\nC 3\nD " + std::to_string(lastKey) + "\n";
    file += "Effects: " + std::to_string(names.size()) + "\n";
    for (const std::string& name : names)
        file += "Name: " + name + "\nP 1\nQ 2\nR 3\nS 4\n";
    return file;
}

// Adds sound managers, created on request, to the world fixture, and helpers to make objects and
// pick out effect messages. Whether StartWorld runs before Make matters: without it, deferrable
// objects are only recorded and Make returns null.
class EffectObjectsTest : public WorldTest {
protected:
    // Collects the group 25 messages sent to clients since the test began, so the counts add up
    // over a test.
    std::vector<CRecordedMessage> Effects() const
    {
        std::vector<CRecordedMessage> played;
        for (const CRecordedMessage& message : Sent(EMessageRoute::ToClient))
            if (message.GetGroup() == 25)
                played.push_back(message);
        return played;
    }
    // The record is local and lost on return. Tests that check creation flags or file names call
    // CreateWorldObject themselves.
    ILTBaseClass* Make(const char* className, std::vector<CWorldProp> props, const char* name = "fx")
    {
        ObjectCreateStruct record{};
        // The record starts zeroed, so without this line the object would be handed a scale of 0.
        record.m_Scale = LTVector(1, 1, 1);
        props.push_back(CWorldProp::Text("Name", name));
        return m_Engine.CreateWorldObject(className, props, &record);
    }
    // The deferred manager has started: objects are made at once.
    void StartWorld() { CDeferredCreateMgr::GetInstance()->Update(); }
    // Call it before making a SoundFX, which stays silent without the attribute manager. The
    // ASSERTs leave only this helper when they fail; the calling test carries on.
    void LoadSoundFiles()
    {
        m_Folder.Write("Game/Attributes/SoundButes.txt", "[Rain]\nPath0 = \"Snd\\rain.wav\"\nPlayChance = 1.0\n");
        m_Folder.Write("Game/Attributes/ServerSnd.txt", "[Server]\nUnused = 1\n");
        m_pButes = std::make_unique<CSoundButeMgr>();
        m_pSounds = std::make_unique<CServerSoundMgr>();
        ASSERT_TRUE(m_pButes->Init("Attributes//SoundButes.txt"));
        ASSERT_TRUE(m_pSounds->Init("Attributes//ServerSnd.txt"));
    }
    void TearDown() override
    {
        // Objects are released while both managers still exist. In tests that never loaded the
        // sound files the two pointers are empty and the resets do nothing.
        m_Engine.ReleaseObjectClasses();
        m_pSounds.reset();
        m_pButes.reset();
        WorldTest::TearDown();
    }

    std::unique_ptr<CSoundButeMgr> m_pButes;
    std::unique_ptr<CServerSoundMgr> m_pSounds;
};

} // namespace

// --- the effect names of the editor ----------------------------------------------------------

TEST_F(EffectObjectsTest, EffectNamesFromTextAndBinaryFiles)
{
    // Names may contain spaces, as "fx smoke" does.
    m_Folder.Write("Res/ClientFX/a.fcf", TextEffects(2, {"fx_fire", "fx smoke"}));
    // The extension matches in capitals too, while the .fxf file is passed over. The 70 letters do
    // not fit a slot of 64, so an error entry takes that place and the listing goes on with
    // fx_snow.
    m_Folder.Write("Res/ClientFX/b.FCF", BinaryEffects({"fx_rain", std::string(70, 'x'), "fx_snow"}));
    m_Folder.Write("Res/ClientFX/c.fxf", TextEffects(2, {"not read"}));
    SpecialFXPlugin plugin;
    Choices list(16);
    ASSERT_EQ(list.Ask(plugin, "Res", "fxname"), LT_OK);
    EXPECT_EQ(list.Names(), (std::vector<std::string>{"<none>", "fx_fire", "fx smoke", "fx_rain",
                                                      "<error> - FxName too long!", "fx_snow"}));
    Choices other(4);
    EXPECT_EQ(other.Ask(plugin, "Res", "Filter"), LT_UNSUPPORTED);
    EXPECT_EQ(other.m_Count, 0u);
}

TEST_F(EffectObjectsTest, EffectNameListingsThatStop)
{
    TSpecialFXPlugin plugin;
    {
        Choices list(8);
        // The result is LT_UNSUPPORTED although two entries were filled in, so the return value
        // alone does not tell whether the list is empty.
        EXPECT_EQ(list.Ask(plugin, "Empty", "FxName"), LT_UNSUPPORTED);
        EXPECT_EQ(list.Names(), (std::vector<std::string>{"<none>", "<error> - Couldn't locate a .fcf!"}));
    }
    // The second file holds just fx_last, which separates two outcomes: if it is listed, the first
    // file merely ended early; if it is missing, the whole listing stopped.
    const struct {
        const char* name;
        std::string first;
        LTRESULT result;
        std::vector<std::string> names;
    } cases[] = {
        {"no siblings stops every later file", TextEffects(0, {"fx_a"}), LT_UNSUPPORTED, {"<none>"}},
        {"a last key of 0 ends the file early", TextEffects(1, {"fx_a"}, 0), LT_OK, {"<none>", "fx_last"}},
        {"no effects stops", TextEffects(1, {}), LT_UNSUPPORTED, {"<none>"}},
        {"a negative binary count ends the file", BinaryEffects({}, 0x80000000u), LT_OK, {"<none>", "fx_last"}},
        {"a cut binary file stops", BinaryEffects({"fx_a", "fx_b"}).substr(0, 45), LT_UNSUPPORTED,
         {"<none>", "fx_a"}},
        {"a cut text file stops", TextEffects(1, {"fx_a"}).substr(0, 50), LT_UNSUPPORTED, {"<none>"}},
    };
    // The binary cut at 45 falls after the name fx_a, which ends at byte 41, inside its 16
    // trailing bytes, so that name is still listed. The text cut at 50 falls inside the word
    // "Effects", which starts at byte 45, so no name is reached. 0x80000000 is negative when read
    // as a signed 32-bit number.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both files are rewritten on each round, so no case sees the contents of the one before.
        m_Folder.Write("Case/ClientFX/1.fcf", c.first);
        m_Folder.Write("Case/ClientFX/2.fcf", BinaryEffects({"fx_last"}));
        Choices list(8);
        EXPECT_EQ(list.Ask(plugin, "Case", "FxName"), c.result);
        EXPECT_EQ(list.Names(), c.names);
    }
    // A full list stops the listing.
    m_Folder.Write("Case/ClientFX/1.fcf", BinaryEffects({"fx_a", "fx_b", "fx_c"}));
    Choices list(3);
    EXPECT_EQ(list.Ask(plugin, "Case", "FxName"), LT_UNSUPPORTED);
    EXPECT_EQ(list.Names(), (std::vector<std::string>{"<none>", "fx_a", "fx_b"}));
}

// --- SpecialFX --------------------------------------------------------------------------------

TEST_F(EffectObjectsTest, AnEffectThatIsNotOnWaitsForItsTrigger)
{
    StartWorld();
    auto* effect = static_cast<SpecialFX*>(Make("SpecialFX", {CWorldProp::Text("FxName", "fx_torch"),
                                                              CWorldProp::Bool("StartOn", false),
                                                              CWorldProp::Bool("DynamicCreate", false)}));
    ASSERT_NE(effect, nullptr);
    m_Engine.NotifyAllObjectsCreated();
    // Time passes after the creation notice to show that the effect is really waiting and not just
    // late.
    Run(500);
    EXPECT_TRUE(Effects().empty());

    HOBJECT trigger = m_Engine.CreateTestObject("trigger");
    for (int i = 0; i < 2; ++i)
        SendObjectMessage(trigger, effect->m_hObject, 1, 8);
    ASSERT_EQ(Effects().size(), 1u) << "message 1 twice plays once";
    BitCursor read(Effects()[0]);
    // Skips the leading number, which the test does not check; the object id, name and flags
    // follow.
    read.U();
    EXPECT_EQ(read.U(), m_Engine.GetObjectId(effect->m_hObject));
    EXPECT_EQ(read.S(), "fx_torch");
    EXPECT_EQ(read.U(), 0u) << "without a \"Loop\" property the flags are 0";
}

TEST_F(EffectObjectsTest, EffectFlagsComeFromLoopSmoothShutdownAndSky)
{
    StartWorld();
    // The flags are a sum: 1 for looping, 2 when smooth shutdown is off, 8 for a sky object. The
    // third case gives 1 + 2 + 8 = 0xB. Leaving "SmoothShutdown" out does not set the 2, as the
    // beam test below shows with flags of 1.
    const struct {
        bool loop, smooth, sky;
        uint32_t flags;
    } cases[] = {
        {true, true, false, 0x1}, {false, false, false, 0x2}, {true, false, true, 0xB}, {false, true, true, 0x8},
    };
    for (const auto& c : cases) {
        auto* effect = static_cast<SpecialFX*>(
            Make("SpecialFX", {CWorldProp::Text("FxName", "fx"), CWorldProp::Bool("Loop", c.loop),
                               CWorldProp::Bool("SmoothShutdown", c.smooth), CWorldProp::Bool("SkyObject", c.sky),
                               CWorldProp::Bool("DynamicCreate", false)}));
        ASSERT_NE(effect, nullptr);
        EXPECT_EQ(effect->GetEffectFlags(), c.flags);
    }
}

TEST_F(EffectObjectsTest, StartedEffectsPlayOnTheirFirstUpdateAndStopByMessage)
{
    StartWorld();
    HOBJECT target = m_Engine.CreateTestObject("goal");
    const LTVector goal(7, 8, 9);
    // The play message carries the target's position, so the target is moved away from the origin
    // to make that field recognisable.
    Server()->SetObjectPos(target, &goal);
    ObjectCreateStruct record{};
    auto* effect = static_cast<SpecialFX*>(m_Engine.CreateWorldObject(
        "SpecialFX",
        {CWorldProp::Text("FxName", "fx_beam"), CWorldProp::Bool("Loop", true), CWorldProp::Bool("StartOn", true),
         CWorldProp::Text("TargetObject", "goal"), CWorldProp::Bool("DynamicCreate", false)},
        &record));
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(record.m_Flags, 0x1000001u);
    m_Engine.NotifyAllObjectsCreated();
    // The target is found by name by the time the creation notice has been handled, before the
    // first play message needs it.
    EXPECT_EQ(effect->GetTarget(), target);
    EXPECT_TRUE(Effects().empty()) << "it plays on its next update";
    Run(50);
    ASSERT_EQ(Effects().size(), 1u);
    BitCursor read(Effects()[0]);
    read.U();
    read.U();
    EXPECT_EQ(read.S(), "fx_beam");
    EXPECT_EQ(read.U(), 1u);
    // After the flags comes a byte of 1, then the target's id and position.
    EXPECT_EQ(read.U(8), 1u);
    EXPECT_EQ(read.U(), m_Engine.GetObjectId(target));
    EXPECT_EQ(read.V(), goal);
    // Playing shows in two places, bit 0x1000000 of the object flags and 512 in the user flags.
    // Message 2 has to clear both.
    EXPECT_EQ(Flags(effect->m_hObject, OFT_Flags) & 0x1000000u, 0x1000000u);
    EXPECT_EQ(Flags(effect->m_hObject, OFT_User), 512u);

    SendObjectMessage(nullptr, effect->m_hObject, 2, 8);
    EXPECT_FALSE(effect->IsPlaying());
    EXPECT_EQ(Flags(effect->m_hObject, OFT_Flags) & 0x1000000u, 0u);
    EXPECT_EQ(Flags(effect->m_hObject, OFT_User), 0u);
}

TEST_F(EffectObjectsTest, TheSpecialFxVariableSwitchesEffects)
{
    StartWorld();
    m_Engine.RunConsoleCommand("SpecialFx 1");
    EXPECT_EQ(Make("SpecialFX", {CWorldProp::Text("FxName", "fx")}), nullptr);

    // At 2 an effect plays once on its first update and then updates no more;
    // the variable also turns "StartOn" off unless the level sets it.
    m_Engine.RunConsoleCommand("SpecialFx 2");
    auto* quiet = static_cast<SpecialFX*>(Make("SpecialFX", {CWorldProp::Text("FxName", "fx_q"),
                                                             CWorldProp::Bool("DynamicCreate", false)}));
    auto* loud = static_cast<SpecialFX*>(Make("SpecialFX", {CWorldProp::Text("FxName", "fx_l"),
                                                            CWorldProp::Bool("StartOn", true),
                                                            CWorldProp::Bool("DynamicCreate", false)}));
    ASSERT_NE(quiet, nullptr);
    ASSERT_NE(loud, nullptr);
    m_Engine.NotifyAllObjectsCreated();
    Run(1000);
    // The single message belongs to the loud effect, which still counts as playing although it no
    // longer updates.
    ASSERT_EQ(Effects().size(), 1u);
    EXPECT_TRUE(loud->IsPlaying());
    EXPECT_FALSE(quiet->IsPlaying());
}

TEST_F(EffectObjectsTest, DynamicEffectsAreDeferredAndGoAfterTheGraceTime)
{
    CDeferredCreateMgr* deferred = CDeferredCreateMgr::GetInstance();
    // StartWorld is left out on purpose: while the manager collects, Make returns null and an
    // entry with the properties is kept instead.
    ASSERT_TRUE(deferred->IsCollecting());
    EXPECT_EQ(Make("SpecialFX", {CWorldProp::Text("FxName", "fx_mist"), CWorldProp::Bool("DynamicCreate", true),
                                 CWorldProp::Vector("Pos", LTVector(10, 0, 10)), CWorldProp::Long("CullDistance", 0)},
                   "mist"),
              nullptr);
    ASSERT_EQ(deferred->GetEntryCount(), 1u);
    DeferredCreateEntry* entry = deferred->GetEntry(0);
    EXPECT_EQ(entry->m_Kind, uint32_t(kDeferredSpecialFx));
    EXPECT_EQ(entry->m_Pos, LTVector(10, 0, 10));
    EXPECT_EQ(entry->m_CullDistance, 0);

    // The box must contain the entry's position (10,0,10), or Update would not create the object.
    m_Engine.SetViewBox(LTVector(-1000, 0, -1000), LTVector(1000, 0, 1000));
    deferred->Build();
    deferred->Update();
    ASSERT_EQ(entry->m_bCreated, 1);
    HOBJECT object = entry->m_hObject.GetObject();
    auto* effect = static_cast<SpecialFX*>(Server()->HandleToObject(object));
    ASSERT_NE(effect, nullptr);
    // The link runs both ways: the entry holds the object's handle and the effect knows its entry.
    EXPECT_EQ(effect->GetDeferredEntry(), entry);
    EXPECT_STREQ(effect->GetEffectName(), "fx_mist") << "made from the kept properties";
    Run(150);
    // No property gave a radius; 200 is filled in within the first 150 ms after creation.
    EXPECT_EQ(entry->m_Radius, 200.0f);
    EXPECT_EQ(entry->m_bNeedsPlacement, 0);

    // Out of view: kept for 5000 ms, gone after.
    m_Engine.SetViewBox(LTVector(5000, 0, 5000), LTVector(6000, 0, 6000));
    deferred->Update();
    EXPECT_EQ(entry->m_bInRange, 0);
    // Backdates the entry instead of waiting. Exactly 5000 ms keeps the object and 5001 removes
    // it, so the clock must not advance between this line and the update.
    entry->m_LastInRangeTime = timeGetTime() - 5000;
    effect->OnUpdate();
    EXPECT_TRUE(m_Engine.IsObjectAlive(object));
    entry->m_LastInRangeTime = timeGetTime() - 5001;
    effect->OnUpdate();
    // The effect pointer is dead from here on, so further checks go through the entry.
    EXPECT_FALSE(m_Engine.IsObjectAlive(object));
    // Clearing the mark is what lets the manager create the object again.
    EXPECT_EQ(entry->m_bCreated, 0);
    // Back in view, the manager makes it again.
    m_Engine.SetViewBox(LTVector(-1000, 0, -1000), LTVector(1000, 0, 1000));
    Run(50);
    EXPECT_EQ(entry->m_bCreated, 1);
    // Read from the entry, because the handle kept earlier belongs to the removed object.
    EXPECT_NE(entry->m_hObject.GetObject(), nullptr);
}

TEST_F(EffectObjectsTest, EffectsSaveAndLoadTheirState)
{
    StartWorld();
    auto* effect = static_cast<SpecialFX*>(Make("SpecialFX", {CWorldProp::Text("FxName", "fx_save"),
                                                              CWorldProp::Bool("Loop", true),
                                                              CWorldProp::Text("TargetObject", "later"),
                                                              CWorldProp::Bool("RemoveTarget", true),
                                                              CWorldProp::Bool("DynamicCreate", false)}));
    ASSERT_NE(effect, nullptr);
    IMessageWriter* writer = nullptr;
    Common()->CreateMessage(&writer);
    // Pairs with the Release at the end of the test, as does the AddRef on the reader.
    writer->AddRef();
    // Notice8 writes the state and Notice7 further down reads it back, so the two must keep the
    // same field order.
    EXPECT_EQ(effect->Notice8(writer, 0.0f), 0u);
    IMessageReader* reader = writer->CreateReader();
    reader->AddRef();
    CRecordedMessage saved;
    saved.m_SizeBits = reader->Size();
    // Rounds the bits up to whole bytes, since the single-bit fields leave a partial byte: 13 bits
    // need (13 + 7) / 8 = 2 bytes.
    saved.m_Data.resize((saved.m_SizeBits + 7) / 8);
    reader->ReadData(saved.m_Data.data(), saved.m_SizeBits);
    BitCursor read(saved);
    EXPECT_EQ(read.S(), "fx_save");
    EXPECT_EQ(read.U(), 1u);
    // Set although the level gave no "StartOn", so an effect starts on by default.
    EXPECT_EQ(read.U(1), 1u); // start on
    EXPECT_EQ(read.U(1), 1u); // loop
    EXPECT_EQ(read.U(1), 0u); // playing
    EXPECT_EQ(read.U(1), 0u); // one time
    EXPECT_EQ(read.S(), "later");
    EXPECT_EQ(read.U(), 0u); // no target object yet
    EXPECT_EQ(read.U(1), 1u);
    // Catches a field that is added to the saved state without being checked here.
    EXPECT_TRUE(read.AtEnd());

    // Made without an effect name, so the name found afterwards can only come from the loaded
    // data.
    auto* copy = static_cast<SpecialFX*>(Make("SpecialFX", {CWorldProp::Bool("DynamicCreate", false)}));
    // ReadData has moved the reader on, so it has to go back to the start before loading.
    reader->SeekTo(0);
    EXPECT_EQ(copy->Notice7(reader, 0.0f), 0u);
    EXPECT_STREQ(copy->GetEffectName(), "fx_save");
    EXPECT_EQ(copy->GetEffectFlags(), 1u);
    reader->Release();
    writer->Release();
}

// --- TSpecialFX ---------------------------------------------------------------------------------

TEST_F(EffectObjectsTest, AOneTimeEffectPlaysOnceAndGoes)
{
    // TSpecialFX is made at once here, without StartWorld.
    ILTBaseClass* effect = Make("TSpecialFX", {CWorldProp::Text("FxName", "fx_once"), CWorldProp::Bool("Loop", false),
                                               CWorldProp::Bool("OneTime", true), CWorldProp::Bool("StartOn", true)});
    ASSERT_NE(effect, nullptr);
    // The handle is kept because the effect removes itself during the notification below, after
    // which its pointer must not be used.
    HOBJECT object = HandleOf(effect);
    bool active = false;
    Server()->GetObjectActive(object, &active);
    EXPECT_TRUE(active);
    m_Engine.NotifyAllObjectsCreated();
    // Sent during the notification itself, with no Run in between, unlike SpecialFX, which waits
    // for its next update.
    EXPECT_EQ(Effects().size(), 1u);
    EXPECT_FALSE(m_Engine.IsObjectAlive(object));
}

TEST_F(EffectObjectsTest, ALoopingEffectAttachesItsEffectData)
{
    HOBJECT target = m_Engine.CreateTestObject("anchor");
    const LTVector at(1, 2, 3);
    Server()->SetObjectPos(target, &at);
    auto* effect = static_cast<TSpecialFX*>(Make("TSpecialFX", {CWorldProp::Text("FxName", "fx_loop"),
                                                                CWorldProp::Bool("Loop", true),
                                                                CWorldProp::Bool("StartOn", true),
                                                                CWorldProp::Text("TargetObject", "anchor")}));
    ASSERT_NE(effect, nullptr);
    m_Engine.NotifyAllObjectsCreated();
    EXPECT_TRUE(Effects().empty());
    // A looping effect sends no play message. Its data hangs on the object instead: a byte of 100,
    // the name, the flags, a byte of 1, then the target's id and position.
    BitCursor read(m_Engine.GetObjectEffectMessage(effect->m_hObject));
    EXPECT_EQ(read.U(8), 100u);
    EXPECT_EQ(read.S(), "fx_loop");
    EXPECT_EQ(read.U(), 1u);
    EXPECT_EQ(read.U(8), 1u);
    EXPECT_EQ(read.U(), m_Engine.GetObjectId(target));
    EXPECT_EQ(read.V(), at);
    EXPECT_TRUE(read.AtEnd());
    EXPECT_EQ(Flags(effect->m_hObject, OFT_User), 512u);

    // Cleared so that the exact comparison below sees just the line printed by turning off.
    m_Engine.ClearConsoleLines();
    SendObjectMessage(nullptr, effect->m_hObject, 2, 8);
    EXPECT_FALSE(effect->IsPlaying());
    EXPECT_EQ(m_Engine.GetConsoleLines(), std::vector<std::string>{"TurnOFF!!!"});
}

// --- SoundFX -----------------------------------------------------------------------------------

TEST_F(EffectObjectsTest, SoundsToggleEveryPlayTime)
{
    LoadSoundFiles();
    StartWorld();
    ILTBaseClass* sound = Make("SoundFX", {CWorldProp::Text("Sound", "Snd\\wind.wav"),
                                           CWorldProp::Real("PlayTime", 300.0f), CWorldProp::Bool("Loop", true),
                                           CWorldProp::Bool("Ambient", true), CWorldProp::Long("Volume", 150)});
    ASSERT_NE(sound, nullptr);
    std::vector<CRecordedSound> played = m_Engine.GetRecordedSounds();
    // The sound starts during creation, before any time has passed.
    ASSERT_EQ(played.size(), 1u);
    EXPECT_STREQ(played[0].m_Info.m_szSoundName, "Snd\\wind.wav");
    EXPECT_EQ(played[0].m_Info.m_dwFlags, 0x10u | 0x4u | 0x1u) << "a volume above 100 is not given";
    auto* fx = static_cast<SoundFX*>(sound);
    Run(1000);
    EXPECT_TRUE(fx->IsSoundPlaying());
    // PlayTime counts in seconds: 300 is 300000 ms here, run in steps of 1000.
    Run(300000, 1000);
    EXPECT_FALSE(fx->IsSoundPlaying());
    EXPECT_TRUE(m_Engine.GetRecordedSounds()[0].m_bKilled);
    // The silence lasts as long as the sound did; the extra second makes sure the change has
    // happened.
    Run(301000, 1000);
    EXPECT_TRUE(fx->IsSoundPlaying());
    // Turning on again starts a second sound and does not resume the killed one.
    EXPECT_EQ(m_Engine.GetRecordedSounds().size(), 2u);
}

TEST_F(EffectObjectsTest, SoundsOfTheAttributeFileAndSoundsThatPlayForEver)
{
    LoadSoundFiles();
    StartWorld();
    auto* rain = static_cast<SoundFX*>(Make("SoundFX", {CWorldProp::Text("Sound", "Rain"),
                                                        CWorldProp::Real("PlayTime", 0.0f),
                                                        CWorldProp::Long("Volume", 90),
                                                        CWorldProp::Real("PitchShift", 1.5f),
                                                        CWorldProp::Bool("Ambient", false)}));
    ASSERT_NE(rain, nullptr);
    std::vector<CRecordedSound> played = m_Engine.GetRecordedSounds();
    ASSERT_EQ(played.size(), 1u);
    // "Rain" names a section of the attribute file, and its Path0 supplies the file to play.
    EXPECT_STREQ(played[0].m_Info.m_szSoundName, "Snd\\rain.wav");
    // 0x130 + 0x40 + 0x80 = 0x1F0, so all the bits under the mask must be set. The low bits are
    // left unchecked.
    EXPECT_EQ(played[0].m_Info.m_dwFlags & 0x1F0u, 0x130u | 0x40u | 0x80u);
    Run(1000);
    EXPECT_TRUE(rain->IsSoundPlaying());
    // No play time: the object stops updating and the sound goes on.
    Run(600000, 5000);
    EXPECT_TRUE(rain->IsSoundPlaying());
    // Still one sound, so it went on without being restarted.
    EXPECT_EQ(m_Engine.GetRecordedSounds().size(), 1u);

    // Without a sound attribute manager nothing plays.
    m_pButes.reset();
    // The object is still made; it just has no sound.
    EXPECT_NE(Make("SoundFX", {CWorldProp::Text("Sound", "Rain")}), nullptr);
    EXPECT_EQ(m_Engine.GetRecordedSounds().size(), 1u);
}

TEST_F(EffectObjectsTest, SoundObjectsAreDeferredAndKeptAliveByTheirRadius)
{
    LoadSoundFiles();
    CDeferredCreateMgr* deferred = CDeferredCreateMgr::GetInstance();
    EXPECT_EQ(Make("SoundFX", {CWorldProp::Text("Sound", "Rain"), CWorldProp::Real("OuterRadius", 300.0f),
                               CWorldProp::Vector("Pos", LTVector(0, 0, 100))}),
              nullptr);
    ASSERT_EQ(deferred->GetEntryCount(), 1u);
    DeferredCreateEntry* entry = deferred->GetEntry(0);
    m_Engine.SetViewBox(LTVector(-1000, 0, -1000), LTVector(1000, 0, 1000));
    deferred->Build();
    deferred->Update();
    ASSERT_EQ(entry->m_bCreated, 1);
    auto* sound = static_cast<SoundFX*>(Server()->HandleToObject(entry->m_hObject.GetObject()));
    ASSERT_NE(sound, nullptr);
    // 500 more than the outer radius of 300.
    EXPECT_EQ(sound->GetKeepAliveDistance(), 800);
    Run(150);
    // The sound object's own distance and radius reach the entry within its first updates.
    EXPECT_EQ(entry->m_CullDistance, 800);
    EXPECT_EQ(entry->m_Radius, 300.0f);

    // Last measured beyond the keep-alive distance (the view has moved on),
    // it stays for 5000 ms and goes after that.
    m_Engine.SetViewBox(LTVector(5000, 0, 5000), LTVector(6000, 0, 6000));
    // Written by hand, just past the limit of 800, because the manager does not run here to
    // measure it.
    entry->m_Distance = 801;
    // The same grace limit as for effects: 5000 ms stays and 5001 goes.
    entry->m_LastInRangeTime = timeGetTime() - 5000;
    sound->OnUpdate();
    EXPECT_TRUE(m_Engine.IsObjectAlive(sound->m_hObject));
    entry->m_LastInRangeTime = timeGetTime() - 5001;
    sound->OnUpdate();
    EXPECT_FALSE(m_Engine.IsObjectAlive(sound->m_hObject));
    EXPECT_EQ(entry->m_bCreated, 0);
}

TEST_F(EffectObjectsTest, TouchObjectsAreModelsThatReportTouches)
{
    ObjectCreateStruct record{};
    // Calls the engine directly instead of Make, because the filled-in record is what the test
    // looks at.
    ASSERT_NE(m_Engine.CreateWorldObject("CTouchFx", {CWorldProp::Bool("TouchNotify", true),
                                                      CWorldProp::Text("Filename", "Props\\Models\\Keypad.ltb")},
                                         &record),
              nullptr);
    EXPECT_EQ(record.m_ObjectType, 1u);
    // The touch bit is picked out of m_Flags, so other flags may change without failing the test.
    EXPECT_EQ(record.m_Flags & 0x10000u, 0x10000u);
    EXPECT_STREQ(record.m_Filename, "Props\\Models\\Keypad.ltb");
}
