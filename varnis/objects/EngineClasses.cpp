// The engine world classes that do something of their own when created.
#include "EngineClasses.h"

#include <cstring>
#include <initializer_list>

#include "iltcommon.h"
#include "iltserver.h"
#include "iltsoundmgr.h"
#include "EngineInterfaces.h"
#include "KyvNarrowText.h"

namespace {

// The size must be at least 1, since size - 1 would wrap around for 0. Longer text is cut: a
// 100-byte field keeps at most 99 characters and the terminator.
void CopyText(char* target, size_t size, const char* text)
{
    const size_t length = strnlen(text, size - 1);
    std::memcpy(target, text, length);
    target[length] = '\0';
}

// Reads a text property into a fixed field; a missing one leaves it alone.
bool ReadText(const char* name, char* target, size_t size)
{
    GenericProp prop;
    if (g_pClassLTServer->GetPropGeneric(name, &prop) != LT_OK)
        return false;
    CopyText(target, size, prop.m_String);
    return true;
}

// Reads into a local first, so a failed lookup cannot disturb the default the caller has already
// put in the target.
void ReadReal(const char* name, float* target)
{
    float value = 0.0f;
    if (g_pClassLTServer->GetPropReal(name, &value) == LT_OK)
        *target = value;
}

// Valid for MID_PRECREATE only, where the data is the creation record; callers check the message
// code and the pointer first.
ObjectCreateStruct* AsRecord(void* data)
{
    return static_cast<ObjectCreateStruct*>(data);
}

// Has to run before ReadSkyProps, which overwrites only what it finds: without properties the
// inner box is a tenth of the outer one on each axis and the sky index is 0.
void SetSkyDefaults(SkyBoxData& sky)
{
    sky.m_vSkyDims = LTVector();
    sky.m_fInnerPercentX = 0.1f;
    sky.m_fInnerPercentY = 0.1f;
    sky.m_fInnerPercentZ = 0.1f;
    sky.m_nIndex = 0;
}

// Each sky property replaces its default only when the lookup succeeds. "Name" goes into the
// creation record instead of the sky data, so this must run during pre-create, while the record
// can still be changed.
void ReadSkyProps(SkyBoxData& sky, ObjectCreateStruct* record)
{
    LTVector dims;
    if (g_pClassLTServer->GetPropVector("SkyDims", &dims) == LT_OK)
        sky.m_vSkyDims = dims;
    if (record)
        g_pClassLTServer->GetPropString("Name", record->m_Filename, kCreateNameLength);
    ReadReal("InnerPercentX", &sky.m_fInnerPercentX);
    ReadReal("InnerPercentY", &sky.m_fInnerPercentY);
    ReadReal("InnerPercentZ", &sky.m_fInnerPercentZ);
    int32_t index = 0;
    if (g_pClassLTServer->GetPropLongInt("Index", &index) == LT_OK)
        sky.m_nIndex = index;
}

// The sky box around the object's position, when it has a size at all.
void SetSkyBox(HOBJECT object, const SkyBoxData& sky)
{
    const LTVector& d = sky.m_vSkyDims;
    // One zero axis is enough to leave the engine's current sky box untouched.
    if (d.x == 0.0f || d.y == 0.0f || d.z == 0.0f)
        return;
    LTVector p;
    g_pClassLTServer->GetObjectPos(object, &p);
    const LTVector outerMin(p.x - d.x, p.y - d.y, p.z - d.z);
    const LTVector outerMax(p.x + d.x, p.y + d.y, p.z + d.z);
    // The dims reach from the centre to each side, and the inner shares are fractions of them.
    // With dims (1000, 500, 1000) and shares of 0.1, the outer box spans 2000 by 1000 by 2000 and
    // the inner one 200 by 100 by 200, both around p.
    const LTVector inner(d.x * sky.m_fInnerPercentX, d.y * sky.m_fInnerPercentY, d.z * sky.m_fInnerPercentZ);
    const LTVector innerMin(p.x - inner.x, p.y - inner.y, p.z - inner.z);
    const LTVector innerMax(p.x + inner.x, p.y + inner.y, p.z + inner.z);
    g_pClassLTServer->SetSkyDims(&outerMin, &outerMax, &innerMin, &innerMax);
}

// The flag value is also passed as the mask, so just these bits are switched on and the object's
// other flags stay. Without the common interface the object is still added to the sky, but
// unflagged.
void PutIntoSky(HOBJECT object, uint32_t index)
{
    if (g_pClassLTCommon) {
        g_pClassLTCommon->SetObjectFlags(object, OFT_Flags, FLAG_SKYOBJECT, FLAG_SKYOBJECT);
        g_pClassLTCommon->SetObjectFlags(object, OFT_Flags2, 32, 32);
    }
    g_pClassLTServer->AddObjectToSky(object, index);
}

// Adds a string while it fits: shorter than a slot, and the count plus one
// below the capacity.
void AddString(const char* text, char** strings, uint32_t* count, uint32_t capacity, uint32_t stringLength)
{
    // With a capacity of 4 this stores three strings, as the last slot is kept free. A text of
    // stringLength characters is skipped because its terminator would not fit; shorter texts after
    // it are still tried.
    if (std::strlen(text) < stringLength && *count + 1 < capacity) {
        std::strcpy(strings[*count], text);
        ++*count;
    }
}

} // namespace

// Changes the creation record before the base class sees it. The flag and object type are set for
// every kind of creation, while the code and name are read only for objects from a world file.
uint32_t Container::EngineMessageFn(uint32_t code, void* data, float parameter)
{
    if (code == MID_PRECREATE && data) {
        ObjectCreateStruct* record = AsRecord(data);
        record->m_Flags |= FLAG_CONTAINER;
        record->m_ObjectType = OT_CONTAINER;
        if (parameter == PRECREATE_WORLDFILE && g_pClassLTServer) {
            int32_t containerCode = 0;
            if (g_pClassLTServer->GetPropLongInt("ContainerCode", &containerCode) != LT_OK)
                containerCode = 0;
            // The record holds 16 bits, so a property value of 65537 would arrive as 1.
            record->m_ContainerCode = static_cast<uint16_t>(containerCode);
            g_pClassLTServer->GetPropString("Name", record->m_Filename, kCreateNameLength);
        }
    }
    return BaseClass::EngineMessageFn(code, data, parameter);
}

uint32_t MainWorld::EngineMessageFn(uint32_t code, void* data, float parameter)
{
    if (code == MID_INITIALUPDATE && g_pClassLTServer)
        g_pClassLTServer->SetObjectActive(m_hObject, true);
    return BaseClass::EngineMessageFn(code, data, parameter);
}

// Works in two steps: pre-create fills the members from defaults and properties, and the initial
// update turns them into one play request. The sound is started with the loop flag, and the object
// that described it is then removed.
uint32_t Sound::EngineMessageFn(uint32_t code, void* data, float parameter)
{
    if (code == MID_PRECREATE && data) {
        AsRecord(data)->m_ObjectType = OT_NORMAL;
        m_szFilename[0] = '\0';
        m_fOuterRadius = 100.0f;
        m_fInnerRadius = 10.0f;
        m_nVolume = 100;
        m_nPriority = 0;
        m_bAmbient = 1;
        // Properties are read for every creation kind but the normal one, which keeps the defaults
        // above. A property that is missing also keeps its default.
        if (parameter != PRECREATE_NORMAL && g_pClassLTServer) {
            GenericProp prop;
            ReadText("Filename", m_szFilename, sizeof(m_szFilename));
            if (g_pClassLTServer->GetPropGeneric("OuterRadius", &prop) == LT_OK)
                m_fOuterRadius = prop.m_Float;
            if (g_pClassLTServer->GetPropGeneric("InnerRadius", &prop) == LT_OK)
                m_fInnerRadius = prop.m_Float;
            // Volume and priority are narrowed to 8 bits, so a volume of 300 would become 44.
            if (g_pClassLTServer->GetPropGeneric("Volume", &prop) == LT_OK)
                m_nVolume = static_cast<uint8_t>(prop.m_Long);
            if (g_pClassLTServer->GetPropGeneric("Priority", &prop) == LT_OK)
                m_nPriority = static_cast<uint8_t>(prop.m_Long);
            if (g_pClassLTServer->GetPropGeneric("Ambient", &prop) == LT_OK)
                m_bAmbient = prop.m_Bool ? 1 : 0;
        }
    } else if (code == MID_INITIALUPDATE && g_pClassLTServer) {
        PlaySoundInfo info{};
        info.m_dwFlags = PLAYSOUND_LOOP;
        CopyText(info.m_szSoundName, sizeof(info.m_szSoundName), m_szFilename);
        info.m_nPriority = m_nPriority;
        info.m_fOuterRadius = m_fOuterRadius;
        info.m_fInnerRadius = m_fInnerRadius;
        // Volume control is requested only below 100. A volume of 60 sets the flag and passes 60;
        // at 100 or more the request carries neither.
        if (m_nVolume < 100) {
            info.m_dwFlags |= PLAYSOUND_CTRL_VOL;
            info.m_nVolume = m_nVolume;
        }
        g_pClassLTServer->GetObjectPos(m_hObject, &info.m_vPosition);
        // Exactly one of the two modes is added to the loop flag; the position is filled in for
        // both.
        info.m_dwFlags |= m_bAmbient ? PLAYSOUND_AMBIENT : PLAYSOUND_3D;
        if (ILTSoundMgr* sounds = g_pClassLTServer->GetSoundManager()) {
            HLTSOUND sound = nullptr;
            sounds->PlaySound(&info, &sound);
        }
        g_pClassLTServer->RemoveObject(m_hObject);
    }
    return BaseClass::EngineMessageFn(code, data, parameter);
}

// Runs over three messages: pre-create collects the properties, the initial update asks for an
// update a millisecond later, and that update has the engine set the object's light value. No
// further update is requested here.
uint32_t StaticSunLight::EngineMessageFn(uint32_t code, void* data, float parameter)
{
    if (code == MID_PRECREATE && data) {
        AsRecord(data)->m_ObjectType = OT_NORMAL;
        m_vInnerColor = LTVector(255.0f, 255.0f, 255.0f);
        m_fBrightScale = 1.0f;
        m_fObjectBrightScale = 1.0f;
        m_fConvertToAmbient = 0.0f;
        if (parameter == PRECREATE_WORLDFILE && g_pClassLTServer) {
            LTVector color;
            if (g_pClassLTServer->GetPropVector("InnerColor", &color) == LT_OK)
                m_vInnerColor = color;
            ReadReal("ConvertToAmbient", &m_fConvertToAmbient);
            ReadReal("BrightScale", &m_fBrightScale);
            ReadReal("ObjectBrightScale", &m_fObjectBrightScale);
        }
    } else if (code == MID_INITIALUPDATE && g_pClassLTServer) {
        g_pClassLTServer->SetNextUpdate(m_hObject, 0.001f);
    } else if (code == MID_UPDATE && g_pClassLTServer) {
        g_pClassLTServer->SetObjectLightValue(m_hObject);
    }
    return BaseClass::EngineMessageFn(code, data, parameter);
}

// Takes its properties at every kind of pre-create and sets no defaults there, so a missing
// property leaves the member's initial zero. The light and colour are applied at the initial
// update, when m_hObject can be used.
uint32_t GenericObject::EngineMessageFn(uint32_t code, void* data, float parameter)
{
    if (code == MID_PRECREATE && data && g_pClassLTServer) {
        GenericProp prop;
        if (g_pClassLTServer->GetPropGeneric("ObjectType", &prop) == LT_OK)
            AsRecord(data)->m_ObjectType = static_cast<uint16_t>(prop.m_Long);
        if (g_pClassLTServer->GetPropGeneric("LightRadius", &prop) == LT_OK)
            m_fLightRadius = prop.m_Float;
        // The properties give colour and alpha on a 0 to 255 scale, the engine call takes 0 to 1:
        // 51 becomes 0.2 and 255 becomes 1. Nothing is clamped, so 510 would give 2.
        const float scale = 1.0f / 255.0f;
        if (g_pClassLTServer->GetPropGeneric("R", &prop) == LT_OK)
            m_fRed = prop.m_Float * scale;
        if (g_pClassLTServer->GetPropGeneric("G", &prop) == LT_OK)
            m_fGreen = prop.m_Float * scale;
        if (g_pClassLTServer->GetPropGeneric("B", &prop) == LT_OK)
            m_fBlue = prop.m_Float * scale;
        if (g_pClassLTServer->GetPropGeneric("A", &prop) == LT_OK)
            m_fAlpha = prop.m_Float * scale;
    } else if (code == MID_INITIALUPDATE && g_pClassLTServer) {
        g_pClassLTServer->SetLightData(m_hObject, m_fLightRadius);
        g_pClassLTServer->SetObjectColor(m_hObject, m_fRed, m_fGreen, m_fBlue, m_fAlpha);
    }
    return BaseClass::EngineMessageFn(code, data, parameter);
}

// This object is itself the sky object: at the initial update it sets the sky box around its own
// position and then adds itself under its index.
uint32_t DemoSkyWorldModel::EngineMessageFn(uint32_t code, void* data, float parameter)
{
    if (code == MID_PRECREATE && data) {
        AsRecord(data)->m_ObjectType = OT_WORLDMODEL;
        SetSkyDefaults(m_Sky);
        if (parameter == PRECREATE_WORLDFILE && g_pClassLTServer)
            ReadSkyProps(m_Sky, AsRecord(data));
    } else if (code == MID_INITIALUPDATE && g_pClassLTServer) {
        SetSkyBox(m_hObject, m_Sky);
        PutIntoSky(m_hObject, static_cast<uint32_t>(m_Sky.m_nIndex));
    }
    return BaseClass::EngineMessageFn(code, data, parameter);
}

// Sets the sky box from its own position, but adds another object, found by name, to the sky. The
// box is set at the initial update, so it stays in effect even when the named object is never
// found.
uint32_t SkyPointer::EngineMessageFn(uint32_t code, void* data, float parameter)
{
    if (code == MID_PRECREATE && data) {
        AsRecord(data)->m_ObjectType = OT_NORMAL;
        SetSkyDefaults(m_Sky);
        m_szSkyObjectName[0] = '\0';
        if (parameter == PRECREATE_WORLDFILE && g_pClassLTServer) {
            ReadSkyProps(m_Sky, AsRecord(data));
            ReadText("SkyObjectName", m_szSkyObjectName, sizeof(m_szSkyObjectName));
        }
    } else if (code == MID_INITIALUPDATE && g_pClassLTServer) {
        SetSkyBox(m_hObject, m_Sky);
        // The search waits for a later update, so that the named object need not have been created
        // before this one.
        g_pClassLTServer->SetNextUpdate(m_hObject, 0.001f);
    } else if (code == MID_UPDATE && g_pClassLTServer) {
        HOBJECT found = nullptr;
        uint32_t total = 0;
        // There is room for one handle, so when several objects share the name only one is added
        // to the sky.
        g_pClassLTServer->FindNamedObjects(m_szSkyObjectName, &found, 1, &total);
        if (found && total > 0)
            PutIntoSky(found, static_cast<uint32_t>(m_Sky.m_nIndex));
        // Removal does not depend on the search result: the pointer gets a single try.
        g_pClassLTServer->RemoveObject(m_hObject);
    }
    return BaseClass::EngineMessageFn(code, data, parameter);
}

// Strings are appended from the caller's *count on, which is not reset here. LT_UNSUPPORTED tells
// the caller that this property has no list; LT_OK is returned even when some strings did not fit.
LTRESULT CLightPlugin::GetPropertyStrings(const char*, const char* propName, char** strings, uint32_t* count,
                                          uint32_t capacity, uint32_t stringLength)
{
    if (!strings || !count || !propName)
        return LT_UNSUPPORTED;
    if (CompareNoCase(propName, "Attenuation") != 0)
        return LT_UNSUPPORTED;
    for (const char* text : {"D3D", "Linear", "Quartic"})
        AddString(text, strings, count, capacity, stringLength);
    return LT_OK;
}

// Answers for two properties, matched without regard to case. Starting from a count of 0, all
// eight types need a capacity of at least 9, and "ParticleBlocker" with its 15 characters needs a
// stringLength of at least 16.
LTRESULT CBrushPlugin::GetPropertyStrings(const char*, const char* propName, char** strings, uint32_t* count,
                                          uint32_t capacity, uint32_t stringLength)
{
    if (!strings || !count || !propName)
        return LT_UNSUPPORTED;
    if (CompareNoCase(propName, "Type") == 0) {
        for (const char* text : {"Normal", "SkyPortal", "Occluder", "KyvSplitter", "RenderOnly", "Blocker",
                                 "NonSolid", "ParticleBlocker"})
            AddString(text, strings, count, capacity, stringLength);
        return LT_OK;
    }
    if (CompareNoCase(propName, "Lighting") == 0) {
        for (const char* text : {"Flat", "Gouraud", "Lightmap", "ShadowMesh"})
            AddString(text, strings, count, capacity, stringLength);
        return LT_OK;
    }
    return LT_UNSUPPORTED;
}
