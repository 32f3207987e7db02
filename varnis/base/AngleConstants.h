// The angle constants of the module's units: pi computed as 4 * atan2(1, 1)
// in extended precision and stored as float, and from it pi/2, pi/3, pi/4,
// pi/180 and 180/pi. Computed at module load; zero before it and after
// unload.
#pragma once

struct AngleConstants {
    float fPi = 0.0f;
    float fHalfPi = 0.0f;
    float fThirdPi = 0.0f;
    float fQuarterPi = 0.0f;
    float fDegToRad = 0.0f;
    float fRadToDeg = 0.0f;
};

extern AngleConstants g_AngleConstants;

void ComputeAngleConstants();
void ClearAngleConstants();
