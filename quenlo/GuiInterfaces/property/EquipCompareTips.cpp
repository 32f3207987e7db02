/*
 * Builds a row of tips, places it beside the pointer and draws it. MakeEquipCompareTip gets the
 * row from the object bank and Build fills it through AddTips, which holds a reference to each tip
 * and grows the row's size. Place needs that final size, and DrawAt needs the offsets Place works
 * out, so the calls must come in that order.
 */
#include "EquipCompareTips.h"

#include <cstring>
#include <string>

#include "DAOPartner.h"
#include "GuiServices.h"
#include "HUDSystem.h"
#include "ItemHelpers.h"
#include "ObjectBankMgr.h"
#include "SlotObject.h"
#include "SpecPointers.h"
#include "TrumpSpec.h"

namespace {

// The tip builders' flag that marks the tip of an item the player wears.
constexpr int32_t kCompareWornMark = 1;

} // namespace

CEquipCompareTips::~CEquipCompareTips()
{
    for (int32_t i = 0; i < m_nCount; ++i)
        m_pTips[i]->Release();
}

void CEquipCompareTips::Release()
{
    // Nothing may touch the object after DestroyTips has taken it back.
    if (DropRef() < 1)
        CObjectBankMgr::GetInstance()->DestroyTips(this);
}

void CEquipCompareTips::AddTips(IHUDTips* tips)
{
    if (!tips || m_nCount >= kMaxTips)
        return;
    tips->AddRef();
    m_pTips[m_nCount++] = tips;
    const HUD_SIZE size = tips->GetSize();
    // Widths add up while the height is the greatest one: tips of 200 by 300 and 180 by 350 make a
    // row of 380 by 350.
    m_Size.width += size.width;
    if (size.height > m_Size.height)
        m_Size.height = size.height;
    m_bHasContent = true;
}

// Expects a fresh row: count and size are not reset here, so a second call would append. Finding
// nothing worn still counts as built.
int32_t CEquipCompareTips::Build(CSlotObject* object, int32_t equipSlot)
{
    m_bValid = 0;
    IHUDTips* own = object ? object->CreateTips() : nullptr;
    if (!own)
        return 0;
    // The makers hand out tips no one holds yet; the row takes the one
    // reference each.
    AddTips(own);
    const int32_t positions = GetEquipSlotCount(equipSlot);
    for (int32_t j = 0; j < positions; ++j) {
        const ItemImage* worn = GetEquippedItem(equipSlot, j);
        if (!worn || worn->nTemplateId == 0)
            continue;
        // strnlen bounds the read in case the fixed array is full and has no terminating zero.
        const std::string key(worn->szGuid, strnlen(worn->szGuid, sizeof(worn->szGuid)));
        IHUDTips* tips = nullptr;
        if (const TrumpDetail* talisman = g_pTrumpSpec ? g_pTrumpSpec->GetTrumpInfo(key.c_str()) : nullptr)
            tips = CreateSlotItemTip(worn, talisman, kCompareWornMark);
        else if (const PartnerRecord* partner = g_pDaoFellow ? g_pDaoFellow->GetPartnerByItemGuid(key.c_str()) : nullptr)
            tips = CreateFellowItemTip(worn, partner, kCompareWornMark);
        else
            tips = CreateItemTip(worn, kCompareWornMark, 0);
        if (!tips)
            continue;
        AddTips(tips);
    }
    m_bValid = 1;
    return 1;
}

// With a 1024 by 768 screen and 40 pixel icons, a 400 by 300 row at pointer 900, 600 would end at
// y 940, so it goes above, to y 300; it would end at x 1300, so it goes left, to x 500.
HUD_POSITION CEquipCompareTips::Place(const HUD_POSITION& pointer)
{
    const HUD_SIZE icon = GetDefaultIconSize();
    const HUD_SIZE screen = GetHUDSystem()->GetScreenSize();
    const int64_t width = m_Size.width;
    const int64_t height = m_Size.height;
    // 64-bit sums: large tips must not wrap the comparisons.
    auto overflowsX = [&](int64_t x) { return x + width > screen.width; };
    auto overflowsY = [&](int64_t y) { return y + height > screen.height; };
    bool above = false;
    bool rightToLeft = false;
    int64_t x = pointer.x;
    int64_t y = int64_t(pointer.y) + icon.height;
    if (overflowsY(y)) {
        above = true;
        y = int64_t(pointer.y) - height;
    } else {
        x = int64_t(pointer.x) + icon.width;
    }
    if (overflowsX(x)) {
        x = int64_t(pointer.x) - width;
        rightToLeft = true;
    }
    // Neither side fits, so the row is centred; one 1200 wide on a 1024 screen starts at -88.
    if (overflowsX(x) || x < 0)
        x = (int64_t(screen.width) - width) / 2;
    if (overflowsY(y) || y < 0)
        y = (int64_t(screen.height) - height) / 2;

    // The item's own tip (the first) stands nearest the pointer: from the
    // row's left edge rightwards, or from its right edge leftwards.
    int32_t edge = rightToLeft ? m_Size.width : 0;
    // Going leftwards with widths 200 and 180, the first tip stands at 180 and the second at 0.
    // Above the pointer, shorter tips are moved down so that the bottoms line up.
    for (int32_t i = 0; i < m_nCount; ++i) {
        const HUD_SIZE size = m_pTips[i]->GetSize();
        const int32_t top = above ? m_Size.height - size.height : 0;
        if (rightToLeft) {
            edge -= size.width;
            m_Offsets[i] = HUD_POSITION(edge, top);
        } else {
            m_Offsets[i] = HUD_POSITION(edge, top);
            edge += size.width;
        }
    }
    m_Position = HUD_POSITION(int32_t(x), int32_t(y));
    return m_Position;
}

int CEquipCompareTips::DrawAt(const HUD_POSITION& position)
{
    for (int32_t i = 0; i < m_nCount; ++i)
        m_pTips[i]->DrawAt(HUD_POSITION(position.x + m_Offsets[i].x, position.y + m_Offsets[i].y));
    return 1;
}

IHUDTips* MakeEquipCompareTip(CSlotObject* object, int32_t equipSlot)
{
    CEquipCompareTips* tips = CObjectBankMgr::GetInstance()->CreateCompareTips();
    if (!tips)
        return nullptr;
    if (!tips->Build(object, equipSlot)) {
        CObjectBankMgr::GetInstance()->DestroyTips(tips);
        return nullptr;
    }
    return tips;
}
