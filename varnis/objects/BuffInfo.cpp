// The buff record of the wire messages and the held buff built from it.
#include "BuffInfo.h"

#include <bit>

#include "CharRecords.h"
#include "DataRecordLayouts.h"
#include "DataTemplate.h"
#include "kyvwin.h"

BUFF_ENTRY::BUFF_ENTRY(const BuffStateEntry& wire)
    : byOperation(wire.byValue), nBuffId(wire.dwValues[0]), nRemainTime(int32_t(wire.dwValues[1])),
      nStackCount(int32_t(wire.dwValues[2])), dwUnplaced5(wire.dwValues[3]),
      fEffectValue(std::bit_cast<float>(wire.dwValues[4])), fEffectA(std::bit_cast<float>(wire.dwValues[5])),
      fEffectB(std::bit_cast<float>(wire.dwValues[6])), fEffectC(std::bit_cast<float>(wire.dwValues[7])),
      fEffectD(std::bit_cast<float>(wire.dwValues[8]))
{
}

CBuffInfo::CBuffInfo(const BUFF_ENTRY& entry) : BUFF_ENTRY(entry)
{
    RestartTime();
    LookUpTemplates();
}

void CBuffInfo::Assign(const BUFF_ENTRY& entry)
{
    static_cast<BUFF_ENTRY&>(*this) = entry;
    LookUpTemplates();
}

void CBuffInfo::RestartTime()
{
    m_nStartTick = timeGetTime();
}

void CBuffInfo::LookUpTemplates()
{
    m_pTemplate = g_pDataTemplate ? g_pDataTemplate->GetBuffTemplate(nBuffId) : nullptr;
    m_pPresent = nullptr;
    if (m_pTemplate && m_pTemplate->iModelId != -1)
        m_pPresent = g_pDataTemplate->GetBuffPresent(uint32_t(m_pTemplate->iModelId));
}

int32_t CBuffInfo::GetRemainingTime() const
{
    const uint32_t elapsed = timeGetTime() - m_nStartTick;
    // The single-precision constant, with the products and the difference
    // kept wider than a float: 10000 ms less 6000 elapsed reads 4, not 3.
    constexpr double kPerMs = double(0.001f);
    const double seconds = double(nRemainTime) * kPerMs - double(elapsed) * kPerMs;
    return int32_t(seconds);
}

int32_t CBuffInfo::IsTimed() const
{
    return m_pTemplate && m_pTemplate->iPersistTime == -1 ? 0 : 1;
}
