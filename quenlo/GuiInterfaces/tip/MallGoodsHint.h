// CMallGoodsHint: the tooltip of mall goods. Goods on sale belong to nobody
// yet, so the tooltip is the item template's, in its order, with the goods'
// own lifetime in place of the template's.
//
// The tip creators build it (AppendItemRecordHintC, TipWindows.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "ItemHint.h"
#include "SlotRecords.h"

// The mall goods record (MallGoods) as its tooltip reads it: the item
// template and the goods' lifetime in seconds (0 for none).
struct MallGoodsHintView {
    static constexpr size_t kSize = GoodsView::kSize;

    const uint8_t* record;
    uint32_t TemplateId() const { return uint32_t(RecordInt(record, offsetof(MallGoods, nTemplateId))); }
    uint32_t LifeTime() const { return uint32_t(RecordInt(record, offsetof(MallGoods, nLifeTime))); }
};

class CMallGoodsHint : public CItemHint {
public:
    CMallGoodsHint() = default;
    ~CMallGoodsHint() override = default;

    // The goods record (not owned); set before the build.
    void SetGoods(const uint8_t* record) { m_pGoods = record; }

    // The goods' lifetime; without one, the template's.
    std::string ExistTimeLine() override;

protected:
    const uint8_t* m_pGoods = nullptr;
};
