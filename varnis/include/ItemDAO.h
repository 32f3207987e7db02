// PLACEHOLDER: the item store, as the server shell, the misc spec and the
// client module see it. The server shell advances its item timers on every
// frame after the first; the misc spec hands it the server's item cool-downs
// and reward sprites; the client's formulas read the bag. Every container is
// empty.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "DataObject.h"

struct CoolInfoEntry;

class CItemDAO : public CDataObject {
public:
    int OnRequest(uint32_t, IMessageReader*) override { return 0; }
    virtual void UpdateItemTimers(float elapsedSeconds) { (void)elapsedSeconds; }
    virtual void SetItemCooldown(const CoolInfoEntry& record) { (void)record; }
    virtual void AddRewardSprite(uint32_t itemTemplateId) { (void)itemTemplateId; }
    // The item entries of a container (2 the bag), each as its 236-byte
    // image; empty for an unknown container.
    using ItemImage = std::array<uint8_t, 236>;
    virtual const std::vector<ItemImage>& GetContainer(uint32_t containerId)
    {
        (void)containerId;
        return m_Empty;
    }
    // The item at a place of a container (here: its index in the container's
    // list); null when the place is out of range or empty (template id 0).
    virtual const ItemImage* GetItem(uint32_t containerId, uint32_t slot)
    {
        const std::vector<ItemImage>& items = GetContainer(containerId);
        if (slot >= items.size() || ItemTemplateId(items[slot]) == 0)
            return nullptr;
        return &items[slot];
    }

    // The fields of an item image that the specs read.
    static constexpr uint32_t kItemFlagBound = 0x2;
    static constexpr size_t kItemKeySize = 37;
    static uint32_t ItemTemplateId(const ItemImage& item) { return ImageWord(item, 0); }
    static uint32_t ItemFlags(const ItemImage& item) { return ImageWord(item, 52); }
    // The item's unique key text, within its 37 bytes.
    static std::string_view ItemKeyText(const ItemImage& item)
    {
        const char* text = reinterpret_cast<const char*>(item.data() + 180);
        size_t length = 0;
        while (length < kItemKeySize && text[length])
            ++length;
        return {text, length};
    }

private:
    static uint32_t ImageWord(const ItemImage& item, size_t offset)
    {
        return uint32_t(item[offset]) | uint32_t(item[offset + 1]) << 8 | uint32_t(item[offset + 2]) << 16 |
               uint32_t(item[offset + 3]) << 24;
    }

    std::vector<ItemImage> m_Empty;
};
