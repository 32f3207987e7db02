/*
 * Shows the player's shortcuts in four rows of slots plus two pose slots, and turns keys, clicks
 * and drags into item uses, casts, actions and shortcut requests. g_pShortcutSpec holds the
 * contents: notices reach OnGameEvent, which looks the slot objects up again from that table. A
 * position names a slot on the screen, while a shortcut index also tells the two poses' first rows
 * apart; PositionOfIndex and IndexOfPosition translate. The grey-out is decided in Render from the
 * buff states, and the experience bar waits for two level limits from the server.
 */
#include "DlgShortcutBar.h"

#include <cstdio>
#include <cstring>

#include <DataRecords.h>

#include "BuffSpec.h"
#include "CharData.h"
#include "ClientHUDBinding.h"
#include "DataTemplate.h"
#include "Datalayer.h"
#include "DialogFactory.h"
#include "DlgAction.h"
#include "DlgPackage.h"
#include "DlgProperty.h"
#include "DlgSpell.h"
#include "DlgSystemPrompt.h"
#include "DlgTrumpShortcutBar.h"
#include "DlgTypeSpell.h"
#include "GameActions.h"
#include "HUDCheckBox.h"
#include "HUDProgressBar.h"
#include "HUDRes.h"
#include "HUDScreen.h"
#include "HUDSlot.h"
#include "HUDSprite.h"
#include "HUDStringTable.h"
#include "HUDSystem.h"
#include "HUDWindowManager.h"
#include "InlMsg.h"
#include "ItemDAO.h"
#include "KyvFormat.h"
#include "KyvText.h"
#include "LoginProfiles.h"
#include "PanelShortcutFunc.h"
#include "PanelShortcutRow.h"
#include "PnlPropNoble.h"
#include "PlayerStatus.h"
#include "ServerObjectMgr.h"
#include "ShortcutSpec.h"
#include "SkillSlotFunctions.h"
#include "SlotObject.h"
#include "SpecPointers.h"
#include "SpellSpec.h"
#include "SystemMessage.h"
#include "UserProfile.h"
#include "iltmessage.h"
#include "kyvwin.h"

namespace {

// Greying sets two bits together, 0x20 and 0x01. kBarGreyHalf is the 0x20 alone, the part
// UngreySlots takes back from a spell that is not learned.
constexpr int32_t kBarGreyBits = 0x21;
constexpr int32_t kBarGreyHalf = 0x20;
// RefillItems sets this on an item shortcut whose template the bag lacks; OnSlotRightClick also
// compares a spell's state with it.
constexpr int32_t kBarNotInBag = 0x10;
// Spell nodes in pose order: entry 0 serves pose 1, entry 1 serves pose 2.
constexpr int32_t kBarPoseNodes[DlgShortcutBar::kPoseSlots] = {100, 200};
constexpr int32_t kBarKeyFontStyle = 10011;
constexpr uint32_t kBarKeyFormatBit = 2;
// Shortcut entry kinds of the server's table.
constexpr uint8_t kBarEntrySpell = 0;
constexpr uint8_t kBarEntryItem = 1;
constexpr uint8_t kBarEntryAction = 2;
// Neither refill method fills a slot for this kind; RefreshItemCooldowns accepts it beside
// kBarEntryItem.
constexpr uint8_t kBarEntryItemCooldown = 3;
// The buff states that block every shortcut, and the one that blocks the
// node spells.
constexpr uint32_t kBarBlockAllStates[] = {10, 109, 110, 111, 202, 114};
constexpr uint32_t kBarBlockSpellState = 112;
// The kinds CanDropOn accepts. A kind needs an entry here to be a valid target and a case in
// OnDragEnd for the drop to have an effect.
constexpr uint32_t kBarDragEndSlotKinds[] = {2, 5, 6, 7, 28, 29, 30, 31, 43, 44, 45, 46, 47, 48};
// The experience bar's styles.
constexpr int32_t kBarExpStoreFullStyle = 1017;
constexpr int32_t kBarExpNormalStyle = 100013;
constexpr const char* kBarLevelUpSprite = "hud\\Sprite\\GuideSpr\\renwushuxing.spr";
// Character data words (byte offset / 4).
// The system message of a right-click on a spell that is not learned, and
// of an item that ends auto battle.
constexpr uint32_t kBarMessageNoSpell = 763;
constexpr uint32_t kBarMessageItemStopsAutoFight = 17501;
constexpr int32_t kBarCheckChanged = 109;
// The virtual keys of Shift, Alt and F4.
constexpr int kBarKeyShift = 0x10;
constexpr int kBarKeyAlt = 0x12;
// The function keys' codes are consecutive, so F1 plus 3 is F4.
constexpr uint32_t kBarKeyF4 = VK_F1 + 3;
constexpr int32_t kBarSlotLeftDown = 7;

// The buff spec's change notices: the player's buff states may differ at the
// next frame, so the grey-out looks at them again.
const uint32_t kBarBuffEvents[] = {INLMSG_CHAR_BUFFS, INLMSG_BUFF_UPDATE};

// The constructor and destructor both walk this table. An event added here also needs a case in
// OnGameEvent, which answers 0 to events it does not know.
const uint32_t kBarBarEvents[] = {
    INLMSG_S2C_PLAYER_LOGIN,
    INLMSG_S2C_PLAYER_LOGOUT,
    INLMSG_S2C_SPELL_CHANGEPOSE,
    INLMSG_SPELL_SHORTCUTS,
    INLMSG_SPELL_SETSHORTCUTCONFIRM,
    INLMSG_SPELL_BOOK,
    INLMSG_SPELL_BOOKCHANGE,
    INLMSG_S2C_COOL_SPELL,
    INLMSG_ITEM_INSTANCE_UPDATE,
    INLMSG_ITEM_CONTAINER_UPDATE,
    INLMSG_S2C_ITEMCOOLING_UPDATE,
    INLMSG_NTFY_EXP_RECOUP_OPEN_STATE,
    INLMSG_NTFY_SVR_MAX_LEVEL,
    INLMSG_NTFY_AUTO_UPGRADE_MAX_LEVEL,
    INLMSG_CHAR_DATA,
    CHAR_DATA::UpdateEventOf(offsetof(CHAR_DATA, nLevel)),
    CHAR_DATA::UpdateEventOf(offsetof(CHAR_DATA, nExperience)),
    CHAR_DATA::UpdateEventOf(offsetof(CHAR_DATA, dwWord166)),
};

// The order fixes the positions: row r starts at position r * kSlotsPerRow, and with it the keys
// that reach the row. ApplyExpansion relies on entries 2 and 3 being the two rows that can be
// hidden.
const char* const kBarRowLayouts[DlgShortcutBar::kRowCount] = {"DlgShortcutBar_Left_Bottom", "DlgShortcutBar_Right_Bottom",
                                                            "DlgShortcutBar_Left_Top", "DlgShortcutBar_Right_Top"};

bool BarSlotKindAccepted(int32_t kind)
{
    for (uint32_t accepted : kBarDragEndSlotKinds)
        if (int32_t(accepted) == kind)
            return true;
    return false;
}

// Null counts as no skill, so a true answer is enough for the casts to CSkillSlotObject that
// follow it.
bool BarIsSkill(const CSlotObject* object)
{
    return object && object->GetKind() == kSlotSkill;
}

bool BarIsItem(const CSlotObject* object)
{
    return object && object->GetKind() == kSlotItem;
}

// A spell object of the skill book is learned while it shows a learnt
// skill; the book's template objects stand for spells not learned yet.
bool BarIsLearned(const CSlotObject* object)
{
    return static_cast<const CSkillSlotObject*>(object)->m_SubKind == 1;
}

void BarStopShine(CSlotObject* object)
{
    if (object && object->GetEffectSprite())
        object->GetEffectSprite()->Show(false);
}

// The total experience at which a level begins, held in the row of the level before: for level 30
// it reads row 29. A level of 0 or less, absent template data or a missing row give 0. The level
// is 64-bit so that callers can add to an unsigned level without wrapping.
uint32_t BarExpTo(uint32_t race, int64_t level)
{
    if (level <= 0 || !g_pDataTemplate)
        return 0;
    const RaceLevelTemplate* row = g_pDataTemplate->GetRaceLevelTemplate(race, int32_t(level - 1));
    return row ? uint32_t(row->iNextLevelExp) : 0;
}

// Uses the first bag item of the template through the inventory window;
// auto battle stops when the item interrupts it.
void BarUseBagItemOfTemplate(uint32_t templateId, uint32_t bindFilter)
{
    // The callers pass filter 1 for a bound shortcut and 2 for an unbound one. When nothing
    // matches, the player is told; there is no second search with the other filter.
    const ITEM_INSTANCE* item = g_pItemDAO ? g_pItemDAO->FindItemByTemplate(2, templateId, bindFilter) : nullptr;
    if (!item) {
        CSystemMessage::GetInstance()->ShowStringTableText("IDS_SHORTCUTBAR_PACKITEM_NOTFOUND");
        return;
    }
    if (!g_pDlgPackage || !g_pDlgPackage->UseItemEntry(item))
        return;
    // Checked after the use was accepted, so a refused item does not end auto battle.
    if (g_pDlgProperty && g_pDlgProperty->IsAutoFighting() && g_pDlgProperty->IsItemInterruptingAutoFight(templateId)) {
        g_pDlgProperty->SetAutoFight(false);
        CSystemMessage::GetInstance()->ShowById(kBarMessageItemStopsAutoFight);
    }
}

// A bar slot carries its place both ways the windows read a slot's place:
// the item windows by window data (the kind) and tag (the index), the
// others by slot kind and slot index.
void PlaceBarSlot(CHUDSlot* slot, int32_t index)
{
    slot->SetWindowData(uint32_t(DlgShortcutBar::kSlotKind));
    slot->SetTag(index);
    slot->SetSlotKind(DlgShortcutBar::kSlotKind);
    slot->SetSlotIndex(index);
}

// The kind and index of a slot the bar's objects are dropped on, whichever
// way its window placed it.
int32_t KindOf(const CHUDSlot* slot)
{
    return slot->GetSlotKind() != 0 ? slot->GetSlotKind() : int32_t(slot->GetWindowData());
}

// Tests the same field as KindOf, so that kind and index come from the same pair: slot kind with
// slot index, or window data with tag.
int32_t IndexOf(const CHUDSlot* slot)
{
    return slot->GetSlotKind() != 0 ? slot->GetSlotIndex() : slot->GetTag();
}

} // namespace

DlgShortcutBar::DlgShortcutBar() : CHUDDialog(nullptr, -1, HUD_RECT())
{
    ClaimWindowGlobal(g_pDlgShortcutBar, this);
    // OnCreate copies these labels into the slot captions, so they are built first.
    BuildKeyLabels();
    Datalayer* events = Datalayer::GetInstance();
    for (uint32_t eventId : kBarBarEvents)
        events->Register(eventId, NewDatalayerCallback(this, &DlgShortcutBar::OnGameEvent));
    for (uint32_t eventId : kBarBuffEvents)
        events->Register(eventId, NewDatalayerCallback(this, &DlgShortcutBar::OnBuffNotice));
}

DlgShortcutBar::~DlgShortcutBar()
{
    if (g_pDlgShortcutBar == this)
        g_pDlgShortcutBar = nullptr;
    if (Datalayer* events = Datalayer::FindInstance())
        for (uint32_t eventId : kBarBarEvents)
            events->Unregister(eventId, this);
    if (Datalayer* events = Datalayer::FindInstance())
        for (uint32_t eventId : kBarBuffEvents)
            events->Unregister(eventId, this);
}

void DlgShortcutBar::BuildKeyLabels()
{
    for (int32_t p = 0; p < kSlotCount; ++p) {
        // Positions 0 to 23 are the plain keys and 24 to 47 the same keys with Shift. Position 9
        // shows 0, as (9 + 1) % 10 is 0; position 12 shows F1 (12 - 11); position 36 has key 12
        // again and shows Shift above F1. OnShortcutKey has to keep the same mapping.
        const int32_t key = p % 24;
        const bool shift = p >= 24;
        char* out = m_KeyLabels[p];
        // The plain keys fit in 3 characters, the Shift forms in 15.
        const size_t limit = shift ? 16 : 4;
        if (key < 10)
            std::snprintf(out, limit, shift ? "Shift\n%d" : "%d", (key + 1) % 10);
        else if (key == 10)
            std::snprintf(out, limit, "%s", shift ? "Shift\n-" : "-");
        else if (key == 11)
            std::snprintf(out, limit, "%s", shift ? "Shift\n=" : "=");
        else
            std::snprintf(out, limit, shift ? "Shift\nF%d" : "F%d", key - 11);
    }
}

const char* DlgShortcutBar::GetKeyLabel(int32_t position) const
{
    return position >= 0 && position < kSlotCount ? m_KeyLabels[position] : "";
}

int DlgShortcutBar::OnCreate()
{
    if (!CHUDDialog::OnCreate())
        return 0;
    // Screens narrower than 1024 take the _8X6 layouts; without a HUD system the normal ones are
    // used.
    const bool narrow = GetHUDSystem() && GetHUDSystem()->GetScreenSize().width < 1024;
    const char* suffix = narrow ? "_8X6.xml" : ".xml";
    const std::string middle = std::string("DlgShortcutBar_Middle") + suffix;
    m_pFuncPanel = LoadPanelUi<PanelShortcutFunc>(middle.c_str(), this);
    if (!m_pFuncPanel)
        return 0;
    for (int32_t r = 0; r < kRowCount; ++r) {
        const std::string layout = std::string(kBarRowLayouts[r]) + suffix;
        m_pRows[r] = LoadPanelUi<PanelShortcutRow>(layout.c_str(), this);
        if (!m_pRows[r])
            return 0;
    }
    for (int32_t r = 0; r < kRowCount; ++r)
        for (int32_t j = 0; j < kSlotsPerRow; ++j) {
            const int32_t p = r * kSlotsPerRow + j;
            CHUDSlot* slot = m_pRows[r]->GetSlot(j);
            if (!slot)
                return 0;
            m_pSlots[p] = slot;
            std::u16string caption;
            MultiByteToWide(m_KeyLabels[p], caption, false);
            slot->SetCaption(caption, kBarKeyFontStyle, 0xFFFFFFFF);
            slot->AddCaptionFormat(kBarKeyFormatBit);
            // Placed by plain position for now. CollectSlots places the slots again by shortcut
            // index at each refill; in pose 1 the two are equal.
            PlaceBarSlot(slot, p);
        }
    UpdateShiftCaptions();
    CHUDScreen* screen = GetWindowManager()->FindScreen(kScreenWorld);
    m_pTypeSpell = screen ? LoadUi<DlgTypeSpell>("DlgTypeSpell.xml", screen) : nullptr;
    if (!m_pTypeSpell)
        return 0;
    const char* poseNames[kPoseSlots] = {"DlgTypeSpell_Slot", "DlgTypeSpell_Slot1"};
    for (int32_t i = 0; i < kPoseSlots; ++i) {
        m_pPoseSlots[i] = dynamic_cast<CHUDSlot*>(m_pTypeSpell->FindChildByName(poseNames[i]));
        if (!m_pPoseSlots[i])
            return 0;
        CHUDSlot* slot = m_pPoseSlots[i];
        // The pose slots cannot be dragged until FillPoseSlots finds their spell.
        slot->EnableDrag(false);
        slot->SetWindowData(uint32_t(kSlotKind));
        slot->SetSlotKind(kSlotKind);
        // The slot pointer is captured by value and its object is read at the click, so a refill
        // needs no new handlers.
        auto cast = [slot](CHUDMessage*) {
            if (BarIsSkill(slot->GetObject()))
                CastSpell(static_cast<CSkillSlotObject*>(slot->GetObject())->m_SkillId);
        };
        slot->AddEventHandler(this, kBarSlotLeftDown, cast);
        slot->AddEventHandler(this, kSlotEventRightClick, cast);
    }
    BringChildToFront(m_pFuncPanel);
    return 1;
}

int DlgShortcutBar::OnInitDialog()
{
    m_pPbrExp = dynamic_cast<CHUDProgressBar*>(FindChildByName("DlgShortcutBar_PbrExp"));
    m_pChkLeft = dynamic_cast<CHUDCheckBox*>(FindChildByName("DlgShortcutBar_ChkLeft"));
    m_pChkRight = dynamic_cast<CHUDCheckBox*>(FindChildByName("DlgShortcutBar_ChkRight"));
    if (!m_pPbrExp || !m_pChkLeft || !m_pChkRight)
        return 0;
    m_pPbrExp->m_CursorDraggable = 0;
    m_pChkLeft->AddEventHandler(this, kBarCheckChanged, [this](CHUDMessage*) { OnExpandChanged(); });
    m_pChkRight->AddEventHandler(this, kBarCheckChanged, [this](CHUDMessage*) { OnExpandChanged(); });
    // The rows follow the boxes' layout state until the login reads the saved settings.
    // ApplyExpansion tests each row for null, so it does not depend on the rows being loaded
    // already.
    ApplyExpansion();
    return 1;
}

// Greying runs before the base class draws, so a changed block shows in the same frame.
int DlgShortcutBar::Render(CHUDRenderMessage* message)
{
    // The rule gives what it gave last frame unless the buff states or the
    // grey flags changed since: a buff notice, a refill, or a state mask
    // that differs (the spec also clears its states without a notice).
    if (m_bGreyOutDue || g_pBuffSpec != m_pGreyOutSpec ||
        (g_pBuffSpec && g_pBuffSpec->GetStateMask() != m_nGreyOutMask))
        UpdateGreyOut();
    return CHUDDialog::Render(message);
}

CHUDSlot* DlgShortcutBar::GetSlot(int32_t position) const
{
    return position >= 0 && position < kSlotCount ? m_pSlots[position] : nullptr;
}

CHUDSlot* DlgShortcutBar::GetPoseSlot(int32_t pose) const
{
    // Poses count from 1, as m_nPose does, while the array counts from 0.
    return pose >= 1 && pose <= kPoseSlots ? m_pPoseSlots[pose - 1] : nullptr;
}

PanelShortcutRow* DlgShortcutBar::GetRow(int32_t row) const
{
    return row >= 0 && row < kRowCount ? m_pRows[row] : nullptr;
}

// Indexes 12 to 47 are shared by both poses and equal their position. The first row has its own
// indexes per pose: 0 to 11 in pose 1, 48 to 59 in pose 2. In pose 2 first is 2 * 48 - 48 = 48, so
// index 50 gives position 2, while index 5 belongs to the pose not shown and gives -1.
int32_t DlgShortcutBar::PositionOfIndex(int32_t index) const
{
    if (index >= 12 && index < 48)
        return index;
    const int32_t first = m_nPose * 48 - 48;
    if (index >= first && index < first + 12)
        return index % 48;
    return -1;
}

// The way back from PositionOfIndex: in pose 2, position 3 gives 48 + 3 = 51. From position 12 on,
// the index is the position itself.
int32_t DlgShortcutBar::IndexOfPosition(int32_t position) const
{
    return position >= 0 && position < 12 ? (m_nPose - 1) * 48 + position : position;
}

// Null for an index of the pose not shown, since GetSlot refuses -1. The refill loops count on
// this to pass over the other pose's entries.
CHUDSlot* DlgShortcutBar::GetSlotByShortcutIndex(int32_t index) const
{
    return GetSlot(PositionOfIndex(index));
}

// This locks more than dragging: OnShortcutKey and CanDropOn also refuse a slot that cannot be
// dragged.
void DlgShortcutBar::SetSlotsDraggable(bool draggable)
{
    for (CHUDSlot* slot : m_pSlots)
        if (slot)
            slot->EnableDrag(draggable);
}

// Maps a key to the position whose label BuildKeyLabels gave it, and uses that slot. True means
// the key was taken, which holds for an empty slot too; false leaves it to the caller.
bool DlgShortcutBar::OnShortcutKey(uint32_t virtualKey)
{
    const bool alt = (GetAsyncKeyState(kBarKeyAlt) & 0x8000) != 0;
    // Alt+F4 is the system's close shortcut and must not fire the slot of F4.
    if (alt && virtualKey == kBarKeyF4)
        return false;
    int32_t position = -1;
    if (virtualKey >= '1' && virtualKey <= '9')
        position = int32_t(virtualKey - '1');
    else if (virtualKey == '0')
        position = 9;
    else if (virtualKey == VK_OEM_MINUS)
        position = 10;
    else if (virtualKey == VK_OEM_PLUS)
        position = 11;
    else if (virtualKey >= VK_F1 && virtualKey <= VK_F12)
        position = 12 + int32_t(virtualKey - VK_F1);
    if (position < 0)
        return false;
    // Shift moves to the same key in the second pair of rows: Shift+F1 is 12 + 24 = 36.
    if (GetAsyncKeyState(kBarKeyShift) & 0x8000)
        position += 24;
    CHUDSlot* slot = GetSlot(position);
    if (!slot || !slot->CanDrag())
        return false;
    UseSlotObject(slot->GetObject());
    return true;
}

// Covers the four rows but not the pose slots, whose shine marks the current pose.
void DlgShortcutBar::StopShines()
{
    for (CHUDSlot* slot : m_pSlots)
        if (slot)
            BarStopShine(slot->GetObject());
}

// The common end of the keys, the right click and a drop on a slot of kind 5. Earlier shines stop
// first, even when the slot is empty, so a spell's mark does not outlast the next use.
void DlgShortcutBar::UseSlotObject(CSlotObject* object)
{
    StopShines();
    if (!object)
        return;
    if (BarIsItem(object)) {
        // RefillItems set the bind mark from the shortcut's bound bit, so the search asks for the
        // same kind of item that the slot shows.
        BarUseBagItemOfTemplate(uint32_t(object->GetID()),
                             static_cast<CItemSlotObject*>(object)->IsBindMarkShown() ? 1 : 2);
        return;
    }
    if (BarIsSkill(object)) {
        const uint32_t spell = static_cast<CSkillSlotObject*>(object)->m_SkillId;
        if (IsActionBlocked(103, true))
            return;
        // While auto battle runs, the spell is handed to the property window's auto-fight handling
        // instead of being cast from here.
        if (g_pDlgProperty && g_pDlgProperty->IsAutoFighting()) {
            g_pDlgProperty->CastDuringAutoFight(spell);
            return;
        }
        if (!CastSpell(spell))
            return;
        // The shine needs a cast that succeeded and a template with isSetDefault set; other spells
        // leave no mark on the bar.
        const SpellTemplate* data = g_pDataTemplate ? g_pDataTemplate->GetSpellTemplate(spell) : nullptr;
        if (data && data->isSetDefault && object->GetEffectSprite())
            object->GetEffectSprite()->Show(true);
        return;
    }
    // The sub-kind is tested before m_pRecord is cast to an ActionTemplate; records of other
    // sub-kinds do nothing here.
    if (object->GetKind() == kSlotRecord && static_cast<CRecordSlotObject*>(object)->m_SubKind == 0 && g_pDlgAction)
        g_pDlgAction->ExecuteAction(static_cast<const ActionTemplate*>(static_cast<CRecordSlotObject*>(object)->m_pRecord));
}

void DlgShortcutBar::CollectSlots()
{
    for (int32_t r = 0; r < kRowCount; ++r)
        for (int32_t j = 0; j < kSlotsPerRow; ++j) {
            const int32_t p = r * kSlotsPerRow + j;
            m_pSlots[p] = m_pRows[r] ? m_pRows[r]->GetSlot(j) : nullptr;
            // The first row's indexes depend on the pose and OnDragEnd sends the slot's index to
            // the server, so the slots must be numbered again after each pose change.
            if (m_pSlots[p])
                PlaceBarSlot(m_pSlots[p], IndexOfPosition(p));
        }
}

void DlgShortcutBar::ClearSlots()
{
    for (CHUDSlot* slot : m_pSlots) {
        if (!slot)
            continue;
        // Done while the slot still holds its object, before the next line empties it.
        slot->RemoveObjectState(kSlotStateDragging);
        slot->SetObject(nullptr);
    }
    const CHAR_DATA* own = g_pServerObjectMgr ? g_pServerObjectMgr->GetPlayerCharData() : nullptr;
    // Race 0 stands in the hint key while there is no character data.
    const int32_t race = own ? int32_t(own->nRace) : 0;
    // The key fits on the stack: the bar is refilled at every server update.
    char key[64];
    // Race 3 in pose 2 looks up IDS_POSE_LEARN_HINT_3_2. The key uses m_nPose, so both pose slots
    // get the hint of the current pose.
    FormatToBufferA(key, sizeof(key), "IDS_POSE_LEARN_HINT_%d_%d", race, m_nPose);
    for (CHUDSlot* slot : m_pPoseSlots) {
        if (!slot)
            continue;
        slot->SetObject(nullptr);
        // The pose slots begin each refill disabled with the learn hint; FillPoseSlots enables
        // those whose spell it finds.
        slot->Enable(false);
        slot->EnableDrag(false);
        slot->SetDefaultTips(GetHUDString(key), true);
    }
}

// The order matters. UngreySlots works on the objects that ClearSlots then removes, and
// CollectSlots sets the m_pSlots entries through which the fills find their slots. The captions
// come last, as they depend on which slots hold something. UngreySlots also makes the grey-out
// due, so new objects are greyed at the next frame if a block still holds.
void DlgShortcutBar::Refill()
{
    UngreySlots();
    ClearSlots();
    CollectSlots();
    RefillSpellsAndActions();
    RefillItems();
    StopShines();
    UpdateShiftCaptions();
}

void DlgShortcutBar::UpdateShiftCaptions()
{
    // The Shift rows show their key only while the slot holds something.
    for (int32_t p = 24; p < kSlotCount; ++p) {
        CHUDSlot* slot = m_pSlots[p];
        if (!slot)
            continue;
        std::u16string caption;
        if (slot->GetObject())
            MultiByteToWide(m_KeyLabels[p], caption, false);
        slot->SetCaption(caption, kBarKeyFontStyle, 0xFFFFFFFF);
    }
}

// Also runs alone when the spell book changes. It does not clear the slots first: an entry whose
// object is not found leaves its slot as it was. Item entries are left to RefillItems.
void DlgShortcutBar::RefillSpellsAndActions()
{
    if (g_pShortcutSpec) {
        for (const auto& [index, entry] : g_pShortcutSpec->GetShortcutMap()) {
            CHUDSlot* slot = GetSlotByShortcutIndex(index);
            if (!slot)
                continue;
            CSlotObject* object = nullptr;
            if (entry.byKind == kBarEntrySpell) {
                object = g_pDlgSpell ? g_pDlgSpell->FindSpellSlot(int32_t(entry.nId)) : nullptr;
            } else if (entry.byKind == kBarEntryAction) {
                // An action id is looked for in the action window first and then among the objects
                // of g_pPnlPropNoble, so on a shared id the action window wins.
                object = g_pDlgAction ? g_pDlgAction->FindActionObject(entry.nId) : nullptr;
                if (!object && g_pPnlPropNoble)
                    object = g_pPnlPropNoble->FindPrivilegeObject(entry.nId);
            } else {
                continue;
            }
            if (object)
                slot->SetObject(object);
        }
    }
    FillPoseSlots();
}

void DlgShortcutBar::FillPoseSlots()
{
    for (int32_t i = 0; i < kPoseSlots; ++i) {
        CHUDSlot* slot = m_pPoseSlots[i];
        // Without the node's spell the slot is left alone, which after ClearSlots means disabled
        // and showing the learn hint.
        if (!slot || !g_pSpellSpec || !g_pSpellSpec->FindSpellByNode(uint32_t(kBarPoseNodes[i])))
            continue;
        CSlotObject* object = g_pDlgSpell ? g_pDlgSpell->FindSpellSlot(kBarPoseNodes[i]) : nullptr;
        if (!object)
            continue;
        if (!slot->IsEnable()) {
            slot->Enable(true);
            slot->EnableDrag(true);
        }
        // The lower grey bit and any earlier shine are taken off the object before it is shown
        // here; the current pose's shine is put back below.
        object->RemoveState(0x01);
        BarStopShine(object);
        slot->SetObject(object);
        slot->RefreshTips();
        // i counts from 0 and poses from 1: in pose 2 the slot with i = 1 shines.
        if (i + 1 == m_nPose && object->GetEffectSprite())
            object->GetEffectSprite()->Show(true);
    }
}

// Builds a new object for each item shortcut: from the bag's item when there is one, otherwise
// from the template alone with the kBarNotInBag state, so the shortcut stays visible after the
// last item is used up.
void DlgShortcutBar::RefillItems()
{
    if (!g_pShortcutSpec || !g_pDataTemplate)
        return;
    for (const auto& [index, entry] : g_pShortcutSpec->GetShortcutMap()) {
        if (entry.byKind != kBarEntryItem)
            continue;
        CHUDSlot* slot = GetSlotByShortcutIndex(index);
        // The entry's id packs the template id and the bound bit together, so the mask must come
        // off before any template lookup.
        const uint32_t templateId = entry.nId & CShortcutSpec::kItemTemplateMask;
        const ItemTemplate* data = g_pDataTemplate->GetItemTemplate(templateId);
        if (!slot || !data)
            continue;
        const bool bound = (entry.nId & CShortcutSpec::kItemBoundBit) != 0;
        const ITEM_INSTANCE* item = g_pItemDAO ? g_pItemDAO->FindItemByTemplate(2, templateId, bound ? 1 : 2) : nullptr;
        CItemSlotObject* object = nullptr;
        if (item) {
            object = CreateItemSlotObject(item, 1);
            if (object) {
                object->RemoveState(kBarNotInBag);
                if (data->iStackCount > 1) {
                    // Bound and unbound items are counted apart, by the flag of the item that was
                    // found. The number covers the whole bag, not one stack; a total of 1 leaves
                    // the text empty.
                    const uint32_t filter = (ItemView{item}.Flags() & ItemView::kFlagBound) ? 1 : 2;
                    const uint32_t count = g_pItemDAO->CountItemsByTemplate(2, templateId, filter);
                    std::u16string text;
                    if (count >= 2)
                        FormatW(text, u"%d", int32_t(count));
                    object->SetCountText(text);
                } else {
                    object->SetCountText(std::u16string());
                }
            }
        } else {
            object = CreateItemTemplateSlotObject(data);
            if (object)
                object->AddState(kBarNotInBag);
        }
        if (!object)
            continue;
        object->ShowBindMark(bound);
        // While a full block lasts, m_bAllGreyed keeps UpdateGreyOut from greying again, so an
        // object made in the meantime has to get the bits here.
        if (m_bAllGreyed)
            object->AddState(kBarGreyBits);
        slot->SetObject(object);
    }
}

// Sets the cooldown sprites of the item shortcuts from the item data. A slot is passed over when
// the bag has no item of the template, the object has no mark sprite, or no cooldown is reported.
void DlgShortcutBar::RefreshItemCooldowns()
{
    if (!g_pShortcutSpec || !g_pItemDAO)
        return;
    for (const auto& [index, entry] : g_pShortcutSpec->GetShortcutMap()) {
        if (entry.byKind != kBarEntryItem && entry.byKind != kBarEntryItemCooldown)
            continue;
        const uint32_t templateId = entry.nId & CShortcutSpec::kItemTemplateMask;
        CHUDSlot* slot = GetSlotByShortcutIndex(index);
        if (!slot || !g_pItemDAO->FindItemByTemplate(2, templateId, 0))
            continue;
        CSlotObject* object = slot->GetObject();
        CHUDSprite* sprite = object ? object->GetMarkSprite() : nullptr;
        float total = 0.0f;
        float elapsed = 0.0f;
        if (!sprite || !g_pItemDAO->GetItemCooldown(&total, &elapsed, templateId))
            continue;
        // Length and offset are set before Restart, so a cooldown that has run 12 of 30 goes on
        // from 12 instead of starting over.
        sprite->SetPlayTime(total);
        sprite->SetElapsedOffset(elapsed);
        sprite->Restart();
        sprite->Show(true);
    }
}

// With spellsOnly, items and actions stay as they are, and so do spells whose template has node 0.
// A spell without template data is greyed like one with a node.
void DlgShortcutBar::GreySlots(bool spellsOnly)
{
    auto grey = [spellsOnly](CHUDSlot* slot) {
        CSlotObject* object = slot ? slot->GetObject() : nullptr;
        if (!object)
            return;
        if (spellsOnly) {
            if (!BarIsSkill(object))
                return;
            const SpellTemplate* data = g_pDataTemplate
                                            ? g_pDataTemplate->GetSpellTemplate(static_cast<CSkillSlotObject*>(object)->m_SkillId)
                                            : nullptr;
            if (data && data->iNodeId == 0)
                return;
        }
        object->AddState(kBarGreyBits);
    };
    for (CHUDSlot* slot : m_pSlots)
        grey(slot);
    for (CHUDSlot* slot : m_pPoseSlots)
        grey(slot);
}

void DlgShortcutBar::UngreySlots()
{
    // A state of 0x21 goes back to 0 for an item or a learned spell, and to 0x01 for a spell that
    // is not learned.
    auto ungrey = [](CHUDSlot* slot) {
        CSlotObject* object = slot ? slot->GetObject() : nullptr;
        if (!object)
            return;
        // A spell that is not learned keeps its own grey bit.
        object->RemoveState(BarIsSkill(object) && !BarIsLearned(object) ? kBarGreyHalf : kBarGreyBits);
    };
    for (CHUDSlot* slot : m_pSlots)
        ungrey(slot);
    for (CHUDSlot* slot : m_pPoseSlots)
        ungrey(slot);
    // Both flags are cleared, because the loops above undo either kind of greying. The due flag
    // makes the next UpdateGreyOut look at the buff states again, which greys the objects once
    // more if a block still holds.
    m_bAllGreyed = 0;
    m_bSpellsGreyed = 0;
    m_bGreyOutDue = true;
}

// The full block outranks the spell block. The two flags remember what has been applied, so the
// slots are touched when a block begins or ends and not at each call.
void DlgShortcutBar::UpdateGreyOut()
{
    bool blocked = false;
    bool spellsBlocked = false;
    if (g_pBuffSpec) {
        for (uint32_t state : kBarBlockAllStates)
            if (g_pBuffSpec->HasBuffState(state)) {
                blocked = true;
                break;
            }
        spellsBlocked = g_pBuffSpec->HasBuffState(kBarBlockSpellState) != 0;
    }
    if (blocked) {
        if (!m_bAllGreyed) {
            GreySlots(false);
            m_bAllGreyed = 1;
        }
    } else {
        // This clears both flags. If the spell block still holds when the full block ends, the
        // test below therefore greys the spells again in the same call.
        if (m_bAllGreyed)
            UngreySlots();
        if (spellsBlocked && !m_bSpellsGreyed) {
            GreySlots(true);
            m_bSpellsGreyed = 1;
        } else if (!spellsBlocked && m_bSpellsGreyed) {
            UngreySlots();
        }
    }
    // Render compares the spec pointer and the mask with these to notice a change that came
    // without a notice. The due flag is cleared last, since UngreySlots above may have set it.
    m_pGreyOutSpec = g_pBuffSpec;
    m_nGreyOutMask = g_pBuffSpec ? g_pBuffSpec->GetStateMask() : 0;
    m_bGreyOutDue = false;
}

uint32_t DlgShortcutBar::OnBuffNotice(uint32_t, IMessageReader*)
{
    // The work waits for Render, so several notices within one frame cost one update.
    m_bGreyOutDue = true;
    return 1;
}

void DlgShortcutBar::UpdateExpBar()
{
    const CHAR_DATA* own = g_pServerObjectMgr ? g_pServerObjectMgr->GetPlayerCharData() : nullptr;
    // The two limits come in messages of their own and are -1 until then; the bar keeps its last
    // look until both limits and the character data are there.
    if (m_nServerMaxLevel == -1 || m_nAutoUpgradeMaxLevel == -1 || !own || !m_pPbrExp)
        return;
    const uint32_t race = own->nRace;
    const uint32_t level = own->nLevel;
    const uint32_t exp = own->nExperience;
    // The experience counts as a running total, the bar shows the part within the level. With a
    // level that begins at 1000 and a next one at 1500, a total of 1200 gives progress 200 of span
    // 500.
    const uint32_t base = BarExpTo(race, level);
    const uint32_t next = BarExpTo(race, int64_t(level) + 1);
    const uint32_t progress = exp - base;
    const uint32_t span = next - base;
    m_nExpInLevel = progress;
    const uint32_t serverMax = uint32_t(m_nServerMaxLevel);

    if (m_pFuncPanel) {
        // Hidden first and shown again just when the total reaches the next level and the server's
        // maximum allows it, so the sign goes away after the level-up.
        m_pFuncPanel->ShowFuncSprite(PanelShortcutFunc::ST_PROPERTY, false);
        if (exp >= next && level < serverMax)
            if (CHUDCheckBox* button = m_pFuncPanel->GetFuncButton(PanelShortcutFunc::ST_PROPERTY)) {
                button->SetSprite(kBarLevelUpSprite);
                button->ShowSprite(true);
            }
    }

    // The store counts as full at the start of the level five above, and a sum past the server's
    // maximum becomes that maximum plus one. Level 50 with maximum 62 gives 55; level 60 gives 63,
    // as 65 exceeds 62, and BarExpTo then reads row 62.
    const int64_t cap = int64_t(level) + 5 > int64_t(serverMax) ? int64_t(serverMax) + 1 : int64_t(level) + 5;
    std::u16string extra;
    CHUDRes* res = GetHUDRes();
    if (exp >= BarExpTo(race, cap)) {
        if (res)
            m_pPbrExp->SetProgressStyle(res->GetSplitStyle(kBarExpStoreFullStyle));
        extra = GetHUDString("IDS_STORE_EXP_FULL");
    } else if (res) {
        m_pPbrExp->SetProgressStyle(res->GetSplitStyle(kBarExpNormalStyle));
    }
    // Both are switched off here and come back below only when there is stored experience to show.
    m_pPbrExp->ShowCursor(0);
    m_pPbrExp->SetExtraBarOn(0);

    if (const RaceLevelTemplate* row = g_pDataTemplate ? g_pDataTemplate->GetRaceLevelTemplate(race, int32_t(level)) : nullptr) {
        // Both tips name the fatigue, and the stored experience shows with
        // its own cursor; while the character data holds neither, the bar
        // shows its progress without a tip or a cursor.
        const std::optional<uint32_t> stored = own->GetStoredExperience();
        const std::optional<uint32_t> fatigue = own->GetFatigue();
        std::u16string tip;
        if (m_bExpRecoupOpen && stored && *stored != 0 && fatigue) {
            // The arguments follow the order of the placeholders in the string table's text. The
            // other tip takes the same list without the stored amount, so a change to either text
            // must keep to its own list.
            FormatW(tip, GetHUDString("IDS_EXP_HINT").c_str(), progress, span, extra, *stored, *fatigue,
                    row->nMaxTireCount);
            m_pPbrExp->SetCursorRange(0, int32_t(span), 1);
            // The cursor stands where the stored amount would bring the bar: progress 200 with 150
            // stored puts it at 350.
            m_pPbrExp->SetCursorProgess(int32_t(progress + *stored));
            m_pPbrExp->m_ExtraAmount = int32_t(*stored);
            m_pPbrExp->ShowCursor(1);
            m_pPbrExp->SetExtraBarOn(1);
        } else if (fatigue) {
            FormatW(tip, GetHUDString("IDS_DLG_SHORTCUT_EXP_TIP").c_str(), progress, span, extra, *fatigue,
                    row->nMaxTireCount);
        }
        m_pPbrExp->SetTipsText(tip, true);
        m_pPbrExp->SetProgressRange(0, int32_t(span), 1);
        m_pPbrExp->SetProgress(int32_t(progress));
    }
}

// The left box governs row 2 and the right box row 3; rows 0 and 1 are not touched.
void DlgShortcutBar::ApplyExpansion()
{
    if (m_pRows[2] && m_pChkLeft)
        m_pRows[2]->Show(m_pChkLeft->GetCheck() != 0);
    if (m_pRows[3] && m_pChkRight)
        m_pRows[3]->Show(m_pChkRight->GetCheck() != 0);
}

void DlgShortcutBar::OnExpandChanged()
{
    ApplyExpansion();
    // Stored with the account's profile under the names that ReadExpansionSettings looks up at
    // login.
    g_ProfileAccount.SetSetting("ShortcutExpandLeft", m_pChkLeft->GetCheck() ? 1 : 0);
    g_ProfileAccount.SetSetting("ShortcutExpandRight", m_pChkRight->GetCheck() ? 1 : 0);
    g_ProfileAccount.Save();
}

// A name missing from the profile leaves its box and row as they are. The rows are shown here
// directly, so this does not depend on SetCheck raising the change event.
void DlgShortcutBar::ReadExpansionSettings()
{
    int value = 0;
    if (m_pChkLeft && g_ProfileAccount.GetSetting("ShortcutExpandLeft", value)) {
        m_pChkLeft->SetCheck(value ? 1 : 0);
        if (m_pRows[2])
            m_pRows[2]->Show(value != 0);
    }
    if (m_pChkRight && g_ProfileAccount.GetSetting("ShortcutExpandRight", value)) {
        m_pChkRight->SetCheck(value ? 1 : 0);
        if (m_pRows[3])
            m_pRows[3]->Show(value != 0);
    }
}

bool DlgShortcutBar::CanDropOn(CHUDSlot* source, CHUDWindow* target) const
{
    // No window under the cursor is a valid end of a drag: OnDragEnd then takes the shortcut off
    // the bar.
    if (!target)
        return true;
    if (target == source)
        return false;
    auto* slot = dynamic_cast<CHUDSlot*>(target);
    // The target must itself be draggable, so slots locked by SetSlotsDraggable take no drops.
    return slot && slot->CanDrag() && BarSlotKindAccepted(KindOf(slot));
}

void DlgShortcutBar::OnDragEnd(CHUDSlot* source, CHUDWindow* target)
{
    // The shortcut index that CollectSlots stored, not the position: in pose 2 the first row sends
    // 48 to 59.
    const int32_t index = source->GetSlotIndex();
    if (!target) {
        SendShortcutSet(kSlotKind, index, 0, -1);
        return;
    }
    auto* slot = dynamic_cast<CHUDSlot*>(target);
    if (!slot || slot == source)
        return;
    CSlotObject* object = source->GetObject();
    const int32_t kind = KindOf(slot);
    const int32_t targetIndex = IndexOf(slot);
    switch (kind) {
    // No slot is changed here. The request goes out, and the bar is rebuilt when
    // INLMSG_SPELL_SETSHORTCUTCONFIRM arrives.
    case 2:
    case kSlotKind:
        SendShortcutSet(kSlotKind, index, kind, targetIndex);
        break;
    case 5:
        UseSlotObject(object);
        break;
    // These kinds answer with a prompt text and send nothing, as do the kinds from 29 to 46 below.
    case 28:
        if (g_pDlgSystemPrompt)
            g_pDlgSystemPrompt->AddText(GetHUDString("IDS_DLG_ITEMALTERATION_DRILL_NOTINPACK"), uint32_t(-1));
        break;
    case 29:
    case 30:
    case 43:
    case 44:
    case 45:
    case 46:
        if (g_pDlgSystemPrompt)
            g_pDlgSystemPrompt->AddText(GetHUDString("IDS_DLG_ITEMALTERATION_INLAY_NOTINPACK"), uint32_t(-1));
        break;
    case 47:
        // The bar holds items, spells and actions alike, so the object's kind is tested before the
        // cast.
        if (BarIsItem(object) && g_pDlgProperty)
            g_pDlgProperty->SetRecoverItem(static_cast<CItemSlotObject*>(object)->GetItem(), targetIndex);
        break;
    case 48:
        if (BarIsSkill(object) && g_pDlgProperty)
            g_pDlgProperty->SetAssistSpellSlot(object, targetIndex);
        break;
    default:
        break;
    }
}

void DlgShortcutBar::OnSlotRightClick(CHUDSlot* slot)
{
    CSlotObject* object = slot ? slot->GetObject() : nullptr;
    if (!object)
        return;
    // For a spell this state leads to the message instead of a cast; an item with the same state
    // goes on to UseSlotObject, which reports the missing item itself.
    if (BarIsSkill(object) && object->GetState() == kBarNotInBag) {
        CSystemMessage::GetInstance()->ShowById(kBarMessageNoSpell);
        return;
    }
    UseSlotObject(object);
}

uint32_t DlgShortcutBar::OnGameEvent(uint32_t eventId, IMessageReader* reader)
{
    switch (eventId) {
    case INLMSG_S2C_PLAYER_LOGIN:
        ReadExpansionSettings();
        return 1;
    case INLMSG_S2C_PLAYER_LOGOUT:
        // -1 makes UpdateExpBar wait for the limits of the next login, and the pose returns to the
        // first one.
        m_nServerMaxLevel = -1;
        m_nAutoUpgradeMaxLevel = -1;
        m_nPose = 1;
        return 1;
    case INLMSG_S2C_SPELL_CHANGEPOSE: {
        const uint32_t pose = reader ? reader->ReadBits(32) : 0;
        // Only the two poses exist; anything else would show other poses'
        // indexes on the first row.
        if (pose == 1 || pose == 2)
            m_nPose = int32_t(pose);
        // Comes after the pose is set, since the index mapping, the hint key and the shining pose
        // slot depend on m_nPose.
        Refill();
        return 1;
    }
    case INLMSG_SPELL_SHORTCUTS:
    case INLMSG_SPELL_SETSHORTCUTCONFIRM:
        Refill();
        return 1;
    case INLMSG_SPELL_BOOK:
    case INLMSG_SPELL_BOOKCHANGE:
        // Item objects do not come from the spell book, so they are left alone; the captions
        // follow because a slot may have gained an object.
        RefillSpellsAndActions();
        UpdateShiftCaptions();
        return 1;
    case INLMSG_S2C_COOL_SPELL:
        if (reader)
            reader->ReadBits(32);
        // Tips are refreshed just for the spell under the mouse.
        for (CHUDSlot* slot : m_pSlots)
            if (slot && slot->IsMouseOver() && BarIsSkill(slot->GetObject()))
                slot->RefreshTips();
        for (CHUDSlot* slot : m_pPoseSlots)
            if (slot && slot->IsMouseOver() && BarIsSkill(slot->GetObject()))
                slot->RefreshTips();
        if (g_pDlgTrumpShortcutBar)
            g_pDlgTrumpShortcutBar->RefreshHoveredTips();
        return 1;
    case INLMSG_ITEM_INSTANCE_UPDATE:
    case INLMSG_ITEM_CONTAINER_UPDATE:
        // The first word is the container, and 2 is the bag that RefillItems searches; changes
        // elsewhere do not touch the bar.
        if (reader && reader->ReadBits(32) == 2) {
            RefillItems();
            UpdateShiftCaptions();
        }
        return 1;
    case INLMSG_S2C_ITEMCOOLING_UPDATE:
        RefreshItemCooldowns();
        return 1;
    case INLMSG_NTFY_EXP_RECOUP_OPEN_STATE:
        m_bExpRecoupOpen = reader && reader->ReadBits(32) != 0 ? 1 : 0;
        UpdateExpBar();
        return 1;
    case INLMSG_NTFY_SVR_MAX_LEVEL:
        // Without a reader the limit falls back to -1, which holds UpdateExpBar off until a value
        // arrives.
        m_nServerMaxLevel = reader ? int32_t(reader->ReadBits(32)) : -1;
        UpdateExpBar();
        return 1;
    case INLMSG_NTFY_AUTO_UPGRADE_MAX_LEVEL:
        m_nAutoUpgradeMaxLevel = reader ? int32_t(reader->ReadBits(32)) : -1;
        UpdateExpBar();
        return 1;
    case INLMSG_CHAR_DATA:
    case CHAR_DATA::UpdateEventOf(offsetof(CHAR_DATA, nLevel)):
    case CHAR_DATA::UpdateEventOf(offsetof(CHAR_DATA, nExperience)):
    case CHAR_DATA::UpdateEventOf(offsetof(CHAR_DATA, dwWord166)):
        UpdateExpBar();
        return 1;
    default:
        return 0;
    }
}
