/*
 * Loads a path of straight sections when the curve object is created and later answers where a
 * given distance along it lies. The creation message reads the name, the section length and an
 * index, and the index leads to the blind data that ReadSections turns into sections.
 * SampleFlightTrack then picks a section by dividing the distance by the common section length,
 * not by adding up the measured lengths. Until sections are loaded it returns false.
 */
#include "BezierCurve.h"

#include <cmath>
#include <cstring>

#include "EngineInterfaces.h"
#include "KyvNumbers.h"
#include "iltserver.h"

namespace {

// One stored section is seven 4-byte floats: start x, y, z, end x, y, z and curvature, 28 bytes in
// all.
constexpr uint32_t kSectionBytes = 7 * 4;

// Builds the value byte by byte, lowest byte first, so the data needs no alignment and the result
// does not depend on the machine's byte order.
float FloatAt(const uint8_t* p)
{
    const uint32_t bits = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    float value;
    std::memcpy(&value, &bits, 4);
    return value;
}

} // namespace

uint32_t BezierCurve::EngineMessageFn(uint32_t code, void* data, float parameter)
{
    if (code == MID_INITIALUPDATE) {
        if (g_pClassLTServer)
            g_pClassLTServer->SetNextUpdate(m_hObject, 0.0f);
        return BaseClass::EngineMessageFn(code, data, parameter);
    }
    if (code != MID_PRECREATE)
        return BaseClass::EngineMessageFn(code, data, parameter);
    // Every creation kind reads the curve; the common properties are not
    // read for it.
    if (!g_pClassLTServer)
        return 1;
    GenericProp prop;
    if (g_pClassLTServer->GetPropGeneric("Name", &prop) == LT_OK) {
        if (auto* record = static_cast<ObjectCreateStruct*>(data)) {
            const size_t length = strnlen(prop.m_String, kCreateNameLength - 1);
            std::memcpy(record->m_Name, prop.m_String, length);
            record->m_Name[length] = '\0';
        }
        SetName(prop.m_String);
    }
    if (g_pClassLTServer->GetPropGeneric("SectionLength", &prop) == LT_OK)
        m_fSectionLength = prop.m_Float;
    if (g_pClassLTServer->GetPropGeneric("UseForPathFinding", &prop) == LT_OK)
        m_bUseForPathFinding = prop.m_Bool ? 1 : 0;
    // Without an index the curve keeps its name and section length but has no sections.
    if (g_pClassLTServer->GetPropGeneric("LineDataIndex", &prop) != LT_OK)
        return 1;
    const void* blind = nullptr;
    uint32_t size = 0;
    // The index property is stored as a real number, so it is converted before the lookup. A
    // failed lookup also returns 1 and leaves the curve without sections.
    if (g_pClassLTServer->QueryObjectData(uint32_t(SaturateCast<int32_t>(prop.m_Float)), kCurveDataKind, &blind, &size) != LT_OK ||
        !blind)
        return 1;
    ReadSections(static_cast<const uint8_t*>(blind), size);
    return 1;
}

void BezierCurve::ReadSections(const uint8_t* data, uint32_t size)
{
    if (!data || size < 4)
        return;
    const uint32_t declared = uint32_t(data[0]) | uint32_t(data[1]) << 8 | uint32_t(data[2]) << 16 |
                              uint32_t(data[3]) << 24;
    // The count in the first 4 bytes is limited to what the data can hold, so the loop never reads
    // past the end. With 64 bytes, (64 - 4) / 28 gives 2 whole sections, so a declared count of 5
    // still reads 2.
    const uint32_t whole = (size - 4) / kSectionBytes;
    const uint32_t count = declared < whole ? declared : whole;
    m_Sections.reserve(m_Sections.size() + count);
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* p = data + 4 + i * kSectionBytes;
        Section section;
        section.m_Start = LTVector(FloatAt(p), FloatAt(p + 4), FloatAt(p + 8));
        section.m_End = LTVector(FloatAt(p + 12), FloatAt(p + 16), FloatAt(p + 20));
        section.m_Curvature = FloatAt(p + 24);
        const LTVector delta(section.m_End.x - section.m_Start.x, section.m_End.y - section.m_Start.y,
                             section.m_End.z - section.m_Start.z);
        section.m_Length = std::sqrt(delta.x * delta.x + delta.y * delta.y + delta.z * delta.z);
        // A section whose ends coincide would divide by zero here, so its direction keeps its
        // initial value.
        if (section.m_Length > 0.0f)
            section.m_Direction =
                LTVector(delta.x / section.m_Length, delta.y / section.m_Length, delta.z / section.m_Length);
        m_Sections.push_back(section);
    }
}

bool BezierCurve::SampleFlightTrack(float distance, LTVector* position, LTVector* direction, float* curvature) const
{
    if (m_Sections.empty())
        return false;
    // With a section length of 3, a distance of 7 gives 2.33: section 2 is chosen and the point
    // lies 7 - 2 * 3 = 1 unit from its start. A section length of 0 gives infinity or NaN, which
    // fails the range test below.
    const float sections = distance / m_fSectionLength;
    // Checked as a real first, so that no distance can overflow the index.
    const bool inside = sections > -1.0f && sections < float(m_Sections.size());
    const Section& section = inside ? m_Sections[size_t(int32_t(sections))] : m_Sections.back();
    if (inside) {
        // The cast drops the fraction, so -0.5 also becomes section 0. The remainder is then
        // negative and the point lies before the first start, in line with that section.
        const float along = distance - float(int32_t(sections)) * m_fSectionLength;
        if (position)
            *position = LTVector(section.m_Start.x + along * section.m_Direction.x,
                                 section.m_Start.y + along * section.m_Direction.y,
                                 section.m_Start.z + along * section.m_Direction.z);
    } else if (position) {
        *position = section.m_End;
    }
    // Outside the path these come from the last section, to match the end point given above.
    if (direction)
        *direction = section.m_Direction;
    if (curvature)
        *curvature = section.m_Curvature;
    return inside;
}
