// Vector and rotation arithmetic of the flying objects: the axes of a
// rotation and turns about an axis given in world space.
#pragma once

#include <cmath>

#include "ltbasedefs.h"

namespace TrackMath {

inline LTVector Add(const LTVector& a, const LTVector& b)
{
    return LTVector(a.x + b.x, a.y + b.y, a.z + b.z);
}

inline LTVector Sub(const LTVector& a, const LTVector& b)
{
    return LTVector(a.x - b.x, a.y - b.y, a.z - b.z);
}

inline LTVector Scale(const LTVector& v, float s)
{
    return LTVector(v.x * s, v.y * s, v.z * s);
}

inline float Dot(const LTVector& a, const LTVector& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// a x b, right-handed: turning a toward b is a positive turn about it.
inline LTVector Cross(const LTVector& a, const LTVector& b)
{
    return LTVector(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

inline float Length(const LTVector& v)
{
    return std::sqrt(Dot(v, v));
}

// The vector scaled to length 1; a zero vector stays zero.
inline LTVector Unit(const LTVector& v)
{
    const float length = Length(v);
    return length > 0.0f ? Scale(v, 1.0f / length) : LTVector();
}

inline LTVector Right(const LTRotation& r)
{
    const float x = r.m_Quat[0], y = r.m_Quat[1], z = r.m_Quat[2], w = r.m_Quat[3];
    return LTVector(1.0f - 2.0f * (y * y + z * z), 2.0f * (x * y + z * w), 2.0f * (x * z - y * w));
}

inline LTVector Up(const LTRotation& r)
{
    const float x = r.m_Quat[0], y = r.m_Quat[1], z = r.m_Quat[2], w = r.m_Quat[3];
    return LTVector(2.0f * (x * y - z * w), 1.0f - 2.0f * (x * x + z * z), 2.0f * (y * z + x * w));
}

inline LTVector Forward(const LTRotation& r)
{
    const float x = r.m_Quat[0], y = r.m_Quat[1], z = r.m_Quat[2], w = r.m_Quat[3];
    return LTVector(2.0f * (x * z + y * w), 2.0f * (y * z - x * w), 1.0f - 2.0f * (x * x + y * y));
}

// The rotation turned by 'angle' radians about a world axis of length 1.
inline LTRotation TurnAbout(const LTRotation& r, const LTVector& axis, float angle)
{
    const float s = std::sin(angle * 0.5f), c = std::cos(angle * 0.5f);
    const float ax = axis.x * s, ay = axis.y * s, az = axis.z * s, aw = c;
    const float bx = r.m_Quat[0], by = r.m_Quat[1], bz = r.m_Quat[2], bw = r.m_Quat[3];
    return LTRotation(aw * bx + ax * bw + ay * bz - az * by, aw * by - ax * bz + ay * bw + az * bx,
                      aw * bz + ax * by - ay * bx + az * bw, aw * bw - ax * bx - ay * by - az * bz);
}

// The vector turned by 'angle' radians about an axis of length 1.
inline LTVector RotateVector(const LTVector& v, const LTVector& axis, float angle)
{
    const float c = std::cos(angle), s = std::sin(angle);
    const LTVector cross = Cross(axis, v);
    const float along = Dot(axis, v) * (1.0f - c);
    return LTVector(v.x * c + cross.x * s + axis.x * along, v.y * c + cross.y * s + axis.y * along,
                    v.z * c + cross.z * s + axis.z * along);
}

} // namespace TrackMath
