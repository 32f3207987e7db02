// The clan spec.
#include "ClanSpec.h"

#include <utility>

#include "ChatClanMessages.h"
#include "ChatSpec.h"
#include "ClientNotify.h"
#include "DataUpdateMessages.h"
#include "InlMsg.h"
#include "KyvText.h"
#include "LocalPlayer.h"
#include "MessageCodec.h"
#include "MiscSpec.h"
#include "SocialRecords.h"
#include "SpecDispatcher.h"
#include "SpecPointers.h"
#include "UpdateNotifier.h"

// Keeps one clan record and the set of its member ids, both filled from server messages, and tells
// the client when they change. The record arrives whole in OnClanData or as a partial update in
// ApplyClanDataUpdate. Both paths run CheckNotice on the old and new record, which turns a changed
// notice into a chat line and hands it to the chat spec. The member set is maintained separately
// by OnMembers, and ClearClan empties both.
static_assert(sizeof(ClanDataEntry) == CClanSpec::kRecordWords * 4);

namespace {

// NotifyInputString kinds.
constexpr uint8_t kInputClanText = 1;
constexpr uint8_t kInputGangName = 2;

// ClanMemberNotify operations.
constexpr uint8_t kMembersReplace = 0;
constexpr uint8_t kMembersAdd = 1;
constexpr uint8_t kMembersRemove = 2;

// The clan post of the clan's leader.
constexpr uint32_t kPostLeader = 1;

// The chat line of a notice.
constexpr uint32_t kNoticeChannel = 0x4000;
constexpr uint32_t kNoticeLineValue = 100;

void RefreshVisibility()
{
    if (g_pMiscSpec)
        g_pMiscSpec->RefreshVisibility();
}

} // namespace

std::span<const SpecRoute> CClanSpec::Routes()
{
    using S = CClanSpec;
    static const SpecRoute kRoutes[] = {
        SpecRoute::Packet(NotifyInputString::kId, INLMSG_S2C_NEED_FOR_STRING, &S::OnInputString),
        SpecRoute::Packet(ClanDataNotify::kId, INLMSG_CLAN_UPDATE, &S::OnClanData),
        SpecRoute::Packet(ClanMemberNotify::kId, INLMSG_CLAN_MEMBER_NOTIFY, &S::OnMembers),
    };
    return kRoutes;
}

CClanSpec::CClanSpec()
{
    // The global is set before Initialize, so it already points here while the routes are being
    // registered.
    g_pClanSpec = this;
    Initialize();
}

void CClanSpec::Initialize()
{
    m_ClanData = ClanDataEntry{};
    RegisterRoutes(Routes());
}

// The route table holds packets only, so no client request is handled here.
int CClanSpec::OnRequest(uint32_t, IMessageReader*)
{
    return 0;
}

// Clan data and members survive a reset; ClearClan is the call that drops them.
void CClanSpec::Reset() {}

int CClanSpec::OnPacket(uint32_t eventId, CPacketBuffer* buffer)
{
    return RoutePacket(Routes(), eventId, buffer);
}

bool CClanSpec::IsPlayerClanLeader()
{
    const CHAR_DATA* data = GetLocalPlayerData();
    // Without local player data the answer is false, so callers need no check of their own.
    return data && data->nClanPost == kPostLeader;
}

bool CClanSpec::IsClanMember(uint32_t charId)
{
    return m_Members.count(charId) != 0;
}

const ClanDataEntry* CClanSpec::GetClanInfo()
{
    // The result is never null and points at the live record, which later updates overwrite in
    // place; a caller that needs the old values must copy them.
    return &m_ClanData;
}

void CClanSpec::ClearClan()
{
    m_ClanData = ClanDataEntry{};
    m_Members.clear();
}

size_t CClanSpec::ApplyClanDataUpdate(const DataUpdateMessage& update)
{
    // The update is written straight into m_ClanData, so the old record is copied first; without
    // the copy CheckNotice would have nothing to compare with.
    const ClanDataEntry before = m_ClanData;
    // kRecordWords counts 32-bit words, and the static_assert ties it to the record's size, so the
    // limit passed here covers exactly one ClanDataEntry.
    const size_t taken = ApplyMaskedUpdate(update, &m_ClanData, kRecordWords, nullptr);
    CheckNotice(before, m_ClanData);
    CClientNotify(INLMSG_CLAN_UPDATE).Send();
    return taken;
}

std::string CClanSpec::BuildNoticeMarkup(std::string notice)
{
    // Another player writes the notice and every member's client reads the
    // line as markup: escaped, it shows as typed.
    XmlEscape(notice);
    std::string text;
    // Measured after escaping, which can lengthen the notice. The fixed tags come to 144
    // characters, so 160 spare ones let the string be built without growing again.
    text.reserve(notice.size() + 160);
    text += "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n";
    text += "<Content>\n";
    text += "<Paragraph>\n";
    text += "<String color = \"0xFFFFFFFF\" fontstyle= \"10000\">";
    text += notice;
    text += "</String>\n";
    text += "</Paragraph>\n";
    text += "</Content>\n";
    return text;
}

void CClanSpec::CheckNotice(const ClanDataEntry& before, const ClanDataEntry& after)
{
    const std::string_view oldNotice = Codec::FieldText(before.szNotice);
    const std::string_view newNotice = Codec::FieldText(after.szNotice);
    // An unchanged notice posts nothing, so other clan updates do not repeat it in chat. A notice
    // changed to empty still counts as a change and posts a line with no text.
    if (oldNotice == newNotice || !g_pChatSpec)
        return;
    ChatMessageEntry line;
    line.nChannel = kNoticeChannel;
    line.strText2 = BuildNoticeMarkup(std::string(newNotice));
    line.nPostValue = kNoticeLineValue;
    g_pChatSpec->PushMessage(line);
}

// --- messages --------------------------------------------------------------------------

int CClanSpec::OnInputString(CPacketBuffer* buffer)
{
    NotifyInputString message(buffer);
    if (!message.IsValid())
        return 1;
    // Kind 1 passes its parameter and object id on to the client, kind 2 sends a bare
    // notification, and other kinds are ignored.
    if (message.nInputKind == kInputClanText)
        CClientNotify(INLMSG_CLAN_NOTIFY_INPUT_STRING)
            .U32(message.nInputKind)
            .U32(message.nParam)
            .U64(message.nObjectId)
            .Send(0);
    else if (message.nInputKind == kInputGangName)
        CSpecDispatcher::NotifyClient(INLMSG_GANG_NAME_REQUIRED);
    return 1;
}

int CClanSpec::OnClanData(CPacketBuffer* buffer)
{
    ClanDataNotify message(buffer);
    if (!message.IsValid())
        return 1;
    // CheckNotice must run before the assignment, while m_ClanData still holds the old notice.
    CheckNotice(m_ClanData, message.stClan);
    m_ClanData = message.stClan;
    CClientNotify(INLMSG_CLAN_UPDATE).Send();
    return 1;
}

int CClanSpec::OnMembers(CPacketBuffer* buffer)
{
    ClanMemberNotify message(buffer);
    if (!message.IsValid())
        return 1;
    // The set absorbs duplicates and ignores the removal of absent ids: adding 2 and 3 to {1, 2}
    // gives {1, 2, 3}, and then removing 2 and 8 gives {1, 3}. An unknown operation leaves the set
    // alone but still notifies.
    switch (message.nOperation) {
    case kMembersReplace:
        m_Members.clear();
        m_Members.insert(message.vMembers.begin(), message.vMembers.end());
        break;
    case kMembersAdd:
        m_Members.insert(message.vMembers.begin(), message.vMembers.end());
        break;
    case kMembersRemove:
        for (uint32_t id : message.vMembers)
            m_Members.erase(id);
        break;
    default:
        break;
    }
    // This runs after the set has changed, so an IsClanMember call made during the refresh gets
    // the new answer.
    RefreshVisibility();
    CClientNotify(INLMSG_CLAN_MEMBER_NOTIFY).Send(0);
    RefreshVisibility();
    return 1;
}
