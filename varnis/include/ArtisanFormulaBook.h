// What the two crafting specs keep of the character's learned formulas: all
// formulas of the spec's type, the recipe pages they open, and the view of
// the artisan kind the character practises.
#pragma once

#include <cstdint>
#include <functional>
#include <set>
#include <span>
#include <unordered_map>

struct IntQuad;

struct ArtisanFormula {
    uint32_t nFormulaId = 0;
    uint32_t nArtisanKind = 0;
};
using ArtisanFormulaMap = std::unordered_map<uint32_t, ArtisanFormula>;

class CArtisanFormulaBook {
public:
    // The page key of a formula id; false when the formula has no template.
    using PageKeyOf = bool (*)(uint32_t formulaId, int32_t& pageKey);

    CArtisanFormulaBook(uint32_t formulaType, PageKeyOf pageKeyOf) : m_nType(formulaType), m_PageKeyOf(pageKeyOf) {}

    // The list entries {u32, formula id, formula type, artisan kind} of the
    // book's type; a repeated id keeps its first entry.
    void SetFormulaList(std::span<const IntQuad> entries);
    void SetArtisanKind(uint32_t kind);
    void Reset();

    const ArtisanFormulaMap& GetKindFormulas() const { return m_KindFormulas; }
    bool HasKindPage(int32_t pageKey) const { return m_KindPages.count(pageKey) != 0; }
    bool HasFormula(uint32_t formulaId) const { return m_AllFormulas.count(formulaId) != 0; }
    uint32_t GetArtisanKind() const { return m_nArtisanKind; }

private:
    void RebuildKindView();

    uint32_t m_nType;
    PageKeyOf m_PageKeyOf;
    ArtisanFormulaMap m_AllFormulas;
    std::set<int32_t> m_AllPages;
    ArtisanFormulaMap m_KindFormulas;
    std::set<int32_t> m_KindPages;
    uint32_t m_nArtisanKind = 0;
};
