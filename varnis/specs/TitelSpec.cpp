// The title spec.
#include "TitelSpec.h"

#include "ClientNotify.h"
#include "InlMsg.h"
#include "SpecDispatcher.h"
#include "TitleRouletteMessages.h"

// One static table, built on the first call, serves both the constructor's registration and the
// dispatch in OnPacket and OnRequest, so a new message needs only a new row here and its handler.
std::span<const SpecRoute> CTitelSpec::Routes()
{
    using S = CTitelSpec;
    static const SpecRoute kRoutes[] = {
        SpecRoute::Packet(NotifyTitleInfo::kId, INLMSG_NOTIFY_TITLE_INFO, &S::OnTitleInfo),
        SpecRoute::Packet(NotifyTitleUpdate::kId, INLMSG_NOTIFY_TITLE_UPDATE, &S::OnTitleUpdate),
        SpecRoute::Request(INLMSG_REQUEST_USE_TITLE, &S::OnUseTitle),
    };
    return kRoutes;
}

CTitelSpec::CTitelSpec()
{
    RegisterRoutes(Routes());
}

int CTitelSpec::OnRequest(uint32_t eventId, IMessageReader* reader)
{
    return RouteRequest(Routes(), eventId, reader);
}

int CTitelSpec::OnPacket(uint32_t eventId, CPacketBuffer* buffer)
{
    return RoutePacket(Routes(), eventId, buffer);
}

const CTitelSpec::TitleMap& CTitelSpec::GetTitleMap()
{
    return m_Titles;
}

bool CTitelSpec::IsTitleInUse(uint32_t titleId)
{
    // Uses find rather than operator[], which would insert an entry for every id asked about. An
    // unknown title counts as not in use.
    auto it = m_Titles.find(titleId);
    return it != m_Titles.end() && it->second.byState == kStateInUse;
}

int CTitelSpec::OnUseTitle(IMessageReader* reader)
{
    RequestUseTitle message(CSpecDispatcher::kSlotGame, ReadRequestU32(reader));
    GetSpecDispatcher()->SendToGame(message);
    return 1;
}

int CTitelSpec::OnTitleInfo(CPacketBuffer* buffer)
{
    NotifyTitleInfo message(buffer);
    // The message carries the full list, so it replaces the map: a title missing from it is
    // dropped.
    m_Titles.clear();
    for (const TitleEntry& title : message.vTitles)
        m_Titles[title.nTitleId] = {title.nTitleId, title.byValue};
    CSpecDispatcher::NotifyClient(INLMSG_NOTIFY_TITLE_INFO);
    return 1;
}

int CTitelSpec::OnTitleUpdate(CPacketBuffer* buffer)
{
    NotifyTitleUpdate message(buffer);
    const TitleEntry& title = message.stTitle;
    // Adds the title or overwrites its entry, leaving the others alone. The notification then
    // carries two separate bytes, the title's own and the message's.
    m_Titles[title.nTitleId] = {title.nTitleId, title.byValue};
    CClientNotify(INLMSG_NOTIFY_TITLE_UPDATE).U32(title.nTitleId).U32(title.byValue).U32(message.byValue).Send();
    return 1;
}
