/*
 * Overrides the lifetime line of the item tooltip; a missing record and a zero lifetime both lead
 * to the base class line.
 */
#include "MallGoodsHint.h"

#include "DataTemplate.h"
#include "SpecPointers.h"

std::string CMallGoodsHint::ExistTimeLine()
{
    const uint32_t lifeTime = m_pGoods ? MallGoodsHintView{m_pGoods}.LifeTime() : 0;
    if (lifeTime == 0)
        return CItemHint::ExistTimeLine();
    return MakeWideLine(FormatKey("IDS_HINT_ITEM_EXIST_TIME", DurationText(int64_t(lifeTime)).c_str()), kHintGold);
}
