/*
 * Turns a level brush into a container volume and passes its look and physics values to the
 * client. At pre-creation the level properties fill the members, and the create record then takes
 * its flags and container code from them. The initial update packs the members into the object's
 * effect message and afterwards sets user flags and alpha on the object. A saved game takes
 * another path: Load restores part of the members, and the initial update skips its set-up. The
 * plugin at the end supplies the lists of names that the text properties accept.
 */
#include "KyvVolumeBrush.h"

#include <algorithm>
#include <cstring>

#include "EngineInterfaces.h"
#include "EngineTypes.h"
#include "KyvNarrowText.h"
#include "MessageFields.h"
#include "WorldPoints.h"
#include "iltcommon.h"
#include "iltserver.h"

namespace {

constexpr uint32_t kFlagSolid = 0x2000;
constexpr uint32_t kFlagRayHit = 0x1000;
// Covers the surface id in the top byte plus the shown and container bits, so that setting these
// user flags leaves the object's other user bits as they were.
constexpr uint32_t kContainerMask = 0xff000082;
constexpr uint32_t kFlagShown = 0x80;
constexpr uint32_t kFlagContainer = 0x2;

// Limits a value to 0 through 1: 1.7 becomes 1, -0.2 becomes 0 and 0.4 stays.
float Clamp01(float value)
{
    return std::min(std::max(value, 0.0f), 1.0f);
}

// Adds a choice while the count stays below the capacity and the text is
// shorter than a slot.
void AddChoice(const char* text, char** strings, uint32_t* count, uint32_t maxCount, uint32_t maxLength)
{
    // The strict length test leaves room for the terminating zero: a slot of 32 takes at most 31
    // characters. A text that does not fit is skipped without using up a slot.
    if (*count < maxCount && std::strlen(text) < maxLength) {
        std::strcpy(strings[*count], text);
        ++*count;
    }
}

} // namespace

KyvVolumeBrush::KyvVolumeBrush() : BaseClass(kObjectType) {}

// Runs after the base members have their defaults, so these values replace container code 13 and
// surface 0. A "SurfaceOverride" property can still change the surface later, but no property here
// changes the container code.
Water::Water()
{
    m_nContainerCode = 1;
    m_nSurfaceId = 201;
    m_dwExtraFlags |= kFlagRayHit;
}

uint32_t KyvVolumeBrush::EngineMessageFn(uint32_t code, void* data, float parameter)
{
    switch (code) {
    case MID_PRECREATE: {
        // The base class handles the record first, so the fields set below have the last word.
        // This case returns by itself, because the call at the end of the method would run the
        // base handler a second time.
        const uint32_t result = BaseClass::EngineMessageFn(code, data, parameter);
        auto* record = static_cast<ObjectCreateStruct*>(data);
        if (!record)
            return result;
        // Properties are read just for objects that come from the world file. This has to happen
        // before the flags are merged below, since "RayHit" adds a bit to m_dwExtraFlags.
        if (parameter == PRECREATE_WORLDFILE) {
            record->m_Rotation = LTRotation();
            ReadProps(record);
        }
        // Never solid: things move through a volume.
        record->m_Flags = (record->m_Flags | m_dwExtraFlags) & ~kFlagSolid;
        record->m_ObjectType = kObjectType;
        // The object's own name becomes its file name. The copy has a fixed length and may bring
        // no terminator along, hence the zero forced into the last byte.
        std::memcpy(record->m_Filename, record->m_Name, kCreateNameLength);
        record->m_Filename[kCreateNameLength - 1] = '\0';
        record->m_SkinNames[0][0] = '\0';
        record->m_ContainerCode = uint16_t(m_nContainerCode);
        return result;
    }
    case MID_INITIALUPDATE:
        // An object restored from a saved game skips this whole block, so its effect message is
        // not rebuilt and its flags and colour are not set again here.
        if (parameter != INITIALUPDATE_SAVEGAME && g_pClassLTServer) {
            CMessageRef message;
            message.Create();
            if (message.Writer()) {
                WriteEffectData(message.Writer());
                CMessageRef read;
                // The message is built through its writer and then turned into a read message, the
                // form in which SetObjectEffectMessage takes it.
                message.GetRead(read);
                if (read.Reader())
                    g_pClassLTServer->SetObjectEffectMessage(m_hObject, read.Reader());
            }
            if (g_pClassLTCommon) {
                // Reads the flags into m_dwKeptFlags, which Save writes out and Load restores.
                g_pClassLTCommon->GetObjectFlags(m_hObject, OFT_Flags, &m_dwKeptFlags);
                // The surface id is shifted into the top byte, so just its low eight bits survive.
                // For surface 201 (0xC9) a shown brush gets 0xC9000082 and a hidden one
                // 0xC9000002.
                g_pClassLTCommon->SetObjectFlags(m_hObject, OFT_User,
                                                 (m_nSurfaceId << 24) | (m_bHidden ? 0 : kFlagShown) | kFlagContainer,
                                                 kContainerMask);
            }
            // The client has had the values as the level gave them.
            m_fFriction = Clamp01(m_fFriction);
            // Clamping must stay below WriteEffectData. Moved above it, a level friction of 3
            // would reach the client as 1, whereas now the client gets 3 and the server keeps 1.
            m_fViscosity = Clamp01(m_fViscosity);
            float r = 0.0f, g = 0.0f, b = 0.0f, a = 0.0f;
            // The colour is read back first because alpha can only be set together with red, green
            // and blue, which are to stay unchanged.
            g_pClassLTServer->GetObjectColor(m_hObject, &r, &g, &b, &a);
            g_pClassLTServer->SetObjectColor(m_hObject, r, g, b, m_fAlpha);
            g_pClassLTServer->SetNextUpdate(m_hObject, 0.0f);
        }
        break;
    case MID_LOADOBJECT:
        Load(static_cast<IMessageReader*>(data));
        break;
    case MID_SAVEOBJECT:
        Save(static_cast<IMessageWriter*>(data));
        break;
    case MID_AFFECTPHYSICS:
        AffectPhysics(data);
        break;
    default:
        break;
    }
    return BaseClass::EngineMessageFn(code, data, parameter);
}

// Each value is taken over only when its property is found, so a missing one leaves the default
// from the class or from a derived constructor such as Water's. The record is not used; the caller
// copies what it needs from the members afterwards.
void KyvVolumeBrush::ReadProps(ObjectCreateStruct*)
{
    if (!g_pClassLTServer)
        return;
    GenericProp prop;
    if (g_pClassLTServer->GetPropGeneric("Hidden", &prop) == LT_OK)
        m_bHidden = prop.m_Bool ? 1 : 0;
    if (g_pClassLTServer->GetPropGeneric("TintColor", &prop) == LT_OK)
        m_vTintColor = prop.m_Vec;
    if (g_pClassLTServer->GetPropGeneric("LightAdd", &prop) == LT_OK)
        m_vLightAdd = prop.m_Vec;
    if (g_pClassLTServer->GetPropGeneric("FogEnable", &prop) == LT_OK)
        m_bFogEnable = prop.m_Bool ? 1 : 0;
    if (g_pClassLTServer->GetPropGeneric("FogFarZ", &prop) == LT_OK)
        m_fFogFarZ = prop.m_Float;
    if (g_pClassLTServer->GetPropGeneric("FogNearZ", &prop) == LT_OK)
        m_fFogNearZ = prop.m_Float;
    if (g_pClassLTServer->GetPropGeneric("FogColor", &prop) == LT_OK)
        m_vFogColor = prop.m_Vec;
    // An empty text counts as not given and keeps the present damage type.
    if (g_pClassLTServer->GetPropGeneric("DamageType", &prop) == LT_OK && prop.m_String[0])
        m_nDamageType = DamageTypeFromName(prop.m_String);
    if (g_pClassLTServer->GetPropGeneric("Viscosity", &prop) == LT_OK)
        m_fViscosity = prop.m_Float;
    if (g_pClassLTServer->GetPropGeneric("Friction", &prop) == LT_OK)
        m_fFriction = prop.m_Float;
    if (g_pClassLTServer->GetPropGeneric("Alpha", &prop) == LT_OK)
        m_fAlpha = prop.m_Float;
    if (g_pClassLTServer->GetPropGeneric("Current", &prop) == LT_OK)
        m_vCurrent = prop.m_Vec;
    if (g_pClassLTServer->GetPropGeneric("Damage", &prop) == LT_OK)
        m_fDamage = prop.m_Float;
    if (g_pClassLTServer->GetPropGeneric("CanPlayMovementSounds", &prop) == LT_OK)
        m_bCanPlayMovementSounds = prop.m_Bool ? 1 : 0;
    // Can only add the ray bit. A false "RayHit" does not take it away from Water, whose
    // constructor has already set it.
    if (g_pClassLTServer->GetPropGeneric("RayHit", &prop) == LT_OK && prop.m_Bool)
        m_dwExtraFlags |= kFlagRayHit;
    // The name is resolved through the surface manager. Without a manager, or with a name it does
    // not know, the surface id stays as it was.
    if (g_pClassLTServer->GetPropGeneric("SurfaceOverride", &prop) == LT_OK && prop.m_String[0] && g_pSurfaceMgr) {
        if (const SURFACE* surface = g_pSurfaceMgr->GetSurfaceByName(prop.m_String))
            m_nSurfaceId = uint32_t(surface->eType);
    }
    if (g_pClassLTServer->GetPropGeneric("PhysicsModel", &prop) == LT_OK)
        m_nPhysicsModel = uint32_t(PhysicsModelFromName(prop.m_String));
}

void KyvVolumeBrush::AffectPhysics(void* record)
{
    // The frame time is looked at for a shown brush; nothing is changed.
    if (!m_bHidden && record && g_pClassLTServer)
        g_pClassLTServer->GetFrameTime();
}

// The order and widths here are the format that the receiver must read back exactly. Flags take a
// single bit, so the fields behind them do not start on byte boundaries; adding, removing or
// moving a field shifts everything after it.
void KyvVolumeBrush::WriteEffectData(IMessageWriter* writer)
{
    writer->WriteBits(m_nEffectType, 8);
    writer->WriteBits(m_bFogEnable ? 1 : 0, 1);
    WriteFloat(writer, m_fFogFarZ);
    WriteFloat(writer, m_fFogNearZ);
    WriteVector(writer, m_vFogColor);
    WriteVector(writer, m_vTintColor);
    WriteVector(writer, m_vLightAdd);
    writer->WriteBits(m_nSpare, 8);
    writer->WriteBits(m_bCanPlayMovementSounds ? 1 : 0, 1);
    writer->WriteBits(m_nSurfaceId & 0xFF, 8);
    WriteVector(writer, m_vCurrent);
    WriteFloat(writer, m_fGravity);
    WriteFloat(writer, m_fViscosity);
    WriteFloat(writer, m_fFriction);
    writer->WriteBits(m_nPhysicsModel & 0xFF, 8);
    WriteFloat(writer, m_fAlpha);
}

// Must write the same fields in the same order and widths as Load reads them. Tint, added light,
// fog distances, alpha and surface id are not part of the saved data, so a change to those members
// does not survive a load.
void KyvVolumeBrush::Save(IMessageWriter* writer)
{
    if (!writer)
        return;
    WriteVector(writer, m_vCurrent);
    WriteVector(writer, m_vFogColor);
    WriteFloat(writer, m_fViscosity);
    WriteFloat(writer, m_fFriction);
    WriteFloat(writer, m_fDamage);
    WriteFloat(writer, m_fGravity);
    writer->WriteBits(m_dwKeptFlags, 32);
    // Damage type, container code and physics model are cut to eight bits, so they come back from
    // Load as values from 0 to 255.
    writer->WriteBits(uint32_t(m_nDamageType) & 0xFF, 8);
    writer->WriteBits(m_nContainerCode & 0xFF, 8);
    writer->WriteBits(m_bHidden ? 1 : 0, 1);
    writer->WriteBits(m_nPhysicsModel & 0xFF, 8);
}

void KyvVolumeBrush::Load(IMessageReader* reader)
{
    if (!reader)
        return;
    m_vCurrent = ReadVector(reader);
    m_vFogColor = ReadVector(reader);
    m_fViscosity = ReadFloat(reader);
    m_fFriction = ReadFloat(reader);
    m_fDamage = ReadFloat(reader);
    m_fGravity = ReadFloat(reader);
    m_dwKeptFlags = reader->ReadBits(32);
    m_nDamageType = int32_t(reader->ReadBits(8));
    m_nContainerCode = reader->ReadBits(8);
    m_bHidden = uint8_t(reader->ReadBits(1));
    m_nPhysicsModel = reader->ReadBits(8);
}

// Appends to the caller's list, starting at the present count. The two lists built here return
// LT_OK even when the capacity cuts them short, while the sound filter and surface lists report
// what their own plugin's fill call says.
LTRESULT CVolumePlugin::GetPropertyStrings(const char* resourceFolder, const char* propertyName, char** strings,
                                           uint32_t* count, uint32_t maxCount, uint32_t maxLength)
{
    if (!propertyName || !strings || !count)
        return LT_UNSUPPORTED;
    if (CompareNoCase(propertyName, "DamageType") == 0) {
        for (int32_t id = 0; id < kDamageTypeCount; ++id)
            AddChoice(DamageTypeName(id), strings, count, maxCount, maxLength);
        return LT_OK;
    }
    if (CompareNoCase(propertyName, "SoundFilter") == 0) {
        // The result of this call is ignored; the fill call on the next line decides what is
        // returned.
        m_FilterPlugin.GetPropertyStrings(resourceFolder, propertyName, strings, count, maxCount, maxLength);
        return m_FilterPlugin.FillFilterNames(strings, count, maxCount, maxLength) ? LT_OK : LT_UNSUPPORTED;
    }
    if (CompareNoCase(propertyName, "SurfaceOverride") == 0) {
        m_SurfacePlugin.GetPropertyStrings(resourceFolder, propertyName, strings, count, maxCount, maxLength);
        return m_SurfacePlugin.FillSurfaceNames(strings, count, maxCount, maxLength) ? LT_OK : LT_UNSUPPORTED;
    }
    if (CompareNoCase(propertyName, "PhysicsModel") == 0) {
        for (int32_t index = 0; index < kPhysicsModelCount; ++index)
            AddChoice(PhysicsModelName(index), strings, count, maxCount, maxLength);
        return LT_OK;
    }
    return LT_UNSUPPORTED;
}
