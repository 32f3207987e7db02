// The refining furnace's tooltips: the state of a furnace's refine with its
// count-down (CFellowRefineHint), and the product waiting in a furnace with
// the amounts it gives (CRefineProductHint).
#pragma once

#include <string>

#include "HintBase.h"

class CHUDRichTips;
struct CRefineState;
struct ItemTemplate;
struct RefineProduct;
struct RefineTemplate;

// The state entry as the tooltip reads it: the refine id, the refined
// item's template id and the phase (0 idle, 1-3 refining, 4 finished, 5 to
// be cleaned).
struct FellowRefineStateView {
    const CRefineState* entry;
    uint32_t RefineId() const;
    uint32_t ItemId() const;
    uint32_t State() const;
};
// The product entry: the refine id, the item template id and the three
// groups of six amounts (naza, experience, product items 1 to 4).
struct FellowRefineProductView {
    static constexpr int kGroups = 3;
    static constexpr int kAmounts = 6;
    const RefineProduct* entry;
    uint32_t RefineId() const;
    uint32_t ItemId() const;
    uint32_t Amount(int group, int index) const;
};

class CFellowRefineHint : public CHintBase {
public:
    CFellowRefineHint() = default;
    ~CFellowRefineHint() override = default;

    std::string Build() override;
    // Stores the entry; for a non-zero state the refine template and, when
    // it exists, the item template; for state 0 no item.
    void SetState(CRefineState* state);
    // The lines of an opened furnace that holds nothing.
    std::string BuildIdle();

    CRefineState* m_pState = nullptr;
    const RefineTemplate* m_pRefine = nullptr;
    const ItemTemplate* m_pItem = nullptr;
};

class CRefineProductHint : public CHintBase {
public:
    CRefineProductHint() = default;
    ~CRefineProductHint() override = default;

    std::string Build() override;
    // Stores the entry, its refine template and, when that exists, the item
    // template.
    void SetProduct(const RefineProduct* product);

    const RefineProduct* m_pProduct = nullptr;
    const RefineTemplate* m_pRefine = nullptr;
    const ItemTemplate* m_pItem = nullptr;
};

// The item's name, type and level lines of the refine tooltips.
std::string BuildRefineItemLines(CHintBase& hint, const ItemTemplate& item);

namespace tips {
// Null when the markup is empty.
CHUDRichTips* CreateRefineStateTip(CRefineState* state);
// The tip of an opened furnace without a state entry.
CHUDRichTips* CreateIdleFurnaceTip();
// Null without the entry's item template or with empty markup.
CHUDRichTips* CreateRefineProductTip(const RefineProduct* product);
} // namespace tips
