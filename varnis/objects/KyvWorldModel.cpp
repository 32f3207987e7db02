/*
 * Sets up static brush models and recolours them on request. Pre-creation runs the base handler,
 * reads the level properties into the record and the members, and then lets PostPropRead settle
 * the final name and flags, so that step has to come last. After that the object reacts to two
 * messages, which switch between the highlight colour and the normal one.
 */
#include "KyvWorldModel.h"

#include <cstring>

#include "EngineInterfaces.h"
#include "FrameUtil.h"
#include "KyvDoor.h"
#include "iltserver.h"

namespace {

constexpr uint16_t kWorldModelObjectType = 2;
constexpr uint32_t kFlagTouch = 0x10000;
constexpr uint32_t kFlagBoxPhysics = 0x4000;
constexpr uint32_t kFlagWater = 0x8000; // second flags of "jiashui" models
constexpr uint32_t kWorldModelFlags = 0xa10100;
constexpr uint32_t kFlagGravity = 0x20000;
constexpr uint32_t kFlagDropsGravity = 0x200000;

} // namespace

KyvWorldModel::~KyvWorldModel()
{
    if (m_hstrTouchSound && g_pClassLTServer)
        g_pClassLTServer->FreeString(m_hstrTouchSound);
    m_hstrTouchSound = nullptr;
}

uint32_t KyvWorldModel::EngineMessageFn(uint32_t code, void* data, float parameter)
{
    // Returns directly because OnPreCreate calls the base handler itself.
    if (code == MID_PRECREATE)
        return OnPreCreate(static_cast<ObjectCreateStruct*>(data), parameter);
    return BaseClass::EngineMessageFn(code, data, parameter);
}

uint32_t KyvWorldModel::OnPreCreate(ObjectCreateStruct* record, float kind)
{
    // With the console variable "WorldModel" at 1 the method answers 0 before the base class or
    // the properties are touched.
    if (GetConsoleVariableInt("WorldModel") == 1)
        return 0;
    BaseClass::EngineMessageFn(MID_PRECREATE, record, kind);
    if (record && kind == PRECREATE_WORLDFILE) {
        // The level's rotation is kept in the member before the record's own is reset; afterwards
        // the record no longer holds it.
        m_rLevel = record->m_Rotation;
        record->m_Rotation = LTRotation();
        ReadProps(record);
        PostPropRead(record);
    }
    return 1;
}

void KyvWorldModel::ReadProps(ObjectCreateStruct* record)
{
    record->m_Flags |= kFlagTouch;
    record->m_ObjectType = kWorldModelObjectType;
    if (!g_pClassLTServer)
        return;
    GenericProp prop;
    if (g_pClassLTServer->GetPropGeneric("BlendMode", &prop) == LT_OK)
        record->m_Flags2 |= BlendModeFlags(prop.m_String);
    // The file name field serves here as a buffer for the name test below; PostPropRead overwrites
    // it with the record's name.
    g_pClassLTServer->GetPropString("Name", record->m_Filename, kCreateNameLength);
    // Compares the first seven characters, case included: "jiashui01" matches, "Jiashui01" does
    // not.
    if (std::strncmp(record->m_Filename, "jiashui", 7) == 0)
        record->m_Flags2 |= kFlagWater;
    if (g_pClassLTServer->GetPropGeneric("Alpha", &prop) == LT_OK)
        m_fAlpha = prop.m_Float;
    if (g_pClassLTServer->GetPropGeneric("CanBePlayerRayHit", &prop) == LT_OK)
        m_bCanBeRayHit = prop.m_Bool ? 1 : 0;
    if (g_pClassLTServer->GetPropGeneric("TouchSound", &prop) == LT_OK && prop.m_String[0]) {
        // Frees a string held from an earlier read, so that reading the properties again does not
        // leak it.
        if (m_hstrTouchSound)
            g_pClassLTServer->FreeString(m_hstrTouchSound);
        m_hstrTouchSound = g_pClassLTServer->CreateString(prop.m_String);
    }
    if (g_pClassLTServer->GetPropGeneric("TouchSoundRadius", &prop) == LT_OK)
        m_fTouchSoundRadius = prop.m_Float;
    if (g_pClassLTServer->GetPropGeneric("BoxPhysics", &prop) == LT_OK && prop.m_Bool)
        record->m_Flags |= kFlagBoxPhysics;
    // "FogDisable" is read by the level tools only.
}

void KyvWorldModel::PostPropRead(ObjectCreateStruct* record)
{
    std::memcpy(record->m_Filename, record->m_Name, kCreateNameLength);
    record->m_Filename[kCreateNameLength - 1] = '\0';
    record->m_SkinNames[0][0] = '\0';
    // The fixed flags already contain 0x200000, so the gravity test must follow this line. A
    // record with 0x20000 set ends up with 0x830100 among its flags, one without it with 0xa10100.
    record->m_Flags |= kWorldModelFlags;
    if (record->m_Flags & kFlagGravity)
        record->m_Flags &= ~kFlagDropsGravity;
}

uint32_t KyvWorldModel::ObjectMessageFn(HOBJECT, IMessageReader* message)
{
    if (!message || !g_pClassLTServer)
        return 1;
    // Reads from the start of the message, wherever an earlier reader left off.
    message->SeekTo(0);
    const uint32_t id = message->ReadBits(32);
    // Highlighting needs "CanBePlayerRayHit" and uses a fixed alpha of 0.5. Going back to normal
    // has no such condition and restores the alpha given by the level.
    if (id == kMessageHighlight && m_bCanBeRayHit)
        g_pClassLTServer->SetObjectColor(m_hObject, m_vHighlightColor.x, m_vHighlightColor.y, m_vHighlightColor.z,
                                         0.5f);
    else if (id == kMessageNormal)
        g_pClassLTServer->SetObjectColor(m_hObject, m_vNormalColor.x, m_vNormalColor.y, m_vNormalColor.z, m_fAlpha);
    return 1;
}

LTRESULT KyvWorldModelPlugin::GetPropertyStrings(const char* resourceFolder, const char* propertyName,
                                                 char** strings, uint32_t* count, uint32_t maxCount,
                                                 uint32_t maxLength)
{
    // Borrows the door plugin's lists, which suits "BlendMode" because ReadProps turns its text
    // into flags with the doors' BlendModeFlags.
    return KyvDoorPlugin().GetPropertyStrings(resourceFolder, propertyName, strings, count, maxCount, maxLength);
}
