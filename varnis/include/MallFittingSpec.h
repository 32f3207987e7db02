// The mall's fitting room: a GUI model of the local player (GUI model slot
// 3) that shows mall items (equipment, a talisman's attachment, a mount)
// without touching the real character.
#pragma once

#include "DataObject.h"

#include <cstdint>
#include <span>

struct CHAR_DATA;
struct ItemTemplate;
class CGameObjectBase;

class CMallFittingSpec : public CDataObject {
public:
    // The kinds of fitting, by the item type they show.
    enum : int32_t { kFitNone = 0, kFitEquipment = 1, kFitTalisman = 11, kFitMount = 29 };
    static constexpr int32_t kModelSlot = 3;
    static constexpr int32_t kModelViewMode = 4;

    CMallFittingSpec();

    // INLMSG_REMOVE_MALL_FIT_FX has its own answer; every other event 1.
    int OnRequest(uint32_t eventId, IMessageReader* reader) override;
    // Forgets the model (which stays in its slot for the next fitting).
    void Reset() override;
    void Clear() override;

    // 0 on failure, 1 when shown, 2 when shown and the model's state was
    // switched.
    virtual int TryOn(uint32_t templateId);
    // 0 without a fitting model or player data; else the model's answer to
    // the player's current appearance.
    virtual int ResetFitting();

    uint64_t GetModelId() const { return m_nModelId; }
    int32_t GetLastFitting() const { return m_nLastFitting; }

private:
    static std::span<const SpecRoute> Routes();

    int OnRemoveFitFx(IMessageReader* reader);
    bool CreateFittingModel();
    int FitEquipment(uint32_t templateId, const ItemTemplate& item, CGameObjectBase* model, CHAR_DATA& copy);
    int FitTalisman(uint32_t templateId, const ItemTemplate& item, CGameObjectBase* model);
    int FitMount(const ItemTemplate& item, CGameObjectBase* model);

    int32_t m_nLastFitting = kFitEquipment;
    uint64_t m_nModelId = 0;
};
