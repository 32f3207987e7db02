#include "AngleConstants.h"

#include <cmath>

AngleConstants g_AngleConstants;

void ComputeAngleConstants()
{
    const long double pi = 4.0L * std::atan2(1.0L, 1.0L);
    // Each derived value comes from the stored float, as the units computed
    // theirs from their float pi.
    const float fPi = float(pi);
    g_AngleConstants.fPi = fPi;
    g_AngleConstants.fHalfPi = fPi / 2.0f;
    g_AngleConstants.fThirdPi = fPi / 3.0f;
    g_AngleConstants.fQuarterPi = fPi / 4.0f;
    g_AngleConstants.fDegToRad = fPi / 180.0f;
    g_AngleConstants.fRadToDeg = 180.0f / fPi;
}

void ClearAngleConstants()
{
    g_AngleConstants = AngleConstants();
}
