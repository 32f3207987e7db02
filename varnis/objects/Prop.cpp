/*
 * Turns map properties into a running decoration model and keeps its deferred-creation entry up to
 * date. Properties are read at pre-creation, applied to the engine object at the initial update,
 * and followed by timed updates that first place the object and then watch whether it is in range.
 * A PropType adds a named type: its files go into the creation record after the base class has
 * read the properties, and its look replaces most of them before the base initial update runs. The
 * entry pointer is shared with the deferred manager and is dropped before the object removes
 * itself.
 */
#include "Prop.h"

#include <cmath>
#include <cstdio>
#include <memory>

#include "EngineInterfaces.h"
#include "FrameUtil.h"
#include "KyvText.h"
#include "PropTypeMgr.h"
#include "ServerUtilities.h"
#include "WorldPoints.h"
#include "iltcommon.h"
#include "iltmodel.h"
#include "iltserver.h"
#include "kyvwin.h"

namespace {

constexpr uint32_t kFlagBlend = 0x200;  // kind 0: "Additive" and "Multiply"
constexpr uint32_t kFlagSolid = 0x2000; // kind 0, never kept
constexpr float kPropUpdate = 0.1f;
constexpr float kFirstPropUpdate = 1.0f;

} // namespace

// --- Prop ------------------------------------------------------------------------------------

Prop::Prop() : GameBase(1) {}

// The virtual InitialUpdate lets a PropType apply its type first. It is skipped for a saved game.
// Apart from the frozen update, each message still goes on to GameBase after the work here.
uint32_t Prop::EngineMessageFn(uint32_t code, void* data, float parameter)
{
    switch (code) {
    case MID_PRECREATE:
        if (data)
            ReadProps();
        break;
    case MID_INITIALUPDATE:
        if (parameter != INITIALUPDATE_SAVEGAME)
            InitialUpdate();
        break;
    case MID_UPDATE:
        // "PropNoUpdate" freezes every prop: no placing, no time-outs.
        if (GetConsoleVariableInt("PropNoUpdate") == 1)
            return 0;
        Update();
        break;
    default:
        break;
    }
    return GameBase::EngineMessageFn(code, data, parameter);
}

uint32_t Prop::ObjectMessageFn(HOBJECT sender, IMessageReader* message)
{
    if (message) {
        message->SeekTo(0);
        message->ReadBits(32);
    }
    return GameBase::ObjectMessageFn(sender, message);
}

// A property that cannot be read leaves its member at the value it had, so the defaults in the
// class stand for missing keys.
void Prop::ReadProps()
{
    if (!g_pClassLTServer)
        return;
    GenericProp prop;
    if (g_pClassLTServer->GetPropGeneric("Alpha", &prop) == LT_OK)
        m_fAlpha = prop.m_Float;
    if (g_pClassLTServer->GetPropGeneric("ObjectColor", &prop) == LT_OK)
        m_vColor = prop.m_Color;
    if (g_pClassLTServer->GetPropGeneric("MoveToFloor", &prop) == LT_OK)
        m_bMoveToFloor = prop.m_Bool ? 1 : 0;
    if (g_pClassLTServer->GetPropGeneric("Scale", &prop) == LT_OK)
        m_vScale = prop.m_Vec;
    // Both properties set the same bit, so afterwards m_dwFlags no longer tells which of them was
    // on.
    if (g_pClassLTServer->GetPropGeneric("Additive", &prop) == LT_OK && prop.m_Bool)
        m_dwFlags |= kFlagBlend;
    if (g_pClassLTServer->GetPropGeneric("Multiply", &prop) == LT_OK && prop.m_Bool)
        m_dwFlags |= kFlagBlend;
    if (g_pClassLTServer->GetPropGeneric("Solid", &prop) == LT_OK && prop.m_Bool)
        m_dwFlags |= kFlagSolid;
    if (g_pClassLTServer->GetPropGeneric("CullDistance", &prop) == LT_OK)
        m_nCullDistance = prop.m_Long;
}

bool Prop::InitialUpdate()
{
    if (!g_pClassLTServer || !m_hObject)
        return false;
    if (g_pClassLTCommon) {
        // The last argument is the mask of bits to change. Passing the value as its own mask sets
        // those bits and leaves the others alone: 0x600 turns on 0x400 and 0x200 and clears
        // nothing.
        g_pClassLTCommon->SetObjectFlags(m_hObject, OFT_User, m_dwUserFlags, m_dwUserFlags);
        g_pClassLTCommon->SetObjectFlags(m_hObject, OFT_Flags, m_dwFlags, m_dwFlags);
        g_pClassLTCommon->SetObjectFlags(m_hObject, OFT_Flags2, m_dwFlags2, m_dwFlags2);
        g_pClassLTCommon->SetObjectFlags(m_hObject, OFT_Flags, 1, 1);
        // Value 0 under the mask kFlagSolid clears that bit, so this has to come after the call
        // that sets m_dwFlags.
        g_pClassLTCommon->SetObjectFlags(m_hObject, OFT_Flags, 0, kFlagSolid);
    }
    // Brings the colour from 0..255 to 0..1, for example 51 to 0.2. The member is changed in
    // place, so a second pass without loading a new colour would darken it again.
    m_vColor = LTVector(m_vColor.x * (1.0f / 255.0f), m_vColor.y * (1.0f / 255.0f), m_vColor.z * (1.0f / 255.0f));
    g_pClassLTServer->SetObjectColor(m_hObject, m_vColor.x, m_vColor.y, m_vColor.z, m_fAlpha);

    m_IdleAnimations.clear();
    // Names count up from Idle1 and the search ends at the first gap: with Idle1 and Idle3 but no
    // Idle2, only Idle1 is collected.
    for (int n = 1;; ++n) {
        char name[32];
        std::snprintf(name, sizeof(name), "%s%d", "Idle", n);
        const HMODELANIM animation = g_pClassLTServer->GetAnimationIndex(m_hObject, name);
        if (animation == INVALID_ANI)
            break;
        m_IdleAnimations.push_back(animation);
    }
    PlayRandomIdle();

    g_pClassLTServer->SetObjectScale(m_hObject, &m_vScale);
    SetUpdateDelay(kFirstPropUpdate, false);
    return true;
}

void Prop::PlayRandomIdle()
{
    if (m_IdleAnimations.empty() || !g_pClassLTServer)
        return;
    // The upper bound is the last valid index; the empty list was turned away above, so it is at
    // least 0.
    const HMODELANIM animation = m_IdleAnimations[size_t(RandomRange(0, int(m_IdleAnimations.size()) - 1))];
    g_pClassLTServer->SetObjectAnimation(m_hObject, animation);
    g_pClassLTServer->SetAnimationLooping(m_hObject, true);
    g_pClassLTServer->ResetObjectAnimation(m_hObject);
    uint32_t length = 0;
    ANIMTRACKERID tracker = 0;
    // On failure here the animation is already set, looping and reset; it merely keeps its start
    // instead of a random time.
    if (!g_pLTModel || g_pLTModel->GetAnimationLength(m_hObject, animation, &length) != LT_OK ||
        g_pLTModel->GetMainTracker(m_hObject, &tracker) != LT_OK)
        return;
    // Started somewhere in its length, so that props of one kind do not
    // move together.
    g_pLTModel->SetAnimationTime(m_hObject, tracker, uint32_t(RandomRange(0, int(length))));
}

void Prop::Update()
{
    // A prop made outside the deferred manager has nothing to keep track of.
    if (!m_pEntry || !g_pClassLTServer)
        return;
    // The flag is cleared first, so placement is done once per request, and range checks begin
    // with the next update.
    if (m_pEntry->m_bNeedsPlacement) {
        m_pEntry->m_bNeedsPlacement = 0;
        if (m_bMoveToFloor) {
            DropObjectToFloor(m_hObject, nullptr, nullptr);
            LTVector position;
            g_pClassLTServer->GetObjectPos(m_hObject, &position);
            // The drop has moved the object. Both the entry and its creation record take the new
            // position, so they agree with where the object now stands.
            m_pEntry->m_Pos = position;
            m_pEntry->m_Record.SetPosition(position);
        }
        LTVector extent;
        if (g_pClassLTCommon)
            g_pClassLTCommon->GetObjectVectorValue(m_hObject, &extent);
        // The length of the extent vector, which reaches from the centre to a corner of the box:
        // (3, 4, 12) gives 13.
        m_pEntry->m_Radius = std::sqrt(extent.x * extent.x + extent.y * extent.y + extent.z * extent.z);
        SetUpdateDelay(kPropUpdate, false);
        return;
    }
    // Unsigned subtraction keeps the elapsed time right when the millisecond clock wraps: from
    // 0xFFFFFFFB to 5 it yields 10.
    const uint32_t now = timeGetTime();
    if (m_pEntry->m_bInRange) {
        m_pEntry->m_LastInRangeTime = now;
        SetUpdateDelay(kPropUpdate, false);
    } else if (now - m_pEntry->m_LastInRangeTime <= CDeferredCreateMgr::kGraceMs) {
        SetUpdateDelay(kPropUpdate, false);
    } else {
        // Out of range too long: made again when it comes back.
        m_pEntry->m_bCreated = 0;
        m_pEntry->m_bInRange = 0;
        // The entry is let go before the object is removed, so this prop no longer refers to it
        // during removal.
        m_pEntry = nullptr;
        g_pClassLTServer->RemoveObject(m_hObject);
    }
}

// --- PropType ----------------------------------------------------------------------------------

uint32_t PropType::EngineMessageFn(uint32_t code, void* data, float parameter)
{
    if (code != MID_PRECREATE)
        return Prop::EngineMessageFn(code, data, parameter);
    CDeferredCreateMgr* deferred = CDeferredCreateMgr::GetInstance();
    if (GetConsoleVariableInt("Prop") == 1 || !deferred->CanAdd(kDeferredProp))
        return 0;
    auto* record = static_cast<ObjectCreateStruct*>(data);
    // While the manager collects, the record is only queued. Neither the properties nor the type
    // are read on this pass.
    if (deferred->IsCollecting()) {
        if (record)
            deferred->AddEntry(*record, kDeferredProp);
        return 0;
    }
    // The base class runs first, so the type's files are the last ones written to the record. An
    // unknown type turns the result into 0.
    const uint32_t result = Prop::EngineMessageFn(code, data, parameter);
    if (!ReadType(record))
        return 0;
    return result;
}

bool PropType::ReadType(ObjectCreateStruct* record)
{
    if (!record || !g_pClassLTServer)
        return false;
    GenericProp prop;
    if (g_pClassLTServer->GetPropGeneric("Type", &prop) == LT_OK && prop.m_String[0])
        m_TypeName = prop.m_String;
    // Without a registered manager no type is found.
    const PropTypeInfo* info = g_pPropTypeMgr ? g_pPropTypeMgr->FindType(m_TypeName.c_str()) : nullptr;
    if (!info || info->m_Filename.empty())
        return false;
    info->ApplyFiles(*record);
    if (g_pClassLTServer->GetPropGeneric("CullDistance", &prop) == LT_OK)
        m_nCullDistance = prop.m_Long;
    return true;
}

bool PropType::InitialUpdate()
{
    const PropTypeInfo* info = g_pPropTypeMgr ? g_pPropTypeMgr->FindType(m_TypeName.c_str()) : nullptr;
    if (!info || !g_pClassLTCommon)
        return false;
    auto files = std::make_unique<ObjectCreateStruct>();
    InitCreateRecord(files.get());
    info->ApplyFiles(*files);
    m_vColor = info->m_vColor;
    m_bMoveToFloor = info->m_bMoveToFloor;
    m_fAlpha = info->m_fAlpha;
    // A scale set on the object wins over the type's: (2, 2, 2) stays, while (1, 1, 1) counts as
    // not set and takes the type's scale.
    if (m_vScale == LTVector(1.0f, 1.0f, 1.0f))
        m_vScale = info->m_vScale;
    // The type's visible, solid, shadow, gravity, additive and multiply
    // values are not applied.
    if (g_pClassLTCommon->SetObjectFilenames(m_hObject, files.get()) != LT_OK)
        return false;
    // Must come after the files are set, because the base looks up the idle animations on the
    // object's model, and after the colour is loaded, because it rescales it.
    return Prop::InitialUpdate();
}
