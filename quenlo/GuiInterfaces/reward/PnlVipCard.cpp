/*
 * Shows the main player's VIP card from the character data and the card's template. Events lead to
 * Refresh, which compares the card id and both times with the values it saw last and redraws only
 * on a difference. It copies the card's items into m_ItemIds and m_ItemStacks, computes the days
 * left and hands them to ShowDays, which fills the slots from those arrays. Logout goes to Reset,
 * which clears arrays, seen values and display together.
 */
#include "PnlVipCard.h"

#include <cstring>
#include <ctime>

#include "CharData.h"
#include "DataTemplate.h"
#include "Datalayer.h"
#include "HUDLabel.h"
#include "HUDRes.h"
#include "HUDSlot.h"
#include "HUDStringTable.h"
#include "InlMsg.h"
#include "KyvFormat.h"
#include "KyvText.h"
#include "ServerObjectMgr.h"
#include "SlotObject.h"
#include "kyvwin.h"

namespace {

constexpr int32_t kVipColourLong = 1282;
constexpr int32_t kVipColourShort = 1283;
// The last count shown in the short colour: 3 days left uses it, 4 days the long one.
constexpr uint32_t kVipShortDays = 3;
constexpr uint32_t kVipEventCard = 801;
// The changes of the card's start and of the server's time of it.
constexpr uint32_t kVipEventCardA = CHAR_DATA::UpdateEventOf(offsetof(CHAR_DATA, nVipCardStart));
constexpr uint32_t kVipEventCardB = CHAR_DATA::UpdateEventOf(offsetof(CHAR_DATA, nVipCardNow));

// The constructor and the destructor both walk this list, so an event added here is registered and
// removed alike. The last two numbers come from field offsets and follow the fields when CHAR_DATA
// changes.
const uint32_t kVipEvents[] = {INLMSG_S2C_PLAYER_LOGOUT, INLMSG_CHAR_DATA, kVipEventCard, kVipEventCardA,
                               kVipEventCardB};

const CHAR_DATA* VipPlayerData()
{
    return g_pServerObjectMgr ? g_pServerObjectMgr->GetPlayerCharData() : nullptr;
}

// Turns the template's numbered fields into arrays; both targets need room for kSlotCount entries.
void VipCardItems(const CardTemplate& card, uint32_t* ids, uint32_t* stacks)
{
    const uint32_t pairs[PnlVipCard::kSlotCount][2] = {
        {card.nItemId1, card.nItemStack1},   {card.nItemId2, card.nItemStack2},   {card.nItemId3, card.nItemStack3},
        {card.nItemId4, card.nItemStack4},   {card.nItemId5, card.nItemStack5},   {card.nItemId6, card.nItemStack6},
        {card.nItemId7, card.nItemStack7},   {card.nItemId8, card.nItemStack8},   {card.nItemId9, card.nItemStack9},
        {card.nItemId10, card.nItemStack10}, {card.nItemId11, card.nItemStack11}, {card.nItemId12, card.nItemStack12},
    };
    for (int32_t i = 0; i < PnlVipCard::kSlotCount; ++i) {
        ids[i] = pairs[i][0];
        stacks[i] = pairs[i][1];
    }
}

void VipLabel(CHUDLabel* label, const std::u16string& text, int32_t colourStyle)
{
    if (!label)
        return;
    label->SetCaption(text);
    // Style 0 means the label keeps the style it has.
    if (colourStyle && GetHUDRes())
        if (const HUDColorStyle* style = GetHUDRes()->GetColorStyle(colourStyle))
            label->SetColorStyle(style);
}

} // namespace

// Counts whole days from the local midnight of the start day, and that day itself counts as used.
// A 30-day card started at 15:00 and checked two days later at 10:00 is 208800 seconds past that
// midnight: 2 days used, 30 - 2 - 1 = 27 left. On the start day it shows 29.
uint32_t ComputeVipCardDaysLeft(uint32_t validDays, uint32_t start, uint32_t now)
{
    std::tm local{};
    int64_t midnight = int64_t(start);
    // If the local time cannot be computed, the start time itself stands in for midnight.
    if (win_localtime64(int64_t(start), &local))
        midnight -= int64_t(local.tm_hour) * 3600 + int64_t(local.tm_min) * 60 + local.tm_sec;
    const int64_t used = (int64_t(int32_t(now)) - midnight) / 86400;
    const int64_t left = int64_t(validDays) - used - 1;
    // An expired card has none left, not a wrapped-around count.
    return left > 0 ? uint32_t(left) : 0;
}

// Reads the character data directly, not the values a panel saw last, so it needs no PnlVipCard.
uint32_t GetVipCardDaysLeft()
{
    const CHAR_DATA* data = VipPlayerData();
    if (!data || !g_pDataTemplate)
        return 0;
    const CardTemplate* card = g_pDataTemplate->GetCardTemplate(data->nVipCardId);
    if (!card)
        return 0;
    return ComputeVipCardDaysLeft(card->nAvalidDays, data->nVipCardStart, data->nVipCardNow);
}

PnlVipCard::PnlVipCard(CHUDContainer* parent) : CHUDPanel(parent)
{
    Datalayer* events = Datalayer::GetInstance();
    for (uint32_t eventId : kVipEvents)
        events->Register(eventId, NewDatalayerCallback(this, &PnlVipCard::OnGameEvent));
}

PnlVipCard::~PnlVipCard()
{
    if (Datalayer* events = Datalayer::FindInstance())
        for (uint32_t eventId : kVipEvents)
            events->Unregister(eventId, this);
}

int PnlVipCard::OnInitPanel()
{
    m_pLblType = dynamic_cast<CHUDLabel*>(GetChildByName("DlgGuide_VipCard_LblType"));
    m_pLblTimer = dynamic_cast<CHUDLabel*>(GetChildByName("DlgGuide_VipCard_LblTimer"));
    if (!m_pLblType || !m_pLblTimer)
        return 0;
    for (int32_t i = 0; i < kSlotCount; ++i) {
        std::string name;
        // The layout names count from Slot0 to Slot11.
        FormatA(name, "DlgGuide_VipCard_Slot%d", i);
        m_pSlots[i] = dynamic_cast<CHUDSlot*>(GetChildByName(name.c_str()));
        if (!m_pSlots[i])
            return 0;
    }
    return 1;
}

// Needs the timer label and the slots bound, and the item arrays already set for the card.
void PnlVipCard::ShowDays(uint32_t daysLeft)
{
    // Every slot is emptied first, so an expired card shows no items and an item without a
    // template leaves its slot empty and disabled.
    for (CHUDSlot* slot : m_pSlots) {
        slot->SetObject(nullptr);
        slot->Enable(false);
    }
    if (daysLeft == 0) {
        VipLabel(m_pLblTimer, GetHUDString("IDS_NULL"), kVipColourShort);
        return;
    }
    std::u16string days;
    FormatW(days, u"%d", int32_t(daysLeft));
    days += GetHUDString("IDS_TIME_DAY");
    VipLabel(m_pLblTimer, days, daysLeft > kVipShortDays ? kVipColourLong : kVipColourShort);
    for (int32_t i = 0; i < kSlotCount; ++i) {
        const ItemTemplate* item = g_pDataTemplate ? g_pDataTemplate->GetItemTemplate(m_ItemIds[i]) : nullptr;
        if (!item)
            continue;
        CSlotObject* object = CreateItemTemplateSlotObject(item);
        if (!object)
            continue;
        std::u16string count;
        // A single item gets an empty count text; numbers start at 2.
        if (m_ItemStacks[i] > 1)
            FormatW(count, u"%d", int32_t(m_ItemStacks[i]));
        object->SetCountText(count);
        m_pSlots[i]->SetObject(object);
        m_pSlots[i]->Enable(true);
    }
}

void PnlVipCard::Refresh()
{
    const CHAR_DATA* data = VipPlayerData();
    if (!data || !m_pLblType)
        return;
    const uint32_t cardId = data->nVipCardId;
    const uint32_t now = data->nVipCardNow;
    const uint32_t start = data->nVipCardStart;
    // The character data event may come for other changes, so an unchanged card stops here. The
    // seen values start at 0, so a player without card data, all three words 0, also stops here.
    if (cardId == m_nSeenCard && now == m_nSeenNow && start == m_nSeenStart)
        return;
    ++m_nRefreshes;
    const CardTemplate* card = g_pDataTemplate ? g_pDataTemplate->GetCardTemplate(cardId) : nullptr;
    // The items depend on the card alone; a change of time only keeps the arrays. An unknown card
    // zeroes them, so no item of the previous card remains.
    if (cardId != m_nSeenCard) {
        if (card) {
            VipCardItems(*card, m_ItemIds, m_ItemStacks);
        } else {
            std::memset(m_ItemIds, 0, sizeof(m_ItemIds));
            std::memset(m_ItemStacks, 0, sizeof(m_ItemStacks));
        }
    }
    m_nSeenCard = cardId;
    m_nSeenNow = now;
    m_nSeenStart = start;
    const uint32_t daysLeft = card ? ComputeVipCardDaysLeft(card->nAvalidDays, start, now) : 0;
    // An unknown card and an expired one get the same caption.
    if (!card || daysLeft == 0) {
        VipLabel(m_pLblType, GetHUDString("IDS_DLG_GUIDE_VIPCARD_TYPE_0"), 0);
    } else {
        std::u16string name;
        MultiByteToWide(std::string(card->szCardName, strnlen(card->szCardName, sizeof(card->szCardName))).c_str(),
                        name, true);
        VipLabel(m_pLblType, name, 0);
    }
    ShowDays(daysLeft);
}

// Zeroing the seen values makes the next Refresh draw even if the same card comes back after a new
// login. This happens before the label check, so it also holds while no control is bound.
void PnlVipCard::Reset()
{
    std::memset(m_ItemIds, 0, sizeof(m_ItemIds));
    std::memset(m_ItemStacks, 0, sizeof(m_ItemStacks));
    m_nSeenCard = m_nSeenNow = m_nSeenStart = 0;
    if (!m_pLblType)
        return;
    ShowDays(0);
    VipLabel(m_pLblType, GetHUDString("IDS_DLG_GUIDE_VIPCARD_TYPE_0"), 0);
}

uint32_t PnlVipCard::OnGameEvent(uint32_t eventId, IMessageReader*)
{
    switch (eventId) {
    case INLMSG_S2C_PLAYER_LOGOUT:
        Reset();
        return 1;
    case INLMSG_CHAR_DATA:
    case kVipEventCard:
    case kVipEventCardA:
    case kVipEventCardB:
        Refresh();
        return 1;
    default:
        return 0;
    }
}
