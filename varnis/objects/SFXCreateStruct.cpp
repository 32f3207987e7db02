/*
 * Moves effect creation records to and from engine messages, and fills the steam record from
 * object properties. The message format has no field names or tags, so Write and Read of a record
 * must use the same order and the same widths; a change in one needs the same change in the other.
 * Null writers and readers are ignored, leaving the record as it was. The steam record owns its
 * two string handles and frees them when they are replaced or when it is destroyed.
 */
#include "SFXCreateStruct.h"

#include <cstring>
#include <initializer_list>

#include "iltmessage.h"
#include "iltserver.h"
#include "ltserverobj.h"
#include "EngineInterfaces.h"
#include "MessageFields.h"

namespace {

// Takes the handle by reference and leaves it null, so a repeated call does nothing. Without a
// server interface the handle is only cleared.
void FreeHandle(HSTRING& text)
{
    if (text && g_pLTServer)
        g_pLTServer->FreeString(text);
    text = nullptr;
}

} // namespace

STEAMCREATESTRUCT::~STEAMCREATESTRUCT()
{
    FreeHandle(hstrSoundName);
    FreeHandle(hstrParticle);
}

void STEAMCREATESTRUCT::Write(IMessageWriter* writer)
{
    if (!writer)
        return;
    // These ten floats open the message, in an order of their own that differs from the property
    // tables in ReadProps.
    for (float value : {fRange, fVel, fSoundRadius, fParticleRadius, fStartAlpha, fEndAlpha, fStartScale, fEndScale,
                        fCreateDelta, fVolumeRadius})
        WriteFloat(writer, value);
    // One byte on the wire, so the count ranges from 0 to 255.
    writer->WriteBits(nNumParticles, 8);
    writer->WriteStringHandle(hstrSoundName);
    writer->WriteStringHandle(hstrParticle);
    WriteVector(writer, vMinDriftVel);
    WriteVector(writer, vMaxDriftVel);
    WriteVector(writer, vColor1);
    WriteVector(writer, vColor2);
    writer->WriteBits(bRelToCameraPos ? 1 : 0, 1);
    WriteFloat(writer, fInnerCamRadius);
    WriteFloat(writer, fOuterCamRadius);
}

void STEAMCREATESTRUCT::Read(IMessageReader* reader)
{
    if (!reader)
        return;
    // Must list the fields exactly as Write does. Since all are floats, a swapped pair would go
    // unnoticed by the reader and simply exchange the two values.
    for (float* field : {&fRange, &fVel, &fSoundRadius, &fParticleRadius, &fStartAlpha, &fEndAlpha, &fStartScale,
                         &fEndScale, &fCreateDelta, &fVolumeRadius})
        *field = ReadFloat(reader);
    nNumParticles = static_cast<uint8_t>(reader->ReadBits(8));
    // The record owns its handles: a read replaces (and frees) what it held.
    FreeHandle(hstrSoundName);
    hstrSoundName = reader->ReadStringHandle();
    FreeHandle(hstrParticle);
    hstrParticle = reader->ReadStringHandle();
    vMinDriftVel = ReadVector(reader);
    vMaxDriftVel = ReadVector(reader);
    vColor1 = ReadVector(reader);
    vColor2 = ReadVector(reader);
    bRelToCameraPos = reader->ReadBits(1) == 1;
    fInnerCamRadius = ReadFloat(reader);
    fOuterCamRadius = ReadFloat(reader);
}

// Properties are looked up by name, so their order here is free. One that cannot be read leaves
// its field unchanged, which makes earlier values the defaults.
void STEAMCREATESTRUCT::ReadProps()
{
    if (!g_pLTServer)
        return;
    GenericProp prop;
    struct RealProp {
        const char* m_Name;
        float* m_pField;
    };
    // Pairs a property name with the field it fills; a further float property needs just one more
    // row.
    const RealProp reals[] = {
        {"Range", &fRange},
        {"VolumeRadius", &fVolumeRadius},
        {"ParticleVelocity", &fVel},
        {"SoundRadius", &fSoundRadius},
        {"ParticleRadius", &fParticleRadius},
    };
    for (const RealProp& real : reals) {
        if (g_pLTServer->GetPropGeneric(real.m_Name, &prop) == LT_OK)
            *real.m_pField = prop.m_Float;
    }
    // Only the low byte is kept: 300 becomes 44 and 256 becomes 0.
    if (g_pLTServer->GetPropGeneric("NumParticles", &prop) == LT_OK)
        nNumParticles = static_cast<uint8_t>(prop.m_Long & 0xff);
    const RealProp moreReals[] = {
        {"CreateDelta", &fCreateDelta},
        {"StartAlpha", &fStartAlpha},
        {"EndAlpha", &fEndAlpha},
        {"StartScale", &fStartScale},
        {"EndScale", &fEndScale},
    };
    for (const RealProp& real : moreReals) {
        if (g_pLTServer->GetPropGeneric(real.m_Name, &prop) == LT_OK)
            *real.m_pField = prop.m_Float;
    }
    // An empty name keeps the handle already held. Otherwise the old one is freed before the new
    // string is created, as the record would lose track of it.
    if (g_pLTServer->GetPropGeneric("SoundName", &prop) == LT_OK && prop.m_String[0]) {
        FreeHandle(hstrSoundName);
        hstrSoundName = g_pLTServer->CreateString(prop.m_String);
    }
    if (g_pLTServer->GetPropGeneric("Particle", &prop) == LT_OK && prop.m_String[0]) {
        FreeHandle(hstrParticle);
        hstrParticle = g_pLTServer->CreateString(prop.m_String);
    }
    if (g_pLTServer->GetPropGeneric("MinDriftVel", &prop) == LT_OK)
        vMinDriftVel = prop.m_Vec;
    if (g_pLTServer->GetPropGeneric("MaxDriftVel", &prop) == LT_OK)
        vMaxDriftVel = prop.m_Vec;
    // Colours come from the m_Color member of the property, while the drift velocities above use
    // m_Vec.
    if (g_pLTServer->GetPropGeneric("Color1", &prop) == LT_OK)
        vColor1 = prop.m_Color;
    if (g_pLTServer->GetPropGeneric("Color2", &prop) == LT_OK)
        vColor2 = prop.m_Color;
    if (g_pLTServer->GetPropGeneric("RelToCameraPos", &prop) == LT_OK)
        bRelToCameraPos = prop.m_Bool;
    if (g_pLTServer->GetPropGeneric("InnerCamRadius", &prop) == LT_OK)
        fInnerCamRadius = prop.m_Float;
    if (g_pLTServer->GetPropGeneric("OuterCamRadius", &prop) == LT_OK)
        fOuterCamRadius = prop.m_Float;
}

void SPRINKLETYPECREATESTRUCT::Write(IMessageWriter* writer)
{
    if (!writer)
        return;
    writer->WriteStringHandle(m_hFilename);
    writer->WriteStringHandle(m_hSkinName);
    // The count takes a full 32 bits here, unlike the 8 bits of the steam record's particle count.
    writer->WriteBits(m_Count, 32);
    WriteFloat(writer, m_Speed);
    WriteFloat(writer, m_Size);
    WriteFloat(writer, m_SpawnRadius);
    WriteVector(writer, m_AnglesVel);
    WriteVector(writer, m_ColorMin);
    WriteVector(writer, m_ColorMax);
}

void SPRINKLETYPECREATESTRUCT::Read(IMessageReader* reader)
{
    if (!reader)
        return;
    m_hFilename = reader->ReadStringHandle();
    m_hSkinName = reader->ReadStringHandle();
    m_Count = reader->ReadBits(32);
    m_Speed = ReadFloat(reader);
    m_Size = ReadFloat(reader);
    m_SpawnRadius = ReadFloat(reader);
    m_AnglesVel = ReadVector(reader);
    m_ColorMin = ReadVector(reader);
    m_ColorMax = ReadVector(reader);
}

void SPRINKLESCREATESTRUCT::Write(IMessageWriter* writer)
{
    if (!writer)
        return;
    // The capped count is what goes into the message, so the number sent matches the entries that
    // follow and the loop stays inside m_Types. With two types too many, the last two are left
    // out; m_nTypes itself does not change.
    const uint32_t count = m_nTypes < MAX_SPRINKLE_TYPES ? m_nTypes : MAX_SPRINKLE_TYPES;
    writer->WriteBits(count, 32);
    for (uint32_t i = 0; i < count; ++i)
        m_Types[i].Write(writer);
}

void SPRINKLESCREATESTRUCT::Read(IMessageReader* reader)
{
    if (!reader)
        return;
    // The count comes from a message. More types than the record holds
    // read none, and the count stays as it came so that the effect refuses
    // the data (it reports too many types) rather than showing a part of it.
    m_nTypes = reader->ReadBits(32);
    // This test must precede the loop, which would otherwise write past the end of m_Types. The
    // array keeps its former contents.
    if (m_nTypes > MAX_SPRINKLE_TYPES)
        return;
    for (uint32_t i = 0; i < m_nTypes; ++i)
        m_Types[i].Read(reader);
}

void InitEffectRecordRotation(LTRotation* rotation)
{
    // The identity quaternion, with x, y, z at 0 and w at 1, means no rotation.
    if (rotation)
        *rotation = LTRotation(0.0f, 0.0f, 0.0f, 1.0f);
}
