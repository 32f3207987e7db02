// The guild storehouse spec.
#include "GangStorageDAO.h"

#include <algorithm>
#include <cstring>

#include "ClientNotify.h"
#include "GuildStoreMessages.h"
#include "InlMsg.h"
#include "SpecDispatcher.h"
#include "StoredItemMessages.h"
#include "iltmessage.h"

namespace {

// Both operation and title answers are compared with this value; any other result leaves the
// cached storehouse as it was.
constexpr uint32_t kResultSuccess = 1;
constexpr uint32_t kTitleTextSize = 260;

// The two kind lists share no number, so a record shows up in at most one of the two recent lists.
// A kind in neither, such as 8, is still kept in the full record list.
constexpr uint8_t kItemLogKinds[] = {1, 3, 6, 7};
constexpr uint8_t kMoneyLogKinds[] = {2, 4, 5};

GANG_STORE_ITEM ToStoreItem(const JudgeItemEntry& entry)
{
    GANG_STORE_ITEM item;
    item.stItem = entry.stItem;
    item.byFlag = entry.byValue;
    // The length is stored as received even when the copy below is skipped, so a non-zero
    // wTextLength alone does not show that text was copied.
    item.wTextLength = entry.wDataLen;
    // The extra data travels only for a length of 1 to 140.
    if (entry.wDataLen >= 1 && entry.wDataLen <= GANG_STORE_ITEM::kMaxText)
        std::memcpy(item.szText, entry.abyData, entry.wDataLen);
    return item;
}

// An index accepted on the message side is used directly on the stored rights arrays, so the two
// counts have to match.
static_assert(kGuildStoreRightsCount == kGangStoreRightCount);

// A right answered for operations 2 and 3, read as the message carries it;
// false for a number that names no entry.
bool UnpackRight(uint64_t operand, uint32_t& index, GANG_STORE_RIGHT& right)
{
    // The outputs are written only after the unpacking succeeds, which is why callers test the
    // return value before they touch index or right.
    GuildStoreRights rights;
    if (!GuildStoreHouseUnpackRights(operand, rights))
        return false;
    index = rights.nIndex;
    right.nValueA = int32_t(rights.nValue1);
    right.nValueB = int32_t(rights.nValue2);
    return true;
}

} // namespace

// One table serves both registration in the constructor and dispatch in OnRequest and OnPacket, so
// a handler is added by adding one row. Packet rows also tie the wire id of a message to its event
// id.
std::span<const SpecRoute> CGangStorageDAO::Routes()
{
    using S = CGangStorageDAO;
    // Being static, the table outlives the call, which keeps the returned span valid.
    static const SpecRoute kRoutes[] = {
        SpecRoute::Request(INLMSG_GANGSTOR_REQ, &S::OnOperate),
        SpecRoute::Request(INLMSG_GANGSTOR_REQ_SET_AREA_TITLE, &S::OnSetTitle),
        SpecRoute::Packet(GuildStoreHouseOperateResponse::kId, INLMSG_GANGSTOR_OP_RESPONSE, &S::OnOperateResponse),
        SpecRoute::Packet(GuildStoreHouseHeaderNotify::kId, INLMSG_GANGSTOR_HEADER_NOTIFY, &S::OnHeader),
        SpecRoute::Packet(GuildStoreHouseAreaFixNotify::kId, INLMSG_GANGSTOR_AREA_INIT, &S::OnAreaInit),
        SpecRoute::Packet(GuildStoreHouseItemDetail::kId, INLMSG_GANGSTOR_AREA_ITEM_UPDATE, &S::OnItemUpdate),
        SpecRoute::Packet(GuildStoreHouseOperationRecord::kId, INLMSG_GANGSTOR_RECORD_NOTIFY, &S::OnRecords),
        SpecRoute::Packet(GuildStoreHouseSetTitleResponse::kId, INLMSG_GANGSTOR_AREA_TITLE_UPDATE,
                          &S::OnTitleResponse),
        SpecRoute::Packet(GuildStoreCharQuotaNotify::kId, INLMSG_GANGSTOR_QUOTA_NOTIFY, &S::OnQuota),
        SpecRoute::Packet(GuildStoreCharMoneyQuotaUpdate::kId, INLMSG_GUILD_STORE_CHAR_MONEY_QUOTA_UPDATE,
                          &S::OnMoneyQuota),
        SpecRoute::Packet(GuildStoreCharItemQuotaUpdate::kId, INLMSG_GUILD_STORE_CHAR_ITEM_QUOTA_UPDATE,
                          &S::OnItemQuota),
    };
    return kRoutes;
}

CGangStorageDAO::CGangStorageDAO()
{
    RegisterRoutes(Routes());
}

int CGangStorageDAO::OnRequest(uint32_t eventId, IMessageReader* reader)
{
    return RouteRequest(Routes(), eventId, reader);
}

int CGangStorageDAO::OnPacket(uint32_t eventId, CPacketBuffer* buffer)
{
    return RoutePacket(Routes(), eventId, buffer);
}

// Drops everything cached from the server without notifying the client. Pointers handed out
// earlier by the area and record getters must not be used afterwards.
void CGangStorageDAO::Reset()
{
    m_AreaItems.clear();
    m_AreaHeaders.clear();
    m_Records.clear();
    m_Header = GANG_STORE_HEADER{};
    m_Quota = GANG_STORE_QUOTA{};
}

// --- client operations ----------------------------------------------------------------

const GANG_STORE_AREA_HEADER* CGangStorageDAO::GetAreaHeader(uint16_t areaKey)
{
    auto it = m_AreaHeaders.find(areaKey);
    // Null means no area init has arrived for this key since the last reset, because only
    // OnAreaInit creates headers.
    return it == m_AreaHeaders.end() ? nullptr : &it->second;
}

// A list can exist without a header, since an item update or a successful withdrawal also creates
// one. Null therefore means the area was never touched, while an empty list means nothing is held.
const std::vector<GANG_STORE_ITEM>* CGangStorageDAO::GetAreaItems(uint16_t areaKey)
{
    auto it = m_AreaItems.find(areaKey);
    return it == m_AreaItems.end() ? nullptr : &it->second;
}

// The mask holds three bits per area: open first, then the two rights. Area 9 uses bits 27 to 29
// and area 10 only has bits 30 and 31, so its second right reads 0. The range test also keeps the
// shift count valid.
int CGangStorageDAO::MaskBit(int64_t bit) const
{
    // Areas past the mask have no bits.
    if (bit < 0 || bit >= 32)
        return 0;
    return int((m_Header.nRightMask >> bit) & 1u);
}

int CGangStorageDAO::IsAreaOpen(int32_t area)
{
    // Widening before the multiplication keeps a large area number from overflowing; it then falls
    // outside the mask and reads as closed, as a negative one does.
    return MaskBit(3 * int64_t(area));
}

// The answer is in the two output values; the return value is 1 even for an area outside the mask.
// Area 2 reads bits 7 and 8.
int CGangStorageDAO::GetAreaRights(int32_t area, int& first, int& second)
{
    first = MaskBit(3 * int64_t(area) + 1);
    second = MaskBit(3 * int64_t(area) + 2);
    return 1;
}

// Keeps only the low 32 bits, so a balance of 5000000000 reads as 705032704. GetBankMoney64 gives
// the full amount.
uint32_t CGangStorageDAO::GetBankMoney()
{
    return uint32_t(m_Header.nMoney);
}

uint64_t CGangStorageDAO::GetBankMoney64()
{
    return m_Header.nMoney;
}

const std::vector<GANG_STORE_OP_RECORD>& CGangStorageDAO::GetOperationRecords()
{
    return m_Records;
}

// Walks the records from the last received backwards, so the result is newest first, and the cap
// counts matches rather than records looked at. Kinds received as 1, 2, 3 give the item list 3, 1.
// The pointers lead into m_Records and can dangle once OnRecords appends or Reset clears it.
std::vector<const GANG_STORE_OP_RECORD*> CGangStorageDAO::RecentRecords(std::span<const uint8_t> kinds) const
{
    std::vector<const GANG_STORE_OP_RECORD*> recent;
    for (auto it = m_Records.rbegin(); it != m_Records.rend() && recent.size() < kMaxRecentRecords; ++it)
        if (std::find(kinds.begin(), kinds.end(), it->byKind) != kinds.end())
            recent.push_back(&*it);
    return recent;
}

std::vector<const GANG_STORE_OP_RECORD*> CGangStorageDAO::GetRecentRecordsFirstGroup()
{
    return RecentRecords(kItemLogKinds);
}

std::vector<const GANG_STORE_OP_RECORD*> CGangStorageDAO::GetRecentRecordsSecondGroup()
{
    return RecentRecords(kMoneyLogKinds);
}

uint32_t CGangStorageDAO::GetUsedMoneyQuota()
{
    return m_Quota.nUsedMoney;
}

// Uses the same key mapping as OnItemQuota, so both address the same slot. An unmapped key gives
// 0, which the caller cannot tell from a stored quota of 0.
uint32_t CGangStorageDAO::GetTakeQuota(uint16_t key)
{
    const int32_t index = GuildStoreItemQuotaPosition(key);
    return index < 0 ? 0 : m_Quota.nItemQuotas[index];
}

// The span views the live header, so a later header message or bank right answer shows through it.
std::span<const GANG_STORE_RIGHT, kGangStoreRightCount> CGangStorageDAO::GetBankRights()
{
    return m_Header.stBankRights;
}

// --- requests -------------------------------------------------------------------------

int CGangStorageDAO::OnOperate(IMessageReader* reader)
{
    // The reads below must follow the order in which the client wrote the fields: operation, a
    // 16-bit parameter, then the operands that this operation has.
    const uint32_t operation = ReadRequestU32(reader);
    const uint16_t parameter = uint16_t(ReadRequestU32(reader, 16));
    uint32_t first = 0;
    uint32_t second = 0;
    uint32_t third = 0;
    switch (operation) {
    case kOpBankRight:
    case kOpAreaRight:
        first = ReadRequestU32(reader);
        second = ReadRequestU32(reader);
        third = ReadRequestU32(reader);
        break;
    case kOpDepositMoney:
    case kOpWithdrawMoney:
        first = ReadRequestU32(reader);
        break;
    case kOpDepositItem:
    case kOpWithdrawItem:
        first = ReadRequestU32(reader);
        second = ReadRequestU32(reader);
        break;
    // Other operations, opening an area among them, carry no operands and are still sent, with all
    // three left at zero.
    default:
        break;
    }
    // The operands are packed into one 64-bit value according to the operation. Nothing cached
    // changes here; that waits for OnOperateResponse.
    GuildStoreHouseOperateRequest message(CSpecDispatcher::kSlotGame, operation, parameter,
                                          GuildStoreHousePackValue(operation, first, second, third));
    GetSpecDispatcher()->SendToGame(message);
    return 1;
}

int CGangStorageDAO::OnSetTitle(IMessageReader* reader)
{
    const uint16_t areaKey = uint16_t(ReadRequestU32(reader, 16));
    // Zero-filled so that a request without a reader sends an empty title rather than leftover
    // stack bytes.
    char title[kTitleTextSize] = {};
    if (reader)
        reader->ReadString(title, sizeof(title));
    GuildStoreHouseSetTitleRequest message(CSpecDispatcher::kSlotGame, areaKey, title);
    GetSpecDispatcher()->SendToGame(message);
    return 1;
}

// --- messages -------------------------------------------------------------------------

int CGangStorageDAO::OnOperateResponse(CPacketBuffer* buffer)
{
    GuildStoreHouseOperateResponse message(buffer);
    if (!message.IsValid())
        return 1;
    // Success is decided on the full result, before it is narrowed to the 8 bits that the notices
    // carry.
    const bool success = message.nResult == kResultSuccess;
    const uint8_t result = uint8_t(message.nResult);
    const uint16_t parameter = message.nArea;
    const uint64_t operand = message.nValue;
    // The low half serves as the new right mask or as the slot of a withdrawn item, while money
    // operations use the whole 64-bit operand.
    const uint32_t low = uint32_t(operand);
    uint32_t index = 0;
    GANG_STORE_RIGHT right;

    // Opening an area and moving money notify the client only on success. Right changes and item
    // withdrawals notify in both cases and pass the result along.
    switch (message.nOperation) {
    case kOpOpenArea:
        if (success) {
            // The answer carries the complete mask, so it replaces the old one instead of being
            // merged into it.
            m_Header.nRightMask = low;
            CSpecDispatcher::NotifyClient(INLMSG_GANGSTOR_OP_RESPONSE_AREA_OPEN);
        }
        break;
    case kOpBankRight:
        // A number outside the seven posts changes nothing.
        if (success && UnpackRight(operand, index, right))
            m_Header.stBankRights[index] = right;
        CClientNotify(INLMSG_GANGSTOR_OP_RESPONSE_BANK_AUTH_UPDATE).Bits(result, 8).Send();
        break;
    case kOpAreaRight:
        if (success && UnpackRight(operand, index, right)) {
            // Rights for an area whose header has not arrived are dropped rather than creating a
            // blank header, but the notice below still goes out.
            auto it = m_AreaHeaders.find(parameter);
            if (it != m_AreaHeaders.end())
                it->second.stRights[index] = right;
        }
        CClientNotify(INLMSG_GANGSTOR_OP_RESPONSE_ITEM_AUTH_UPDATE).Bits(result, 8).Bits(parameter, 16).Send();
        break;
    case kOpDepositMoney:
        if (success) {
            // The operand is the amount moved, not the new balance: 1000 held and 250 answered
            // gives 1250. The next header message overwrites the total.
            m_Header.nMoney += operand;
            CSpecDispatcher::NotifyClient(INLMSG_GANGSTOR_OP_RESPONSE_DEPOSIT_MONEY);
        }
        break;
    case kOpWithdrawMoney:
        if (success) {
            m_Header.nMoney -= operand;
            CSpecDispatcher::NotifyClient(INLMSG_GANGSTOR_OP_RESPONSE_WITHDRAW_MONEY);
        }
        break;
    case kOpDepositItem:
        // The item itself arrives as an item update.
        break;
    case kOpWithdrawItem: {
        // The windows refresh from the notification, so it goes before the
        // item leaves.
        CClientNotify(INLMSG_GANGSTOR_OP_RESPONSE_WITHDRAW_ITEM).Bits(parameter, 16).U32(low).Bits(result, 8).Send();
        if (!success)
            break;
        // An area not seen before gets an empty list here, so a later area init takes its merging
        // branch.
        std::vector<GANG_STORE_ITEM>& items = m_AreaItems[parameter];
        // Only the first item in that slot is removed, and erasing keeps the remaining items in
        // slot order.
        auto it = std::find_if(items.begin(), items.end(),
                               [low](const GANG_STORE_ITEM& item) { return item.stItem.bySlot == low; });
        if (it != items.end())
            items.erase(it);
        break;
    }
    default:
        break;
    }
    return 1;
}

int CGangStorageDAO::OnHeader(CPacketBuffer* buffer)
{
    GuildStoreHouseHeaderNotify message(buffer);
    if (!message.IsValid())
        return 1;
    const GuildStoreHouseHeader& header = message.stHeader;
    // Starts from a blank header, so nothing from the previous one survives. The area headers,
    // items and records are left alone.
    m_Header = GANG_STORE_HEADER{};
    m_Header.nValue = header.nValue1;
    m_Header.nMoney = header.nValue2;
    m_Header.nRightMask = header.nValue3;
    for (size_t i = 0; i < kGangStoreRightCount; ++i)
        m_Header.stBankRights[i] = {int32_t(header.stPairs[i].nId), int32_t(header.stPairs[i].nValue)};
    // The client receives the raw bytes of the structure, with the length given in bits. Changing
    // a field of GANG_STORE_HEADER therefore changes what the receiver has to read.
    CClientNotify(INLMSG_GANGSTOR_HEADER_NOTIFY).Data(&m_Header, sizeof(m_Header) * 8).Send();
    return 1;
}

// The slot identifies an item, so a stored item in the same slot is replaced whole. A new slot is
// appended at the end, so callers sort afterwards.
void CGangStorageDAO::PutItem(std::vector<GANG_STORE_ITEM>& items, const GANG_STORE_ITEM& item)
{
    auto it = std::find_if(items.begin(), items.end(), [&item](const GANG_STORE_ITEM& stored) {
        return stored.stItem.bySlot == item.stItem.bySlot;
    });
    if (it != items.end())
        *it = item;
    else
        items.push_back(item);
}

// The stable sort keeps items with the same slot in arrival order, which can matter for a first
// area list, as that is filled without a slot check.
void CGangStorageDAO::SortByPosition(std::vector<GANG_STORE_ITEM>& items)
{
    std::stable_sort(items.begin(), items.end(), [](const GANG_STORE_ITEM& a, const GANG_STORE_ITEM& b) {
        return a.stItem.bySlot < b.stItem.bySlot;
    });
}

int CGangStorageDAO::OnAreaInit(CPacketBuffer* buffer)
{
    GuildStoreHouseAreaFixNotify message(buffer);
    if (!message.IsValid())
        return 1;
    const uint16_t areaKey = message.nArea;
    // The header is copied as raw bytes, so a size mismatch between the message and the stored
    // type has to stop the build.
    static_assert(sizeof(message.areaInfo) == sizeof(GANG_STORE_AREA_HEADER));
    std::memcpy(&m_AreaHeaders[areaKey], message.areaInfo, sizeof(GANG_STORE_AREA_HEADER));

    // The item map decides between filling and merging, not the header. If an item update came
    // first, its item is kept and this list is merged into it.
    auto found = m_AreaItems.find(areaKey);
    if (found == m_AreaItems.end()) {
        std::vector<GANG_STORE_ITEM>& items = m_AreaItems[areaKey];
        items.reserve(message.vItems.size());
        for (const JudgeItemEntry& entry : message.vItems)
            items.push_back(ToStoreItem(entry));
        SortByPosition(items);
    } else {
        // Items the server no longer lists stay until a withdrawal answer
        // removes them.
        for (const JudgeItemEntry& entry : message.vItems)
            PutItem(found->second, ToStoreItem(entry));
        SortByPosition(found->second);
    }
    CClientNotify(INLMSG_GANGSTOR_AREA_INIT).Bits(areaKey, 16).Send();
    return 1;
}

int CGangStorageDAO::OnItemUpdate(CPacketBuffer* buffer)
{
    GuildStoreHouseItemDetail message(buffer);
    if (!message.IsValid())
        return 1;
    // Creates the list when the update arrives before the area init.
    std::vector<GANG_STORE_ITEM>& items = m_AreaItems[message.nArea];
    PutItem(items, ToStoreItem(message.stItem));
    SortByPosition(items);
    CSpecDispatcher::NotifyClient(INLMSG_GANGSTOR_AREA_ITEM_UPDATE);
    return 1;
}

int CGangStorageDAO::OnRecords(CPacketBuffer* buffer)
{
    GuildStoreHouseOperationRecord message(buffer);
    if (!message.IsValid())
        return 1;
    // Room for the whole batch is made once, ahead of the loop. New records go behind the older
    // ones, the order RecentRecords relies on.
    m_Records.reserve(m_Records.size() + message.vEntries.size());
    for (const GuildStoreHouseOpEntry& entry : message.vEntries) {
        GANG_STORE_OP_RECORD& record = m_Records.emplace_back();
        record.nTime = entry.nValue1;
        // The length comes from the destination, so the name field of the entry must be at least
        // as large as the one in the record.
        std::memcpy(record.szName, entry.szName, sizeof(record.szName));
        record.nPost = entry.nValue2;
        record.byKind = entry.byValue;
        record.nTemplateId = entry.nValue3;
        record.nCount = entry.nValue4;
        record.nMoney = entry.nValue5;
    }
    CSpecDispatcher::NotifyClient(INLMSG_GANGSTOR_RECORD_NOTIFY);
    return 1;
}

int CGangStorageDAO::OnTitleResponse(CPacketBuffer* buffer)
{
    GuildStoreHouseSetTitleResponse message(buffer);
    if (!message.IsValid() || message.nResult != kResultSuccess)
        return 1;
    auto it = m_AreaHeaders.find(message.nArea);
    if (it == m_AreaHeaders.end())
        return 1;
    char* title = it->second.szTitle;
    // Clearing the whole field first removes the tail of a longer old title; without it, "Ore"
    // over "Potions" would read "Oreions". Copying at most one byte less than the field keeps the
    // final zero.
    std::memset(title, 0, kGangStoreTitleSize);
    std::memcpy(title, message.strTitle.data(), std::min(message.strTitle.size(), kGangStoreTitleSize - 1));
    CClientNotify(INLMSG_GANGSTOR_OP_RESPONSE_TITLE_UP).Bits(message.nArea, 16).Send();
    return 1;
}

int CGangStorageDAO::OnQuota(CPacketBuffer* buffer)
{
    GuildStoreCharQuotaNotify message(buffer);
    if (!message.IsValid())
        return 1;
    m_Quota.nValue = message.stQuota.nValue1;
    m_Quota.nUsedMoney = message.stQuota.nValue2;
    // Guards the raw copy of the quota table below against the two arrays drifting apart in size.
    static_assert(sizeof(message.stQuota.dwQuotas) == sizeof(m_Quota.nItemQuotas));
    std::memcpy(m_Quota.nItemQuotas, message.stQuota.dwQuotas, sizeof(m_Quota.nItemQuotas));
    CSpecDispatcher::NotifyClient(INLMSG_GANGSTOR_QUOTA_NOTIFY);
    return 1;
}

int CGangStorageDAO::OnMoneyQuota(CPacketBuffer* buffer)
{
    GuildStoreCharMoneyQuotaUpdate message(buffer);
    if (!message.IsValid())
        return 1;
    // The message carries the new value itself, not a difference to add.
    m_Quota.nUsedMoney = message.nMoneyQuota;
    CSpecDispatcher::NotifyClient(INLMSG_GUILD_STORE_CHAR_MONEY_QUOTA_UPDATE);
    return 1;
}

int CGangStorageDAO::OnItemQuota(CPacketBuffer* buffer)
{
    GuildStoreCharItemQuotaUpdate message(buffer);
    if (!message.IsValid())
        return 1;
    // A key past the table addresses no quota; the windows still refresh.
    const int32_t index = GuildStoreItemQuotaPosition(message.nQuotaIndex);
    if (index >= 0)
        m_Quota.nItemQuotas[index] = message.nQuota;
    CSpecDispatcher::NotifyClient(INLMSG_GUILD_STORE_CHAR_ITEM_QUOTA_UPDATE);
    return 1;
}
