/*
 * Turns a touch on a level brush into one-byte start and stop messages for objects found by name.
 * The names are read from the level's properties at creation and kept in the trigger until a touch
 * arrives. A bit in the object flags serves as the armed state: firing clears it on the trigger
 * itself and sets it on a fixed group of named triggers, so they hand the turn to one another. The
 * start point shares only the property reading and otherwise stays idle.
 */
#include "Trigger.h"

#include <cstdio>
#include <cstring>

#include "EngineInterfaces.h"
#include "EngineTypes.h"
#include "GameObjectBase.h"
#include "ServerObjectMgr.h"
#include "iltcommon.h"
#include "iltserver.h"

namespace {

constexpr uint32_t kFlagTouch = 0x10000;
constexpr uint16_t kTriggerObjectType = 2;
constexpr uint8_t kMessageStart = 1;
constexpr uint8_t kMessageStop = 2;
constexpr uint32_t kStartPointNameSize = 512;

// Returns one object of that name, or null for an empty name, a failed search or no match, so
// callers may pass names that were never set. It uses g_pClassLTServer unchecked; EngineMessageFn
// tests that pointer before a touch gets this far.
HOBJECT FindFirst(const char* name)
{
    HOBJECT found = nullptr;
    uint32_t total = 0;
    if (!name || !*name || g_pClassLTServer->FindNamedObjects(name, &found, 1, &total) != LT_OK || total == 0)
        return nullptr;
    return found;
}

} // namespace

uint32_t Trigger::EngineMessageFn(uint32_t code, void* data, float parameter)
{
    if (code == MID_TOUCHNOTIFY && g_pClassLTServer)
        return OnTouched(static_cast<HOBJECT>(data));
    if (code != MID_PRECREATE)
        return BaseClass::EngineMessageFn(code, data, parameter);
    // The base class handles the message first, so the flag and type written below are not
    // overwritten by it.
    const uint32_t result = BaseClass::EngineMessageFn(code, data, parameter);
    auto* record = static_cast<ObjectCreateStruct*>(data);
    if (!record)
        return result;
    record->m_Flags |= kFlagTouch;
    record->m_ObjectType = kTriggerObjectType;
    // Only objects from the world file read level properties. Others keep the member defaults: no
    // targets, and fired by the main player only.
    if (parameter == PRECREATE_WORLDFILE && g_pClassLTServer) {
        g_pClassLTServer->GetPropString("Name", record->m_Filename, kCreateNameLength);
        g_pClassLTServer->GetPropString("Target", m_szTarget, kTargetNameSize);
        for (int i = 0; i < kEndTargets; ++i) {
            char property[32];
            std::snprintf(property, sizeof(property), "TargetEnd%d", i);
            // Reads TargetEnd0 to TargetEnd2; a slot left empty is skipped when the trigger fires.
            g_pClassLTServer->GetPropString(property, m_szEndTargets[i], kTargetNameSize);
        }
        GenericProp prop;
        if (g_pClassLTServer->GetPropGeneric("Intensity", &prop) == LT_OK)
            m_nIntensity = prop.m_Long;
        if (g_pClassLTServer->GetPropGeneric("MainRoleTrigger", &prop) == LT_OK)
            m_bMainRoleOnly = prop.m_Bool ? 1 : 0;
    }
    return result;
}

uint32_t Trigger::OnTouched(HOBJECT toucher)
{
    // Only the main player fires a main-role trigger once it exists.
    if (m_bMainRoleOnly && g_pServerObjectMgr) {
        // A touch by anyone else returns before the flags change, so it does not use up the
        // trigger.
        if (CGameObjectBase* player = g_pServerObjectMgr->GetPlayer())
            if (toucher != player->GetHandle())
                return 1;
    }
    if (g_pClassLTCommon) {
        // Arms Trigger0 to Trigger3 by name; missing ones are skipped. The last argument is a
        // mask, so their other flags stay as they are.
        for (int i = 0; i < kRearmedTriggers; ++i) {
            char name[32];
            std::snprintf(name, sizeof(name), "Trigger%d", i);
            if (HOBJECT other = FindFirst(name))
                g_pClassLTCommon->SetObjectFlags(other, OFT_Flags, kFlagTouch, kFlagTouch);
        }
        // Fired: it is armed again only by another trigger.
        g_pClassLTCommon->SetObjectFlags(m_hObject, OFT_Flags, 0, kFlagTouch);
    }
    // Start goes out before the stops, so an object named in both lists gets the stop last.
    SendTo(m_szTarget, kMessageStart);
    for (int i = 0; i < kEndTargets; ++i)
        SendTo(m_szEndTargets[i], kMessageStop);
    return 1;
}

void Trigger::SendTo(const char* name, uint8_t id)
{
    HOBJECT receiver = FindFirst(name);
    if (!receiver)
        return;
    CMessageRef message;
    message.Create();
    if (!message.Writer())
        return;
    message.Writer()->WriteBits(id, 8);
    // SendToObject takes the reading side of a message, so the written byte is first turned into a
    // readable message.
    CMessageRef read;
    message.GetRead(read);
    if (read.Reader())
        g_pClassLTServer->SendToObject(read.Reader(), m_hObject, receiver, MESSAGE_GUARANTEED);
}

uint32_t GameStartPoint::EngineMessageFn(uint32_t code, void* data, float parameter)
{
    if (code == MID_PRECREATE) {
        const uint32_t result = BaseClass::EngineMessageFn(code, data, parameter);
        if (auto* record = static_cast<ObjectCreateStruct*>(data))
            record->m_ObjectType = OT_NORMAL;
        if (parameter == PRECREATE_WORLDFILE && g_pClassLTServer) {
            char name[kStartPointNameSize] = {};
            // The name is stored only when the property was read, so a failure leaves it empty.
            if (g_pClassLTServer->GetPropString("Name", name, sizeof(name)) == LT_OK)
                m_Name = name;
            LTVector dims;
            if (g_pClassLTServer->GetPropVector("Dims", &dims) == LT_OK)
                m_vDims = dims;
        }
        return result;
    }
    // A next update of zero asks the engine for no further updates, as a start point has nothing
    // to do over time; the base class still gets the message.
    if ((code == MID_INITIALUPDATE || code == MID_UPDATE) && g_pClassLTServer)
        g_pClassLTServer->SetNextUpdate(m_hObject, 0.0f);
    return BaseClass::EngineMessageFn(code, data, parameter);
}
