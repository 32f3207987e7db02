/*
 * Collects the level's global settings in one record and sends it as a packed message shortly
 * after the object starts. The properties are read at pre-creation, the initial update schedules
 * an update, and that update sends the record once, guarded by a pending flag. A file-wide
 * pointer, set by the constructor and cleared by the destructor, lets other code find the newest
 * object.
 */
#include "KyvWorldProperties.h"

#include <cstring>

#include "ClientNotify.h"
#include "EngineInterfaces.h"
#include "iltserver.h"

namespace {

KyvWorldProperties* g_pWorldProperties = nullptr;

constexpr uint32_t kWorldPropertiesFlags = 0x1000000;
constexpr float kByteToUnit = 0.003921569f; // 1/255
constexpr float kSendDelay = 0.06f;

// Writes the low byte first by shifting, so the result does not depend on the machine's byte
// order, and moves the position on by four. 50000 (0xC350) becomes 50 C3 00 00.
void Put(uint8_t* bytes, size_t& at, uint32_t value)
{
    for (int b = 0; b < 4; ++b)
        bytes[at++] = uint8_t(value >> (8 * b));
}

void Put(uint8_t* bytes, size_t& at, float value)
{
    // Copies the bit pattern instead of converting the number: 1.0f goes out as 0x3F800000, not as
    // 1.
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    Put(bytes, at, bits);
}

void Put(uint8_t* bytes, size_t& at, const LTVector& value)
{
    Put(bytes, at, value.x);
    Put(bytes, at, value.y);
    Put(bytes, at, value.z);
}

} // namespace

// Ten single values and three vectors of three floats make 19 words of 4 bytes, which is the 76 of
// kSize. Put does not check the end of the array, so a new field needs a larger kSize as well.
void WorldPropertiesRecord::ToBytes(uint8_t (&bytes)[kSize]) const
{
    size_t at = 0;
    // The casts choose the integer overload; a plain int32_t would convert equally well to
    // uint32_t and to float, and the call would be ambiguous.
    Put(bytes, at, uint32_t(m_nWorldType));
    Put(bytes, at, uint32_t(m_nFarZ));
    Put(bytes, at, m_vBackgroundColor);
    Put(bytes, at, m_bFogEnable);
    Put(bytes, at, m_vFogColor);
    Put(bytes, at, uint32_t(m_nFogNearZ));
    Put(bytes, at, uint32_t(m_nFogFarZ));
    Put(bytes, at, m_bSkyFogEnable);
    Put(bytes, at, uint32_t(m_nSkyFogNearZ));
    Put(bytes, at, uint32_t(m_nSkyFogFarZ));
    Put(bytes, at, m_fSkyScale);
    Put(bytes, at, m_fCaustScale);
    Put(bytes, at, m_vCaustColor);
}

KyvWorldProperties* GetWorldProperties()
{
    return g_pWorldProperties;
}

KyvWorldProperties::KyvWorldProperties()
{
    g_pWorldProperties = this;
}

KyvWorldProperties::~KyvWorldProperties()
{
    // Clears the pointer only if it still refers to this object. If A is made and then B,
    // destroying A leaves B in place; destroying B leaves null even while A lives.
    if (g_pWorldProperties == this)
        g_pWorldProperties = nullptr;
}

uint32_t KyvWorldProperties::EngineMessageFn(uint32_t code, void* data, float parameter)
{
    switch (code) {
    case MID_PRECREATE: {
        const uint32_t result = BaseClass::EngineMessageFn(code, data, parameter);
        if (auto* record = static_cast<ObjectCreateStruct*>(data)) {
            record->m_ObjectType = OT_NORMAL;
            // Assigns the flags instead of adding to them, so whatever the record held before is
            // dropped.
            record->m_Flags = kWorldPropertiesFlags;
        }
        if (parameter == PRECREATE_WORLDFILE)
            ReadProps();
        return result;
    }
    case MID_INITIALUPDATE: {
        const uint32_t result = BaseClass::EngineMessageFn(code, data, parameter);
        if (g_pClassLTServer)
            g_pClassLTServer->SetNextUpdate(m_hObject, kSendDelay);
        return result;
    }
    case MID_UPDATE:
        // The flag limits sending to the first update; later ones go straight to the base class.
        if (m_bSendPending) {
            Send();
            m_bSendPending = 0;
        }
        break;
    default:
        break;
    }
    return BaseClass::EngineMessageFn(code, data, parameter);
}

void KyvWorldProperties::ReadProps()
{
    if (!g_pClassLTServer)
        return;
    ILTServer* server = g_pClassLTServer;
    WorldPropertiesRecord& r = m_Record;
    // These helpers read into a local first and copy it only on success, so a missing property
    // keeps the record's default.
    auto readLong = [server](const char* name, int32_t& target) {
        int32_t value = 0;
        if (server->GetPropLongInt(name, &value) == LT_OK)
            target = value;
    };
    auto readBool = [server](const char* name, uint32_t& target) {
        bool value = false;
        if (server->GetPropBool(name, &value) == LT_OK)
            target = value ? 1 : 0;
    };
    auto readColor = [server](const char* name, LTVector& target) {
        LTVector value;
        if (server->GetPropColor(name, &value) == LT_OK)
            target = value;
    };
    auto readReal = [server](const char* name, float& target) {
        float value = 0.0f;
        if (server->GetPropReal(name, &value) == LT_OK)
            target = value;
    };
    readLong("WorldType", r.m_nWorldType);
    readLong("FarZ", r.m_nFarZ);
    readColor("BackgroundColor", r.m_vBackgroundColor);
    readBool("FogEnable", r.m_bFogEnable);
    readColor("FogColor", r.m_vFogColor);
    readLong("FogNearZ", r.m_nFogNearZ);
    readLong("FogFarZ", r.m_nFogFarZ);
    readBool("SkyFogEnable", r.m_bSkyFogEnable);
    readLong("SkyFogNearZ", r.m_nSkyFogNearZ);
    readLong("SkyFogFarZ", r.m_nSkyFogFarZ);
    readReal("SkyScale", r.m_fSkyScale);
    readReal("CaustScale", r.m_fCaustScale);
    readColor("CaustColor", r.m_vCaustColor);
    // Brings the caustic colour from 0..255 to 0..1, so 255 becomes about 1.0 and 51 about 0.2.
    // The background and fog colours are sent in the range in which they were read.
    r.m_vCaustColor =
        LTVector(r.m_vCaustColor.x * kByteToUnit, r.m_vCaustColor.y * kByteToUnit, r.m_vCaustColor.z * kByteToUnit);
}

void KyvWorldProperties::Send()
{
    uint8_t bytes[WorldPropertiesRecord::kSize];
    m_Record.ToBytes(bytes);
    // Data takes its length in bits: 76 bytes are 608 bits.
    CClientMessage(kMessageId).Data(bytes, WorldPropertiesRecord::kSize * 8).Send(0);
}
