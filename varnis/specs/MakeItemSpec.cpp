// The manufacture spec.
#include "MakeItemSpec.h"

#include "CraftMessages.h"
#include "DataRecordLayouts.h"
#include "DataTemplate.h"
#include "InlMsg.h"
#include "SpecDispatcher.h"
#include "SpecPointers.h"
#include "SpellSpec.h"
#include "WorldRecords.h"

namespace {

// (page << 16) + node, both taken as signed 8-bit template fields.
int32_t PageNodeKey(int32_t page, int32_t node)
{
    // Shifted as unsigned, so a negative page is well defined. Page 2 with node 5 gives 131077,
    // and with node -1 gives 131071. Nodes of 8 bits are too small to reach a neighbouring page's
    // keys, so no two pairs share one.
    return int32_t((uint32_t(page) << 16) + uint32_t(node));
}

// Given to m_Book as its way from a formula id to a page key. False means there is no template
// store or no such formula, and pageKey is then left unset.
bool ManufacturePageKey(uint32_t formulaId, int32_t& pageKey)
{
    const ManufactureTemplate* formula = g_pDataTemplate ? g_pDataTemplate->GetManufactureTemplate(formulaId) : nullptr;
    if (!formula)
        return false;
    // The casts make a stored byte of 255 count as -1. HasPageNode builds its key from the values
    // it is given, so its callers must pass the same signed numbers.
    pageKey = PageNodeKey(int8_t(formula->uManuPage), int8_t(formula->uNodeType));
    return true;
}

} // namespace

std::span<const SpecRoute> CMakeItemSpec::Routes()
{
    using S = CMakeItemSpec;
    static const SpecRoute kRoutes[] = {
        SpecRoute::Request(INLMSG_MAKEITEM_REQUEST, &S::OnMakeRequest),
        SpecRoute::Request(INLMSG_MAKEITEM_CANCEL, &S::OnCancelRequest),
        SpecRoute::Request(INLMSG_MAKEITEM_BINDRESPONSE, &S::OnBindResponse),
        SpecRoute::Packet(ManufactureConfirmBind::kId, INLMSG_MAKEITEM_CONFIRMBIND, &S::OnConfirmBind),
        SpecRoute::Packet(ManufactureCancelResponse::kId, INLMSG_MAKEITEM_CANCELRESPONSE, &S::OnCancelResponse),
        SpecRoute::Packet(ManufactureChantStart::kId, INLMSG_MAKEITEM_CHANTSTART, &S::OnChantStart),
        SpecRoute::Packet(ManufactureResult::kId, INLMSG_MAKEITEM_RESULT, &S::OnResult),
    };
    return kRoutes;
}

CMakeItemSpec::CMakeItemSpec() : m_Book(kFormulaType, &ManufacturePageKey)
{
    RegisterRoutes(Routes());
}

int CMakeItemSpec::OnRequest(uint32_t eventId, IMessageReader* reader)
{
    return RouteRequest(Routes(), eventId, reader);
}

int CMakeItemSpec::OnPacket(uint32_t eventId, CPacketBuffer* buffer)
{
    return RoutePacket(Routes(), eventId, buffer);
}

void CMakeItemSpec::Reset()
{
    m_Book.Reset();
}

void CMakeItemSpec::Clear()
{
    Reset();
}

const ArtisanFormulaMap& CMakeItemSpec::GetKindFormulas()
{
    return m_Book.GetKindFormulas();
}

// Kind 0 means no artisan kind is set and gives null, as does a missing spell spec. Otherwise the
// kind itself serves as the spell node to look up.
const SpellBookRecord* CMakeItemSpec::GetArtisanSpell()
{
    const uint32_t kind = m_Book.GetArtisanKind();
    return kind && g_pSpellSpec ? g_pSpellSpec->FindSpellByNode(kind) : nullptr;
}

bool CMakeItemSpec::HasPageNode(int32_t page, int32_t node)
{
    return m_Book.HasKindPage(PageNodeKey(page, node));
}

bool CMakeItemSpec::HasRecipe(uint32_t formulaId)
{
    return m_Book.HasFormula(formulaId);
}

// Does not notify the client, whereas SetArtisanKind does. A caller that changes both can set the
// kind last, so the update goes out with the new list in place.
void CMakeItemSpec::SetFormulaList(std::span<const IntQuad> entries)
{
    m_Book.SetFormulaList(entries);
}

void CMakeItemSpec::SetArtisanKind(uint32_t kind)
{
    m_Book.SetArtisanKind(kind);
    CSpecDispatcher::NotifyClient(INLMSG_MAKEITEM_FORMULA_UPDATE);
}

// --- requests ------------------------------------------------------------------------

int CMakeItemSpec::OnMakeRequest(IMessageReader* reader)
{
    ManufactureEntry entry;
    // Fills the entry in array order, so the client must write its values in that same order.
    for (uint32_t& value : entry.dwValues)
        value = ReadRequestU32(reader);
    ManufactureRequest message(CSpecDispatcher::kSlotGame, entry);
    return GetSpecDispatcher()->SendToGame(message);
}

int CMakeItemSpec::OnCancelRequest(IMessageReader*)
{
    CancelManufactureRequest message(CSpecDispatcher::kSlotGame, 0);
    return GetSpecDispatcher()->SendToGame(message);
}

int CMakeItemSpec::OnBindResponse(IMessageReader* reader)
{
    // The answer is inverted on the way: 0 from the client is sent as 1, and any other value as 0.
    ManufactureBindResponse message(CSpecDispatcher::kSlotGame, ReadRequestU32(reader) == 0 ? 1 : 0);
    return GetSpecDispatcher()->SendToGame(message);
}

// --- answers ------------------------------------------------------------------------------

int CMakeItemSpec::OnConfirmBind(CPacketBuffer* buffer)
{
    // This and the three handlers below decode their packet but pass on the bare event, so none of
    // its fields reach the client.
    ManufactureConfirmBind message(buffer);
    CSpecDispatcher::NotifyClient(INLMSG_MAKEITEM_CONFIRMBIND);
    return 1;
}

int CMakeItemSpec::OnCancelResponse(CPacketBuffer* buffer)
{
    ManufactureCancelResponse message(buffer);
    CSpecDispatcher::NotifyClient(INLMSG_MAKEITEM_CANCELRESPONSE);
    return 1;
}

int CMakeItemSpec::OnChantStart(CPacketBuffer* buffer)
{
    ManufactureChantStart message(buffer);
    CSpecDispatcher::NotifyClient(INLMSG_MAKEITEM_CHANTSTART);
    return 1;
}

int CMakeItemSpec::OnResult(CPacketBuffer* buffer)
{
    ManufactureResult message(buffer);
    // A result leaves m_Book as it is; the known formulas change through SetFormulaList.
    CSpecDispatcher::NotifyClient(INLMSG_MAKEITEM_RESULT);
    return 1;
}
