// The laborage spec.
#include "LaborageSpec.h"

#include "CharData.h"
#include "ClientNotify.h"
#include "CraftMessages.h"
#include "CurrencyManageSpec.h"
#include "InlMsg.h"
#include "KyvNumbers.h"
#include "ServerObjectMgr.h"
#include "SpecDispatcher.h"
#include "SpecPointers.h"
#include "iltmessage.h"

#include <iterator>

namespace {


// Ten thousands paid per week by level band (level / 10); level 100 and
// above earns the top rate.
constexpr int32_t kWeeklyBase[] = {0, 0, 0, 6, 7, 8, 9, 10, 12, 15};
constexpr int32_t kWeeklyBaseTop = 20;
constexpr int32_t kWeeklyUnit = 10000;

int32_t Level(const CHAR_DATA& player)
{
    return int32_t(player.nLevel);
}

// Level 45 falls in band 4 and gives 7, or 70000 once multiplied by kWeeklyUnit. Level 100 gives
// band 10, past the ten entries, and takes kWeeklyBaseTop. Division rounds toward zero, so levels
// -9 to -1 land in band 0, which also pays 0.
int32_t WeeklyBase(const CHAR_DATA& player)
{
    const int32_t band = Level(player) / 10;
    // A level below 0 earns nothing rather than reading before the table.
    if (band < 0)
        return 0;
    return band < int32_t(std::size(kWeeklyBase)) ? kWeeklyBase[band] : kWeeklyBaseTop;
}

// The share of a salary paid on top for nobles: nothing below level 2, a quarter at 2, the full
// amount again from 3 up.
float NobleMultiplier(const CHAR_DATA& player)
{
    const int32_t noble = int32_t(player.nNobleLevel);
    if (noble >= 3)
        return 1.0f;
    return noble == 2 ? 0.25f : 0.0f;
}

const CHAR_DATA* Player()
{
    return g_pServerObjectMgr ? g_pServerObjectMgr->GetPlayerCharData() : nullptr;
}

} // namespace

std::span<const SpecRoute> CLaborageSpec::Routes()
{
    using S = CLaborageSpec;
    static const SpecRoute kRoutes[] = {
        SpecRoute::Request(INLMSG_CLIENT_LABORAGE_INFO_REQUEST, &S::OnInfoRequest),
        SpecRoute::Request(INLMSG_CLIENT_GET_LABORAGE_REQUEST, &S::OnGetRequest),
        SpecRoute::Packet(LaborageInfoResponse::kId, INLMSG_CLIENT_LABORAGE_INFO_RESPONSE, &S::OnInfo),
    };
    return kRoutes;
}

CLaborageSpec::CLaborageSpec()
{
    RegisterRoutes(Routes());
}

int CLaborageSpec::OnRequest(uint32_t eventId, IMessageReader* reader)
{
    return RouteRequest(Routes(), eventId, reader);
}

int CLaborageSpec::OnPacket(uint32_t eventId, CPacketBuffer* buffer)
{
    return RoutePacket(Routes(), eventId, buffer);
}

// Gives 1 when the money held plus the salary would pass kMoneyLimit; a total exactly at the limit
// still fits. Any kind but kSalaryPending is taken as the weekly payout. Without a currency block
// the money held counts as 0.
uint8_t CLaborageSpec::IsMoneyFull(int32_t kind)
{
    const CharCurrencyBlock* currency = g_pCurrencyManageSpec ? g_pCurrencyManageSpec->GetCharCurrency() : nullptr;
    const uint64_t money = currency ? currency->nGoldTicket : 0;
    // Summed with wrap-around and compared signed, as the amounts travel.
    uint64_t total = money;
    if (kind == kSalaryPending)
        total += m_nPendingSalary;
    else
        total += uint64_t(GetWeeklySalaryWithNoble()) + uint64_t(GetWeeklySalary());
    return int64_t(total) > kMoneyLimit ? 1 : 0;
}

int64_t CLaborageSpec::GetWeeklySalary()
{
    const CHAR_DATA* player = Player();
    if (!player)
        return 0;
    // The integer product is at most 200000, so it cannot overflow and a float holds it exactly.
    // The cast guards against the factor, which the server sets.
    return SaturateCast<int64_t>(float(WeeklyBase(*player) * kWeeklyUnit) * m_fWeeklyFactor);
}

// Gives the noble part alone, not the sum: a base of 70000 with a factor of 1 yields 17500 at
// noble level 2. IsMoneyFull adds it to GetWeeklySalary for the whole payout.
int64_t CLaborageSpec::GetWeeklySalaryWithNoble()
{
    const CHAR_DATA* player = Player();
    if (!player)
        return 0;
    return SaturateCast<int64_t>(float(WeeklyBase(*player) * kWeeklyUnit) * m_fWeeklyFactor * NobleMultiplier(*player));
}

// Level 60, a count of 3 and a factor of 1 give (1.8 + 0.6) * 3 * 833.3333, about 6000.
int64_t CLaborageSpec::GetDailySalary(const CHAR_DATA* player, int32_t count)
{
    if (!player || count <= 0)
        return 0;
    // The server's level and rate may be as large as their words hold.
    return SaturateCast<int64_t>((float(Level(*player)) * 0.03f + 0.6f) * m_fDailyFactor * float(count) * 833.3333f);
}

int64_t CLaborageSpec::GetDailySalaryWithBonus(const CHAR_DATA* player, int32_t count)
{
    if (!player || count <= 0)
        return 0;
    // Scales the whole-number daily amount, so its fraction is already gone before the multiplier
    // applies.
    return SaturateCast<int64_t>(float(GetDailySalary(player, count)) * NobleMultiplier(*player));
}

int CLaborageSpec::OnInfoRequest(IMessageReader* reader)
{
    LaborageInfoRequest message(CSpecDispatcher::kSlotGame, 0, uint8_t(ReadRequestU32(reader, 1)));
    GetSpecDispatcher()->SendToGame(message);
    return 1;
}

int CLaborageSpec::OnGetRequest(IMessageReader* reader)
{
    GetLaborageRequest message(CSpecDispatcher::kSlotGame, 0, ReadRequestU32(reader));
    GetSpecDispatcher()->SendToGame(message);
    return 1;
}

int CLaborageSpec::OnInfo(CPacketBuffer* buffer)
{
    LaborageInfoResponse message(buffer);
    if (!message.IsValid())
        return 1;
    m_nLastWeekPoints = message.nValue1;
    m_nThisWeekPoints = message.nValue2;
    m_nTodayPoints = message.nValue3;
    m_nPendingSalary = message.nValue4;
    m_nWeeklyOpen = message.nValue5;
    // Rates arrive in hundredths, so 150 becomes a factor of 1.5. The salary getters read both
    // factors, hence they are stored before the client is notified.
    m_fDailyFactor = float(double(message.nDailyRate) * 0.01);
    m_fWeeklyFactor = float(double(message.nWeeklyRate) * 0.01);
    CClientNotify(INLMSG_CLIENT_LABORAGE_INFO_RESPONSE).Bits(message.byFlag != 0 ? 1 : 0, 1).Send();
    return 1;
}
