/*
 * Walks the debug line list once per call and draws each line that passes a distance test on both
 * ends and an angle test on its start, with the primitive state set anew before each one.
 */
#include "DebugLines.h"

#include <cmath>

#include "CameraMgr.h"
#include "ClientInterfaces.h"
#include "DebugLineList.h"
#include "iltclient.h"
#include "iltdrawprim.h"

namespace {

constexpr float kMaxDistance = 4000.0f;
// Cosine of 60 degrees: a start point 45 degrees off the view direction gives about 0.71 and
// passes, one at 70 degrees gives about 0.34 and is skipped.
constexpr float kMinFacing = 0.5f;

LTVector Normalised(const LTVector& v)
{
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    // A start point exactly at the eye has no direction, and dividing by its length would fail.
    if (length == 0.0f)
        return LTVector();
    return LTVector(v.x / length, v.y / length, v.z / length);
}

float Distance(const LTVector& a, const LTVector& b)
{
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

} // namespace

void DrawDebugLines()
{
    if (!g_pLTClient || !g_pILTDrawPrim)
        return;
    for (const DebugLineRecord& line : CDebugLineList::GetInstance()->GetLines()) {
        HOBJECT camera = CCameraMgr::GetInstance()->GetCameraObject();
        if (!camera)
            continue;
        LTVector eye;
        LTRotation rotation;
        g_pLTClient->GetObjectPos(camera, &eye);
        g_pLTClient->GetObjectRotation(camera, &rotation);
        const float x = rotation.m_Quat[0], y = rotation.m_Quat[1], z = rotation.m_Quat[2], w = rotation.m_Quat[3];
        // The rotated z axis of the camera's quaternion; the identity rotation gives (0, 0, 1).
        const LTVector forward =
            Normalised(LTVector(2.0f * (x * z + y * w), 2.0f * (y * z - x * w), 1.0f - 2.0f * (x * x + y * y)));
        if (Distance(line.m_Start, eye) > kMaxDistance || Distance(line.m_End, eye) > kMaxDistance)
            continue;
        const LTVector toFirst =
            Normalised(LTVector(line.m_Start.x - eye.x, line.m_Start.y - eye.y, line.m_Start.z - eye.z));
        if (toFirst.x * forward.x + toFirst.y * forward.y + toFirst.z * forward.z < kMinFacing)
            continue;
        ILTDrawPrim* draw = g_pILTDrawPrim;
        draw->SetPrimStateA(2);
        draw->SetPrimStateB(0);
        draw->SetPrimStateC(0);
        draw->SetPrimStateD(0);
        draw->SetPrimStateE(0);
        draw->SetPrimStateF(1);
        draw->SetPrimStateG(1);
        LT_LINEF primitive;
        primitive.verts[0] = {line.m_Start.x, line.m_Start.y, line.m_Start.z};
        primitive.verts[1] = {line.m_End.x, line.m_End.y, line.m_End.z};
        primitive.rgba = line.GetColour();
        draw->DrawLines(&primitive, 1);
    }
}
