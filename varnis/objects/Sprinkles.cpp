/*
 * Reads the numbered properties of each sprinkle kind when the object is created and, at the
 * initial update, packs them into one message that the engine keeps as the object's effect data.
 * The order matters, because the message is written from the record that ReadProps filled. The
 * record owns its engine strings until the destructor frees them.
 */
#include "Sprinkles.h"

#include <cstdio>
#include <initializer_list>

#include "ConsoleLog.h"
#include "EngineInterfaces.h"
#include "EngineTypes.h"
#include "iltserver.h"

namespace {

constexpr uint32_t kFlagClientEffect = 0x1000000;

// Builds the property name from the kind's number, such as "Speed2" for kind 2. The caller must
// have checked that the server interface exists.
bool ReadProp(const char* format, uint32_t type, GenericProp& prop)
{
    char name[32];
    std::snprintf(name, sizeof(name), format, type);
    return g_pClassLTServer->GetPropGeneric(name, &prop) == LT_OK;
}

} // namespace

Sprinkles::~Sprinkles()
{
    for (SPRINKLETYPECREATESTRUCT& type : m_Sprinkles.m_Types) {
        for (HSTRING* text : {&type.m_hFilename, &type.m_hSkinName}) {
            if (*text && g_pClassLTServer)
                g_pClassLTServer->FreeString(*text);
            *text = nullptr;
        }
    }
}

uint32_t Sprinkles::EngineMessageFn(uint32_t code, void* data, float parameter)
{
    if (code == MID_PRECREATE) {
        // Assigned rather than or-ed, so flags already in the record are replaced.
        if (auto* record = static_cast<ObjectCreateStruct*>(data))
            record->m_Flags = kFlagClientEffect;
        ReadProps();
    } else if (code == MID_INITIALUPDATE && g_pClassLTServer) {
        CMessageRef message;
        message.Create();
        if (IMessageWriter* writer = message.Writer()) {
            writer->WriteBits(kEffectType, 8);
            m_Sprinkles.Write(writer);
            CMessageRef read;
            message.GetRead(read);
            if (read.Reader())
                g_pClassLTServer->SetObjectEffectMessage(m_hObject, read.Reader());
        }
    }
    return BaseClass::EngineMessageFn(code, data, parameter);
}

void Sprinkles::ReadProps()
{
    m_Sprinkles.m_nTypes = 0;
    if (!g_pClassLTServer)
        return;
    GenericProp prop;
    // The kinds run up to the first one without a file and a skin.
    for (uint32_t n = 0; n < MAX_SPRINKLE_TYPES; ++n) {
        SPRINKLETYPECREATESTRUCT& type = m_Sprinkles.m_Types[n];
        if (!ReadProp("Filename%u", n, prop) || !prop.m_String[0])
            break;
        // A second read replaces the string, so the old one is freed first.
        if (type.m_hFilename)
            g_pClassLTServer->FreeString(type.m_hFilename);
        type.m_hFilename = g_pClassLTServer->CreateString(prop.m_String);
        // Leaving here keeps the file name in the record, but the kind is not counted; the
        // destructor still frees the string because it walks the whole array.
        if (!ReadProp("SkinName%u", n, prop))
            break;
        if (type.m_hSkinName)
            g_pClassLTServer->FreeString(type.m_hSkinName);
        type.m_hSkinName = g_pClassLTServer->CreateString(prop.m_String);
        if (ReadProp("Count%u", n, prop)) {
            type.m_Count = uint32_t(prop.m_Long);
            // The cast turns a negative count into a huge one, so -1 also ends up as 255.
            if (type.m_Count > kMaxCount) {
                ConsolePrint("Warning: SprinklesFX count > 255, clamping");
                type.m_Count = kMaxCount;
            }
        }
        // A missing property leaves the field's former value in place.
        if (ReadProp("Speed%u", n, prop))
            type.m_Speed = prop.m_Float;
        if (ReadProp("Size%u", n, prop))
            type.m_Size = prop.m_Float;
        if (ReadProp("SpawnRadius%u", n, prop))
            type.m_SpawnRadius = prop.m_Float;
        if (ReadProp("AnglesVel%u", n, prop))
            type.m_AnglesVel = prop.m_Vec;
        if (ReadProp("ColorMin%u", n, prop))
            type.m_ColorMin = prop.m_Vec;
        if (ReadProp("ColorMax%u", n, prop))
            type.m_ColorMax = prop.m_Vec;
        // Counted only once file and skin are both read, so the counted kinds are contiguous from
        // 0.
        ++m_Sprinkles.m_nTypes;
    }
}
