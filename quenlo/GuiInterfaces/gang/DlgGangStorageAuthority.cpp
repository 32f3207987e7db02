/*
 * Shows and changes the taking rights of one storehouse page at a time. SetPage chooses the page
 * and fills the rows from its record, and SendRow sends one post's values for it. An answer
 * refills the rows only if it names that same page, so m_nPageKey ties display, request and answer
 * together.
 */
#include "DlgGangStorageAuthority.h"

#include "CharData.h"
#include "Datalayer.h"
#include "DialogFactory.h"
#include "DlgGangStorage.h"
#include "GangStorageDAO.h"
#include "InlMsg.h"
#include "PnlGangStorageAuthoritySet.h"
#include "iltmessage.h"

namespace {

const uint32_t kPageRightsEvents[] = {INLMSG_GANGSTOR_OP_RESPONSE_ITEM_AUTH_UPDATE, CHAR_DATA::UpdateEventOf(offsetof(CHAR_DATA, nGangPost))};

} // namespace

DlgGangStorageAuthority::DlgGangStorageAuthority()
{
    ClaimWindowGlobal(g_pDlgGangStorageAuthority, this);
    Datalayer* events = Datalayer::GetInstance();
    for (uint32_t eventId : kPageRightsEvents)
        events->Register(eventId, NewDatalayerCallback(this, &DlgGangStorageAuthority::OnEvent));
}

DlgGangStorageAuthority::~DlgGangStorageAuthority()
{
    if (g_pDlgGangStorageAuthority == this)
        g_pDlgGangStorageAuthority = nullptr;
    if (Datalayer* events = Datalayer::FindInstance())
        for (uint32_t eventId : kPageRightsEvents)
            events->Unregister(eventId, this);
}

GangRightsRow* DlgGangStorageAuthority::CreateRow()
{
    return gang_storage::CreatePanel<PnlGangStorageAuthoritySet>(this, "DlgGangStorage_ItemRightSet_Item.xml");
}

// The casts keep the bits, so a quota of -1, which bars the post, travels as 0xFFFFFFFF.
void DlgGangStorageAuthority::SendRow(uint32_t post, int32_t devotion, int32_t quota)
{
    gang_storage::SendOperation(gang_storage::kOpPageRight, m_nPageKey, post, uint32_t(devotion), uint32_t(quota));
}

void DlgGangStorageAuthority::SetPage(uint16_t pageKey)
{
    m_nPageKey = pageKey;
    Fill(gang_storage::PageRights(pageKey));
}

uint32_t DlgGangStorageAuthority::OnEvent(uint32_t eventId, IMessageReader* reader)
{
    switch (eventId) {
    case INLMSG_GANGSTOR_OP_RESPONSE_ITEM_AUTH_UPDATE:
        // The reads must follow the message order, result byte before page key. An answer for
        // another page, say 513 (area 2, side 1) while 512 is shown, changes nothing.
        if (reader && reader->ReadBits(8) == 1 && reader->ReadBits(16) == m_nPageKey)
            Fill(gang_storage::PageRights(m_nPageKey));
        return 1;
    case CHAR_DATA::UpdateEventOf(offsetof(CHAR_DATA, nGangPost)):
        UpdateLeaderControls();
        return 1;
    default:
        return 0;
    }
}
