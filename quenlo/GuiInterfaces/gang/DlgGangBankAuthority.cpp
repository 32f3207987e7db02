/*
 * Fills its rows with the bank rights held by g_pGangStorageDAO and sends a row's values out as a
 * storehouse operation. Events drive it: new storehouse data rebuilds the rows, while a change of
 * the player's gang post just updates the leader controls.
 */
#include "DlgGangBankAuthority.h"

#include "CharData.h"
#include "Datalayer.h"
#include "DialogFactory.h"
#include "DlgGangStorage.h"
#include "GangStorageDAO.h"
#include "InlMsg.h"
#include "PnlGangBankAuthoritySet.h"
#include "SpecPointers.h"
#include "iltmessage.h"

namespace {

// The last id is derived from the offset of nGangPost in CHAR_DATA. It is also a case label in
// OnEvent, so it has to be a compile-time constant.
const uint32_t kBankRightsEvents[] = {INLMSG_GANGSTOR_HEADER_NOTIFY, INLMSG_GANGSTOR_OP_RESPONSE_BANK_AUTH_UPDATE,
                                      CHAR_DATA::UpdateEventOf(offsetof(CHAR_DATA, nGangPost))};

} // namespace

DlgGangBankAuthority::DlgGangBankAuthority()
{
    ClaimWindowGlobal(g_pDlgGangBankAuthority, this);
    Datalayer* events = Datalayer::GetInstance();
    for (uint32_t eventId : kBankRightsEvents)
        events->Register(eventId, NewDatalayerCallback(this, &DlgGangBankAuthority::OnEvent));
}

DlgGangBankAuthority::~DlgGangBankAuthority()
{
    if (g_pDlgGangBankAuthority == this)
        g_pDlgGangBankAuthority = nullptr;
    if (Datalayer* events = Datalayer::FindInstance())
        for (uint32_t eventId : kBankRightsEvents)
            events->Unregister(eventId, this);
}

GangRightsRow* DlgGangBankAuthority::CreateRow()
{
    return gang_storage::CreatePanel<PnlGangBankAuthoritySet>(this, "DlgGangStorage_MoneyRightSet_Item.xml");
}

void DlgGangBankAuthority::SendRow(uint32_t post, int32_t devotion, int32_t quota)
{
    gang_storage::SendOperation(gang_storage::kOpBankRight, 0, post, uint32_t(devotion), uint32_t(quota));
}

// Clears first, so without a g_pGangStorageDAO the dialog ends up empty and does not keep old
// rights.
void DlgGangBankAuthority::Refill()
{
    ClearRows();
    if (g_pGangStorageDAO)
        Fill(g_pGangStorageDAO->GetBankRights().data());
}

uint32_t DlgGangBankAuthority::OnEvent(uint32_t eventId, IMessageReader* reader)
{
    switch (eventId) {
    case INLMSG_GANGSTOR_HEADER_NOTIFY:
        Refill();
        return 1;
    case INLMSG_GANGSTOR_OP_RESPONSE_BANK_AUTH_UPDATE:
        // A leading byte other than 1 leaves the rows as they are.
        if (reader && reader->ReadBits(8) == 1)
            Refill();
        return 1;
    case CHAR_DATA::UpdateEventOf(offsetof(CHAR_DATA, nGangPost)):
        UpdateLeaderControls();
        return 1;
    default:
        return 0;
    }
}
