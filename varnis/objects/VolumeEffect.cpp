/*
 * Collects a box's particle settings in two engine calls and hands them to the engine as the
 * object's effect message. Pre-creation from the world file fills the members, and the initial
 * update packs them, so everything the client needs must be read by then. The derived handlers do
 * their own part first and then pass the call on to VolumeEffect, which reads the box size, except
 * where ScatterVolume ends it early. A box not created from the world file sends its member
 * defaults.
 */
#include "VolumeEffect.h"

#include <initializer_list>

#include "EngineInterfaces.h"
#include "EngineTypes.h"
#include "FrameUtil.h"
#include "MessageFields.h"
#include "ServerUtilities.h"
#include "iltserver.h"

namespace {

constexpr uint32_t kFlagClientEffect = 0x1000000;

// Reads into a local first, so a missing property leaves the member's default as it was.
void ReadReal(const char* name, float& target)
{
    float value = 0.0f;
    if (g_pClassLTServer->GetPropReal(name, &value) == LT_OK)
        target = value;
}

void ReadFlag(const char* name, uint8_t& target)
{
    bool value = false;
    if (g_pClassLTServer->GetPropBool(name, &value) == LT_OK)
        target = value ? 1 : 0;
}

void FreeString(HSTRING& text)
{
    if (text && g_pClassLTServer)
        g_pClassLTServer->FreeString(text);
    // Cleared even when there is no server to free it, so a second call does nothing.
    text = nullptr;
}

// Attaches what the writer was given to the object's effect message.
void AttachEffect(HOBJECT object, CMessageRef& message)
{
    // The engine call takes a reader, so the written message is turned into a read one first;
    // without a reader nothing is attached.
    CMessageRef read;
    message.GetRead(read);
    if (read.Reader() && g_pClassLTServer)
        g_pClassLTServer->SetObjectEffectMessage(object, read.Reader());
}

} // namespace

// Runs after the derived class has read its own properties; a missing Dims leaves 128 on each
// axis.
uint32_t VolumeEffect::EngineMessageFn(uint32_t code, void* data, float parameter)
{
    if (code == MID_PRECREATE && parameter == PRECREATE_WORLDFILE && g_pClassLTServer) {
        LTVector dims;
        if (g_pClassLTServer->GetPropVector("Dims", &dims) == LT_OK)
            m_vDims = dims;
    }
    return BaseClass::EngineMessageFn(code, data, parameter);
}

// --- snow ------------------------------------------------------------------------------------

SnowVolume::~SnowVolume()
{
    FreeString(m_hstrTextureName);
}

uint32_t SnowVolume::EngineMessageFn(uint32_t code, void* data, float parameter)
{
    if (code == MID_PRECREATE && parameter == PRECREATE_WORLDFILE && g_pClassLTServer) {
        ReadProps();
        if (auto* record = static_cast<ObjectCreateStruct*>(data))
            record->m_Flags |= kFlagClientEffect;
    } else if (code == MID_INITIALUPDATE) {
        AttachEffect();
    }
    return VolumeEffect::EngineMessageFn(code, data, parameter);
}

void SnowVolume::ReadProps()
{
    ReadReal("Density", m_fDensity);
    ReadReal("ParticleRadius", m_fParticleRadius);
    ReadReal("FallRate", m_fFallRate);
    ReadReal("TumbleRate", m_fTumbleRate);
    ReadReal("TumbleRadius", m_fTumbleRadius);
    ReadReal("MaxDrawDist", m_fMaxDrawDist);
    LTVector ambient;
    if (g_pClassLTServer->GetPropVector("AmbientColor", &ambient) == LT_OK)
        m_vAmbientColor = ambient;
    ReadFlag("UseLighting", m_bUseLighting);
    ReadFlag("UseSaturate", m_bUseSaturate);
    // The old handle is given back before it is overwritten, or reading the properties twice would
    // leak it.
    FreeString(m_hstrTextureName);
    m_hstrTextureName = GetPropertyStringHandle("TextureName", g_pClassLTServer);
}

void SnowVolume::AttachEffect()
{
    CMessageRef message;
    message.Create();
    IMessageWriter* writer = message.Writer();
    if (!writer)
        return;
    // The fields carry no names, so their order and bit widths are the format, and the reader has
    // to take them in the same way.
    writer->WriteBits(kEffectType, 8);
    WriteVector(writer, m_vDims);
    for (float value : {m_fDensity, m_fParticleRadius, m_fFallRate, m_fTumbleRate, m_fTumbleRadius, m_fMaxDrawDist})
        WriteFloat(writer, value);
    WriteVector(writer, m_vAmbientColor);
    writer->WriteBits(m_bUseLighting, 8);
    writer->WriteBits(m_bUseSaturate, 8);
    writer->WriteStringHandle(m_hstrTextureName);
    ::AttachEffect(m_hObject, message);
}

// --- scatter ---------------------------------------------------------------------------------

ScatterVolume::~ScatterVolume()
{
    FreeString(m_hstrTextureName);
}

uint32_t ScatterVolume::EngineMessageFn(uint32_t code, void* data, float parameter)
{
    if (code == MID_PRECREATE) {
        // With Scatter at 1 the call ends here: no properties are read, the flag is not set and
        // the base handlers do not see the pre-creation.
        if (GetConsoleVariableInt("Scatter") == 1)
            return 0;
        if (parameter == PRECREATE_WORLDFILE && g_pClassLTServer) {
            ReadProps();
            if (auto* record = static_cast<ObjectCreateStruct*>(data))
                record->m_Flags |= kFlagClientEffect;
        }
    } else if (code == MID_INITIALUPDATE) {
        AttachEffect();
    }
    return VolumeEffect::EngineMessageFn(code, data, parameter);
}

void ScatterVolume::ReadProps()
{
    float index = -2.0f; // missing
    g_pClassLTServer->GetPropReal("BlindDataIndex", &index);
    // 3.0 gives 3, while 0, a negative value or the missing mark gives -1. The upper bound keeps
    // the float within int32_t, since converting a larger one is undefined.
    m_nBlindDataIndex = index > 0.0f && index < 2147483520.0f ? int32_t(index) : -1;
    ReadReal("Height", m_fHeight);
    ReadReal("Width", m_fWidth);
    ReadReal("Tilt", m_fTilt);
    ReadReal("WaveRate", m_fWaveRate);
    ReadReal("WaveDist", m_fWaveDist);
    ReadReal("MaxDrawDist", m_fMaxDrawDist);
    ReadFlag("UseSaturate", m_bUseSaturate);
    float range = 0.0f;
    // Stored one higher than the property: 0.5 becomes 1.5, and a missing property gives 1.0, the
    // same as a range of 0.
    m_fScaleRange = g_pClassLTServer->GetPropReal("ScaleRange", &range) == LT_OK ? range + 1.0f : 1.0f;
    FreeString(m_hstrTextureName);
    m_hstrTextureName = GetPropertyStringHandle("TextureName", g_pClassLTServer);
}

void ScatterVolume::AttachEffect()
{
    CMessageRef message;
    message.Create();
    IMessageWriter* writer = message.Writer();
    if (!writer)
        return;
    writer->WriteBits(kEffectType, 8);
    WriteVector(writer, m_vDims);
    writer->WriteBits(uint32_t(m_nBlindDataIndex), 32);
    for (float value : {m_fHeight, m_fWidth, m_fScaleRange, m_fTilt, m_fWaveRate, m_fWaveDist, m_fMaxDrawDist})
        WriteFloat(writer, value);
    writer->WriteStringHandle(m_hstrTextureName);
    // Goes out in 32 bits after the texture name, while SnowVolume sends its flag in 8 bits before
    // it.
    writer->WriteBits(m_bUseSaturate ? 1 : 0, 32);
    ::AttachEffect(m_hObject, message);
}
