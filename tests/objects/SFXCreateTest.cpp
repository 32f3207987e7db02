// Effect create records: written and read bit for bit through engine
// messages.
#include <vector>

#include "ModuleFixture.h"
#include "SFXCreateStruct.h"
#include "iltmessage.h"
#include "ltserverobj.h"

#include <new>

namespace {

// Sends effect records through real engine messages: a record is filled, written to the message
// and read back into a fresh record, then values, bit sizes and the reader's position are
// compared. Steam records own string handles, so those tests also compare the engine's live string
// count before and after. Messages and readers are reference counted, and what a test takes with
// AddRef it must give back with Release. The last part fills a record from object properties
// during creation instead of from a message.
class SFXCreateTest : public ModuleTest {
protected:
    void SetUp() override
    {
        ModuleTest::SetUp();
        ASSERT_EQ(Common()->CreateMessage(&m_pWriter), LT_OK);
        m_pWriter->AddRef();
    }
    // A test may never ask for a reader, so only the writer is released unconditionally.
    void TearDown() override
    {
        if (m_pReader)
            m_pReader->Release();
        m_pWriter->Release();
        ModuleTest::TearDown();
    }
    // Call it at most once per test, after writing: TearDown releases only the reader stored last.
    IMessageReader* Reader()
    {
        m_pReader = m_pWriter->CreateReader();
        m_pReader->AddRef();
        return m_pReader;
    }
    // The message's bytes from 'firstByte' on (whole bytes only).
    std::vector<uint8_t> Bytes(uint32_t firstByte, uint32_t count)
    {
        // Uses a reader of its own, so the position of m_pReader, which a test may compare later,
        // stays where it is.
        IMessageReader* reader = m_pWriter->CreateReader();
        reader->AddRef();
        // Messages count in bits: byte 40 is bit 320.
        reader->SeekTo(firstByte * 8);
        std::vector<uint8_t> bytes(count);
        reader->ReadData(bytes.data(), count * 8);
        reader->Release();
        return bytes;
    }

    IMessageWriter* m_pWriter = nullptr;
    IMessageReader* m_pReader = nullptr;
};

// Gives the fields mostly distinct values, so that two fields exchanged between Write and Read
// would show up.
void FillSteam(STEAMCREATESTRUCT& steam, ILTServer* server)
{
    steam.fRange = 200.0f;
    steam.fVel = 75.0f;
    steam.fSoundRadius = 300.0f;
    steam.fParticleRadius = 10000.0f;
    steam.fStartAlpha = 0.5f;
    steam.fEndAlpha = 0.0f;
    steam.fStartScale = 1.0f;
    steam.fEndScale = 2.0f;
    steam.fCreateDelta = 0.2f;
    steam.fVolumeRadius = 10.0f;
    steam.nNumParticles = 2;
    // The record takes over both handles and frees them in its destructor, so the caller must not
    // free them again.
    steam.hstrSoundName = server->CreateString("snd\\steam.wav");
    steam.hstrParticle = server->CreateString("SFX\\Impact\\Spr\\Smoke.spr");
    steam.vColor1 = LTVector(255.0f, 128.0f, 0.0f);
    steam.vColor2 = LTVector(1.0f, 2.0f, 3.0f);
    steam.vMinDriftVel = LTVector(-1.0f, 0.0f, 1.0f);
    steam.vMaxDriftVel = LTVector(0.0f, 20.0f, 0.0f);
    steam.bRelToCameraPos = true;
    steam.fInnerCamRadius = 5.0f;
    steam.fOuterCamRadius = 50.0f;
}

} // namespace

TEST_F(SFXCreateTest, SteamRoundTripsFieldByField)
{
    // Taken before any record exists. The inner block below ends the records' lives before the
    // count is compared.
    const int32_t stringsBefore = m_Engine.GetLiveStringCount();
    {
        STEAMCREATESTRUCT steam;
        FillSteam(steam, Server());
        // A field that stays on the server: a non-zero value here makes it visible that Write
        // leaves it out.
        steam.m_nServerValue = 7;
        steam.Write(m_pWriter);
        // Ten floats, then the particle count in 8 bits.
        EXPECT_EQ(Bytes(0, 8), FloatBytes({200.0f, 75.0f}));
        // Ten floats take 40 bytes, so the count is the byte at offset 40.
        EXPECT_EQ(Bytes(40, 1), std::vector<uint8_t>{2});

        STEAMCREATESTRUCT back;
        back.Read(Reader());
        EXPECT_EQ(back.m_nServerValue, 0u); // not carried
        EXPECT_EQ(back.fRange, 200.0f);
        EXPECT_EQ(back.fVel, 75.0f);
        EXPECT_EQ(back.fSoundRadius, 300.0f);
        EXPECT_EQ(back.fParticleRadius, 10000.0f);
        EXPECT_EQ(back.fStartAlpha, 0.5f);
        EXPECT_EQ(back.fEndScale, 2.0f);
        EXPECT_EQ(back.fCreateDelta, 0.2f);
        EXPECT_EQ(back.fVolumeRadius, 10.0f);
        EXPECT_EQ(back.nNumParticles, 2);
        // Strings are compared by their text, because reading creates handles of its own.
        EXPECT_STREQ(Server()->GetStringData(back.hstrSoundName), "snd\\steam.wav");
        EXPECT_STREQ(Server()->GetStringData(back.hstrParticle), "SFX\\Impact\\Spr\\Smoke.spr");
        EXPECT_EQ(back.vColor1, steam.vColor1);
        EXPECT_EQ(back.vColor2, steam.vColor2);
        EXPECT_EQ(back.vMinDriftVel, steam.vMinDriftVel);
        EXPECT_EQ(back.vMaxDriftVel, steam.vMaxDriftVel);
        EXPECT_TRUE(back.bRelToCameraPos);
        EXPECT_EQ(back.fInnerCamRadius, 5.0f);
        EXPECT_EQ(back.fOuterCamRadius, 50.0f);
        // Read must use up exactly what Write produced. A field missing from the end of Read would
        // leave the values above correct but fail here.
        EXPECT_EQ(m_pReader->Tell(), m_pWriter->Size());
    }
    // Both records freed their handles.
    EXPECT_EQ(m_Engine.GetLiveStringCount(), stringsBefore);
}

TEST_F(SFXCreateTest, SteamWithoutNamesFreesNothing)
{
    const int32_t stringsBefore = m_Engine.GetLiveStringCount();
    {
        // Null handles are written as empty texts and come back as null, so neither record has
        // anything to free.
        STEAMCREATESTRUCT steam;
        steam.Write(m_pWriter);
        STEAMCREATESTRUCT back;
        back.Read(Reader());
        EXPECT_EQ(back.hstrSoundName, nullptr);
        EXPECT_EQ(back.hstrParticle, nullptr);
        EXPECT_FALSE(back.bRelToCameraPos);
        // Both directions accept a null message and do nothing.
        steam.Write(nullptr);
        back.Read(nullptr);
    }
    EXPECT_EQ(m_Engine.GetLiveStringCount(), stringsBefore);
}

TEST_F(SFXCreateTest, SprinklesWriteTheirCountAndThatManyTypes)
{
    // None, some and the full capacity of a record. A new message per round keeps the size check
    // independent of the round before.
    for (uint32_t types : {0u, 3u, 8u}) {
        SCOPED_TRACE(types);
        IMessageWriter* writer = nullptr;
        ASSERT_EQ(Common()->CreateMessage(&writer), LT_OK);
        writer->AddRef();
        SPRINKLESCREATESTRUCT sprinkles;
        sprinkles.m_nTypes = types;
        for (uint32_t i = 0; i < types; ++i) {
            sprinkles.m_Types[i].m_Count = 16 + i;
            sprinkles.m_Types[i].m_Speed = 50.0f;
            sprinkles.m_Types[i].m_Size = 10.0f + float(i);
            sprinkles.m_Types[i].m_SpawnRadius = 500.0f;
            sprinkles.m_Types[i].m_AnglesVel = LTVector(1.0f, 1.0f, 1.0f);
            sprinkles.m_Types[i].m_ColorMax = LTVector(255.0f, 255.0f, float(i));
        }
        sprinkles.Write(writer);
        // Count, and per type two empty texts and 4 + 9 floats.
        const uint32_t emptyText = [&] {
            IMessageWriter* probe = nullptr;
            Common()->CreateMessage(&probe);
            probe->AddRef();
            probe->WriteStringHandle(nullptr);
            const uint32_t bits = probe->Size();
            probe->Release();
            return bits;
        }();
        // With three types and e bits per empty text that is 32 + 3 * (2e + 416). For zero types
        // only the 32-bit count remains.
        EXPECT_EQ(writer->Size(), 32 + types * (2 * emptyText + 13 * 32));

        IMessageReader* reader = writer->CreateReader();
        reader->AddRef();
        SPRINKLESCREATESTRUCT back;
        back.Read(reader);
        EXPECT_EQ(back.m_nTypes, types);
        for (uint32_t i = 0; i < types; ++i) {
            EXPECT_EQ(back.m_Types[i].m_Count, 16 + i);
            // Values that grow with i show that the types come back in their own order.
            EXPECT_EQ(back.m_Types[i].m_Size, 10.0f + float(i));
            EXPECT_EQ(back.m_Types[i].m_ColorMax, sprinkles.m_Types[i].m_ColorMax);
            EXPECT_EQ(back.m_Types[i].m_AnglesVel, LTVector(1.0f, 1.0f, 1.0f));
        }
        reader->Release();
        writer->Release();
    }
}

// A message that claims more types than a record holds reads none of them
// and keeps its count, which the effect then refuses.
TEST_F(SFXCreateTest, SprinklesCountFromAMessageIsBounded)
{
    // One above the capacity, and a count far beyond the data that follows.
    for (uint32_t claimed : {9u, 1000u}) {
        SCOPED_TRACE(claimed);
        IMessageWriter* writer = nullptr;
        ASSERT_EQ(Common()->CreateMessage(&writer), LT_OK);
        writer->AddRef();
        writer->WriteBits(claimed, 32);
        // Nine real types follow the count, with m_Count from 100 to 108, so a Read that ignored
        // the limit would leave visible values in the record.
        for (int i = 0; i < 9; ++i) {
            SPRINKLETYPECREATESTRUCT type;
            type.m_Count = 100 + i;
            type.Write(writer);
        }
        IMessageReader* reader = writer->CreateReader();
        reader->AddRef();
        SPRINKLESCREATESTRUCT back;
        back.Read(reader);
        // The count is kept as claimed, so code that uses the record has to check it before
        // walking m_Types.
        EXPECT_EQ(back.m_nTypes, claimed);
        for (const SPRINKLETYPECREATESTRUCT& type : back.m_Types)
            EXPECT_EQ(type.m_Count, 0u);
        // Only the count was read.
        EXPECT_EQ(reader->Tell(), 32u);
        reader->Release();
        writer->Release();
    }
}

TEST_F(SFXCreateTest, EffectRecordRotationStartsAsIdentity)
{
    // None of the four components already has its identity value, so each of them must be
    // overwritten.
    LTRotation rotation(1.0f, 2.0f, 3.0f, 4.0f);
    InitEffectRecordRotation(&rotation);
    EXPECT_EQ(rotation, LTRotation(0.0f, 0.0f, 0.0f, 1.0f));
}

namespace {

// A world object that fills a steam record from its properties while the
// engine creates it, as the steam world object does.
class SteamProbe : public BaseClass {
public:
    // Properties can be read only while the engine is creating the object, so the record is filled
    // on this message, before the base class handles it.
    uint32_t EngineMessageFn(uint32_t code, void* data, float parameter) override
    {
        if (code == MID_PRECREATE)
            m_Steam.ReadProps();
        return BaseClass::EngineMessageFn(code, data, parameter);
    }
    STEAMCREATESTRUCT m_Steam;
};

// The engine supplies the memory, sized by the ClassDef below, so the object is built in place.
ILTBaseClass* ConstructSteamProbe(void* memory)
{
    return new (memory) SteamProbe();
}

// Runs the destructor only and leaves the memory to the engine. The virtual call also destroys
// m_Steam, which frees its strings.
void DestructSteamProbe(ILTBaseClass* object)
{
    object->~ILTBaseClass();
}

} // namespace

TEST_F(SFXCreateTest, SteamReadsItsEditorProperties)
{
    // The object size given here must be that of SteamProbe, since the constructor above builds
    // one in memory of this size. Both the definition and the array are locals, so they must stay
    // alive while the classes are registered.
    ClassDef probe{"SteamProbe", nullptr, 0, &ConstructSteamProbe, &DestructSteamProbe, nullptr, 0, nullptr,
                   static_cast<int32_t>(sizeof(SteamProbe)), {nullptr, nullptr}};
    ClassDef* classes[] = {&probe};
    m_Engine.RegisterObjectClasses(classes, 1);
    // Counted after registration, so the difference below comes from the object alone.
    const int32_t stringsBefore = m_Engine.GetLiveStringCount();

    auto* steam = static_cast<SteamProbe*>(m_Engine.CreateWorldObject(
        "SteamProbe",
        {CWorldProp::Real("Range", 300.0f), CWorldProp::Long("NumParticles", 300),
         CWorldProp::Real("ParticleVelocity", 80.0f), CWorldProp::Text("SoundName", ""),
         CWorldProp::Text("Particle", "SFX\\Impact\\Spr\\Smoke.spr"),
         CWorldProp::Vector("MaxDriftVel", LTVector(0.0f, 20.0f, 0.0f)),
         CWorldProp::Color("Color2", LTVector(10.0f, 20.0f, 30.0f)), CWorldProp::Bool("RelToCameraPos", true),
         CWorldProp::Real("OuterCamRadius", 40.0f)}));
    ASSERT_NE(steam, nullptr);
    const STEAMCREATESTRUCT& record = steam->m_Steam;
    EXPECT_EQ(record.fRange, 300.0f);
    EXPECT_EQ(record.nNumParticles, 44); // the low 8 bits of 300
    EXPECT_EQ(record.fVel, 80.0f);
    EXPECT_EQ(record.hstrSoundName, nullptr); // an empty text makes no string
    EXPECT_STREQ(Server()->GetStringData(record.hstrParticle), "SFX\\Impact\\Spr\\Smoke.spr");
    EXPECT_EQ(record.vMaxDriftVel, LTVector(0.0f, 20.0f, 0.0f));
    EXPECT_EQ(record.vColor2, LTVector(10.0f, 20.0f, 30.0f));
    EXPECT_TRUE(record.bRelToCameraPos);
    EXPECT_EQ(record.fOuterCamRadius, 40.0f);
    // Properties the object does not have leave their fields alone.
    EXPECT_EQ(record.fStartAlpha, 0.0f);
    EXPECT_EQ(record.vColor1, LTVector());
    // Two texts were given, but only the particle name became a string.
    EXPECT_EQ(m_Engine.GetLiveStringCount(), stringsBefore + 1);

    // Removing the object frees its record's string with it.
    Server()->RemoveObject(steam->m_hObject);
    // The removal is followed by a frame before the strings are counted again.
    m_Engine.RunFrame();
    EXPECT_EQ(m_Engine.GetLiveStringCount(), stringsBefore);
    // Ends the registration before the local class definition goes out of scope.
    m_Engine.ReleaseObjectClasses();
}
