// What the client's formulas read of the game, from the shared module's
// exports: the main player's character data from the server object manager,
// the bag from the item store and the formula records from the data tables.
#pragma once

#include <string>

#include "Formula.h"

class CClientFormulaSource final : public IFormulaSource {
public:
    const CHAR_DATA* GetPlayerCharData() override;
    int64_t SumBagTalismanValues() override;
    // Valid until the next call.
    const char* GetFormulaText(uint32_t formulaId) override;

private:
    std::string m_strText;
};
