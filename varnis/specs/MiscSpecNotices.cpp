// The misc spec's handling of the game server's small notices.
#include "MiscSpec.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "CharData.h"
#include "CharMiscMessages.h"
#include "CharNoticeMessages.h"
#include "ClientNotify.h"
#include "ConsoleLog.h"
#include "CurrencyControlMessages.h"
#include "DataTemplate.h"
#include "InlMsg.h"
#include "ItemUseMessages.h"
#include "LocalPlayer.h"
#include "MovementMessages.h"
#include "MovementSpec.h"
#include "ObjectMessage.h"
#include "ServerClock.h"
#include "SpecDispatcher.h"
#include "SpecClasses.h"
#include "SpecPointers.h"
#include "SpellMessages.h"
#include "SystemMessageSink.h"
#include "SystemReportMessages.h"
#include "kyvwin.h"

namespace {

// The object message a world trigger becomes.
constexpr uint32_t kObjectTrigger = 115;

// Windows the server opens and closes by a single flag bit, and the
// notification each one has; any other flag goes out as INLMSG_SHOW_GUI.
struct WindowEvent {
    // Bit position, not a mask: an entry with 7 stands for the flag value 0x80.
    uint32_t bit;
    // The notification sent for this window; it carries only a 0 or 1, so the window needs an id
    // of its own.
    uint32_t eventId;
};
// OnGuiServerControl searches this by bit position and takes the first match, so a bit should
// appear once. A bit without an entry, such as 0 or 9, still reaches the client through the
// general notice.
constexpr WindowEvent kWindowEvents[] = {
    {2, INLMSG_GS2C_GUI_STORAGE_CONTROL},
    {7, INLMSG_SALEAGENT_SHOW},
    {8, INLMSG_GANG_INQUIRE_SHOW},
    {11, INLMSG_RANK_SHOW},
    {16, INLMSG_ITEM_ALTERATION_DRILL_SHOW},
    {17, INLMSG_ITEM_ALTERATION_INLAY_SHOW},
    {18, INLMSG_TAKE_JUDGE_ITEM_SHOW},
    {19, INLMSG_TAKE_TRUMP_ITEM_SHOW},
    {20, INLMSG_ITEM_ALTERATION_UPGRADE_SHOW},
    {21, INLMSG_CLAN_EASYJOIN_SHOW},
    {22, INLMSG_MAKE_SHOW},
    {23, INLMSG_MAIL_SHOW},
    {24, INLMSG_STALL_SHOW},
    {25, INLMSG_ITEM_SPLIT_SHOW},
    {26, INLMSG_OTHERSTALL_SHOW},
    {27, INLMSG_GANG_STOR_SHOW},
    {28, INLMSG_ITEM_ALTERATION_TAKEOFF_SHOW},
    {29, INLMSG_STONEMERGE_SHOW},
};

// Client parameters the server changes.
enum : uint8_t {
    // The values are matched against nParam in OnClientParam. There is no name for 1, and a
    // message with it falls into the default case and changes nothing.
    kParamCheckInterval = 0,
    kParamExpRecoupOpen = 2,
    kParamServerMaxLevel = 3,
    kParamAutoUpgradeMaxLevel = 4,
    kParamUpdateEnabled = 5,
};

// Cool-down kinds.
enum : uint8_t { kCoolSpell = 0, kCoolItem = 1 };

// Item operations below this have a system message (15200 + operation).
constexpr uint16_t kItemOperationLimit = 199;
// Added to the operation number, so operation 5 shows message 15205 and the last one accepted,
// 198, shows 15398.
constexpr uint32_t kItemOperationMessage = 15200;

// The first 'count' of a list, never past its end. The count is a signed
// 32-bit number: 0xFFFFFFFF is -1, which takes none.
template <class T>
size_t Leading(const std::vector<T>& list, uint32_t count)
{
    // The sign test must come before the conversion to size_t, or -1 would turn into a huge count
    // and select the whole list. A count of 5 on a list of 3 gives 3; a count of 2 gives 2.
    const int32_t wanted = int32_t(count);
    return wanted > 0 ? std::min(size_t(wanted), list.size()) : 0;
}

} // namespace

int CMiscSpec::OnSystemError(CPacketBuffer* buffer)
{
    SystemErrorMessage message(buffer);
    // A message that fails its check is dropped, yet the handler still returns 1, as it does for
    // one that was handled.
    if (message.IsValid())
        HandleSystemErrorMessage(message);
    return 1;
}

int CMiscSpec::OnRebirthConfirm(CPacketBuffer* buffer)
{
    RebirthConfirm message(buffer);
    return 1;
}

int CMiscSpec::OnRebirthTime(CPacketBuffer* buffer)
{
    RebirthTimePacket message(buffer);
    // The fields go out as two 64-bit values and then a 32-bit one; whoever reads the notice has
    // to take them in that order and width.
    CClientNotify(INLMSG_S2C_REBIRTH_TIME).U64(message.nObjectId).U64(message.nValue1).U32(message.nValue2).Send();
    return 1;
}

int CMiscSpec::OnGuiServerControl(CPacketBuffer* buffer)
{
    GUIServerControlMessage message(buffer);
    const uint64_t flag = message.nGuiMask;
    // Only a mask with exactly one bit set can name a window. Zero and combined masks skip the
    // table, so countr_zero is never asked about an empty mask.
    if (std::has_single_bit(flag)) {
        // Turns the mask into the table's bit position: 0x80 has seven trailing zeros, gives 7 and
        // finds INLMSG_SALEAGENT_SHOW.
        const uint32_t bit = uint32_t(std::countr_zero(flag));
        for (const WindowEvent& window : kWindowEvents) {
            if (window.bit == bit) {
                // These windows know just open and closed: state 1 sends 1 and any other state
                // sends 0.
                CClientNotify(window.eventId).U32(message.nState == 1 ? 1 : 0).Send();
                return 1;
            }
        }
    }
    // Reached by masks that are empty, combined or not in the table. This notice carries the full
    // 64-bit mask and the state in 8 bits, because its id alone does not say which window is
    // meant.
    CClientNotify(INLMSG_SHOW_GUI).U64(flag).Bits(message.nState, 8).Send();
    return 1;
}

int CMiscSpec::OnTrigger(CPacketBuffer* buffer)
{
    TriggerMessage message(buffer);
    // The trigger goes to the one object it names, not to the client's notification listeners.
    CObjectMessage(kObjectTrigger).U32(message.nTrigger).U32(message.nParam).SendToObject(message.nObjectId);
    return 1;
}

int CMiscSpec::OnCoolInfo(CPacketBuffer* buffer)
{
    // The network thread stamped the local time of reception into the header.
    uint64_t received = 0;
    // The length is checked first because the time is read straight from the raw header.
    if (buffer->GetData() && buffer->GetLength() >= PACKET_HEADER_SIZE)
        received = LoadLE64(buffer->GetData() + PACKET_HDR_TIME);
    // How long the packet waited between reception and this handler, in milliseconds. Both times
    // come from the local clock, so no server time enters the subtraction.
    const uint64_t age = CServerClock::GetLocalTimeMs() - received;
    CoolInfoNotify message(buffer);
    // The message has its own count beside the list; the smaller of the two decides how many
    // records are applied.
    const size_t count = Leading(message.vEntries, message.nCount);
    for (size_t i = 0; i < count; ++i) {
        const CoolInfoEntry& record = message.vEntries[i];
        // The kind belongs to the whole message, so all its records go to the same place. Spell
        // cool-downs also receive the age of the packet; item cool-downs take the record alone. A
        // kind other than these two is ignored.
        if (message.byKind == kCoolSpell && g_pSpellSpec)
            g_pSpellSpec->StartCooldown(record, uint32_t(age));
        else if (message.byKind == kCoolItem && g_pItemDAO)
            g_pItemDAO->SetItemCooldown(record);
    }
    return 1;
}

int CMiscSpec::OnLatencyRecord(CPacketBuffer* buffer)
{
    SystemLatencyRecord message(buffer);
    // The casts make the argument a 32-bit int, which is what %d reads from the variable argument
    // list.
    for (const LatencyEntry& entry : message.vEntries)
        ConsolePrintf("Dec = %s\tTime = %d", entry.strDesc.c_str(), int32_t(uint32_t(entry.nTime)));
    return 1;
}

int CMiscSpec::OnItemOperate(CPacketBuffer* buffer)
{
    ItemOperateNotify message(buffer);
    // The operation's words are positional: wValue is the operation, then come the item template,
    // the count and a gain flag.
    const uint16_t operation = message.stOperate.wValue;
    const uint32_t templateId = message.stOperate.dwValues[0];
    const uint32_t count = message.stOperate.dwValues[1];
    const uint32_t gain = message.stOperate.dwValues[2];
    // The limit keeps the message number within 15200 to 15398. An operation of 199 or more ends
    // here, before the gain notice too.
    if (operation >= kItemOperationLimit || !g_pDataTemplate)
        return 1;
    const ItemTemplate* item = g_pDataTemplate->GetItemTemplate(templateId);
    // An unknown template has no name to show, so neither the gain notice nor the system message
    // is sent.
    if (!item)
        return 1;
    // Any nonzero gain word adds this notice; the system message below is shown with or without
    // it.
    if (gain != 0)
        CClientNotify(INLMSG_GAIN_ITEM).U32(templateId).U32(count).Send();
    // The name field of a data file need not be terminated.
    const std::string name(item->szName, strnlen(item->szName, sizeof(item->szName)));
    ShowSystemMessage(kItemOperationMessage + operation, name.c_str(), int32_t(count));
    return 1;
}

int CMiscSpec::OnClientParam(CPacketBuffer* buffer)
{
    ClientParamModify message(buffer);
    switch (message.nParam) {
    case kParamCheckInterval:
        if (g_pMovementSpec)
            g_pMovementSpec->SetCheckInterval(float(message.nValue) * 0.001f);
        break;
    case kParamExpRecoupOpen:
        CClientNotify(INLMSG_NTFY_EXP_RECOUP_OPEN_STATE).U32(message.nValue).Send();
        break;
    case kParamServerMaxLevel:
        CClientNotify(INLMSG_NTFY_SVR_MAX_LEVEL).U32(message.nValue).Send();
        break;
    case kParamAutoUpgradeMaxLevel:
        CClientNotify(INLMSG_NTFY_AUTO_UPGRADE_MAX_LEVEL).U32(message.nValue).Send();
        break;
    case kParamUpdateEnabled:
        // This switch is kept in the process environment and not in a member. Any nonzero value
        // stores the text "true".
        SetEnvironmentVariableA("env_up_enable", message.nValue != 0 ? "true" : "false");
        break;
    default:
        break;
    }
    return 1;
}

int CMiscSpec::OnConsumeCardOpen(CPacketBuffer* buffer)
{
    ConsumeCardOpenNotify message(buffer);
    // Only a zero nOpen is passed on, and the notice itself carries no value.
    if (message.nOpen == 0)
        CSpecDispatcher::NotifyClient(INLMSG_CONSUME_CARD_OPEN_NOTIFY);
    return 1;
}

int CMiscSpec::OnDrawLine(CPacketBuffer* buffer)
{
    NotifyDrawLine message(buffer);
    CClientNotify notice(INLMSG_DRAW_DBGLINE);
    // The order is part of the notice's format: a 16-bit zero, the start point, the end point and
    // then the colour bytes, 8 bits each.
    notice.Bits(0, 16)
        .Vector(LTVector(message.fFromX, message.fFromY, message.fFromZ))
        .Vector(LTVector(message.fToX, message.fToY, message.fToZ));
    for (uint8_t colour : message.abyColor)
        notice.Bits(colour, 8);
    notice.Send();
    return 1;
}

int CMiscSpec::OnSpousePosition(CPacketBuffer* buffer)
{
    SyncSpousePos message(buffer);
    const CHAR_DATA* data = g_pServerObjectMgr ? g_pServerObjectMgr->GetPlayerCharData() : nullptr;
    const uint32_t spouseId = data ? data->nSpouseId : 0;
    // Without character data the spouse id counts as 0, so a player with no known spouse ignores
    // the message. A position for an id other than the current spouse's is dropped as well and
    // leaves the stored one alone.
    if (spouseId == 0 || message.nSpouseId != uint64_t(spouseId))
        return 1;
    // Stored before the notice goes out, because the notice has no payload and listeners must find
    // the new position in m_SpousePosition.
    m_SpousePosition.nMapKey = message.stPos.nValue1;
    // The coordinates arrive as the bit patterns of floats in integer words: 0x3F800000 is 1.0. A
    // plain conversion would give a wrong number.
    m_SpousePosition.x = std::bit_cast<float>(message.stPos.nValue2);
    m_SpousePosition.y = std::bit_cast<float>(message.stPos.nValue3);
    m_SpousePosition.z = std::bit_cast<float>(message.stPos.nValue4);
    CSpecDispatcher::NotifyClient(INLMSG_SYNC_SPOUSE_POS);
    return 1;
}

int CMiscSpec::OnGlobalVarList(CPacketBuffer* buffer)
{
    GlobalVarListNotify message(buffer);
    for (const GlobalVarEntry& entry : message.vVars) {
        // Keeps one entry per key. If a message names a key twice, the later value stays, and both
        // values are announced in turn.
        auto it = std::find_if(m_GlobalVars.begin(), m_GlobalVars.end(),
                               [&](const GlobalVar& var) { return var.byKey == entry.byVarId; });
        if (it != m_GlobalVars.end())
            it->nValue = entry.nValue;
        else
            m_GlobalVars.push_back({entry.byVarId, entry.nValue});
        // Sent for each received entry, also when the value did not change.
        CClientNotify(INLMSG_NOTIFY_GLOBAL_VAL_LIST).Bits(entry.byVarId, 8).U32(entry.nValue).Send();
    }
    return 1;
}

int CMiscSpec::OnDeathDropItem(CPacketBuffer* buffer)
{
    // The notice is acted on without reading a body, so no message object is built from the buffer
    // and it is released here.
    CPacketBuffer::Free(buffer);
    CSpecDispatcher::NotifyClient(INLMSG_NOTIFY_DEATH_DROP_ITEM);
    return 1;
}

int CMiscSpec::OnRewardItemSprite(CPacketBuffer* buffer)
{
    RewardItemSpriteNotify message(buffer);
    const size_t count = Leading(message.vItemIds, message.nCount);
    for (size_t i = 0; i < count; ++i)
        if (g_pItemDAO)
            g_pItemDAO->AddRewardSprite(message.vItemIds[i]);
    // Sent once after the whole list has been added, and also when the count was zero or negative.
    CSpecDispatcher::NotifyClient(INLMSG_NOTIFY_REWARD_WOED_SPRITE);
    return 1;
}

int CMiscSpec::OnFastRide(CPacketBuffer* buffer)
{
    NotifyEquipRidePet message(buffer);
    CClientNotify(INLMSG_NOTIFY_FAST_RIDE).U32(message.nValue).Send();
    return 1;
}

int CMiscSpec::OnRebirthInfo(CPacketBuffer* buffer)
{
    RebirthInfoPacket message(buffer);
    CClientNotify(INLMSG_S2C_DEAD_STATE).U32(message.nState).Send();
    return 1;
}

int CMiscSpec::OnOfflineExp(CPacketBuffer* buffer)
{
    NotifyOfflineExp message(buffer);
    CClientNotify(INLMSG_EXP_RECOUP).U32(message.nValue1).U32(message.nValue2).U32(message.nValue3).Send();
    return 1;
}

int CMiscSpec::OnOfflineExpResult(CPacketBuffer* buffer)
{
    ResponseOfflineExp message(buffer);
    CClientNotify(INLMSG_REQ_EXP_RESULT).U32(message.nResult).Send();
    return 1;
}

int CMiscSpec::OnNearPlayers(CPacketBuffer* buffer)
{
    NearPlayerList message(buffer);
    CClientNotify notice(INLMSG_NTFY_CLOSE_PLAYER);
    // The count goes first so the reader knows how many 64-bit ids follow; an empty list sends
    // just a 0.
    notice.U32(uint32_t(message.vPlayers.size()));
    // Each id travels as its low half, then its high half.
    for (const IdValuePair& id : message.vPlayers)
        notice.U64(uint64_t(id.nId) | (uint64_t(id.nValue) << 32));
    notice.Send();
    return 1;
}

int CMiscSpec::OnCharSettings(CPacketBuffer* buffer)
{
    CharSettingNotify message(buffer);
    for (const CharSettingEntry& setting : message.vSettings) {
        // The text may fill its array without a terminator, so the search stops at the array's
        // size and the string copy supplies the end.
        const size_t length = strnlen(setting.szText, sizeof(setting.szText));
        const std::string text(setting.szText, length);
        CClientNotify(INLMSG_NTFY_CHAR_SETTING)
            .U32(setting.byValue)
            .U32(uint32_t(length + 1))
            .Text(text.c_str())
            .Send();
    }
    return 1;
}
