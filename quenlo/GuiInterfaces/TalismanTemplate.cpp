/*
 * Two chained lookups in g_pDataTemplate: from an item to its talisman template, then from that to
 * an item template.
 */
#include "TalismanTemplate.h"

#include <DataRecords.h>

#include "DataTemplate.h"

const TrumpTemplate* GetTalismanTemplate(const ItemImage* talisman)
{
    if (!talisman || !g_pDataTemplate)
        return nullptr;
    const uint32_t templateId = ItemView{talisman}.TemplateId();
    return templateId ? g_pDataTemplate->GetTrumpTemplate(templateId) : nullptr;
}

const ItemTemplate* GetTalismanItemTemplate(const ItemImage* talisman)
{
    const TrumpTemplate* trump = GetTalismanTemplate(talisman);
    // A non-null trump already proves that g_pDataTemplate is set.
    return trump ? g_pDataTemplate->GetItemTemplate(trump->nTrumpItemId) : nullptr;
}
