// The player's laborage (salary): the figures the server reports, and the
// weekly and daily salary the laborage window shows. The client module reads
// the figures by position, so the members keep their order and widths.
#pragma once

#include "DataObject.h"

#include <cstdint>
#include <span>

struct CHAR_DATA;

class CLaborageSpec : public CDataObject {
public:
    // Salary kind 2 pays the pending salary.
    enum : int32_t { kSalaryPending = 2 };
    // Money beyond this amount does not fit the purse.
    static constexpr int64_t kMoneyLimit = 99999999;

    CLaborageSpec();

    int OnRequest(uint32_t eventId, IMessageReader* reader) override;
    int OnPacket(uint32_t eventId, CPacketBuffer* buffer) override;

    // 1 when the gold tickets plus the salary of the kind pass the limit.
    virtual uint8_t IsMoneyFull(int32_t kind);
    virtual int64_t GetWeeklySalary();
    // The noble bonus on top of the weekly salary.
    virtual int64_t GetWeeklySalaryWithNoble();
    virtual int64_t GetDailySalary(const CHAR_DATA* player, int32_t count);
    // The noble bonus on top of the daily salary.
    virtual int64_t GetDailySalaryWithBonus(const CHAR_DATA* player, int32_t count);

    uint32_t m_nLastWeekPoints = 0;
    uint32_t m_nThisWeekPoints = 0;
    uint32_t m_nTodayPoints = 0;
    // What salary kind 2 would pay.
    uint32_t m_nPendingSalary = 0;
    uint32_t m_nWeeklyOpen = 0;
    float m_fDailyFactor = 0.0f;
    float m_fWeeklyFactor = 0.0f;

private:
    static std::span<const SpecRoute> Routes();

    int OnInfoRequest(IMessageReader* reader);
    int OnGetRequest(IMessageReader* reader);
    int OnInfo(CPacketBuffer* buffer);
};
