// The client's formula source.
#include "ClientFormulaSource.h"

#include "DataTemplate.h"
#include "ServerObjectMgr.h"
#include "ItemDAO.h"
#include "SpecPointers.h"

namespace {

constexpr uint32_t kBagContainer = 2;
constexpr uint32_t kTalismanItemType = 36;

} // namespace

const CHAR_DATA* CClientFormulaSource::GetPlayerCharData()
{
    return g_pServerObjectMgr ? g_pServerObjectMgr->GetPlayerCharData() : nullptr;
}

// Adds the stack counts of the bag's items of type 36: counts of 5 and 3 give 8. The result is 0
// without the item store, and items without a template are skipped.
int64_t CClientFormulaSource::SumBagTalismanValues()
{
    if (!g_pItemDAO)
        return 0;
    int64_t sum = 0;
    for (const ITEM_INSTANCE& item : g_pItemDAO->GetContainer(kBagContainer)) {
        const uint32_t templateId = item.nTemplateId;
        // A count above the signed 32-bit range turns negative here and is left out by the test
        // below.
        const int32_t value = int32_t(item.nStackCount);
        const ItemTemplate* itemTemplate = g_pDataTemplate ? g_pDataTemplate->GetItemTemplate(templateId) : nullptr;
        if (itemTemplate && itemTemplate->nItemType == kTalismanItemType && value > 0)
            sum += value;
    }
    return sum;
}

// Null for an unknown id or without data tables. The text is copied into the member, which the
// next successful call overwrites.
const char* CClientFormulaSource::GetFormulaText(uint32_t formulaId)
{
    const MathScriptFormula* record = g_pDataTemplate ? g_pDataTemplate->GetMathScriptFormula(formulaId) : nullptr;
    if (!record)
        return nullptr;
    // The record's text need not be terminated within its field.
    m_strText.assign(record->szScriptTxt, strnlen(record->szScriptTxt, sizeof(record->szScriptTxt)));
    return m_strText.c_str();
}
