/*
 * Watches equipment arriving in the bag and offers pieces that beat what is worn. Datalayer events
 * enter through OnEvent, which adds, moves or drops candidates and sets the matching marks in the
 * inventory window. m_Candidates, ordered oldest to newest, is the state that counts; Rebuild
 * derives the icons from it and stores each item's key in its slot, so that a click can be traced
 * back to its candidate. Dismissed candidates stay listed, which keeps the same item from being
 * offered again.
 */
#include "DlgEquipCompare.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include <DataRecords.h>

#include "CharData.h"
#include "DataTemplate.h"
#include "Datalayer.h"
#include "DialogFactory.h"
#include "DlgPackage.h"
#include "HUDSlot.h"
#include "InlMsg.h"
#include "ItemDAO.h"
#include "ItemHelpers.h"
#include "KyvNumbers.h"
#include "PackEquipSwapNotice.h"
#include "ServerObjectMgr.h"
#include "SlotObject.h"
#include "SpecPointers.h"
#include "iltmessage.h"
#include "utlCommon.h"

namespace {

constexpr int32_t kCompareLeftDown = 7;
constexpr int32_t kCompareRightClick = 1017;
constexpr uint32_t kCompareBag = 2;
constexpr uint32_t kCompareEquipType = 1;
// Equipment positions run 0 to 19; a slot type outside them has none.
constexpr int32_t kCompareLastPosition = 19;
const char kCompareSprite[] = "hud\\Sprite\\ICONSpr\\NewbieRewardIconSpr.spr";
const char kCompareKeyProperty[] = "IUD";

// Registration and removal both walk this table, so an id added here also needs a case in OnEvent.
const uint32_t kCompareEvents[] = {INLMSG_PACK_NEW_EQUIP, INLMSG_PACK_EQUIP_POS_CHANGE_SWAP, INLMSG_PACK_ITM_REMOVE,
                                   INLMSG_PACK_EQUIP_POS_CHANGE_TIDY, INLMSG_S2C_PLAYER_LOGOUT};

// The zeroed buffer and the bounded length give a valid string even if the text read fills the
// buffer without a terminator.
std::string CompareReadKey(IMessageReader* reader)
{
    char key[PackEquipSwapNotice::kKeyBytes] = {};
    reader->ReadString(key, sizeof(key));
    return std::string(key, strnlen(key, sizeof(key)));
}

// Sizes and positions count in bits. The position is compared first so that the subtraction cannot
// go below zero.
bool CompareHasBits(IMessageReader* reader, uint32_t bits)
{
    return reader->Tell() <= reader->Size() && reader->Size() - reader->Tell() >= bits;
}

void CompareMark(int32_t bagSlot, bool on)
{
    if (g_pDlgPackage)
        g_pDlgPackage->ShowGainEquipMark(bagSlot, on);
}

// Null also means that the item has left the bag, so callers must test for it.
const ITEM_INSTANCE* CompareBagItem(const std::string& key)
{
    return g_pItemDAO && !key.empty() ? g_pItemDAO->FindItemByGuid(kCompareBag, key.c_str()) : nullptr;
}

// The unsigned combat score of an item.
uint32_t CompareScore(const ITEM_INSTANCE* item)
{
    // No item scores 0, so any positive score beats an empty position.
    const float value = item ? GetEquipFightValue(item) : 0.0f;
    return SaturateCast<uint32_t>(value);
}

} // namespace

DlgEquipCompare::DlgEquipCompare() : CHUDDialog(nullptr, -1, HUD_RECT())
{
    ClaimWindowGlobal(g_pDlgEquipCompare, this);
    Datalayer* events = Datalayer::GetInstance();
    // Events can arrive from here on, before OnInitDialog has filled m_pSlots; that is why the
    // slot loops test for null.
    for (uint32_t eventId : kCompareEvents)
        events->Register(eventId, NewDatalayerCallback(this, &DlgEquipCompare::OnEvent));
}

DlgEquipCompare::~DlgEquipCompare()
{
    // Another instance may have claimed the global since, and its pointer must stay.
    if (g_pDlgEquipCompare == this)
        g_pDlgEquipCompare = nullptr;
    if (Datalayer* events = Datalayer::FindInstance())
        for (uint32_t eventId : kCompareEvents)
            events->Unregister(eventId, this);
}

int DlgEquipCompare::OnInitDialog()
{
    CHUDWindow* controls[kSlots] = {};
    if (!LoadControlArray(this, controls, "DlgEquipCompare_Slot%d", 0, kSlots - 1))
        return 0;
    for (int i = 0; i < kSlots; ++i) {
        m_pSlots[i] = dynamic_cast<CHUDSlot*>(controls[i]);
        if (!m_pSlots[i])
            return 0;
        m_pSlots[i]->SetSprite(kCompareSprite);
        m_pSlots[i]->Show(false);
        // The icon is not dragged out, but it must take clicks: a slot's
        // active flag would silence both buttons, so only the window's drag
        // flag goes off.
        m_pSlots[i]->EnableDrag(false);
        // The index is captured by value, so each handler keeps its own slot number after the loop
        // ends.
        m_pSlots[i]->AddEventHandler(this, kCompareLeftDown, [this, i](CHUDMessage*) { OnSlotClick(i); });
        m_pSlots[i]->AddEventHandler(this, kCompareRightClick, [this, i](CHUDMessage*) { OnSlotClick(i); });
    }
    return 1;
}

// Returns 1 for each event it knows, even when the message is too short to use, and 0 for other
// ids.
uint32_t DlgEquipCompare::OnEvent(uint32_t eventId, IMessageReader* reader)
{
    switch (eventId) {
    case INLMSG_PACK_NEW_EQUIP: {
        if (!reader || !CompareHasBits(reader, 32))
            return 1;
        const uint32_t bagSlot = reader->ReadBits(32);
        const std::string key = CompareReadKey(reader);
        // Find also matches dismissed candidates, so an item the player has waved away is not
        // considered twice.
        if (m_bEnabled && !key.empty() && !Find(key))
            Consider(bagSlot, key.c_str());
        return 1;
    }
    case INLMSG_PACK_EQUIP_POS_CHANGE_SWAP:
        OnSwap(reader);
        return 1;
    case INLMSG_PACK_ITM_REMOVE: {
        if (!reader || !CompareHasBits(reader, 64))
            return 1;
        const uint32_t container = reader->ReadBits(32);
        const uint32_t position = reader->ReadBits(32);
        const std::string key = CompareReadKey(reader);
        if (container == kCompareBag && Find(key)) {
            Remove(key);
            CompareMark(int32_t(position), false);
        }
        return 1;
    }
    case INLMSG_PACK_EQUIP_POS_CHANGE_TIDY: {
        if (!reader || !CompareHasBits(reader, 32))
            return 1;
        uint32_t count = reader->ReadBits(32);
        // Tidying moves items around, so the old marks mean nothing: all go off, and those of
        // undismissed candidates come back at their new positions.
        if (g_pDlgPackage)
            g_pDlgPackage->ShowAllGainEquipMarks(false);
        // Each entry takes at least a terminating byte and a position word.
        count = std::min<uint32_t>(count, (reader->Size() - reader->Tell()) / (8 + 32));
        // With 200 bits left the count is cut to 200 / 40 = 5. Longer keys use up the data sooner,
        // hence the test before each position.
        for (uint32_t i = 0; i < count; ++i) {
            const std::string key = CompareReadKey(reader);
            if (!CompareHasBits(reader, 32))
                break;
            const uint32_t position = reader->ReadBits(32);
            const Candidate* entry = Find(key);
            if (entry && !entry->byDismissed)
                CompareMark(int32_t(position), true);
        }
        return 1;
    }
    case INLMSG_S2C_PLAYER_LOGOUT:
        // Dismissed entries go as well, so the next login starts with an empty list.
        m_Candidates.clear();
        for (CHUDSlot* slot : m_pSlots)
            if (slot) {
                slot->SetObject(nullptr);
                slot->Show(false);
            }
        Show(false);
        return 1;
    default: return 0;
    }
}

// Runs an arriving item through its checks, cheapest lookups first, and lists it only if it passes
// them all.
void DlgEquipCompare::Consider(uint32_t bagSlot, const char* key)
{
    if (!g_pItemDAO || !g_pDataTemplate)
        return;
    const ITEM_INSTANCE* item = g_pItemDAO->GetItem(kCompareBag, bagSlot);
    // The reported slot may by now hold a different item, so the key decides, and a mismatch leads
    // to a search of the whole bag.
    if (!item || std::strncmp(item->szGuid, key, sizeof(item->szGuid)) != 0)
        item = g_pItemDAO->FindItemByGuid(kCompareBag, key);
    if (!item)
        return;
    const ItemTemplate* data = g_pDataTemplate->GetItemTemplate(item->nTemplateId);
    if (!data || data->nItemType != kCompareEquipType || data->iEquipSlot == 14 || data->iEquipSlot == 18 ||
        data->iEquipSlot == 19)
        return;
    const CHAR_DATA* character = g_pServerObjectMgr ? g_pServerObjectMgr->GetPlayerCharData() : nullptr;
    if (!character)
        return;
    const uint32_t race = character->nRace;
    // A requirement of 1 admits any race; otherwise bit n admits race n. A mask of 12 (4 + 8)
    // admits races 2 and 3.
    if (data->iReqRace != 1 && !(uint32_t(data->iReqRace) & (1u << (race % 32))))
        return;

    const uint32_t score = CompareScore(item);
    // The weakest worn piece sets the mark to beat: with 300 and 500 worn in two positions, a
    // score of 400 qualifies. If there is no position to compare, the starting maximum remains and
    // nothing can exceed it.
    uint32_t worn = UINT32_MAX;
    if (data->iEquipSlot >= 0 && data->iEquipSlot <= kCompareLastPosition) {
        const int32_t positions = GetEquipSlotCount(data->iEquipSlot);
        for (int32_t n = 0; n < positions; ++n)
            worn = std::min(worn, CompareScore(GetEquippedItem(data->iEquipSlot, n)));
    }
    if (!(score > worn))
        return;

    m_Candidates.push_back({key, 0});
    const auto pending = std::count_if(m_Candidates.begin(), m_Candidates.end(),
                                       [](const Candidate& c) { return !c.byDismissed; });
    // Candidates are added one at a time, so at most six are undismissed here, and retiring the
    // oldest restores the limit of five.
    if (pending > kSlots)
        for (Candidate& oldest : m_Candidates)
            if (!oldest.byDismissed) {
                oldest.byDismissed = 1;
                if (const ITEM_INSTANCE* left = CompareBagItem(oldest.strKey))
                    CompareMark(left->bySlot, false);
                break;
            }
    // The item's own slot is used, not bagSlot, because the search by key may have found it
    // elsewhere.
    CompareMark(item->bySlot, true);
    Rebuild();
}

void DlgEquipCompare::OnSwap(IMessageReader* reader)
{
    PackEquipSwapNotice notice;
    if (!notice.Read(reader))
        return;
    // With nothing held at the target, extra is 1 and the notice passes whatever was moved;
    // otherwise one of the two items must be of type 1.
    const uint32_t extra = notice.bTargetHeldItem ? notice.nTargetItemType : 1;
    if (notice.nItemType != 1 && extra != 1)
        return;
    // The mark belongs to the item, not the slot, so it is taken off here and set again below
    // where a candidate now lies.
    CompareMark(int32_t(notice.nBagSlot), false);
    const std::string key(notice.szKey, strnlen(notice.szKey, sizeof(notice.szKey)));
    if (notice.nTargetContainer == kCompareBag) {
        if (Find(key))
            CompareMark(int32_t(notice.nTargetSlot), true);
        // A swap within the bag may have brought another candidate into the source slot, so the
        // bag is asked what lies there now.
        const ITEM_INSTANCE* now = g_pItemDAO ? g_pItemDAO->GetItem(kCompareBag, notice.nBagSlot) : nullptr;
        if (now && Find(std::string(now->szGuid, strnlen(now->szGuid, sizeof(now->szGuid)))))
            CompareMark(int32_t(notice.nBagSlot), true);
        return;
    }
    // The item has left the bag, so it can no longer be offered.
    Remove(key);
    Rebuild();
}

void DlgEquipCompare::Rebuild()
{
    for (CHUDSlot* slot : m_pSlots)
        if (slot) {
            slot->SetObject(nullptr);
            slot->Show(false);
            slot->GetProperties().SetString(kCompareKeyProperty, "");
        }
    int used = 0;
    bool any = false;
    // Walks backwards so the newest comes first: from A, B (dismissed) and C, slot 0 shows C and
    // slot 1 shows A.
    for (auto it = m_Candidates.rbegin(); it != m_Candidates.rend() && used < kSlots; ++it) {
        if (it->byDismissed)
            continue;
        any = true;
        CHUDSlot* slot = m_pSlots[used++];
        if (!slot)
            continue;
        if (const ITEM_INSTANCE* item = CompareBagItem(it->strKey))
            slot->SetObject(CreateItemSlotObject(item, 1));
        slot->Show(true);
        slot->ShowSprite(true);
        slot->GetProperties().SetString(kCompareKeyProperty, it->strKey);
    }
    if (any)
        Show(true);
}

std::string DlgEquipCompare::GetSlotKey(int index) const
{
    std::string key;
    if (CHUDSlot* slot = GetSlot(index))
        slot->GetProperties().GetString(kCompareKeyProperty, key);
    return key;
}

void DlgEquipCompare::OnSlotClick(int index)
{
    if (g_pDlgPackage)
        g_pDlgPackage->Show(true);
    // An empty or unknown key finds nothing, and the click then only opens the inventory. The bag
    // mark is not touched here; only the icon goes.
    Candidate* entry = Find(GetSlotKey(index));
    if (entry && !entry->byDismissed)
        entry->byDismissed = 1;
    Rebuild();
}

// The pointer is good only until m_Candidates next changes, as adding or erasing can move the
// entries.
DlgEquipCompare::Candidate* DlgEquipCompare::Find(const std::string& key)
{
    if (key.empty())
        return nullptr;
    for (Candidate& c : m_Candidates)
        if (c.strKey == key)
            return &c;
    return nullptr;
}

// Does not redraw; an absent key changes nothing.
void DlgEquipCompare::Remove(const std::string& key)
{
    m_Candidates.erase(std::remove_if(m_Candidates.begin(), m_Candidates.end(),
                                      [&key](const Candidate& c) { return c.strKey == key; }),
                       m_Candidates.end());
}
