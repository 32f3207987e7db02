// BaseClass: before an object is made from a world file, its common
// properties go into the engine's creation record.
#include <cstdio>
#include <cstring>

#include "iltcommon.h"
#include "iltserver.h"
#include "ltserverobj.h"
#include "EngineInterfaces.h"

namespace {

// Copies at most size - 1 characters and always writes the closing zero, so longer text is cut.
// The size must be at least 1, since 0 would wrap round to a huge length.
void CopyName(char* target, size_t size, const char* text)
{
    const size_t length = strnlen(text, size - 1);
    std::memcpy(target, text, length);
    target[length] = '\0';
}

struct FlagProp {
    const char* m_Name;
    uint32_t m_Flag;
};

// In this order, so that the later spelling of the sprite flag wins.
const FlagProp kFlagProps[] = {
    {"Visible", FLAG_VISIBLE},
    {"Shadow", FLAG_SHADOW},
    {"RotateableSprite", FLAG_ROTATABLESPRITE},
    {"RotatableSprite", FLAG_ROTATABLESPRITE},
    {"Solid", FLAG_SOLID},
    {"Gravity", FLAG_GRAVITY},
    {"TouchNotify", FLAG_TOUCH_NOTIFY},
    {"Rayhit", FLAG_RAYHIT},
};

// "Skin": one skin per line, the line's first token.
void ReadSkinList(ObjectCreateStruct* record, const char* text)
{
    if (!g_pClassLTCommon)
        return;
    // The tokens point to text outside this array, so each name is copied into the record before
    // the next ParseTokens call can reuse the buffer.
    char buffer[kGenericPropStringLength];
    const char* tokens[8];
    uint32_t tokenCount = 0;
    uint32_t skin = 0;
    // Passing the address of text lets each call go on where the last one stopped. The loop ends
    // when every skin slot is filled or the parser reports no further line. A line without tokens
    // uses no slot: "a", an empty line and "b" fill slots 0 and 1.
    while (skin < kCreateSkinCount &&
           g_pClassLTCommon->ParseTokens(&text, buffer, sizeof(buffer), tokens, 8, &tokenCount) == LT_OK) {
        if (tokenCount > 0)
            CopyName(record->m_SkinNames[skin++], kCreateNameLength, tokens[0]);
    }
}

// Fills the record from the properties the object has; a property that cannot be read leaves its
// field as the engine set it. The caller has already checked g_pClassLTServer.
void ReadCommonProps(BaseClass* object, ObjectCreateStruct* record)
{
    GenericProp prop;
    if (g_pClassLTServer->GetPropGeneric("Name", &prop) == LT_OK)
        CopyName(record->m_Name, kCreateNameLength, prop.m_String);
    if (g_pClassLTServer->GetPropGeneric("Pos", &prop) == LT_OK)
        record->m_Pos = prop.m_Vec;
    if (g_pClassLTServer->GetPropGeneric("Rotation", &prop) == LT_OK)
        record->m_Rotation = prop.m_Rotation;
    // This replaces the whole flag word, so it must come before the single flag properties below,
    // or it would undo them.
    if (g_pClassLTServer->GetPropGeneric("Flags", &prop) == LT_OK)
        record->m_Flags = static_cast<uint32_t>(prop.m_Long);
    // A property that is present sets or clears just its own bit, and an absent one leaves the bit
    // alone. With FLAG_SOLID set by "Flags", a false "Solid" clears it again.
    for (const FlagProp& flag : kFlagProps) {
        if (g_pClassLTServer->GetPropGeneric(flag.m_Name, &prop) != LT_OK)
            continue;
        if (prop.m_Bool)
            record->m_Flags |= flag.m_Flag;
        else
            record->m_Flags &= ~flag.m_Flag;
    }
    if (g_pClassLTServer->GetPropGeneric("Filename", &prop) == LT_OK)
        CopyName(record->m_Filename, kCreateNameLength, prop.m_String);
    if (g_pClassLTServer->GetPropGeneric("RenderGroup", &prop) == LT_OK)
        record->m_RenderGroup = static_cast<uint8_t>(prop.m_Long & 0xff);
    if (g_pClassLTServer->GetPropGeneric("Skin", &prop) == LT_OK)
        ReadSkinList(record, prop.m_String);
    // The numbered properties "Skin0", "Skin1" and so on are read after the list, so they replace
    // the list's entry in the same slot.
    for (uint32_t skin = 0; skin < kCreateSkinCount; ++skin) {
        char name[16];
        std::snprintf(name, sizeof(name), "Skin%u", skin);
        if (g_pClassLTServer->GetPropGeneric(name, &prop) == LT_OK)
            CopyName(record->m_SkinNames[skin], kCreateNameLength, prop.m_String);
    }
    // Unlike the other properties, this one goes into the object itself and not into the creation
    // record.
    if (g_pClassLTServer->GetPropGeneric("SaveSelf", &prop) == LT_OK)
        object->m_bSaveSelf = prop.m_Bool ? 1 : 0;
}

} // namespace

uint32_t BaseClass::EngineMessageFn(uint32_t code, void* data, float parameter)
{
    if (code == MID_PRECREATE && data) {
        auto* record = static_cast<ObjectCreateStruct*>(data);
        // The class's own type is used only while the record still holds OT_NORMAL, so a type
        // already chosen is kept.
        if (record->m_ObjectType == OT_NORMAL)
            record->m_ObjectType = m_nType;
        // Only objects made from a world file or a property string have properties to read. The
        // base class gets the message afterwards in every case, with the record already filled.
        if ((parameter == PRECREATE_WORLDFILE || parameter == PRECREATE_STRINGPROP) && g_pClassLTServer)
            ReadCommonProps(this, record);
    }
    return ILTBaseClass::EngineMessageFn(code, data, parameter);
}
