// An item of the player's containers held across a box, a drag loop or a
// server message by its place and its identity (template and unique key),
// and looked up again afterwards: item events may have moved, replaced or
// freed it meanwhile, and another item may stand in its place.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

#include "ItemDAO.h"
#include "SpecPointers.h"

class CHeldItem {
public:
    CHeldItem() = default;
    explicit CHeldItem(const ITEM_INSTANCE& item)
        : m_nContainer(item.byContainer), m_nIndex(item.bySlot), m_nTemplate(item.nTemplateId), m_Key(KeyOf(item)),
          m_bHeld(true)
    {
    }
    // The item at a place, as it stands now; nothing held when the place is
    // empty.
    static CHeldItem At(uint32_t container, uint32_t index)
    {
        const ITEM_INSTANCE* item = g_pItemDAO ? g_pItemDAO->GetItem(container, index) : nullptr;
        return item ? CHeldItem(*item) : CHeldItem();
    }

    // The item again, while its place still holds it; null otherwise.
    const ITEM_INSTANCE* Find() const
    {
        if (!m_bHeld || !g_pItemDAO)
            return nullptr;
        const ITEM_INSTANCE* item = g_pItemDAO->GetItem(m_nContainer, m_nIndex);
        return item && item->nTemplateId == m_nTemplate && KeyOf(*item) == m_Key ? item : nullptr;
    }
    bool Held() const { return m_bHeld; }
    uint32_t GetContainer() const { return m_nContainer; }
    uint32_t GetIndex() const { return m_nIndex; }
    uint32_t GetTemplate() const { return m_nTemplate; }

    static std::string KeyOf(const ITEM_INSTANCE& item)
    {
        return std::string(item.szGuid, strnlen(item.szGuid, sizeof(item.szGuid)));
    }

private:
    uint32_t m_nContainer = 0;
    uint32_t m_nIndex = 0;
    uint32_t m_nTemplate = 0;
    std::string m_Key;
    bool m_bHeld = false;
};
