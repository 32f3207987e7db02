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

// The mall goods record (1340 bytes) as its tooltip reads it: the item
// template and the goods' lifetime in seconds (0 for none). Reads are
// bounded by the record's size.
struct MallGoodsHintView {
    static constexpr size_t kSize = GoodsView::kSize;
    static constexpr size_t kTemplateOffset = 40;
    static constexpr size_t kLifeTimeOffset = 52;

    const uint8_t* record;
    uint32_t TemplateId() const { return uint32_t(RecordInt(record, kTemplateOffset)); }
    uint32_t LifeTime() const { return uint32_t(RecordInt(record, kLifeTimeOffset)); }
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
