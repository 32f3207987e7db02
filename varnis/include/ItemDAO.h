// PLACEHOLDER: the item store, as the server shell, the misc spec and the
// client module see it. The server shell advances its item timers on every
// frame after the first; the misc spec hands it the server's item cool-downs
// and reward sprites; the client's formulas read the bag. Every container is
// empty.
#pragma once

#include <array>
#include <cstdint>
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

private:
    std::vector<ItemImage> m_Empty;
};
