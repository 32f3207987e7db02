/*
 * Builds the markup for a furnace's refine state, an empty furnace or a waiting product, then
 * wraps it as a rich tip. A creator makes a hint on the stack, hands it the entry through SetState
 * or SetProduct, calls Build and passes the wrapped markup with an icon id to AssembleHintTip. The
 * setters resolve the refine and item records through g_pDataTemplate, so they must run before
 * Build. The hints keep plain pointers to the entry and records, which must stay valid until Build
 * returns. Empty markup means no tip.
 */
#include "FellowRefineHint.h"

#include <DataRecords.h>

#include <string>

#include "DAORefine.h"
#include "DataTemplate.h"
#include "KyvText.h"
#include "SpecPointers.h"

namespace {

// Talismans show no level line.
constexpr uint32_t kRefineHintTalismanType = 11;
// Used as a key suffix: a waiting product shows the same text as a furnace in state 4.
constexpr uint32_t kRefineHintFinished = 4;
constexpr int32_t kRefineHintTimerPrecision = 2;

// Id 0 and a missing data template both give null, so callers need to test just the result.
const ItemTemplate* RefineHintItem(uint32_t id)
{
    return id && g_pDataTemplate ? g_pDataTemplate->GetItemTemplate(id) : nullptr;
}

// Unlike the item lookup, id 0 is passed on to the table here.
const RefineTemplate* RefineHintRecord(uint32_t id)
{
    return g_pDataTemplate ? g_pDataTemplate->GetRefineTemplate(id) : nullptr;
}

// The state number is the key's suffix, so state 2 looks up IDS_HINT_FELLOW_REFINE_2. A new state
// needs a string under its own number.
std::string RefineStateKey(uint32_t state)
{
    return "IDS_HINT_FELLOW_REFINE_" + std::to_string(state);
}

// The producing items of a refine template, 1 to 4.
uint32_t RefineProduceItem(const RefineTemplate& refine, int index)
{
    // The index counts from 0, and whatever is not 0, 1 or 2 reads the fourth id. The caller keeps
    // to 0 to 3.
    switch (index) {
    case 0: return refine.nProduceItemId1;
    case 1: return refine.nProduceItemId2;
    case 2: return refine.nProduceItemId3;
    default: return refine.nProduceItemId4;
    }
}

// Adds two amounts as signed numbers. The sum is made in double so that it cannot overflow, then
// stopped at the 32-bit limits: 2,000,000,000 twice gives 2,147,483,647. An amount of 0xFFFFFFFF
// counts as -1, so with 5 it gives 4.
int32_t RefineSum(uint32_t a, uint32_t b)
{
    return HintTruncToInt32(double(int32_t(a)) + double(int32_t(b)));
}

} // namespace

// A state entry's refine id is its furnace key.
uint32_t FellowRefineStateView::RefineId() const
{
    return entry->nFurnaceKey;
}
uint32_t FellowRefineStateView::ItemId() const
{
    return entry->nItemTemplateId;
}
uint32_t FellowRefineStateView::State() const
{
    return entry->GetState();
}

uint32_t FellowRefineProductView::RefineId() const
{
    return entry->nRefineId;
}
uint32_t FellowRefineProductView::ItemId() const
{
    return entry->nItemTemplateId;
}
// A group or index outside the arrays reads as 0, which Build treats as nothing to show.
uint32_t FellowRefineProductView::Amount(int group, int index) const
{
    if (index < 0 || index >= kAmounts)
        return 0;
    switch (group) {
    case 0: return entry->dwProducts[index];
    case 1: return entry->dwGained[index];
    case 2: return entry->dwThird[index];
    default: return 0;
    }
}

std::string BuildRefineItemLines(CHintBase& hint, const ItemTemplate& item)
{
    std::string markup = hint.MakeRecordLine(CHintBase::RecordText(item.szName), kHintYellow, kHintFontTitle);
    // The type line is left out when the data template, the type record or its name is missing.
    if (const ItemTypeProperty* type = g_pDataTemplate ? g_pDataTemplate->GetItemTypeProperty(item.nItemType) : nullptr)
        if (type->szTypeName[0] != '\0')
            markup += hint.MakeRecordLine(CHintBase::RecordText(type->szTypeName), kHintWhite);
    // A talisman gets no level line even when its record holds a level; for other types a level of
    // 0 or less is left out.
    if (item.nItemType != kRefineHintTalismanType && item.iItemLevel > 0)
        markup += hint.MakeIntLine("IDS_HINT_ITEM_LEVEL", item.iItemLevel, kHintYellow);
    return markup;
}

// ---------------------------------------------------------------------------
// Refine state

void CFellowRefineHint::SetState(CRefineState* state)
{
    m_pState = state;
    if (!state)
        return;
    const FellowRefineStateView view{state};
    if (view.State() != 0) {
        // The item is looked up only once the refine record is found, so with an unknown refine id
        // a fresh hint writes the state line without item lines.
        m_pRefine = RefineHintRecord(view.RefineId());
        if (m_pRefine)
            m_pItem = RefineHintItem(view.ItemId());
    } else {
        m_pItem = nullptr;
    }
}

// Writes the text of state 0 without reading an entry, so it works on a hint that was never given
// one.
std::string CFellowRefineHint::BuildIdle()
{
    m_builder.AppendWideString(GetHintText(RefineStateKey(0).c_str()), kHintWhite, kHintFontDefault);
    return m_builder.TakeParagraph();
}

std::string CFellowRefineHint::Build()
{
    if (!m_pState)
        return {};
    const uint32_t state = FellowRefineStateView{m_pState}.State();
    std::string markup;
    // The item lines close their paragraphs in the shared m_builder, so they must be finished
    // before the state text is appended below.
    if (m_pItem && state != 0)
        markup += BuildRefineItemLines(*this, *m_pItem);
    const uint32_t colour = state == 4 || state == 5 ? kHintGreen : kHintWhite;
    m_builder.AppendWideString(GetHintText(RefineStateKey(state).c_str()), colour, kHintFontDefault);
    // States 1 to 3 get a count-down. It is appended before TakeParagraph, so it stands in the
    // same paragraph and colour as the state text.
    if (state >= 1 && state <= 3) {
        std::string remain;
        WStringToMultiByte(GetHintText("IDS_HINT_FELLOW_REFINE_REMAINTIME"), remain, true);
        const int32_t seconds = HintTruncToInt32(double(m_pState->GetRemainingSeconds()));
        m_builder.AppendTimer(seconds, colour, remain.c_str(), "", kHintFontDefault, -1, kRefineHintTimerPrecision);
    }
    return markup + m_builder.TakeParagraph();
}

// ---------------------------------------------------------------------------
// Refine product

void CRefineProductHint::SetProduct(const RefineProduct* product)
{
    m_pProduct = product;
    // Both records are cleared first, so a reused hint cannot show the previous product's item
    // when a lookup fails.
    m_pRefine = nullptr;
    m_pItem = nullptr;
    if (!product)
        return;
    const FellowRefineProductView view{product};
    m_pRefine = RefineHintRecord(view.RefineId());
    if (m_pRefine)
        m_pItem = RefineHintItem(view.ItemId());
}

std::string CRefineProductHint::Build()
{
    if (!m_pProduct)
        return {};
    const FellowRefineProductView view{m_pProduct};
    std::string markup;
    if (m_pItem)
        markup += BuildRefineItemLines(*this, *m_pItem);
    markup += MakeLine(RefineStateKey(kRefineHintFinished).c_str(), kHintGreen);
    markup += MakeSeparator();
    // Without the refine record the producing items are unknown, so the text ends after the
    // separator.
    if (!m_pRefine)
        return markup;
    // Amounts: the third group is the product, the first two what was
    // added to it.
    if (view.Amount(2, 1) != 0)
        markup += MakeInt2Line("IDS_HINT_REFINE_PRODUCT_EXP", int32_t(view.Amount(2, 1)),
                               RefineSum(view.Amount(0, 1), view.Amount(1, 1)), kHintGrey);
    // The total in group 2 decides whether the line appears; with a total of 0 the additions in
    // groups 0 and 1 are not shown either.
    if (view.Amount(2, 0) != 0)
        markup += MakeInt2Line("IDS_HINT_REFINE_PRODUCT_NAZA", int32_t(view.Amount(2, 0)),
                               RefineSum(view.Amount(0, 0), view.Amount(1, 0)), kHintGrey);
    // Slots 0 and 1 hold the two amounts above, so item k has its amounts in slot 2 + k. For k = 1
    // the name comes from nProduceItemId2 and the amounts from slot 3: a total of 12 with
    // additions of 2 and 1 is formatted as 12 and 3.
    for (int k = 0; k < 4; ++k) {
        const uint32_t itemId = RefineProduceItem(*m_pRefine, k);
        if (!itemId || view.Amount(2, 2 + k) == 0)
            continue;
        const ItemTemplate* item = RefineHintItem(itemId);
        // An id without an item record still gets its line, with an empty name.
        const std::u16string name = item ? RecordTextWide(item->szName) : std::u16string();
        markup += MakeWideLine(FormatKey("IDS_HINT_REFINE_PRODUCT_ITEM", name, int32_t(view.Amount(2, 2 + k)),
                                         RefineSum(view.Amount(0, 2 + k), view.Amount(1, 2 + k))),
                               kHintGrey);
    }
    return markup;
}

// ---------------------------------------------------------------------------
// Creators

CHUDRichTips* tips::CreateRefineStateTip(CRefineState* state)
{
    CFellowRefineHint hint;
    hint.SetState(state);
    const std::string markup = hint.Build();
    // A null state ends here, because Build returns empty markup for it; the icon lookup below
    // reads the state and relies on this.
    if (markup.empty())
        return nullptr;
    int32_t icon = 0;
    // The icon comes from the entry's own item id, not from the hint's item, so it can appear even
    // when the refine record is unknown.
    if (FellowRefineStateView{state}.State() != 0)
        if (const ItemTemplate* item = RefineHintItem(FellowRefineStateView{state}.ItemId()))
            icon = item->iIconID;
    return AssembleHintTip(WrapHintDocument(markup), icon);
}

CHUDRichTips* tips::CreateIdleFurnaceTip()
{
    CFellowRefineHint hint;
    const std::string markup = hint.BuildIdle();
    return markup.empty() ? nullptr : AssembleHintTip(WrapHintDocument(markup), 0);
}

CHUDRichTips* tips::CreateRefineProductTip(const RefineProduct* product)
{
    if (!product)
        return nullptr;
    // Looked up before the hint is built because the tip needs the item's icon; a product with an
    // unknown item gets no tip, though Build could still write the finished line.
    const ItemTemplate* item = RefineHintItem(FellowRefineProductView{product}.ItemId());
    if (!item)
        return nullptr;
    CRefineProductHint hint;
    hint.SetProduct(product);
    const std::string markup = hint.Build();
    if (markup.empty())
        return nullptr;
    return AssembleHintTip(WrapHintDocument(markup), item->iIconID);
}
