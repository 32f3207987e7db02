/*
 * Mirrors the player's buff list into three rows of slots and shows the gathering button of the
 * current area. A buff message serves only as a signal: when it names the local player, the bar is
 * cleared and rebuilt from g_pBuffSpec, not patched. Gathering works in two steps, where an area
 * event selects the visible button and the spell book then decides whether it is enabled. Both
 * parts rely on OnInitDialog having loaded and type-checked the controls, as later code casts them
 * without checking.
 */
#include "DlgPlayerBuff.h"

#include <DataRecords.h>

#include "BuffInfo.h"
#include "BuffSpec.h"
#include "CharSelRecords.h"
#include "ClientInterfaces.h"
#include "DataTemplate.h"
#include "Datalayer.h"
#include "DialogFactory.h"
#include "GameActions.h"
#include "HUDButton.h"
#include "HUDSlot.h"
#include "HUDTimerLabel.h"
#include "InlMsg.h"
#include "ServerObjectMgr.h"
#include "ShellMessages.h"
#include "SlotObject.h"
#include "SpecPointers.h"
#include "SpellSpec.h"
#include "iltclient.h"
#include "iltmessage.h"
#include "utlCommon.h"

namespace {

// The bits a message still holds.
uint32_t BuffBitsLeft(IMessageReader* reader)
{
    // Comparing before subtracting keeps the unsigned result from wrapping when the position is at
    // or past the end; a null reader counts as empty.
    return reader && reader->Size() > reader->Tell() ? reader->Size() - reader->Tell() : 0;
}

constexpr int32_t kBuffEventClick = 107;
constexpr const char* kBuffSlotInUse = "SLOT_IN_USED";
constexpr uint32_t kBuffSlotFlags = 1;

// This table and the next two are indexed by EBuffRow, so their order must follow the enum. The %d
// runs from 0 to kSlotsPerRow - 1.
const char* const kBuffSlotPatterns[DlgPlayerBuff::kRowCount] = {
    "DlgChar_Buff_Buff_%d", "DlgChar_Buff_DeBuff_%d", "DlgChar_Buff_NABuff_%d"};
const char* const kBuffCountdownPatterns[DlgPlayerBuff::kRowCount] = {
    "DlgChar_Buff_LblBuff_%d", "DlgChar_Buff_LblDeBuff_%d", "DlgChar_Buff_LblNABuff_%d"};
const char* const kBuffRowFull[DlgPlayerBuff::kRowCount] = {
    "findAvailableBuffSolt Failed", "findAvailableDeBuffSolt Failed", "findAvailableFixBuffSolt Failed"};
// The position in this list is the button index, shared with kBuffAreaEvents and kGatherSpells;
// reordering one alone would make a button cast another area's spell.
const char* const kBuffGatherNames[DlgPlayerBuff::kGatherButtons] = {
    "DlgChar_Buff_BtnMining", "DlgChar_Buff_BtnJewel", "DlgChar_Buff_BtnHunt", "DlgChar_Buff_BtnMedicine",
    "DlgChar_Buff_BtnSilver"};
// The area events, in button order.
const uint32_t kBuffAreaEvents[DlgPlayerBuff::kGatherButtons] = {INLMSG_AREA_MINING, INLMSG_AREA_JEWEL,
                                                                 INLMSG_AREA_HUNT, INLMSG_AREA_MEDICINE,
                                                                 INLMSG_AREA_SILVER};

uint64_t BuffOwnId()
{
    return g_pServerObjectMgr ? uint64_t(g_pServerObjectMgr->GetPlayerId()) : 0;
}

} // namespace

DlgPlayerBuff::DlgPlayerBuff() : CHUDDialog(nullptr, -1, HUD_RECT())
{
    ClaimWindowGlobal(g_pDlgPlayerBuff, this);
    Datalayer* events = Datalayer::GetInstance();
    events->Register(INLMSG_S2C_PLAYER_LOGIN, NewDatalayerCallback(this, &DlgPlayerBuff::OnPlayerLogin));
    events->Register(INLMSG_S2C_PLAYER_LOGOUT, NewDatalayerCallback(this, &DlgPlayerBuff::OnPlayerLogout));
    events->Register(INLMSG_SPELL_BOOK, NewDatalayerCallback(this, &DlgPlayerBuff::OnSpellBook));
    events->Register(INLMSG_SPELL_BOOKCHANGE, NewDatalayerCallback(this, &DlgPlayerBuff::OnSpellBook));
    events->Register(INLMSG_CHAR_BUFFS, NewDatalayerCallback(this, &DlgPlayerBuff::OnBuffs));
    events->Register(INLMSG_BUFF_UPDATE, NewDatalayerCallback(this, &DlgPlayerBuff::OnBuffs));
    // All five areas share one handler, which works out the button from the event id.
    for (uint32_t area : kBuffAreaEvents)
        events->Register(area, NewDatalayerCallback(this, &DlgPlayerBuff::OnArea));
}

DlgPlayerBuff::~DlgPlayerBuff()
{
    if (g_pDlgPlayerBuff == this)
        g_pDlgPlayerBuff = nullptr;
    if (Datalayer* events = Datalayer::FindInstance()) {
        // Must match the constructor's registrations, since the callbacks hold a pointer to this
        // object.
        for (uint32_t eventId : {uint32_t(INLMSG_S2C_PLAYER_LOGIN), uint32_t(INLMSG_S2C_PLAYER_LOGOUT),
                                 uint32_t(INLMSG_SPELL_BOOK), uint32_t(INLMSG_SPELL_BOOKCHANGE),
                                 uint32_t(INLMSG_CHAR_BUFFS), uint32_t(INLMSG_BUFF_UPDATE)})
            events->Unregister(eventId, this);
        for (uint32_t area : kBuffAreaEvents)
            events->Unregister(area, this);
    }
}

int DlgPlayerBuff::OnInitDialog()
{
    for (int32_t row = 0; row < kRowCount; ++row) {
        if (!LoadControlArray(this, m_pSlots[row], kBuffSlotPatterns[row], 0, kSlotsPerRow - 1) ||
            !LoadControlArray(this, m_pCountdowns[row], kBuffCountdownPatterns[row], 0, kSlotsPerRow - 1))
            return 0;
        // Checking every control's type here is what allows the static_casts in the rest of the
        // class.
        for (int32_t i = 0; i < kSlotsPerRow; ++i)
            if (!dynamic_cast<CHUDSlot*>(m_pSlots[row][i]) || !dynamic_cast<CHUDTimerLabel*>(m_pCountdowns[row][i])) {
                LogLoadControlFailed(row == 0 ? "m_ui.m_pBuffSlots" : row == 1 ? "m_ui.m_pDeBuffSlots"
                                                                                 : "m_ui.m_pNABuffSlots",
                                     "DlgPlayerBuff", __LINE__);
                return 0;
            }
    }
    for (int32_t i = 0; i < kGatherButtons; ++i) {
        m_pGather[i] = dynamic_cast<CHUDButton*>(FindChildByName(kBuffGatherNames[i]));
        if (!m_pGather[i]) {
            LogLoadControlFailed("m_ui.m_pGatherButtons", "DlgPlayerBuff", __LINE__);
            return 0;
        }
    }
    // The handler captures the slot, not a buff, and looks up the object at click time, so it
    // stays right after each rebuild puts other buffs in the slots. An empty slot sends nothing.
    for (int32_t row = 0; row < kRowCount; ++row)
        for (CHUDWindow* slot : m_pSlots[row])
            slot->AddEventHandler(this, kSlotEventRightClick, [slot](CHUDMessage*) {
                const CSlotObject* object = static_cast<CHUDSlot*>(slot)->GetObject();
                if (object && object->GetKind() == kSlotBuff)
                    CShellRequest(INLMSG_CANCEL_BUFF)
                        .U32(static_cast<const CBuffSlotObject*>(object)->m_BuffId)
                        .ToServer(0);
            });
    for (int32_t i = 0; i < kGatherButtons; ++i)
        m_pGather[i]->AddEventHandler(this, kBuffEventClick,
                                      [i](CHUDMessage*) { CastSpell(kGatherSpells[i]); });
    ClearSlots();
    SelectGatherButton(kGatherButtons);
    return 1;
}

DlgPlayerBuff::EBuffRow DlgPlayerBuff::RowOf(const BuffTemplate& buff)
{
    // Tested first, so a debuff that never runs out still goes to the debuff row. A buff with no
    // time limit whose isCanceled is not 1 falls through to the ordinary row.
    if (buff.iBuffType == 1)
        return kRowDebuff;
    if (buff.iPersistTime == -1 && buff.isCanceled == 1)
        return kRowPermanent;
    return kRowBuff;
}

CHUDSlot* DlgPlayerBuff::GetSlot(int32_t row, int32_t index) const
{
    // Both indices are checked, so a caller may pass any value and gets null when it is out of
    // range.
    if (row < 0 || row >= kRowCount || index < 0 || index >= kSlotsPerRow)
        return nullptr;
    return static_cast<CHUDSlot*>(m_pSlots[row][index]);
}

CHUDTimerLabel* DlgPlayerBuff::GetCountdown(int32_t row, int32_t index) const
{
    if (row < 0 || row >= kRowCount || index < 0 || index >= kSlotsPerRow)
        return nullptr;
    return static_cast<CHUDTimerLabel*>(m_pCountdowns[row][index]);
}

CHUDButton* DlgPlayerBuff::GetGatherButtonControl(int32_t index) const
{
    return index >= 0 && index < kGatherButtons ? static_cast<CHUDButton*>(m_pGather[index]) : nullptr;
}

CHUDSlot* DlgPlayerBuff::FindBuffSlot(const CBuffInfo* buff) const
{
    const BuffTemplate* data = buff ? buff->GetBuffTemplate() : nullptr;
    // The first slot pointer stands for the whole set: while it is null, the controls have not
    // been loaded.
    if (!data || !m_pSlots[0][0])
        return nullptr;
    // Only the row RowOf gives is searched, which works because ShowBuff places buffs by the same
    // rule.
    for (CHUDWindow* window : m_pSlots[RowOf(*data)]) {
        auto* slot = static_cast<CHUDSlot*>(window);
        const CSlotObject* object = slot->GetObject();
        if (object && object->GetKind() == kSlotBuff &&
            static_cast<const CBuffSlotObject*>(object)->m_BuffId == buff->nBuffId)
            return slot;
    }
    return nullptr;
}

void DlgPlayerBuff::ClearSlots()
{
    if (!m_pSlots[0][0])
        return;
    for (int32_t i = 0; i < kSlotsPerRow; ++i)
        for (int32_t row = 0; row < kRowCount; ++row) {
            m_pCountdowns[row][i]->Show(false);
            auto* slot = static_cast<CHUDSlot*>(m_pSlots[row][i]);
            slot->SetObject(nullptr);
            slot->SetDragEnable(false);
            slot->Show(false);
            // Undoes the mark ShowBuff sets when it fills a slot.
            slot->GetProperties().SetBool(kBuffSlotInUse, 0);
        }
}

void DlgPlayerBuff::ShowBuff(const CBuffInfo& buff, uint64_t owner)
{
    // The template is used without a null check; Rebuild passes only buffs that have one.
    const BuffTemplate* data = buff.GetBuffTemplate();
    const EBuffRow row = RowOf(*data);
    auto* slot = static_cast<CHUDSlot*>(PickFreeSlot(m_pSlots[row], kSlotsPerRow));
    // A row holds twelve buffs; one more is reported on the console and left out, while the other
    // rows are unaffected.
    if (!slot) {
        if (g_pLTClient)
            g_pLTClient->PrintToConsole("%s", kBuffRowFull[row]);
        return;
    }
    CBuffSlotObject* object = CreateBuffSlotObject(&buff, kBuffSlotFlags);
    if (!object)
        return;
    object->SetObjectId(owner);
    object->SetSize(slot->GetSize());
    slot->SetObject(object);
    slot->SetWindowData(data->iEffectRange < 1 ? 1 : 0);
    slot->GetProperties().SetBool(kBuffSlotInUse, 1);
    slot->Show(true);
    // PickFreeSlot returns a slot, not its position, so the index is searched for again to reach
    // the countdown that belongs to it.
    int32_t index = 0;
    while (index < kSlotsPerRow && m_pSlots[row][index] != slot)
        ++index;
    auto* countdown = static_cast<CHUDTimerLabel*>(m_pCountdowns[row][index]);
    // -1 means no time limit, so there is nothing to count down.
    if (data->iPersistTime == -1) {
        countdown->Show(false);
        return;
    }
    countdown->SetUnitKeys("IDS_SIMP_TIME_DAY", "IDS_SIMP_TIME_HOUR", "IDS_SIMP_TIME_MINUTE", "IDS_SIMP_TIME_SECOND");
    const int32_t remaining = buff.GetRemainingTime();
    // A negative remainder is raised to 0 before the conversion; -5 would otherwise become
    // 4294967291.
    countdown->SetTime(remaining > 0 ? uint32_t(remaining) : 0);
    countdown->Show(true);
}

void DlgPlayerBuff::Rebuild()
{
    // Clearing comes before the list is looked up, so a missing list leaves an empty bar and not
    // stale icons.
    ClearSlots();
    const BuffList* buffs = g_pBuffSpec ? g_pBuffSpec->GetPlayerBuffs() : nullptr;
    if (!buffs || !m_pSlots[0][0])
        return;
    const uint64_t owner = BuffOwnId();
    for (const CBuffInfo& buff : *buffs) {
        const BuffTemplate* data = buff.GetBuffTemplate();
        // Buffs without a template or an icon take no slot.
        if (data && data->nIconPath != 0)
            ShowBuff(buff, owner);
    }
}

void DlgPlayerBuff::SelectGatherButton(int32_t index)
{
    // kGatherButtons itself, 5, is the stored value for "none"; index 7 or -1 is turned into it
    // too.
    m_nGather = index >= 0 && index < kGatherButtons ? index : kGatherButtons;
    for (int32_t i = 0; i < kGatherButtons; ++i) {
        if (!m_pGather[i])
            continue;
        m_pGather[i]->Show(i == m_nGather);
        // The chosen button keeps its enabled state here; RefreshGatherButton has to follow to set
        // it.
        if (i != m_nGather)
            m_pGather[i]->Enable(false);
    }
}

void DlgPlayerBuff::RefreshGatherButton()
{
    // Also keeps the "none" value from being used as an index into m_pGather.
    if (m_nGather >= kGatherButtons || !m_pGather[m_nGather])
        return;
    CHUDWindow* button = m_pGather[m_nGather];
    // Disabled first, so that a missing template, a missing spell book or an unlearned spell all
    // leave it disabled.
    button->Enable(false);
    const SpellTemplate* spell = g_pDataTemplate ? g_pDataTemplate->GetSpellTemplate(kGatherSpells[m_nGather]) : nullptr;
    if (spell && g_pSpellSpec && g_pSpellSpec->FindSpellByNode(uint32_t(spell->iNodeId)))
        button->Enable(true);
}

void DlgPlayerBuff::RequestClearBuffs()
{
    CShellRequest(INLMSG_CLEAR_BUFF).ToServer(0);
}

uint32_t DlgPlayerBuff::OnPlayerLogin(uint32_t, IMessageReader*)
{
    ClearSlots();
    RequestClearBuffs();
    return 1;
}

uint32_t DlgPlayerBuff::OnPlayerLogout(uint32_t, IMessageReader*)
{
    SelectGatherButton(kGatherButtons);
    RequestClearBuffs();
    return 1;
}

uint32_t DlgPlayerBuff::OnSpellBook(uint32_t, IMessageReader*)
{
    // A change to the spell book can enable or disable the button while the player stays in the
    // same area.
    RefreshGatherButton();
    return 1;
}

uint32_t DlgPlayerBuff::OnBuffs(uint32_t, IMessageReader* reader)
{
    // The id takes 64 bits; a null or shorter message is ignored.
    if (BuffBitsLeft(reader) < 64)
        return 1;
    const uint64_t objectId = reader->ReadBits64(64);
    // Without the manager BuffOwnId returns 0, so the pointer test keeps a message with id 0 from
    // passing as the player's own.
    if (g_pServerObjectMgr && objectId == BuffOwnId())
        Rebuild();
    return 1;
}

uint32_t DlgPlayerBuff::OnArea(uint32_t eventId, IMessageReader* reader)
{
    // INLMSG_AREA_HUNT, for example, stops the search at 2. An event not in the table would end at
    // kGatherButtons, which selects no button.
    int32_t button = 0;
    while (button < kGatherButtons && kBuffAreaEvents[button] != eventId)
        ++button;
    // A message with fewer than 32 bits left counts as flag 0, which hides every gathering button.
    const uint32_t flag = BuffBitsLeft(reader) >= 32 ? reader->ReadBits(32) : 0;
    SelectGatherButton(flag ? button : kGatherButtons);
    RefreshGatherButton();
    return 1;
}
