/*
 * Moves level doors between a closed and an open pose, by turning about a hinge or by sliding
 * along an axis. At creation the level's properties are read, the first update records the closed
 * pose, and from then on open and close messages only change the state and wake the door. Update
 * does the moving: it takes a step from the frame time, counts down what remains, and sets the
 * exact end pose when the end is near. The sound starts with a movement and stops at the end pose.
 * The step helpers use the server interface unchecked, so they rely on Update having tested it.
 */
#include "KyvDoor.h"

#include <cmath>
#include <cstring>
#include <initializer_list>

#include "EngineInterfaces.h"
#include "KyvNarrowText.h"
#include "WeskGameSoundMgr.h"
#include "iltphysics.h"
#include "iltserver.h"
#include "iltsoundmgr.h"

namespace {

constexpr uint16_t kDoorObjectType = 2;
constexpr uint32_t kDoorFlags = 0x200101;
constexpr uint32_t kDoorFlags2 = 0x80;
constexpr uint32_t kFlagSolid = 0x2000;
constexpr float kMoveUpdate = 0.001f;
constexpr float kRestUpdate = 1.0f;
constexpr float kDegreesToRadians = 3.14159265358979323846f / 180.0f;

LTRotation Multiply(const LTRotation& a, const LTRotation& b)
{
    // The quaternion product in x, y, z, w order. It does not commute: the result applies b first
    // and then a.
    const float ax = a.m_Quat[0], ay = a.m_Quat[1], az = a.m_Quat[2], aw = a.m_Quat[3];
    const float bx = b.m_Quat[0], by = b.m_Quat[1], bz = b.m_Quat[2], bw = b.m_Quat[3];
    return LTRotation(aw * bx + ax * bw + ay * bz - az * by, aw * by - ax * bz + ay * bw + az * bx,
                      aw * bz + ax * by - ay * bx + az * bw, aw * bw - ax * bx - ay * by - az * bz);
}

LTRotation Inverse(const LTRotation& q)
{
    // Negating the vector part gives the inverse for a quaternion of unit length only.
    return LTRotation(-q.m_Quat[0], -q.m_Quat[1], -q.m_Quat[2], q.m_Quat[3]);
}

LTVector Rotate(const LTRotation& q, const LTVector& v)
{
    const LTRotation result = Multiply(Multiply(q, LTRotation(v.x, v.y, v.z, 0.0f)), Inverse(q));
    return LTVector(result.m_Quat[0], result.m_Quat[1], result.m_Quat[2]);
}

// The rotation turned about its own up axis.
LTRotation TurnedAboutUp(const LTRotation& rotation, float radians)
{
    // The axis is the up axis as already rotated, so the turn goes on the left of the product. A
    // quaternion holds half the angle: 90 degrees about (0, 1, 0) gives (0, 0.707, 0, 0.707).
    const LTVector axis = RotationUpAxis(rotation);
    const float half = radians * 0.5f;
    const float s = std::sin(half);
    return Multiply(LTRotation(axis.x * s, axis.y * s, axis.z * s, std::cos(half)), rotation);
}

// Adds a choice while it fits: shorter than a slot, and the count plus one
// below the capacity.
void AddChoice(const char* text, char** strings, uint32_t* count, uint32_t maxCount, uint32_t maxLength)
{
    // The strict length test leaves room for the terminator. The last slot stays unused: with a
    // capacity of 3, two choices fit.
    if (std::strlen(text) < maxLength && *count + 1 < maxCount) {
        std::strcpy(strings[*count], text);
        ++*count;
    }
}

} // namespace

uint32_t BlendModeFlags(const char* mode)
{
    if (!mode)
        return 0;
    // Additive is the Translucent bit 0x40 plus 0x02. "None" and unknown names fall through to 0,
    // which leaves the flags unchanged when ORed in.
    if (CompareNoCase(mode, "Additive") == 0)
        return 0x42;
    if (CompareNoCase(mode, "Translucent") == 0)
        return 0x40;
    return 0;
}

LTVector RotationUpAxis(const LTRotation& rotation)
{
    // This is (0, 1, 0) carried through the rotation, or the second column of its matrix; the
    // identity gives (0, 1, 0) back.
    const float x = rotation.m_Quat[0], y = rotation.m_Quat[1], z = rotation.m_Quat[2], w = rotation.m_Quat[3];
    return LTVector(2.0f * (x * y - w * z), 1.0f - 2.0f * (x * x + z * z), 2.0f * (y * z + w * x));
}

// --- KyvDoor ---------------------------------------------------------------------------------

KyvDoor::~KyvDoor()
{
    StopSound();
    if (m_hstrSoundName && g_pClassLTServer)
        g_pClassLTServer->FreeString(m_hstrSoundName);
    m_hstrSoundName = nullptr;
}

uint32_t KyvDoor::EngineMessageFn(uint32_t code, void* data, float parameter)
{
    // The two update messages end here and do not reach the base class. OnPreCreate calls the base
    // itself, before it adds the door's flags.
    switch (code) {
    case MID_PRECREATE:
        return OnPreCreate(static_cast<ObjectCreateStruct*>(data), parameter);
    case MID_INITIALUPDATE:
        return InitialUpdate();
    case MID_UPDATE:
        return Update();
    default:
        return BaseClass::EngineMessageFn(code, data, parameter);
    }
}

uint32_t KyvDoor::OnPreCreate(ObjectCreateStruct* record, float kind)
{
    BaseClass::EngineMessageFn(MID_PRECREATE, record, kind);
    if (!record)
        return 1;
    record->m_ObjectType = kDoorObjectType;
    record->m_Flags |= kDoorFlags;
    record->m_Flags2 |= kDoorFlags2;
    // The level's rotation stays with the door; the engine object starts
    // unrotated.
    if (kind == PRECREATE_WORLDFILE) {
        // Must come before the reset on the next line, or the identity would be kept in place of
        // the level's rotation.
        KeepLevelRotation(record->m_Rotation);
        record->m_Rotation = LTRotation();
        ReadProps(record);
    }
    return 1;
}

void KyvDoor::ReadProps(ObjectCreateStruct* record)
{
    ReadDoorProps(record);
}

void KyvDoor::ReadDoorProps(ObjectCreateStruct* record)
{
    if (!g_pClassLTServer || !record)
        return;
    GenericProp prop;
    if (g_pClassLTServer->GetPropGeneric("SoundName", &prop) == LT_OK && prop.m_String[0]) {
        // The door owns this engine string, so an earlier one is freed before it is replaced; the
        // destructor frees the last.
        if (m_hstrSoundName)
            g_pClassLTServer->FreeString(m_hstrSoundName);
        m_hstrSoundName = g_pClassLTServer->CreateString(prop.m_String);
    }
    if (g_pClassLTServer->GetPropGeneric("SoundRadius", &prop) == LT_OK)
        m_fSoundRadius = prop.m_Float;
    // Solid unless the level says otherwise.
    if (!(g_pClassLTServer->GetPropGeneric("Solid", &prop) == LT_OK && !prop.m_Bool)) {
        // A missing property also leads here; only one that was read and is false leaves the door
        // passable. The bit goes into both flag words.
        record->m_Flags |= kFlagSolid;
        record->m_Flags2 |= kFlagSolid;
    }
    if (g_pClassLTServer->GetPropGeneric("BlendMode", &prop) == LT_OK)
        record->m_Flags2 |= BlendModeFlags(prop.m_String);
}

uint32_t KyvDoor::ObjectMessageFn(HOBJECT, IMessageReader* message)
{
    if (!message)
        return 1;
    message->SeekTo(0);
    const uint32_t id = message->ReadBits(32);
    // A door can be reversed halfway, because the remaining distance is kept across the change.
    // Repeated messages are ignored, and so are both messages while a rotating door is in its
    // endless turn. The short update time wakes a door that is resting.
    if (id == kMessageOpen && (m_nState == kClosed || m_nState == kClosing)) {
        StartSound();
        m_nState = kOpening;
        NextUpdate(kMoveUpdate);
    } else if (id == kMessageClose && (m_nState == kOpen || m_nState == kOpening)) {
        StartSound();
        m_nState = kClosing;
        NextUpdate(kMoveUpdate);
    }
    return 1;
}

void KyvDoor::StartSound()
{
    // A sound still playing is kept, so a door reversed halfway does not start a second one over
    // it.
    if (m_hSound || !m_hstrSoundName || !g_pClassLTServer || !g_pServerSoundMgr)
        return;
    const char* name = g_pClassLTServer->GetStringData(m_hstrSoundName);
    if (name)
        m_hSound = g_pServerSoundMgr->PlaySoundAt(m_vClosedPos, name, m_fSoundRadius, 1, 16, 100, 1.0f, -1.0f, 0);
}

void KyvDoor::StopSound()
{
    if (!m_hSound)
        return;
    if (g_pClassLTServer)
        if (ILTSoundMgr* sounds = g_pClassLTServer->GetSoundManager())
            sounds->StopSound(m_hSound);
    // Cleared so that the next movement can start its sound; StartSound does nothing while a
    // handle is held.
    m_hSound = nullptr;
}

void KyvDoor::NextUpdate(float seconds)
{
    if (g_pClassLTServer)
        g_pClassLTServer->SetNextUpdate(m_hObject, seconds);
}

// --- KyvRotateDoor -----------------------------------------------------------------------------

void KyvRotateDoor::ReadProps(ObjectCreateStruct* record)
{
    if (g_pClassLTServer && record) {
        g_pClassLTServer->GetPropString("Name", record->m_Filename, kCreateNameLength);
        GenericProp prop;
        if (g_pClassLTServer->GetPropGeneric("MaxOpenAngle", &prop) == LT_OK)
            m_fOpenAngle = prop.m_Float;
        if (g_pClassLTServer->GetPropGeneric("HingeOffset", &prop) == LT_OK)
            m_vHingeOffset = prop.m_Vec;
        if (g_pClassLTServer->GetPropGeneric("DegreesPerUpdate", &prop) == LT_OK)
            m_fTurnRate = prop.m_Float;
        // A looping rotating door starts in the turning state and stays there, since Update has no
        // way out of it.
        if (g_pClassLTServer->GetPropGeneric("Loop", &prop) == LT_OK)
            m_nState = prop.m_Bool ? kTurning : kClosed;
    }
    ReadDoorProps(record);
}

uint32_t KyvRotateDoor::InitialUpdate()
{
    if (!g_pClassLTServer)
        return 1;
    g_pClassLTServer->GetObjectRotation(m_hObject, &m_rClosed);
    g_pClassLTServer->GetObjectPos(m_hObject, &m_vClosedPos);
    // The open pose is worked out once from the closed one, so Finish can set it exactly however
    // the single steps were rounded.
    m_rOpen = TurnedAboutUp(m_rClosed, m_fOpenAngle * kDegreesToRadians);
    m_fRemainingAngle = m_fOpenAngle;
    if (g_pLTPhysics)
        g_pLTPhysics->SetObjectPhysicsFlag(m_hObject, 0);
    // The first update sets a looping door going; a closed one finds nothing to do and goes to
    // rest.
    NextUpdate(kMoveUpdate);
    return 1;
}

uint32_t KyvRotateDoor::Update()
{
    if (!g_pClassLTServer)
        return 1;
    // The rate is in degrees per second, as it is multiplied by the frame time: 50 at 0.1 s turns
    // 5 degrees.
    const float step = g_pClassLTServer->GetFrameTime() * m_fTurnRate;
    switch (m_nState) {
    case kOpening:
        m_fRemainingAngle -= step;
        // The door snaps open when less than one more step would be left. With 90 degrees and
        // steps of 5, it turns 16 times to 80 while the remainder falls to 10; at 5 the test is |5
        // - 5| < 5 and it goes straight to 90. Absolute values let an angle and a rate that are
        // both negative work the same way.
        if (std::fabs(m_fRemainingAngle - step) < std::fabs(step))
            Finish(kOpen, 0.0f, m_rOpen);
        else
            TurnBy(step);
        break;
    case kClosing:
        m_fRemainingAngle += step;
        // Here the remainder grows back to the full angle. With the same numbers the door turns
        // back by 85 degrees, and at 90 the test 95 > 90 closes it.
        if (std::fabs(m_fRemainingAngle + step) > std::fabs(m_fOpenAngle))
            Finish(kClosed, m_fOpenAngle, m_rClosed);
        else
            TurnBy(-step);
        break;
    case kTurning:
        TurnBy(step);
        break;
    default:
        // An open or closed door asks for no further updates; the next message that starts a
        // movement schedules one again.
        NextUpdate(0.0f);
        break;
    }
    return 1;
}

LTVector KyvRotateDoor::HingePosition(const LTRotation& rotation) const
{
    // The object's rotation starts from the identity, so it is carried into the level's frame
    // before it swings the hinge offset. With no level rotation and an offset of (32, 0, 0), a 90
    // degree turn swings it to (0, 0, -32), and the door moves by (-32, 0, -32) from its closed
    // position. Without a turn the offsets cancel.
    const LTRotation turn = Multiply(Multiply(m_rLevel, rotation), Inverse(m_rLevel));
    const LTVector swung = Rotate(turn, m_vHingeOffset);
    return LTVector(m_vClosedPos.x - m_vHingeOffset.x + swung.x, m_vClosedPos.y - m_vHingeOffset.y + swung.y,
                    m_vClosedPos.z - m_vHingeOffset.z + swung.z);
}

void KyvRotateDoor::TurnBy(float degrees)
{
    LTRotation rotation;
    g_pClassLTServer->GetObjectRotation(m_hObject, &rotation);
    rotation = TurnedAboutUp(rotation, degrees * kDegreesToRadians);
    g_pClassLTServer->RotateObject(m_hObject, &rotation);
    // Turning alone would pivot the door about its own origin; moving it to match the new rotation
    // is what holds the hinge in place.
    const LTVector position = HingePosition(rotation);
    g_pClassLTServer->MoveObject(m_hObject, &position);
    NextUpdate(kMoveUpdate);
}

void KyvRotateDoor::Finish(uint8_t state, float remaining, const LTRotation& target)
{
    m_nState = state;
    // The remainder is set to the exact 0 or full angle, so the leftovers of one swing do not
    // carry into the next.
    m_fRemainingAngle = remaining;
    const LTVector position = HingePosition(target);
    g_pClassLTServer->SetObjectPos(m_hObject, &position);
    g_pClassLTServer->SetObjectRotation(m_hObject, &target);
    NextUpdate(kRestUpdate);
    StopSound();
}

// --- KyvSlideDoor ------------------------------------------------------------------------------

void KyvSlideDoor::ReadProps(ObjectCreateStruct* record)
{
    if (g_pClassLTServer && record) {
        g_pClassLTServer->GetPropString("Name", record->m_Filename, kCreateNameLength);
        GenericProp prop;
        if (g_pClassLTServer->GetPropGeneric("MaxOpenOffset", &prop) == LT_OK)
            m_fOpenOffset = prop.m_Float;
        if (g_pClassLTServer->GetPropGeneric("OffsetPerUpdate", &prop) == LT_OK)
            m_fSlideRate = prop.m_Float;
        LTRotation rotation;
        // This rotation only gives the direction of the slide, along its up axis; the door itself
        // is not turned by it.
        if (g_pClassLTServer->GetPropRotation("Rotation", &rotation) == LT_OK)
            m_rSlide = rotation;
        if (g_pClassLTServer->GetPropGeneric("Loop", &prop) == LT_OK)
            m_bLoop = prop.m_Bool ? 1 : 0;
    }
    ReadDoorProps(record);
}

LTVector KyvSlideDoor::Axis() const
{
    return RotationUpAxis(m_rSlide);
}

uint32_t KyvSlideDoor::InitialUpdate()
{
    if (!g_pClassLTServer)
        return 1;
    g_pClassLTServer->GetObjectPos(m_hObject, &m_vClosedPos);
    m_fRemainingOffset = m_fOpenOffset;
    if (g_pLTPhysics)
        g_pLTPhysics->SetObjectPhysicsFlag(m_hObject, 0);
    NextUpdate(kMoveUpdate);
    return 1;
}

uint32_t KyvSlideDoor::Update()
{
    if (!g_pClassLTServer)
        return 1;
    const float step = g_pClassLTServer->GetFrameTime() * m_fSlideRate;
    switch (m_nState) {
    case kClosed:
    case kOpen:
        // A looping door sets off again from either end.
        if (m_bLoop) {
            // The end of a slide asks for an update one second later, so a looping door pauses
            // about that long at each end.
            StartSound();
            m_nState = m_nState == kClosed ? kOpening : kClosing;
            NextUpdate(kMoveUpdate);
        } else {
            NextUpdate(0.0f);
        }
        break;
    case kOpening:
        m_fRemainingOffset -= step;
        // Offsets and rates count as positive here, since the test is signed. With an offset of
        // 100 and steps of 10, the door makes nine moves to 90; then the remainder is 0, the next
        // would be -10, and it is set to 100 exactly.
        if (m_fRemainingOffset - step < 0.0f) {
            m_nState = kOpen;
            const LTVector axis = Axis();
            const LTVector open(m_vClosedPos.x + m_fOpenOffset * axis.x, m_vClosedPos.y + m_fOpenOffset * axis.y,
                                m_vClosedPos.z + m_fOpenOffset * axis.z);
            g_pClassLTServer->SetObjectPos(m_hObject, &open);
            NextUpdate(kRestUpdate);
            StopSound();
        } else {
            MoveBy(step);
        }
        break;
    case kClosing:
        m_fRemainingOffset += step;
        // The mirror of opening: with the same numbers, nine moves bring the door back to 10, and
        // at 100 the test 110 > 100 puts it at the recorded closed position.
        if (m_fRemainingOffset + step > m_fOpenOffset) {
            m_nState = kClosed;
            g_pClassLTServer->SetObjectPos(m_hObject, &m_vClosedPos);
            NextUpdate(kRestUpdate);
            StopSound();
        } else {
            MoveBy(-step);
        }
        break;
    default:
        NextUpdate(0.0f);
        break;
    }
    return 1;
}

void KyvSlideDoor::MoveBy(float distance)
{
    LTVector position;
    // Each step adds to the engine's current position, so rounding can build up on the way; the
    // exact end positions in Update remove it.
    g_pClassLTServer->GetObjectPos(m_hObject, &position);
    const LTVector axis = Axis();
    const LTVector moved(position.x + distance * axis.x, position.y + distance * axis.y,
                         position.z + distance * axis.z);
    g_pClassLTServer->MoveObject(m_hObject, &moved);
    NextUpdate(kMoveUpdate);
}

// --- the editor plug-in --------------------------------------------------------------------------

LTRESULT KyvDoorPlugin::GetPropertyStrings(const char*, const char* propertyName, char** strings, uint32_t* count,
                                           uint32_t maxCount, uint32_t maxLength)
{
    if (!strings || !count || !propertyName || CompareNoCase(propertyName, "BlendMode") != 0)
        return LT_UNSUPPORTED;
    // The names must match those BlendModeFlags compares with, where "None" counts as no flags.
    // All three fit from a capacity of 4, and the answer is LT_OK even when some are left out.
    for (const char* mode : {"None", "Additive", "Translucent"})
        AddChoice(mode, strings, count, maxCount, maxLength);
    return LT_OK;
}
