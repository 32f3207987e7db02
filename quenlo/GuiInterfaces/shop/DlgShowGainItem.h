// The gained-items display: the last items of certain kinds the player
// gained, as icons with their counts in a row of five slots; each stays two
// seconds and then fades out, and the window hides when the last has faded.
// One instance, made by the world screen.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "HUDDialog.h"

class CHUDSlot;
class IMessageReader;

class DlgShowGainItem;
inline DlgShowGainItem* g_pDlgShowGainItem = nullptr;

class DlgShowGainItem : public CHUDDialog {
public:
    enum { SLOT_1 = 0, SLOT_2, SLOT_3, SLOT_4, SLOT_5, SLOT_COUNT };
    static constexpr size_t kMaxGains = 6;
    static constexpr float kShowSeconds = 2.0f;
    static constexpr float kFadePerSecond = 60.0f;

    struct Gain {
        uint32_t nTemplateId = 0;
        float fAdded = 0.0f;
        float fFadeStart = 0.0f;
        int32_t nAlpha = 255;
        uint32_t nCount = 0;
    };

    DlgShowGainItem();
    ~DlgShowGainItem() override;

    void OnUpdate() override;
    int OnInitDialog() override;

    // Ignored unless the item's kind is one the display shows.
    void AddGain(uint32_t templateId, uint32_t count);
    void Clear();
    const std::vector<Gain>& GetGains() const { return m_Gains; }
    CHUDSlot* GetSlot(int32_t index) const;

private:
    void FillSlot(CHUDSlot* slot, const Gain& gain);
    uint32_t OnEvent(uint32_t eventId, IMessageReader* reader);

    std::array<CHUDSlot*, SLOT_COUNT> m_pItemSlot = {};
    std::vector<Gain> m_Gains;
};
