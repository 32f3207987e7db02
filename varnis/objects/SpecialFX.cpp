/*
 * Drives two kinds of level object that have the client play a named effect, and gives the editor
 * its list of effect names. A shared base holds the properties, the target and the playing flag.
 * Both kinds read properties at pre-creation, look up the target once all objects exist, and start
 * the effect after that. SpecialFX leaves its first start to an update and can be made on demand,
 * removing itself when out of range for long; TSpecialFX starts directly and keeps a looping
 * effect as a message and flags on its object.
 */
#include "SpecialFX.h"

#include <cstring>

#include "ConsoleLog.h"
#include "EffectFileNames.h"
#include "EngineInterfaces.h"
#include "FrameUtil.h"
#include "KyvNarrowText.h"
#include "MessageFields.h"
#include "ServerUtilities.h"
#include "iltcommon.h"
#include "iltserver.h"
#include "kyvwin.h"

namespace {

// This bit goes into the OFT_Flags word and the next one into OFT_User. Stop must clear the same
// pair that TSpecialFX::Play sets.
constexpr uint32_t kFlagEffectPlaying = 0x1000000; // kind 0
constexpr uint32_t kFlagEffectParts = 512;         // kind 2
constexpr uint32_t kMessageStart = 1;
constexpr uint32_t kMessageStop = 2;
// The radius the manager tests the view with for a special effect.
constexpr float kEffectRadius = 200.0f;

// Tells creation from level data or a property string from the other kinds, such as a restore,
// where Load fills the fields instead.
bool IsLevelCreation(float parameter)
{
    return parameter == PRECREATE_WORLDFILE || parameter == PRECREATE_STRINGPROP;
}

// The size must be at least 1, as size - 1 would wrap at 0, and the text must not be null. A
// 64-byte target takes up to 63 characters and always ends in a zero.
void CopyText(char* target, size_t size, const char* text)
{
    const size_t length = strnlen(text, size - 1);
    std::memcpy(target, text, length);
    target[length] = '\0';
}

// Takes the handle by reference and nulls it, so calling it twice, or on a handle that was never
// set, does no harm.
void FreeString(HSTRING& text)
{
    if (text && g_pClassLTServer)
        g_pClassLTServer->FreeString(text);
    text = nullptr;
}

} // namespace

// --- what both effect objects share -----------------------------------------------------

CEffectObjectBase::~CEffectObjectBase()
{
    FreeString(m_hstrTargetName);
}

// The order matters: "Loop" assigns the whole flag word, so it must come before the properties
// that add bits. Loop on, SmoothShutdown off and SkyObject on give 0x1 + 0x2 + 0x8 = 0xB.
void CEffectObjectBase::ReadProps(ObjectCreateStruct*)
{
    if (!g_pClassLTServer)
        return;
    GenericProp prop;
    if (g_pClassLTServer->GetPropGeneric("StartOn", &prop) == LT_OK)
        m_bStartOn = prop.m_Bool ? 1 : 0;
    if (g_pClassLTServer->GetPropGeneric("OneTime", &prop) == LT_OK)
        m_bOneTime = prop.m_Bool ? 1 : 0;
    if (g_pClassLTServer->GetPropGeneric("FxName", &prop) == LT_OK)
        CopyText(m_szEffectName, sizeof(m_szEffectName), prop.m_String);
    // "Loop" gives the loop bit and clears the others.
    if (g_pClassLTServer->GetPropGeneric("Loop", &prop) == LT_OK) {
        m_bLoop = prop.m_Bool ? 1 : 0;
        m_dwEffectFlags = m_bLoop;
    } else {
        m_bLoop = 0;
        m_dwEffectFlags = 0;
    }
    // The bit has the opposite sense of the property: only a property that is present and false
    // sets it.
    if (g_pClassLTServer->GetPropGeneric("SmoothShutdown", &prop) == LT_OK && !prop.m_Bool)
        m_dwEffectFlags |= kFlagNoSmoothShutdown;
    if (g_pClassLTServer->GetPropGeneric("SkyObject", &prop) == LT_OK && prop.m_Bool)
        m_dwEffectFlags |= kFlagSkyObject;
    if (g_pClassLTServer->GetPropGeneric("TargetObject", &prop) == LT_OK && prop.m_String[0]) {
        // An earlier name is freed first, because this object owns the handle.
        FreeString(m_hstrTargetName);
        m_hstrTargetName = g_pClassLTServer->CreateString(prop.m_String);
    }
    if (g_pClassLTServer->GetPropGeneric("RemoveTarget", &prop) == LT_OK)
        m_bRemoveTarget = prop.m_Bool ? 1 : 0;
}

// The order and widths must match Load. The target is written both as a name and as an object,
// since a save may come before or after the name is resolved.
void CEffectObjectBase::Save(IMessageWriter* writer)
{
    if (!writer)
        return;
    writer->WriteString(m_szEffectName);
    writer->WriteBits(m_dwEffectFlags, 32);
    writer->WriteBits(m_bStartOn ? 1 : 0, 1);
    writer->WriteBits(m_bLoop ? 1 : 0, 1);
    writer->WriteBits(m_bPlaying ? 1 : 0, 1);
    writer->WriteBits(m_bOneTime ? 1 : 0, 1);
    writer->WriteStringHandle(m_hstrTargetName);
    writer->WriteObject(m_hTarget);
    writer->WriteBits(m_bRemoveTarget ? 1 : 0, 1);
}

void CEffectObjectBase::Load(IMessageReader* reader)
{
    if (!reader)
        return;
    reader->ReadString(m_szEffectName, sizeof(m_szEffectName));
    m_dwEffectFlags = reader->ReadBits(32);
    m_bStartOn = uint8_t(reader->ReadBits(1));
    m_bLoop = uint8_t(reader->ReadBits(1));
    m_bPlaying = uint8_t(reader->ReadBits(1));
    m_bOneTime = uint8_t(reader->ReadBits(1));
    // The handle held so far is freed before the saved one overwrites it.
    FreeString(m_hstrTargetName);
    m_hstrTargetName = reader->ReadStringHandle();
    m_hTarget = reader->ReadObject();
    m_bRemoveTarget = uint8_t(reader->ReadBits(1));
    // An effect that does not loop is not shown again after a restore: a value of 0 under a full
    // mask clears all the object's flags, and a next update of 0 turns updates off.
    if (!m_bLoop && g_pClassLTCommon && g_pClassLTServer) {
        g_pClassLTCommon->SetObjectFlags(m_hObject, OFT_Flags, 0, 0xFFFFFFFFu);
        g_pClassLTServer->SetNextUpdate(m_hObject, 0.0f);
    }
}

// Works once per name, because the name is freed whether or not an object was found. Without a
// match the target stays as it was; with several, the one match asked for is taken.
void CEffectObjectBase::ResolveTarget()
{
    if (!m_hstrTargetName || !g_pClassLTServer)
        return;
    const char* name = g_pClassLTServer->GetStringData(m_hstrTargetName);
    HOBJECT found = nullptr;
    uint32_t total = 0;
    if (name && g_pClassLTServer->FindNamedObjects(name, &found, 1, &total) == LT_OK && total > 0)
        m_hTarget = found;
    FreeString(m_hstrTargetName);
}

// An effect that does not loop has no object flags to clear, so for it only the playing mark goes.
// Clearing the mark is what lets a later start message play the effect again.
void CEffectObjectBase::Stop()
{
    if (m_bPlaying && m_bLoop && g_pClassLTCommon) {
        g_pClassLTCommon->SetObjectFlags(m_hObject, OFT_Flags, 0, kFlagEffectPlaying);
        g_pClassLTCommon->SetObjectFlags(m_hObject, OFT_User, 0, kFlagEffectParts);
    }
    m_bPlaying = 0;
}

// --- SpecialFX -------------------------------------------------------------------------------

SpecialFX::SpecialFX()
{
    // Changes only the default; a "StartOn" property read later overrides it.
    if (GetConsoleVariableInt("SpecialFx") > 0)
        m_bStartOn = 0;
}

uint32_t SpecialFX::EngineMessageFn(uint32_t code, void* data, float parameter)
{
    switch (code) {
    case MID_PRECREATE: {
        CDeferredCreateMgr* deferred = CDeferredCreateMgr::GetInstance();
        // A console value of 1, or a manager with no room for this kind, ends creation before the
        // base class is called.
        if (GetConsoleVariableInt("SpecialFx") == 1 || !deferred->CanAdd(kDeferredSpecialFx))
            return 0;
        const uint32_t result = BaseClass::EngineMessageFn(code, data, parameter);
        auto* record = static_cast<ObjectCreateStruct*>(data);
        if (!record)
            return result;
        record->m_Flags = 1;
        GenericProp prop;
        // Read ahead of the other properties, because it decides whether they are read now or the
        // record is put aside.
        if (g_pClassLTServer && g_pClassLTServer->GetPropGeneric("DynamicCreate", &prop) == LT_OK)
            m_bDynamicCreate = prop.m_Bool ? 1 : 0;
        if (m_bDynamicCreate) {
            // During collection the record is only stored. Outside it, the same message goes on to
            // read the properties and mark the object.
            if (deferred->IsCollecting()) {
                deferred->AddEntry(*record, kDeferredSpecialFx);
                return 0;
            }
            ReadProps(record);
            record->m_Flags |= kFlagEffectPlaying;
        } else if (IsLevelCreation(parameter)) {
            ReadProps(record);
            record->m_Flags |= kFlagEffectPlaying;
        }
        return result;
    }
    case MID_INITIALUPDATE:
        if (g_pClassLTServer) {
            // A dynamic object never counts as restored, and it needs a wake-up for its range
            // checks in Update. Any other new object sleeps until something wakes it.
            if (m_bDynamicCreate) {
                m_bRestored = 0;
                g_pClassLTServer->SetNextUpdate(m_hObject, 0.1f);
            } else {
                m_bRestored = parameter == INITIALUPDATE_SAVEGAME ? 1 : 0;
                if (!m_bRestored)
                    g_pClassLTServer->SetNextUpdate(m_hObject, 0.0f);
            }
        }
        break;
    case MID_ALLOBJECTSCREATED:
        if (!m_bRestored) {
            // The target has to be resolved before the start, because the effect is played with
            // it.
            ResolveTarget();
            if (m_bStartOn && g_pClassLTServer) {
                // The flag tells Update that this wake-up is for a start and not just for a range
                // check.
                m_bStartPending = 1;
                g_pClassLTServer->SetNextUpdate(m_hObject, 0.001f);
            }
        }
        break;
    case MID_UPDATE:
        Update();
        break;
    case MID_SAVEOBJECT:
        Save(static_cast<IMessageWriter*>(data));
        return 0;
    case MID_LOADOBJECT:
        Load(static_cast<IMessageReader*>(data));
        return 0;
    default:
        break;
    }
    return BaseClass::EngineMessageFn(code, data, parameter);
}

// Serves a pending start first, then the range check of a dynamic effect. An object that is not
// dynamic sets no further update here, so it runs once per start.
void SpecialFX::Update()
{
    if (!g_pClassLTServer)
        return;
    if (m_bStartPending) {
        // A start message may have come before this update, and then the effect is not played
        // twice.
        if (!m_bPlaying) {
            PlayClientFXSimple(m_szEffectName, m_hObject, m_hTarget, m_dwEffectFlags);
            m_bPlaying = 1;
        }
        m_bStartPending = 0;
        // A console value of 2 turns updates off after the start, though a dynamic effect with an
        // entry sets its next update again below.
        if (GetConsoleVariableInt("SpecialFx") == 2)
            g_pClassLTServer->SetNextUpdate(m_hObject, 0.0f);
    }
    // A dynamically made effect lives while the manager keeps its entry in
    // range, and for a grace time after.
    if (!m_bDynamicCreate || !m_pEntry)
        return;
    if (m_pEntry->m_bNeedsPlacement) {
        m_pEntry->m_bNeedsPlacement = 0;
        m_pEntry->m_Radius = kEffectRadius;
    }
    const uint32_t now = timeGetTime();
    // The manager's own in-range mark decides here, where SoundFX compares distances itself.
    if (m_pEntry->m_bInRange) {
        m_pEntry->m_LastInRangeTime = now;
        g_pClassLTServer->SetNextUpdate(m_hObject, 0.1f);
    } else if (now - m_pEntry->m_LastInRangeTime <= CDeferredCreateMgr::kGraceMs) {
        g_pClassLTServer->SetNextUpdate(m_hObject, 0.1f);
    } else {
        // The entry is reset and let go before the object is removed, so it no longer counts as
        // created.
        m_pEntry->m_bCreated = 0;
        m_pEntry->m_bInRange = 0;
        m_pEntry = nullptr;
        g_pClassLTServer->RemoveObject(m_hObject);
    }
}

// The first eight bits are the message id. The return value is 1 whatever arrives, also for no
// message or an unknown id. The playing mark stays set even when the effect does not loop, so a
// second start needs a stop in between.
uint32_t SpecialFX::ObjectMessageFn(HOBJECT, IMessageReader* message)
{
    if (!message)
        return 1;
    const uint32_t id = message->ReadBits(8);
    if (id == kMessageStart) {
        if (!m_bPlaying) {
            PlayClientFXSimple(m_szEffectName, m_hObject, m_hTarget, m_dwEffectFlags);
            m_bPlaying = 1;
        }
    } else if (id == kMessageStop) {
        Stop();
    }
    return 1;
}

// --- TSpecialFX ------------------------------------------------------------------------------

uint32_t TSpecialFX::EngineMessageFn(uint32_t code, void* data, float parameter)
{
    switch (code) {
    case MID_PRECREATE: {
        const uint32_t result = BaseClass::EngineMessageFn(code, data, parameter);
        // The base class handles the record first; then only level creation reads properties.
        if (IsLevelCreation(parameter))
            ReadProps(static_cast<ObjectCreateStruct*>(data));
        return result;
    }
    case MID_INITIALUPDATE:
        m_bRestored = parameter == INITIALUPDATE_SAVEGAME ? 1 : 0;
        if (!m_bRestored && g_pClassLTServer)
            g_pClassLTServer->SetObjectActive(m_hObject, true);
        break;
    case MID_ALLOBJECTSCREATED:
        // A restored object already has its target and playing state from Load.
        if (!m_bRestored) {
            ResolveTarget();
            if (m_bStartOn)
                Play();
        }
        break;
    case MID_SAVEOBJECT:
        Save(static_cast<IMessageWriter*>(data));
        return 0;
    case MID_LOADOBJECT:
        Load(static_cast<IMessageReader*>(data));
        return 0;
    default:
        break;
    }
    return BaseClass::EngineMessageFn(code, data, parameter);
}

// A looping effect is attached to the object and ignores further starts while it plays. One that
// does not loop is sent to the client on every call, whatever the playing mark says.
void TSpecialFX::Play()
{
    if (!g_pClassLTServer)
        return;
    if (!m_bLoop) {
        PlayClientFXSimple(m_szEffectName, m_hObject, m_hTarget, m_dwEffectFlags);
        // The target goes only after the effect has been sent with it. Both removals apply only to
        // effects that do not loop.
        if (m_bRemoveTarget && m_hTarget)
            g_pClassLTServer->RemoveObject(m_hTarget);
        if (m_bOneTime)
            g_pClassLTServer->RemoveObject(m_hObject);
    } else if (!m_bPlaying) {
        CMessageRef message;
        message.Create();
        if (IMessageWriter* writer = message.Writer()) {
            // The layout is fixed for whoever reads it: type, name, flags, an eight-bit target
            // mark and, only if that is 1, the target and its position at this moment.
            writer->WriteBits(kEffectType, 8);
            writer->WriteString(m_szEffectName);
            writer->WriteBits(m_dwEffectFlags, 32);
            writer->WriteBits(m_hTarget ? 1 : 0, 8);
            if (m_hTarget) {
                writer->WriteObject(m_hTarget);
                LTVector position;
                g_pClassLTServer->GetObjectPos(m_hTarget, &position);
                WriteVector(writer, position);
            }
            // The effect message is set from a reader, so the written message is first turned into
            // a readable one.
            CMessageRef read;
            message.GetRead(read);
            if (read.Reader())
                g_pClassLTServer->SetObjectEffectMessage(m_hObject, read.Reader());
        }
        if (g_pClassLTCommon) {
            // Value and mask are the same bit, so the object's other flags are untouched.
            g_pClassLTCommon->SetObjectFlags(m_hObject, OFT_Flags, kFlagEffectPlaying, kFlagEffectPlaying);
            g_pClassLTCommon->SetObjectFlags(m_hObject, OFT_User, kFlagEffectParts, kFlagEffectParts);
        }
    }
    m_bPlaying = 1;
}

uint32_t TSpecialFX::ObjectMessageFn(HOBJECT, IMessageReader* message)
{
    if (!message)
        return 1;
    const uint32_t id = message->ReadBits(8);
    if (id == kMessageStart) {
        Play();
    } else if (id == kMessageStop) {
        Stop();
        ConsolePrint("TurnOFF!!!");
    }
    return 1;
}

// --- the editor plug-in ----------------------------------------------------------------------

LTRESULT SpecialFXPlugin::GetPropertyStrings(const char* resourceFolder, const char* propertyName, char** strings,
                                             uint32_t* count, uint32_t maxCount, uint32_t maxLength)
{
    // Other properties are refused, so the editor gets effect names for this one only.
    if (!propertyName || CompareNoCase(propertyName, "FxName") != 0)
        return LT_UNSUPPORTED;
    return ListEffectNames(resourceFolder, strings, count, maxCount, maxLength);
}
