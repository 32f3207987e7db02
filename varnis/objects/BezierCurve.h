// A Bezier curve of the level: a path of straight sections, stored by the
// level as blind data, along which the track flight carries flying
// characters. The Bezier keys only mark the curve's points in the editor.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ltserverobj.h"

class BezierCurve : public BaseClass {
public:
    // The level tool's tag of curve data.
    static constexpr uint32_t kCurveDataKind = 0x2AAF1884;

    struct Section {
        LTVector m_Start;
        LTVector m_End;
        LTVector m_Direction; // unit, start to end; zero for a section of no length
        float m_Length = 0.0f;
        float m_Curvature = 0.0f;
    };

    uint32_t EngineMessageFn(uint32_t code, void* data, float parameter) override;

    virtual void SetName(const char* name) { m_Name = name ? name : ""; }
    virtual const char* GetName() { return m_Name.c_str(); }
    virtual uint8_t IsUsedForPathFinding() { return m_bUseForPathFinding; }

    // The point 'distance' along the path: true inside the path; false at or
    // past its end (the last section's end point) or for a curve without
    // sections (outputs untouched then).
    bool SampleFlightTrack(float distance, LTVector* position, LTVector* direction, float* curvature) const;

    // Appends the sections of blind curve data; only whole sections count.
    void ReadSections(const uint8_t* data, uint32_t size);
    const std::vector<Section>& GetSections() const { return m_Sections; }
    float GetSectionLength() const { return m_fSectionLength; }

private:
    std::string m_Name;
    float m_fSectionLength = 3.0f;
    std::vector<Section> m_Sections;
    uint8_t m_bUseForPathFinding = 0;
};
