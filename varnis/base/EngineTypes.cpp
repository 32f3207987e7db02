// Small types between the engine's interfaces and the rest of the module.
#include "EngineTypes.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "EngineInterfaces.h"
#include "iltclient.h"
#include "iltcommon.h"
#include "iltserver.h"

// ---------------------------------------------------------------------------
// LTObjRef
// ---------------------------------------------------------------------------

LTObjRef::~LTObjRef()
{
    // The engine was given the address of this link, so the link has to leave its list before the
    // memory goes.
    Clear();
}

void LTObjRef::OnObjectRemoved()
{
    Clear();
}

void LTObjRef::SetObject(HOBJECT object)
{
    ILTCSBase* engine = g_pObjRefLTServer ? static_cast<ILTCSBase*>(g_pObjRefLTServer)
                                          : static_cast<ILTCSBase*>(g_pObjRefLTClient);
    if (!engine)
        return;
    // Setting the same object again does nothing only while the link is still in place; a handle
    // held without a link is registered afresh.
    if (object == m_hObject && (object == nullptr || IsLinked()))
        return;
    // The old link is dropped first, because this reference has a single link node to give to the
    // engine.
    Clear();
    if (!object)
        return;
    // The handle is stored only once the engine has accepted the link. After a refusal it is still
    // null from Clear, and Unlink resets the node.
    if (engine->AddObjectLink(object, this) == LT_OK)
        m_hObject = object;
    else
        Unlink();
}

void LTObjRef::Clear()
{
    Unlink();
    m_hObject = nullptr;
}

void LTObjRefNotifier::OnObjectRemoved()
{
    // Clear wipes the handle, so it is copied first for the receiver. The receiver is called last,
    // when the reference is already empty, and no member is touched after that call.
    const HOBJECT object = m_hObject;
    Clear();
    if (m_pReceiver)
        m_pReceiver->OnLinkBroken(this, object);
}

// ---------------------------------------------------------------------------
// Rotations, matrices and vectors
// ---------------------------------------------------------------------------

void QuaternionToMatrix(const LTRotation& rotation, LTMatrix& matrix)
{
    const float x = rotation.m_Quat[0];
    const float y = rotation.m_Quat[1];
    const float z = rotation.m_Quat[2];
    const float w = rotation.m_Quat[3];
    // Dividing by the squared length makes the result a pure rotation even if the quaternion is
    // not of unit length; it must not be all zeros. For (0, 0, 1, 1), s is 1, which gives m[0][0]
    // = 0, m[0][1] = -1 and m[1][0] = 1, a quarter turn about z.
    const float s = 2.0f / (x * x + y * y + z * z + w * w);

    matrix.m[0][0] = 1.0f - s * (y * y + z * z);
    matrix.m[0][1] = s * (x * y - w * z);
    matrix.m[0][2] = s * (x * z + w * y);
    matrix.m[1][0] = s * (x * y + w * z);
    matrix.m[1][1] = 1.0f - s * (x * x + z * z);
    matrix.m[1][2] = s * (y * z - w * x);
    matrix.m[2][0] = s * (x * z - w * y);
    matrix.m[2][1] = s * (y * z + w * x);
    matrix.m[2][2] = 1.0f - s * (x * x + y * y);
    matrix.m[0][3] = matrix.m[1][3] = matrix.m[2][3] = 0.0f;
    matrix.m[3][0] = matrix.m[3][1] = matrix.m[3][2] = 0.0f;
    matrix.m[3][3] = 1.0f;
}

void MatrixToQuaternion(LTRotation& rotation, const LTMatrix& matrix)
{
    const auto& m = matrix.m;
    const float trace = m[0][0] + m[1][1] + m[2][2];
    // This branch divides by the root of trace + 1, which nears zero for half turns, so traces
    // below -0.999 are handled further down. The identity has trace 3: r is 2, f is 0.25 and w
    // becomes 1.
    if (!(trace < -0.999f)) {
        const float r = std::sqrt(trace + 1.0f);
        const float f = 0.5f / r;
        rotation.m_Quat[3] = r / 2.0f;
        rotation.m_Quat[0] = (m[2][1] - m[1][2]) * f;
        rotation.m_Quat[1] = (m[0][2] - m[2][0]) * f;
        rotation.m_Quat[2] = (m[1][0] - m[0][1]) * f;
        return;
    }
    // Starting from the largest diagonal element keeps the root below away from zero. A half turn
    // about z has the diagonal (-1, -1, 1): i is 2, j is 0, k is 1, r is the root of 1 + 2 + 1,
    // which is 2, so z becomes 1 and w 0.
    int i = m[1][1] > m[0][0] ? 1 : 0;
    if (m[2][2] > m[i][i])
        i = 2;
    const int j = (i + 1) % 3;
    const int k = (j + 1) % 3;
    const float r = std::sqrt(m[i][i] - (m[j][j] + m[k][k]) + 1.0f);
    const float f = 0.5f / r;
    rotation.m_Quat[i] = r / 2.0f;
    rotation.m_Quat[3] = (m[k][j] - m[j][k]) * f;
    rotation.m_Quat[j] = (m[j][i] + m[i][j]) * f;
    rotation.m_Quat[k] = (m[k][i] + m[i][k]) * f;
}

void Vec3Subtract(const LTVector& a, const LTVector& b, LTVector& out)
{
    out.x = a.x - b.x;
    out.y = a.y - b.y;
    out.z = a.z - b.z;
}

float Vec3Length(const LTVector& v)
{
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

// ---------------------------------------------------------------------------
// Text and appearance tests
// ---------------------------------------------------------------------------

void FormatText(char* buffer, size_t size, const char* format, ...)
{
    if (!buffer || size == 0)
        return;
    if (!format) {
        buffer[0] = '\0';
        return;
    }
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, size, format, args);
    va_end(args);
    buffer[size - 1] = '\0';
}

bool IsObjectComponentType(uint32_t type)
{
    switch (type) {
    case 1:
    case 2:
    case 3:
    case 12:
    case 13:
    case 14:
    case 15:
        return true;
    default:
        return false;
    }
}

bool IsBasePieceName(const char* name)
{
    static const char* const kBasePieces[] = {"hair00", "head00", "body00", "arm00", "cuff00",
                                              "hand00", "thigh00", "leg00", "foot00"};
    if (!name)
        return false;
    // The whole name must match: "hair00" is found, "hair01" is not.
    for (const char* piece : kBasePieces)
        if (std::strcmp(name, piece) == 0)
            return true;
    return false;
}
