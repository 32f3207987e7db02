// The partner refine spec.
#include "DAORefine.h"

#include <algorithm>
#include <cstring>

#include "ClientNotify.h"
#include "GuildRefineMessages.h"
#include "InlMsg.h"
#include "PacketBuffer.h"
#include "PartnerRefineMessages.h"
#include "ServerClock.h"
#include "SpecDispatcher.h"
#include "kyvwin.h"

namespace {

// Whole seconds the message waited between the network thread's stamp of
// its reception and now.
int64_t QueueDelaySeconds(const CPacketBuffer* buffer)
{
    // A missing buffer, or one shorter than the header, counts as no delay, because the time stamp
    // is read from inside the packet header.
    if (!buffer->GetData() || buffer->GetLength() < PACKET_HEADER_SIZE)
        return 0;
    const uint64_t received = LoadLE64(buffer->GetData() + PACKET_HDR_TIME);
    // The subtraction is unsigned and its result is then read as signed, so a stamp ahead of the
    // local clock gives a small negative delay instead of a huge one. The conversion below drops
    // the fraction: 2500 ms becomes 2 seconds.
    const int64_t delayMs = int64_t(CServerClock::GetLocalTimeMs() - received);
    return int64_t(double(delayMs) * 0.001);
}

// The count is treated as signed, so a delay longer than the time left yields a negative number
// held in a uint32_t: 5 less 8 is stored as 0xFFFFFFFD, which GetRemainingSeconds reads back as
// -3.
uint32_t LessSeconds(uint32_t seconds, int64_t delay)
{
    return uint32_t(int64_t(int32_t(seconds)) - delay);
}

// Both arrays must have the same length N or the call does not compile, which is why sizeof(to) is
// the right size for both.
template <size_t N>
void CopyList(uint32_t (&to)[N], const uint32_t (&from)[N])
{
    std::memcpy(to, from, sizeof(to));
}

} // namespace

// --- furnace state entries ---------------------------------------------------------------

RefineStateData RefineStateData::From(const RefineFurnaceEntry& entry)
{
    const auto& w = entry.dwValues;
    // The ten words are matched by position, so their order here must follow the order of the
    // record's fields.
    RefineStateData record{w[0], w[1], w[2], w[3], w[4], w[5], w[6], w[7], w[8], w[9]};
    CopyList(record.dwList, entry.dwArray);
    return record;
}

bool CRefineState::IsRefining()
{
    // This relies on the phase constants forming one range: a state numbered between kPhase1 and
    // kPhase3 would count as refining too.
    return GetState() >= kPhase1 && GetState() <= kPhase3;
}

int64_t CRefineState::GetRemainingSeconds()
{
    // The unsigned difference stays right when timeGetTime wraps to 0 after about 49.7 days, as
    // long as the stamp is less than one full wrap old.
    const uint32_t elapsed = timeGetTime() - nTick;
    // The result is not clamped at zero: 100 seconds with 2500 ms elapsed gives 97, and 5 seconds
    // with 8000 ms elapsed gives -3.
    return int64_t(double(int32_t(nRemainingSeconds)) - double(elapsed) * 0.001);
}

// The new remaining time counts from this moment, so the stamp has to be renewed with it; against
// the old nTick, the time already elapsed would be deducted a second time.
void CRefineState::Refresh(const RefineStateData& record)
{
    static_cast<RefineStateData&>(*this) = record;
    dwUnplaced4 = 0;
    Stamp();
}

void CRefineState::Stamp()
{
    nTick = timeGetTime();
}

// --- the spec ----------------------------------------------------------------------------

std::span<const SpecRoute> CDAORefine::Routes()
{
    using S = CDAORefine;
    // The constructor registers from this table and both dispatch methods search it, so a handler
    // added here is registered and reachable at once.
    static const SpecRoute kRoutes[] = {
        SpecRoute::RawPacket(RefineOperateResponse::kId, &S::OnOperateResponse),
        SpecRoute::RawPacket(RefineFurnaceNotify::kId, &S::OnFurnaces),
        SpecRoute::RawPacket(RefineStateUpdate::kId, &S::OnStateUpdate),
        SpecRoute::RawPacket(RefineProductNotify::kId, &S::OnProducts),
        SpecRoute::RawPacket(RefineProductGainNotify::kId, &S::OnProductGains),
        SpecRoute::RawPacket(NotifyOperateFurnaceReward::kId, &S::OnFurnaceReward),
        SpecRoute::Request(INLMSG_C2S_REFINE_OPERATE_REQUEST, &S::OnOperate),
        SpecRoute::Request(INLMSG_C2S_FRIEND_VISIT_REQUEST, &S::OnFriendVisit),
    };
    return kRoutes;
}

CDAORefine::CDAORefine()
{
    RegisterRoutes(Routes());
}

int CDAORefine::OnRawPacket(uint32_t messageId, CPacketBuffer* buffer)
{
    return RouteRawPacket(Routes(), messageId, buffer);
}

int CDAORefine::OnRequest(uint32_t eventId, IMessageReader* reader)
{
    return RouteRequest(Routes(), eventId, reader);
}

void CDAORefine::Reset()
{
    m_States.clear();
    m_Products.clear();
}

void CDAORefine::Clear() {}

// --- getters -------------------------------------------------------------------------------

std::vector<CRefineState>* CDAORefine::GetRefineState(uint32_t charId)
{
    auto it = m_States.find(charId);
    return it == m_States.end() ? nullptr : &it->second;
}

// Null means the character has no list; a list can also be present but empty, because
// RemoveRefineProduct erases products and leaves the list in place.
std::vector<RefineProduct>* CDAORefine::GetRefineProducts(uint32_t charId)
{
    auto it = m_Products.find(charId);
    return it == m_Products.end() ? nullptr : &it->second;
}

bool CDAORefine::HasRefineProduct(uint32_t charId)
{
    const std::vector<RefineProduct>* products = GetRefineProducts(charId);
    if (!products)
        return false;
    // A product stops counting once byGained is set, which OnProductGains does when the gains
    // arrive.
    return std::any_of(products->begin(), products->end(), [](const RefineProduct& product) {
        return !product.byGained &&
               std::any_of(std::begin(product.dwGained), std::end(product.dwGained), [](uint32_t v) { return v; });
    });
}

// The pointer leads into the character's list, so adding another furnace for that character may
// invalidate it. Use it before the list grows.
CRefineState* CDAORefine::FindRefineState(uint64_t charId, uint32_t furnaceKey)
{
    auto it = m_States.find(charId);
    if (it == m_States.end())
        return nullptr;
    for (CRefineState& state : it->second)
        if (state.GetFurnaceKey() == furnaceKey)
            return &state;
    return nullptr;
}

RefineProduct* CDAORefine::FindRefineProduct(uint64_t charId, uint32_t furnaceKey)
{
    auto it = m_Products.find(charId);
    if (it == m_Products.end())
        return nullptr;
    for (RefineProduct& product : it->second)
        if (product.GetFurnaceKey() == furnaceKey)
            return &product;
    return nullptr;
}

// The result counts erased character lists, not furnaces: 1 if the character had a list, however
// long, and 0 if not.
int CDAORefine::RemoveRefineStates(uint32_t charId)
{
    return int(m_States.erase(charId));
}

int CDAORefine::RemoveRefineProducts(uint32_t charId)
{
    return int(m_Products.erase(charId));
}

int CDAORefine::CountRefineStates(uint32_t charId, uint32_t state)
{
    const std::vector<CRefineState>* states = GetRefineState(charId);
    if (!states)
        return 0;
    return int(std::count_if(states->begin(), states->end(),
                             [&](const CRefineState& entry) { return entry.GetState() == state; }));
}

void CDAORefine::RemoveRefineProduct(uint64_t charId, uint32_t furnaceKey)
{
    auto it = m_Products.find(charId);
    if (it == m_Products.end())
        return;
    std::vector<RefineProduct>& products = it->second;
    auto product = std::find_if(products.begin(), products.end(),
                                [&](const RefineProduct& entry) { return entry.GetFurnaceKey() == furnaceKey; });
    if (product != products.end())
        products.erase(product);
}

// --- requests --------------------------------------------------------------------------------

int CDAORefine::OnFriendVisit(IMessageReader* reader)
{
    FriendVisitRequest message(CSpecDispatcher::kSlotGame, ReadRequestU32(reader));
    GetSpecDispatcher()->SendToGame(message);
    return 1;
}

int CDAORefine::OnOperate(IMessageReader* reader)
{
    // Each value is read in its own statement because C++ leaves the evaluation order of function
    // arguments open, and the reads must follow the order in the message.
    const uint32_t charId = ReadRequestU32(reader);
    const uint32_t furnaceKey = ReadRequestU32(reader);
    const uint32_t operation = ReadRequestU32(reader);
    const uint32_t value = ReadRequestU32(reader);
    RefineOperateRequest message(CSpecDispatcher::kSlotGame, charId, furnaceKey, operation, value, 0);
    GetSpecDispatcher()->SendToGame(message);
    return 1;
}

// --- received messages ---------------------------------------------------------------------------

int CDAORefine::OnOperateResponse(CPacketBuffer* buffer)
{
    RefineOperateResponse message(buffer);
    // Refused operations, and operations other than the speed-up, change nothing here and send no
    // notice.
    if (message.nResult != 0 || message.nValue3 != kOperationSpeedUp)
        return 1;
    if (CRefineState* state = FindRefineState(message.nValue1, message.nValue2)) {
        // The stamp is left alone, since the remaining time still counts from the old nTick. The
        // unsigned subtraction may pass zero: 10 less 30 reads back as -20 through the signed cast
        // in GetRemainingSeconds.
        state->nRemainingSeconds -= message.nValue5;
    }
    CClientNotify(INLMSG_S2C_REFINE_FURNACE_NOTIFY).U32(message.nValue1).Send();
    return 1;
}

// Merges the listed furnaces into the owner's list by furnace key. Furnaces that the message does
// not mention stay as they were.
int CDAORefine::OnFurnaces(CPacketBuffer* buffer)
{
    const int64_t delay = QueueDelaySeconds(buffer);
    RefineFurnaceNotify message(buffer);
    const uint64_t charId = message.nOwnerId;
    for (const RefineFurnaceEntry& furnace : message.vFurnaces) {
        RefineStateData record = RefineStateData::From(furnace);
        // The time left was counted before the message waited in the queue, so the wait comes off
        // first: 60 seconds after a 2 second wait is kept as 58.
        record.nRemainingSeconds = LessSeconds(record.nRemainingSeconds, delay);
        if (CRefineState* state = FindRefineState(charId, record.GetFurnaceKey()))
            state->Refresh(record);
        else
            m_States[charId].emplace_back(record);
    }
    CClientNotify(INLMSG_S2C_REFINE_FURNACE_NOTIFY).U32(message.nOwnerId).Send();
    return 1;
}

int CDAORefine::OnStateUpdate(CPacketBuffer* buffer)
{
    const int64_t delay = QueueDelaySeconds(buffer);
    RefineStateUpdate message(buffer);
    const uint32_t charId = message.nFurnaceId;
    const uint32_t furnaceKey = message.stState.nValue1;
    const uint32_t newState = message.stState.nValue2;
    const uint32_t flags = message.stState.nValue3;
    // An emptied furnace holds nothing more, so its product is dropped whether or not a state
    // entry for it exists.
    if (newState == CRefineState::kEmptied)
        RemoveRefineProduct(charId, furnaceKey);
    if (CRefineState* state = FindRefineState(charId, furnaceKey)) {
        state->nState = newState;
        state->nFlags = flags;
        // The remaining time and the stamp are a pair: the time is corrected for the queue delay
        // up to now, and Stamp makes now the point it counts from.
        state->nRemainingSeconds = LessSeconds(message.stState.nValue4, delay);
        state->Stamp();
    } else {
        RefineStateData record;
        record.nCharId = charId;
        record.nFurnaceKey = furnaceKey;
        record.nState = newState;
        record.nFlags = flags;
        m_States[charId].emplace_back(record);
    }
    CClientNotify(INLMSG_S2C_REFINE_FURNACE_NOTIFY).U32(charId).Send();
    return 1;
}

// Finds the furnace by the product's key, or adds an entry filled from the product, then sets the
// state in both cases. For a furnace already known, the time and the other fields are untouched.
void CDAORefine::SetFurnaceState(uint64_t charId, const RefineProduct& product, uint32_t state)
{
    CRefineState* entry = FindRefineState(charId, product.GetFurnaceKey());
    if (!entry) {
        RefineStateData record;
        record.nCharId = uint32_t(charId);
        record.nFurnaceKey = product.GetFurnaceKey();
        record.nItemTemplateId = product.nRefineId;
        record.dwUnplaced3 = product.nItemTemplateId;
        // emplace_back returns the element in the list, so the assignment below changes the kept
        // entry and not the local record.
        entry = &m_States[charId].emplace_back(record);
    }
    entry->nState = state;
}

// Each entry decides the state of its furnace: one non-zero word in dwProducts makes it finished
// and keeps the product, while all zeros make it emptied and drop the product.
int CDAORefine::OnProducts(CPacketBuffer* buffer)
{
    RefineProductNotify message(buffer);
    const uint64_t charId = message.nOwnerId;
    for (const RefineProductEntry& entry : message.vProducts) {
        RefineProduct product;
        product.dwUnplaced0 = entry.dwValues[0];
        product.nFurnaceKey = entry.dwValues[1];
        product.nRefineId = entry.dwValues[2];
        product.nItemTemplateId = entry.dwValues[3];
        product.dwUnplaced4 = entry.dwValues[4];
        CopyList(product.dwProducts, entry.stLists[0].dwValues);
        CopyList(product.dwGained, entry.stLists[1].dwValues);
        CopyList(product.dwThird, entry.stLists[2].dwValues);
        product.byGained = entry.byValue;
        const bool holdsProducts =
            std::any_of(std::begin(product.dwProducts), std::end(product.dwProducts), [](uint32_t v) { return v; });
        if (holdsProducts) {
            SetFurnaceState(charId, product, CRefineState::kFinished);
            // Replacing the kept product in place holds the list to one product per furnace key
            // when the same furnace is reported again.
            if (RefineProduct* kept = FindRefineProduct(charId, product.GetFurnaceKey()))
                *kept = product;
            else
                m_Products[charId].push_back(product);
        } else {
            RemoveRefineProduct(charId, product.GetFurnaceKey());
            SetFurnaceState(charId, product, CRefineState::kEmptied);
        }
    }
    CClientNotify(INLMSG_S2C_REFINE_PRODUCT_NOTIFY).U32(message.nOwnerId).Send();
    return 1;
}

int CDAORefine::OnProductGains(CPacketBuffer* buffer)
{
    RefineProductGainNotify message(buffer);
    for (const RefineProductGainEntry& gain : message.vGains) {
        // Gains for a furnace with no kept product are ignored; they do not create one.
        if (RefineProduct* product = FindRefineProduct(message.nOwnerId, gain.nValue2)) {
            CopyList(product->dwGained, gain.stList.dwValues);
            product->byGained = 1;
        }
    }
    CClientNotify(INLMSG_S2C_REFINE_FURNACE_NOTIFY).U32(message.nOwnerId).Send();
    return 1;
}

// The three values are passed on to the client in their order, and nothing is kept here.
int CDAORefine::OnFurnaceReward(CPacketBuffer* buffer)
{
    NotifyOperateFurnaceReward message(buffer);
    CClientNotify(INLMSG_REFINE_EXP_NTFY).U32(message.nValue1).U32(message.nValue2).U32(message.nValue3).Send();
    return 1;
}
