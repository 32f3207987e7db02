/*
 * Drops script references to a dying item and walks chains; negative steps give null.
 */
#include "HUDItem.h"

#include "HUDScriptHost.h"

CHUDItem::~CHUDItem()
{
    ForgetScriptObject(this);
}

CHUDItem* CHUDItem::GetItemAfter(int32_t steps)
{
    CHUDItem* item = this;
    for (; item && steps > 0; --steps)
        item = item->m_pNext;
    return steps < 0 ? nullptr : item;
}
