// The material mixing spec.
#include "MakeMaterialSpec.h"

#include "ClientNotify.h"
#include "CraftMessages.h"
#include "DataRecordLayouts.h"
#include "DataTemplate.h"
#include "InlMsg.h"
#include "SpecDispatcher.h"
#include "SpecPointers.h"
#include "SpellSpec.h"
#include "WorldRecords.h"

namespace {

// Carries material mixing between the client and the game server and holds the formula book. Mix
// and cancel requests read their values from the client's message and go out as packets; the
// chant, cancel and over packets come back as client notices. The formula list and the artisan
// kind live in m_Book, which is given a callback that turns a formula id into its mix page through
// the data templates. OnRequest and OnPacket search the same route table that the constructor
// registers.
bool MixPageKey(uint32_t formulaId, int32_t& pageKey)
{
    const ItemMixTemplate* formula = g_pDataTemplate ? g_pDataTemplate->GetItemMixTemplate(formulaId) : nullptr;
    if (!formula)
        return false;
    // Written only once the formula is found: without data templates, or with an unknown id, the
    // result is false and pageKey keeps the caller's value.
    pageKey = formula->iMixPage;
    return true;
}

} // namespace

std::span<const SpecRoute> CMakeMaterialSpec::Routes()
{
    using S = CMakeMaterialSpec;
    // The returned span points into this array, so it has to be static; a local array would be
    // gone before the caller could read it.
    static const SpecRoute kRoutes[] = {
        SpecRoute::Request(INLMSG_MAKEMATERIAL_REQUEST, &S::OnMixRequest),
        SpecRoute::Request(INLMSG_MAKEMATERIAL_REQUEST_CANCEL, &S::OnMixCancelRequest),
        SpecRoute::Packet(ItemMixChant::kId, INLMSG_MAKEMATERIAL_CHANT, &S::OnChant),
        SpecRoute::Packet(ItemMixCancel::kId, INLMSG_MAKEMATERIAL_CANCEL, &S::OnCancel),
        SpecRoute::Packet(ItemMixOver::kId, INLMSG_MAKEMATERIAL_OVER, &S::OnOver),
    };
    return kRoutes;
}

CMakeMaterialSpec::CMakeMaterialSpec() : m_Book(kFormulaType, &MixPageKey)
{
    RegisterRoutes(Routes());
}

int CMakeMaterialSpec::OnRequest(uint32_t eventId, IMessageReader* reader)
{
    return RouteRequest(Routes(), eventId, reader);
}

int CMakeMaterialSpec::OnPacket(uint32_t eventId, CPacketBuffer* buffer)
{
    return RoutePacket(Routes(), eventId, buffer);
}

void CMakeMaterialSpec::Reset()
{
    m_Book.Reset();
}

void CMakeMaterialSpec::Clear()
{
    Reset();
}

const ArtisanFormulaMap& CMakeMaterialSpec::GetKindFormulas()
{
    return m_Book.GetKindFormulas();
}

const SpellBookRecord* CMakeMaterialSpec::GetArtisanSpell()
{
    const uint32_t kind = m_Book.GetArtisanKind();
    // Kind 0 means there is no spell to look up, so it gives null, just as an absent spell spec
    // does.
    return kind && g_pSpellSpec ? g_pSpellSpec->FindSpellByNode(kind) : nullptr;
}

bool CMakeMaterialSpec::HasPage(int32_t page)
{
    return m_Book.HasKindPage(page);
}

bool CMakeMaterialSpec::HasRecipe(uint32_t formulaId)
{
    return m_Book.HasFormula(formulaId);
}

void CMakeMaterialSpec::SetFormulaList(std::span<const IntQuad> entries)
{
    m_Book.SetFormulaList(entries);
}

void CMakeMaterialSpec::SetArtisanKind(uint32_t kind)
{
    m_Book.SetArtisanKind(kind);
    // Sent after the book has taken the new kind, so a window that asks for the formulas on this
    // notice finds the new set.
    CSpecDispatcher::NotifyClient(INLMSG_MAKEMATERIAL_FORMULA_UPDATE);
}

// --- requests ------------------------------------------------------------------------

int CMakeMaterialSpec::OnMixRequest(IMessageReader* reader)
{
    // The message order decides which value is which, so the two reads stay separate statements.
    const uint32_t first = ReadRequestU32(reader);
    const uint32_t second = ReadRequestU32(reader);
    ItemMixRequest message(CSpecDispatcher::kSlotGame, ItemMixEntry{first, second});
    return GetSpecDispatcher()->SendToGame(message);
}

int CMakeMaterialSpec::OnMixCancelRequest(IMessageReader* reader)
{
    ItemMixCancelRequest message(CSpecDispatcher::kSlotGame, ReadRequestU32(reader));
    return GetSpecDispatcher()->SendToGame(message);
}

// --- answers ------------------------------------------------------------------------------

int CMakeMaterialSpec::OnChant(CPacketBuffer* buffer)
{
    ItemMixChant message(buffer);
    if (!message.IsValid())
        return 1;
    // State 0 starts the chant and any other value ends it: nState 2 gives the chant end notice.
    CSpecDispatcher::NotifyClient(message.nState == 0 ? INLMSG_MAKEMATERIAL_START : INLMSG_MAKEMATERIAL_CHANT_END);
    return 1;
}

int CMakeMaterialSpec::OnCancel(CPacketBuffer* buffer)
{
    ItemMixCancel message(buffer);
    CSpecDispatcher::NotifyClient(INLMSG_MAKEMATERIAL_CANCEL);
    return 1;
}

int CMakeMaterialSpec::OnOver(CPacketBuffer* buffer)
{
    ItemMixOver message(buffer);
    if (!message.IsValid())
        return 1;
    CClientNotify(INLMSG_MAKEMATERIAL_OVER).U32(message.nResult).Send();
    return 1;
}
