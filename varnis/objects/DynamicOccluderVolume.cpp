/*
 * Sets up an engine container object that carries lists of occluders and render groups, and hands
 * both out as its effect message. During MID_PRECREATE the creation record is rewritten as a
 * container's and, for objects from a world file, ReadProps fills the member arrays.
 * MID_INITIALUPDATE then has SendEffectMessage pack those arrays, so they must be filled first:
 * the message holds only what they contain when it is built.
 */
#include "DynamicOccluderVolume.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "EngineInterfaces.h"
#include "EngineTypes.h"
#include "ServerUtilities.h"
#include "iltcommon.h"
#include "iltserver.h"

namespace {

constexpr uint16_t kOccluderContainerCode = 18;
constexpr uint32_t kOccluderFlags = 0x21200000;
constexpr uint32_t kFlagOccluderActive = 0x80; // kind 2

// A set, non-empty string property.
bool ReadText(const char* name, GenericProp& prop)
{
    return g_pLTServer && g_pLTServer->GetPropGeneric(name, &prop) == LT_OK && prop.m_String[0] != '\0';
}

} // namespace

uint32_t DynamicOccluderVolume::EngineMessageFn(uint32_t code, void* data, float parameter)
{
    if (code == MID_PRECREATE) {
        // The base class handles the record first, so the fields set below are the ones that stand
        // when this handler returns.
        const uint32_t result = BaseClass::EngineMessageFn(code, data, parameter);
        if (auto* record = static_cast<ObjectCreateStruct*>(data)) {
            if (parameter == PRECREATE_WORLDFILE)
                ReadProps();
            // The object's name doubles as the container's file name; the length stops one short
            // of kCreateNameLength to leave room for the terminator.
            const size_t length = strnlen(record->m_Name, kCreateNameLength - 1);
            std::memcpy(record->m_Filename, record->m_Name, length);
            record->m_Filename[length] = '\0';
            record->m_SkinNames[0][0] = '\0';
            record->m_ObjectType = OT_CONTAINER;
            record->m_ContainerCode = kOccluderContainerCode;
            record->m_Flags |= kOccluderFlags;
        }
        return result;
    }
    if (code == MID_INITIALUPDATE) {
        if (parameter != INITIALUPDATE_SAVEGAME) {
            if (g_pLTCommon)
                g_pLTCommon->SetObjectFlags(m_hObject, OFT_User, kFlagOccluderActive, kFlagOccluderActive);
            SendEffectMessage();
        }
        ScheduleObjectUpdate(m_hObject, 0.0f);
    }
    return BaseClass::EngineMessageFn(code, data, parameter);
}

void DynamicOccluderVolume::ReadProps()
{
    GenericProp prop;
    char name[32];
    for (uint32_t i = 1; i <= kMaxOccluders; ++i) {
        std::snprintf(name, sizeof(name), "OccluderName%u", i);
        if (!ReadText(name, prop))
            continue;
        HOBJECT occluder = nullptr;
        // Names that find no object leave no gap: if only OccluderName1 and OccluderName4 resolve,
        // they take slots 0 and 1 and the count is 2.
        if (FindNamedObject(prop.m_String, &occluder, true) == LT_OK && occluder && m_nOccluders < kMaxOccluders)
            m_hOccluders[m_nOccluders++] = occluder;
    }
    for (uint32_t i = 1; i <= kMaxRenderGroups; ++i) {
        std::snprintf(name, sizeof(name), "RenderGroup%u", i);
        if (ReadText(name, prop) && m_nRenderGroups < kMaxRenderGroups)
            m_RenderGroups[m_nRenderGroups++] = uint8_t(std::strtol(prop.m_String, nullptr, 10));
    }
}

void DynamicOccluderVolume::SendEffectMessage()
{
    if (!g_pLTServer)
        return;
    CMessageRef message;
    message.Create();
    IMessageWriter* writer = message.Writer();
    if (!writer)
        return;
    // Each count tells the reader how many items follow, so the order is fixed. Two occluders and
    // one group make 8 + 8 + 64 + 8 + 8 = 96 bits.
    writer->WriteBits(kEffectType, 8);
    writer->WriteBits(m_nOccluders, 8);
    // The engine writes an object as its 32-bit id.
    for (uint32_t i = 0; i < m_nOccluders; ++i)
        writer->WriteObject(m_hOccluders[i]);
    writer->WriteBits(m_nRenderGroups, 8);
    for (uint32_t i = 0; i < m_nRenderGroups; ++i)
        writer->WriteBits(m_RenderGroups[i], 8);
    CMessageRef read;
    message.GetRead(read);
    if (read.Reader())
        g_pLTServer->SetObjectEffectMessage(m_hObject, read.Reader());
}
