/*
 * Shows recently gained items in a short row of slots and fades them out. Gain messages pass
 * through AddGain, which keeps only the listed item kinds and appends them to m_Gains, oldest
 * first. OnUpdate then redraws the slots from the front of that list, ages and fades the entries
 * on show, and erases the faded ones so that waiting entries move up. The window shows itself with
 * a new gain and hides once the list is empty; a login or a map change empties it at once.
 */
#include "DlgShowGainItem.h"

#include <algorithm>
#include <string>

#include <DataRecords.h>

#include "CharSelRecords.h"
#include "DataTemplate.h"
#include "Datalayer.h"
#include "DialogFactory.h"
#include "HUDSlot.h"
#include "InlMsg.h"
#include "KyvFormat.h"
#include "KyvTime.h"
#include "SlotObject.h"
#include "iltmessage.h"

namespace {

constexpr const char* kGainSource = "GuiInterfaces\\DlgShowGainItem";

// The item kinds (nItemType) whose gain is shown.
constexpr uint32_t kGainKinds[] = {9, 10, 11, 20, 23, 29, 30, 34, 45, 46, 55, 56, 58, 60, 61, 62};

const uint32_t kGainEvents[] = {INLMSG_GAIN_ITEM, INLMSG_S2C_PLAYER_LOGIN, INLMSG_NOTIFY_GOTO_MAP};

const ItemTemplate* GainTemplate(uint32_t templateId)
{
    // Id 0 and a data table that isn't there both give null, which callers treat as an unknown
    // item.
    return g_pDataTemplate && templateId ? g_pDataTemplate->GetItemTemplate(templateId) : nullptr;
}

} // namespace

DlgShowGainItem::DlgShowGainItem() : CHUDDialog(nullptr, -1, HUD_RECT())
{
    ClaimWindowGlobal(g_pDlgShowGainItem, this);
    Datalayer* events = Datalayer::GetInstance();
    for (uint32_t eventId : kGainEvents)
        events->Register(eventId, NewDatalayerCallback(this, &DlgShowGainItem::OnEvent));
}

DlgShowGainItem::~DlgShowGainItem()
{
    if (g_pDlgShowGainItem == this)
        g_pDlgShowGainItem = nullptr;
    // FindInstance may give null, so the window can also be destroyed when there is no Datalayer
    // to unregister from.
    if (Datalayer* events = Datalayer::FindInstance())
        for (uint32_t eventId : kGainEvents)
            events->Unregister(eventId, this);
}

int DlgShowGainItem::OnInitDialog()
{
    // Display order 0 to 4, right to left in the layout's names.
    const struct {
        const char* name;
        const char* member;
        int line;
    } slots[SLOT_COUNT] = {{"DlgGetItem_Slot4", "m_pItemSlot[SLOT_1]", __LINE__},
                           {"DlgGetItem_Slot3", "m_pItemSlot[SLOT_2]", __LINE__},
                           {"DlgGetItem_Slot2", "m_pItemSlot[SLOT_3]", __LINE__},
                           {"DlgGetItem_Slot1", "m_pItemSlot[SLOT_4]", __LINE__},
                           {"DlgGetItem_Slot", "m_pItemSlot[SLOT_5]", __LINE__}};
    for (int32_t i = 0; i < SLOT_COUNT; ++i) {
        auto* slot = dynamic_cast<CHUDSlot*>(FindChildByName(slots[i].name));
        if (!slot) {
            LogLoadControlFailed(slots[i].member, kGainSource, slots[i].line);
            return 0;
        }
        // The slots only display gains, so dragging out of them is turned off.
        slot->SetTipsRefresh(false);
        slot->SetDragEnable(false);
        m_pItemSlot[size_t(i)] = slot;
    }
    // Starts hidden; AddGain shows the window when there is something to see.
    Show(false);
    return 1;
}

CHUDSlot* DlgShowGainItem::GetSlot(int32_t index) const
{
    return index >= 0 && index < SLOT_COUNT ? m_pItemSlot[size_t(index)] : nullptr;
}

void DlgShowGainItem::AddGain(uint32_t templateId, uint32_t count)
{
    const ItemTemplate* item = GainTemplate(templateId);
    // Unknown items and unlisted kinds are dropped here, so they neither take a place in the list
    // nor open the window.
    if (!item || std::find(std::begin(kGainKinds), std::end(kGainKinds), item->nItemType) == std::end(kGainKinds))
        return;
    // A full list loses its oldest entry, even one on show, to make room for the new one. Repeated
    // gains of one item are not merged; each gets its own entry.
    if (m_Gains.size() >= kMaxGains)
        m_Gains.erase(m_Gains.begin());
    Gain gain;
    gain.nTemplateId = templateId;
    gain.fAdded = GetTimeSeconds();
    gain.nCount = count;
    m_Gains.push_back(gain);
    Show(true);
}

void DlgShowGainItem::Clear()
{
    m_Gains.clear();
    Show(false);
}

void DlgShowGainItem::FillSlot(CHUDSlot* slot, const Gain& gain)
{
    const ItemTemplate* item = GainTemplate(gain.nTemplateId);
    if (!item) {
        slot->SetObject(nullptr);
        slot->Enable(true);
        return;
    }
    // The state is read before SetObject and added back afterwards, so it carries over to the new
    // object.
    const int32_t kept = slot->GetObjectState();
    CItemSlotObject* object = CreateItemTemplateSlotObject(item);
    slot->SetObject(object);
    slot->Enable(true);
    slot->AddObjectState(kept);
    // Clamped before narrowing, because a plain cast to uint8_t would wrap: 300 would become 44.
    const uint8_t alpha = uint8_t(std::clamp(gain.nAlpha, 0, 255));
    slot->SetAlpha(alpha);
    if (!object)
        return;
    object->SetAlpha(alpha);
    std::u16string count;
    // A count of 0 or 1 leaves the text empty; 5 shows as "5".
    if (gain.nCount > 1)
        FormatW(count, u"%u", gain.nCount);
    object->SetCountText(count);
}

void DlgShowGainItem::OnUpdate()
{
    CHUDDialog::OnUpdate();
    if (!m_pItemSlot[0])
        return;
    // All slots are emptied and hidden first, so those past the last entry show nothing: three
    // gains leave slots 3 and 4 hidden.
    if (!m_Gains.empty())
        for (CHUDSlot* slot : m_pItemSlot) {
            slot->SetObject(nullptr);
            slot->Show(false);
        }
    const float now = GetTimeSeconds();
    // Only entries that have a slot are faded and erased. With seven gains and five slots, two
    // wait; when the first goes, the sixth takes the last slot on the next update.
    const size_t shown = std::min(m_Gains.size(), size_t(SLOT_COUNT));
    for (size_t i = 0; i < shown; ++i) {
        Gain& gain = m_Gains[i];
        m_pItemSlot[i]->Show(true);
        FillSlot(m_pItemSlot[i], gain);
        // Age counts from arrival, not from first display, so an entry that waited longer than
        // kShowSeconds starts to fade as soon as it gets a slot.
        if (now - gain.fAdded < kShowSeconds)
            continue;
        // Zero means the fade has not begun; this update only records its start and leaves the
        // alpha alone.
        if (gain.fFadeStart == 0.0f) {
            gain.fFadeStart = now;
            continue;
        }
        // Computed from the start of the fade instead of stepped down per update, so the speed
        // doesn't depend on the frame rate: it reaches 0 after 255 / kFadePerSecond seconds. The
        // cast drops fractions, so 0.6 already counts as 0 and the entry is erased below.
        const float alpha = 255.0f - (now - gain.fFadeStart) * kFadePerSecond;
        gain.nAlpha = int32_t(std::clamp(alpha, 0.0f, 255.0f));
    }
    // Faded entries go; those behind move up.
    m_Gains.erase(std::remove_if(m_Gains.begin(), m_Gains.begin() + std::ptrdiff_t(shown),
                                 [](const Gain& gain) { return gain.nAlpha <= 0; }),
                  m_Gains.begin() + std::ptrdiff_t(shown));
    if (m_Gains.empty() && IsVisible())
        Show(false);
}

uint32_t DlgShowGainItem::OnEvent(uint32_t eventId, IMessageReader* reader)
{
    switch (eventId) {
    case INLMSG_GAIN_ITEM: {
        // The id precedes the count in the message. Without a reader the id is 0, and AddGain
        // ignores it.
        const uint32_t templateId = reader ? reader->ReadBits(32) : 0;
        const uint32_t count = reader ? reader->ReadBits(32) : 0;
        AddGain(templateId, count);
        return 1;
    }
    case INLMSG_S2C_PLAYER_LOGIN:
    case INLMSG_NOTIFY_GOTO_MAP:
        Clear();
        return 1;
    default:
        return 0;
    }
}
