// The near and far switch of effect objects.
#include "EffectSwitch.h"

#include <algorithm>

#include "ClientInterfaces.h"
#include "iltclient.h"

void CEffectSwitch::StoreLists(const std::vector<uint32_t>& handles, const std::vector<uint8_t>& codes)
{
    // The end iterator is clamped before copying, so a message with 12 handles keeps its first 10
    // and a shorter list is copied whole.
    m_Handles.assign(handles.begin(), handles.begin() + std::min(handles.size(), kMaxHandles));
    m_Codes.assign(codes.begin(), codes.begin() + std::min(codes.size(), kMaxCodes));
}

void CEffectSwitch::SetLists(const std::vector<uint32_t>& handles, const std::vector<uint8_t>& codes)
{
    StoreLists(handles, codes);
    EnableHandles(false);
    // EnableHandles(false) has just set the state to kFar, so kNear must be stored after it. Left
    // at kFar, a first SetNear(0) would return early and never switch the codes on.
    m_nState = kNear;
}

void CEffectSwitch::EnableHandles(bool on)
{
    if (g_pLTClient)
        for (uint32_t handle : m_Handles)
            g_pLTClient->EnableByHandle(handle, on);
    m_nState = on ? kNear : kFar;
}

void CEffectSwitch::EnableCodes(bool on)
{
    if (g_pLTClient)
        for (uint8_t code : m_Codes)
            g_pLTClient->EnableByCode(code, on);
}

void CEffectSwitch::SetNear(int32_t nearState)
{
    if (nearState == m_nState)
        return;
    EnableCodes(nearState == 0);
    EnableHandles(nearState != 0);
    // Replaces the kNear or kFar that EnableHandles stored with the caller's own value, which the
    // next call is compared with.
    m_nState = uint8_t(nearState);
}
