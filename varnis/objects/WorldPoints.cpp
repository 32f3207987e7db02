/*
 * Answers small questions about the loaded world and tells the clients about points in it. The
 * point functions go through FindFirstNamedObject, which returns null without a server or a match,
 * so a handle from it also shows that the server interface is there, and they use it without
 * another check. The name tables are searched by name and indexed by number, which makes row order
 * part of their contract. The one variable kept here is the installed world-list lookup.
 */
#include "WorldPoints.h"

#include <cstdlib>
#include <cstring>

#include "iltcommon.h"
#include "iltserver.h"
#include "iltstream.h"
#include "KyvNarrowText.h"
#include "ltserverobj.h"
#include "ClientNotify.h"
#include "EngineInterfaces.h"
#include "GameStatusManage.h"

namespace {

// The id must equal the row's position: DamageTypeFromName returns the id, while DamageTypeName
// uses it as an index into the table.
struct DamageTypeRow {
    int32_t m_Id;
    const char* m_Name;
    const char* m_AltName;
};

// A row without a second name carries "NULL", which is matched like any other.
const DamageTypeRow kDamageTypes[kDamageTypeCount] = {
    {0, "Unspecified", "NULL"},
    {1, "Bleeding", "NULL"},
    {2, "Bullet", "NULL"},
    {3, "Burn", "NULL"},
    {4, "Choke", "NULL"},
    {5, "Crush", "NULL"},
    {6, "Electrocute", "NULL"},
    {7, "Explode", "NULL"},
    {8, "Freeze", "NULL"},
    {9, "Poison", "NULL"},
    {10, "EndlessFall", "ENDLESS FALL"},
    {11, "Sleeping", "NULL"},
    {12, "Stun", "NULL"},
    {13, "Melee", "NULL"},
    {14, "CameraDisabler", "CAMERA DISABLER"},
    {15, "Glue", "NULL"},
    {16, "BearTrap", "BEAR TRAP"},
    {17, "Laughing", "NULL"},
    {18, "AntiSuperSoldierSerum", "ANTI-SUPER SOLDIER SERUM"},
    {19, "CodeDecipherer", "GADGET CODE DECIPHERER"},
    {20, "Poodle", "GADGET POODLE"},
    {21, "LockPick", "GADGET LOCK PICK"},
    {22, "Welder", "GADGET WELDER"},
    {23, "Lighter", "GADGET LIGHTER"},
    {24, "Camera", "GADGET CAMERA"},
    {25, "WorldOnly", "WORLD ONLY"},
    {26, "InfraRed", "GADGET INFRA RED"},
    {27, "DecayPowder", "GADGET DECAY POWDER"},
    {28, "TimeBomb", "GADGET TIME BOMB"},
    {29, "InkReagent", "GADGET INK REAGENT"},
    {30, "EavesDropBug", "GADGET EAVESDROP BUG"},
    {31, "Slippery", "NULL"},
    {32, "Sword", "NULL"},
    {33, "Tracker", "GADGET_TRACKER"},
    {34, "DoomsDayBurn", "NULL"},
    {35, "Worldmodel", "NULL"},
};

// The position is the model's index in both directions, so reordering the names changes what
// stored indexes mean.
const char* const kPhysicsModels[kPhysicsModelCount] = {"Normal", "Snowmobile", "Lure", "LightCycle"};

// The module's game status manager, made at load; false without one.
bool ReadGameStatus(int32_t* status, bool* playing)
{
    // The outputs stay untouched on false, so callers set them beforehand.
    if (!g_pGameStatusSpec)
        return false;
    *status = int32_t(g_pGameStatusSpec->GetStatus());
    *playing = g_pGameStatusSpec->IsPlaying();
    return true;
}

// Null until a lookup is installed; IsNotInWorldList then answers false for every value.
WorldListLookup g_pfnWorldListLookup = nullptr;

} // namespace

HOBJECT FindFirstNamedObject(const char* name)
{
    if (!g_pLTServer || !name)
        return nullptr;
    // There is room for one handle only, so further objects of the same name are ignored.
    HOBJECT found = nullptr;
    uint32_t total = 0;
    if (g_pLTServer->FindNamedObjects(name, &found, 1, &total) != LT_OK || total == 0)
        return nullptr;
    return found;
}

int32_t GetStartPoint(LTVector* position, LTRotation* rotation)
{
    HOBJECT start = FindFirstNamedObject("StartPoint");
    if (!start)
        return 0;
    // Either output may be null when the caller does not need it; the return value still tells
    // whether the object exists.
    if (position)
        g_pLTServer->GetObjectPos(start, position);
    if (rotation)
        g_pLTServer->GetObjectRotation(start, rotation);
    return 1;
}

// Statuses 8, 9 and 10 show the stone even when not playing; with another status the playing flag
// decides. So status 9 gives 1 in both cases, status 5 gives 1 only while playing, and no status
// at all gives 0.
uint32_t StoneVisibleFlag(bool hasStatus, int32_t status, bool playing)
{
    if (!hasStatus)
        return 0;
    if (status == 8 || status == 9 || status == 10)
        return 1;
    return playing ? 1 : 0;
}

void ShowStoneObject()
{
    HOBJECT stone = FindFirstNamedObject("stone");
    if (!stone)
        return;
    int32_t status = 0;
    bool playing = false;
    const bool hasStatus = ReadGameStatus(&status, &playing);
    // The mask limits the change to the visible flag; the object's other flags stay as they are.
    if (g_pLTCommon)
        g_pLTCommon->SetObjectFlags(stone, OFT_Flags, StoneVisibleFlag(hasStatus, status, playing), FLAG_VISIBLE);
    // Sent whether the stone was shown or hidden, and after the flag has been set.
    CClientMessage(kMsgStoneObject).Object(stone).Send();
}

void SendCameraPoints()
{
    HOBJECT first = FindFirstNamedObject("CameraPoint");
    if (!first)
        return;
    LTVector position1;
    LTRotation rotation1;
    g_pLTServer->GetObjectPos(first, &position1);
    g_pLTServer->GetObjectRotation(first, &rotation1);
    LTVector position2;
    LTRotation rotation2(0.0f, 0.0f, 0.0f, 1.0f);
    // The second point is optional, but the message has the same four fields with or without it,
    // so its layout does not change.
    if (HOBJECT second = FindFirstNamedObject("CameraPoint1")) {
        g_pLTServer->GetObjectPos(second, &position2);
        g_pLTServer->GetObjectRotation(second, &rotation2);
    }
    CClientMessage(kMsgCameraPoints).Vector(position1).Rotation(rotation1).Vector(position2).Rotation(rotation2).Send();
}

bool EngineFileExists(const char* path)
{
    if (!g_pLTServer || !path)
        return false;
    ILTStream* stream = nullptr;
    if (g_pLTServer->OpenFile(path, &stream) != LT_OK || !stream)
        return false;
    // Opening is the test itself; the stream has to be released or each successful query would
    // leave one open.
    stream->Release();
    return true;
}

void SetWorldListLookup(WorldListLookup lookup)
{
    g_pfnWorldListLookup = lookup;
}

WorldListLookup GetWorldListLookup()
{
    return g_pfnWorldListLookup;
}

bool IsNotInWorldList(uint32_t value)
{
    return g_pfnWorldListLookup ? g_pfnWorldListLookup(value) : false;
}

bool IsSpecialMapType(int32_t type)
{
    return type == 100 || type == 101 || type == 103 || type == 110;
}

void WriteU64(IMessageWriter* writer, uint64_t value)
{
    if (writer)
        writer->WriteBits64(value, 64);
}

int32_t DamageTypeFromName(const char* name)
{
    if (!name)
        return -1;
    for (const DamageTypeRow& row : kDamageTypes) {
        // Either name of a row will do: "welder" and "gadget welder" both give 22. The text "null"
        // gives 0, because row 0 is the first to carry it as second name.
        if (CompareNoCase(row.m_Name, name) == 0 || CompareNoCase(row.m_AltName, name) == 0)
            return row.m_Id;
    }
    return -1;
}

const char* DamageTypeName(int32_t id)
{
    if (id < 0 || id >= kDamageTypeCount)
        return nullptr;
    return kDamageTypes[id].m_Name;
}

const char* PhysicsModelName(int32_t index)
{
    if (index < 0 || index >= kPhysicsModelCount)
        return nullptr;
    return kPhysicsModels[index];
}

int32_t PhysicsModelFromName(const char* name)
{
    if (!name)
        return 0;
    for (int32_t index = 0; index < kPhysicsModelCount; ++index) {
        if (CompareNoCase(kPhysicsModels[index], name) == 0)
            return index;
    }
    // The same answer as for "Normal", so a caller cannot tell an unknown name from the first
    // model.
    return 0;
}
