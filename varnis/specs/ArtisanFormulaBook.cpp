// The learned formulas of a crafting spec.
#include "ArtisanFormulaBook.h"

#include "WorldRecords.h"

// Holds the formulas of one craft type, and a second view narrowed to the chosen artisan kind,
// each with the pages its formulas fall on. A new list or a new kind rebuilds the narrowed view
// from the full set, so the two stay in step.
void CArtisanFormulaBook::SetFormulaList(std::span<const IntQuad> entries)
{
    m_AllFormulas.clear();
    m_AllPages.clear();
    for (const IntQuad& entry : entries) {
        if (entry.nValue3 != m_nType)
            continue;
        m_AllFormulas.emplace(entry.nValue2, ArtisanFormula{entry.nValue2, entry.nValue4});
        int32_t page = 0;
        // A formula without a page key is kept but adds no page.
        if (m_PageKeyOf(entry.nValue2, page))
            m_AllPages.insert(page);
    }
    RebuildKindView();
}

void CArtisanFormulaBook::SetArtisanKind(uint32_t kind)
{
    m_nArtisanKind = kind;
    RebuildKindView();
}

// The craft type is left alone, so a later list is still filtered by it.
void CArtisanFormulaBook::Reset()
{
    m_AllFormulas.clear();
    m_AllPages.clear();
    m_KindFormulas.clear();
    m_KindPages.clear();
    m_nArtisanKind = 0;
}

void CArtisanFormulaBook::RebuildKindView()
{
    m_KindFormulas.clear();
    m_KindPages.clear();
    for (const auto& [id, formula] : m_AllFormulas) {
        if (formula.nArtisanKind != m_nArtisanKind)
            continue;
        m_KindFormulas.emplace(id, formula);
        int32_t page = 0;
        if (m_PageKeyOf(id, page))
            m_KindPages.insert(page);
    }
}
