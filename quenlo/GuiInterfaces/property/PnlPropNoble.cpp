/*
 * Turns the local player's character record into the noble tab's display, and slot gestures into
 * privilege requests. The constructor subscribes OnEvent; OnInitPanel later binds the layout's
 * controls and builds the action grid, and record events that arrive before the labels exist are
 * dropped. OnEvent rereads the record and hands its fields to the Show functions, which look up
 * rows in the data template. CheckNobleRequirement decides from the noble level and the cached
 * m_nCharLevel which slots are usable and which are animated. Rows are 0-based in the arrays but
 * 1-based in control names and public getters.
 */
#include "PnlPropNoble.h"

#include <cstdio>
#include <string>

#include <DataRecords.h>

#include "CharData.h"
#include "CharSelRecords.h"
#include "DataTemplate.h"
#include "Datalayer.h"
#include "DialogFactory.h"
#include "DlgProperty.h"
#include "DlgVip.h"
#include "GameActions.h"
#include "GuiTextFormats.h"
#include "HUDDialog.h"
#include "HUDLabel.h"
#include "HUDMessage.h"
#include "HUDProgressBar.h"
#include "HUDRes.h"
#include "HUDSlot.h"
#include "HUDStringTable.h"
#include "InlMsg.h"
#include "KyvClientShell.h"
#include "KyvText.h"
#include "KyvFormat.h"
#include "KyvNumbers.h"
#include "iltmessage.h"
#include "PropertyCharData.h"
#include "ServerObjectMgr.h"
#include "SlotObject.h"

const char* const PnlPropNoble::kLayout = "DlgProperty_PanelVip.xml";

namespace {


// The noble words of the character record.

constexpr uint32_t kNobleEventScore = CHAR_DATA::UpdateEventOf(offsetof(CHAR_DATA, nScore));
constexpr uint32_t kNobleEventCharLevel = CHAR_DATA::UpdateEventOf(offsetof(CHAR_DATA, nLevel));
constexpr uint32_t kNobleEventLevel = CHAR_DATA::UpdateEventOf(offsetof(CHAR_DATA, nNobleLevel));
constexpr uint32_t kNobleEventExperience = CHAR_DATA::UpdateEventOf(offsetof(CHAR_DATA, fNobleExperience));
constexpr uint32_t kNobleEventHighest = CHAR_DATA::UpdateEventOf(offsetof(CHAR_DATA, nHighestNobleLevel));

// The constructor and destructor both walk this list, so an event added here is registered and
// unregistered together; OnEvent needs a case for it too.
const uint32_t kNobleEvents[] = {
    INLMSG_CHAR_DATA,      kNobleEventScore,        kNobleEventCharLevel,    kNobleEventLevel,
    kNobleEventExperience, kNobleEventHighest,      INLMSG_NOBLE_LEVEL_DOWN, INLMSG_NOBLE_LEVEL_UP,
    INLMSG_S2C_PLAYER_LOGOUT,
};

constexpr uint32_t kNobleActionType = 4;
constexpr int32_t kNoblePrivilegeCount = 10;
constexpr int32_t kNobleFirstPictureStyle = 1000363;
constexpr int32_t kNobleSlotState = 16;
constexpr int32_t kNobleEventDragQuery = 1;
constexpr int32_t kNobleEventDrop = 2;
constexpr int32_t kNobleDragPayload = 101;
constexpr int32_t kNobleShortcutKind = 7;
constexpr uint32_t kNobleDragAccepted = 1;
constexpr uint32_t kNobleDropDone = 4;
constexpr int32_t kNobleFirstSlotId = 8780000;
constexpr char kNobleRowSprite[] = "hud\\Sprite\\GuideSpr\\mingmen00.spr";
constexpr char kNobleSlotSprite[] = "hud\\Sprite\\ICONSpr\\GainEquipIconSpr.spr";

const CHAR_DATA* NobleCharData()
{
    return g_pServerObjectMgr ? g_pServerObjectMgr->GetPlayerCharData() : nullptr;
}

// A negative level is refused before the cast, which would turn -1 into 4294967295. ShowExperience
// relies on this: for level 0 it asks for row -1 and takes the null as a base of 0.
const NobleTemplate* NobleRow(int32_t level)
{
    return g_pDataTemplate && level >= 0 ? g_pDataTemplate->GetNobleTemplate(uint32_t(level)) : nullptr;
}

uint32_t NobleInheritType(const NobleTemplate& row, int32_t column)
{
    const uint32_t types[PnlPropNoble::kPrivilegesPerRow] = {row.nPrvlgInhrtType1, row.nPrvlgInhrtType2,
                                                             row.nPrvlgInhrtType3, row.nPrvlgInhrtType4,
                                                             row.nPrvlgInhrtType5};
    return types[column];
}

std::u16string NobleTitle(const NobleTemplate& row)
{
    std::u16string title;
    // strnlen stops at the array's end, so a title that fills the whole field without a closing
    // NUL is not read past it.
    MultiByteToWide(std::string(row.szTitle, strnlen(row.szTitle, sizeof(row.szTitle))).c_str(), title, true);
    return title;
}

template <typename... Args>
std::u16string NobleText(const char* key, const Args&... args)
{
    std::u16string text;
    FormatW(text, GetHUDString(key).c_str(), args...);
    return text;
}

int32_t NobleExperience(const CHAR_DATA& data)
{
    return SaturateCast<int32_t>(data.fNobleExperience);
}

// Gives null for an empty slot or another kind of object, since the first cast is valid only for
// kSlotRecord. The record's own type is not checked, so the slot must come from the privilege
// grid.
const ActionTemplate* NobleAction(const CHUDSlot* slot)
{
    const CSlotObject* object = slot ? slot->GetObject() : nullptr;
    if (!object || object->GetKind() != kSlotRecord)
        return nullptr;
    return static_cast<const ActionTemplate*>(static_cast<const CRecordSlotObject*>(object)->m_pRecord);
}

CHUDSlot* NobleShortcutTarget(CHUDDragMessage* drag)
{
    CHUDWindow* target = drag->GetTarget();
    if (!target || target == drag->GetSource() || target->GetType() != kHUDTypeSlot)
        return nullptr;
    auto* slot = static_cast<CHUDSlot*>(target);
    return slot->GetSlotKind() == kNobleShortcutKind ? slot : nullptr;
}

} // namespace

PnlPropNoble::PnlPropNoble(CHUDDialog* parent) : CHUDPanel(parent)
{
    ClaimWindowGlobal(g_pPnlPropNoble, this);
    Datalayer* events = Datalayer::GetInstance();
    for (uint32_t eventId : kNobleEvents)
        events->Register(eventId, NewDatalayerCallback(this, &PnlPropNoble::OnEvent));
}

PnlPropNoble::~PnlPropNoble()
{
    // The global is cleared only while it still names this panel, so destroying an older panel
    // does not drop a newer one's pointer.
    if (g_pPnlPropNoble == this)
        g_pPnlPropNoble = nullptr;
    if (Datalayer* events = Datalayer::FindInstance())
        for (uint32_t eventId : kNobleEvents)
            events->Unregister(eventId, this);
}

void PnlPropNoble::OnPanelHide()
{
    // Hiding the tab raises no event of its own.
    ClearAnimations();
}

int PnlPropNoble::OnInitPanel()
{
    char name[64];
    for (int32_t r = 1; r <= kRows; ++r) {
        std::snprintf(name, sizeof(name), "DlgProperty_PanelVip_Frm%d", int(r));
        m_pRowFrames[r - 1] = FindChildByName(name);
        std::snprintf(name, sizeof(name), "DlgProperty_PanelVip_LblVip%d_%d", int(r), 1);
        m_pRowLabels[r - 1] = FindChildByName(name);
        // The pictures carry suffixes 2 to 6, because suffix 1 belongs to the row's label: in row
        // 3 the last picture, j = 4, is DlgProperty_PanelVip_PicVip3_6.
        for (int32_t j = 0; j < kPrivilegesPerRow; ++j) {
            std::snprintf(name, sizeof(name), "DlgProperty_PanelVip_PicVip%d_%d", int(r), int(j + 2));
            m_pPictures[r - 1][j] = FindChildByName(name);
        }
    }
    // One missing frame, label or picture fails the whole panel, which lets ShowLevel and
    // SetPicture use the arrays without null checks.
    for (int32_t r = 0; r < kRows; ++r) {
        bool complete = m_pRowFrames[r] && m_pRowLabels[r];
        for (CHUDWindow* picture : m_pPictures[r])
            complete = complete && picture;
        if (!complete) {
            LogLoadControlFailed("pWndArray[nCtrlIdx]", "PnlPropNoble", __LINE__);
            return 0;
        }
    }
    // dynamic_cast gives null for a control of the wrong class, so the check below treats it like
    // a missing one.
    auto label = [this](const char* control) { return dynamic_cast<CHUDLabel*>(FindChildByName(control)); };
    m_pPbr = dynamic_cast<CHUDProgressBar*>(FindChildByName("DlgProperty_PanelVip_Pbr"));
    m_pLblPersistDay = label("DlgProperty_PanelVip_LblT");
    m_pLblNextLevelReqGold = label("DlgProperty_PanelVip_LblG");
    m_pLblHisTopTitle = label("DlgProperty_PanelVip_LblB");
    m_pLblNobleTitle = label("DlgProperty_PanelVip_LblL");
    m_pLblScore = label("DlgProperty_PanelVip_Lbl_Score_Point");
    m_pBnkPlaceHolder = FindChildByName("DlgProperty_PanelVip_BnkPlaceHolder");
    const struct {
        const CHUDWindow* window;
        const char* member;
        int line;
    } binds[] = {{m_pPbr, "m_pPbr", __LINE__},
                 {m_pLblPersistDay, "m_pLblPersistDay", __LINE__},
                 {m_pLblNextLevelReqGold, "m_pLblNextLevelReqGold", __LINE__},
                 {m_pLblHisTopTitle, "m_pLblHisTopTitle", __LINE__},
                 {m_pLblNobleTitle, "m_pLblNobleTitle", __LINE__},
                 {m_pLblScore, "m_pLblScore", __LINE__},
                 {m_pBnkPlaceHolder, "m_pBnkPlaceHolder", __LINE__}};
    for (const auto& bind : binds)
        if (!bind.window) {
            LogLoadControlFailed(bind.member, "PnlPropNoble", bind.line);
            return 0;
        }
    for (CHUDWindow* frame : m_pRowFrames) {
        frame->SetSprite(kNobleRowSprite);
        frame->ShowSprite(false);
    }
    BuildPrivilegeGrid();
    return 1;
}

// Makes one slot for each action template of the noble type. The placeholder control supplies the
// first cell's position and size, the spacing, the slots per row and the styles, so OnInitPanel
// calls this after checking that it exists. Without template data the grid stays empty, and the
// privilege lookups then find nothing.
void PnlPropNoble::BuildPrivilegeGrid()
{
    if (!g_pDataTemplate)
        return;
    const HUD_RECT cell = m_pBnkPlaceHolder->GetRect();
    CHUDPropertyMap& properties = m_pBnkPlaceHolder->GetProperties();
    int32_t vSpace = 5;
    int32_t hSpace = 5;
    int32_t perRow = 4;
    properties.GetInt("VSpace", vSpace);
    properties.GetInt("HSpace", hSpace);
    properties.GetInt("MaxSlotPerRow", perRow);
    // A layout cannot make the grid divide by zero.
    if (perRow <= 0)
        perRow = 4;
    for (const ActionTemplate* action : g_pDataTemplate->GetActionTemplateList()) {
        if (!action || action->nActType != kNobleActionType)
            continue;
        // The running count fixes the id, the name and the cell. With four per row the sixth slot
        // has n = 5: id 8780005, name NobleSlot05, column 1, row 1.
        const int32_t n = int32_t(m_Slots.size());
        const int32_t column = n % perRow;
        const int32_t row = n / perRow;
        auto* slot = new CHUDSlot(this, kNobleFirstSlotId + n,
                                  HUD_RECT(cell.x + column * (cell.width + vSpace), cell.y + row * (cell.height + hSpace),
                                           cell.width, cell.height));
        char name[32];
        std::snprintf(name, sizeof(name), "NobleSlot%.2d", int(n));
        slot->SetWindowName(name);
        slot->SetColorStyle(m_pBnkPlaceHolder->GetColorStyle());
        slot->SetBGStyle(m_pBnkPlaceHolder->GetBGStyle());
        slot->SetSlotKind(int32_t(kPrivilegeContainer));
        slot->SetSlotIndex(int32_t(action->nActId));
        // The privilege number UseNoblePrivilege reads.
        slot->SetWindowData(action->nOperate);
        slot->SetSprite(kNobleSlotSprite);
        slot->ShowSprite(false);
        slot->SetObject(CreateActionSlotObject(action));
        slot->Show(true);
        slot->AddEventHandler(this, kNobleEventDragQuery, [this](CHUDMessage* message) { OnSlotDragQuery(message); });
        slot->AddEventHandler(this, kNobleEventDrop, [this, slot](CHUDMessage* message) { OnSlotDrop(slot, message); });
        slot->AddEventHandler(this, kSlotEventRightClick, [this, slot](CHUDMessage*) { OnSlotRightClick(slot); });
        m_Slots.push_back(slot);
    }
}

void PnlPropNoble::OnSlotDragQuery(CHUDMessage* message)
{
    auto* drag = static_cast<CHUDDragMessage*>(message);
    CHUDDragData* payload = drag ? drag->GetDragData() : nullptr;
    if (!payload || payload->GetPayloadID() != kNobleDragPayload)
        return;
    CHUDSlot* target = NobleShortcutTarget(drag);
    if (target && target->IsEnable() && target->CanDrag())
        drag->SetResultFlags(kNobleDragAccepted, 1);
}

// Settles a finished drag in one of three ways. With no window under it, kNobleDragAccepted is
// reported as 0; over a window that is not a shortcut slot, kNobleDropDone is reported as 0; over
// a shortcut slot the assignment is sent and kNobleDropDone is reported as 1.
void PnlPropNoble::OnSlotDrop(CHUDSlot* slot, CHUDMessage* message)
{
    auto* drag = static_cast<CHUDDragMessage*>(message);
    if (!drag)
        return;
    if (!drag->GetTarget()) {
        drag->SetResultFlags(kNobleDragAccepted, 0);
        return;
    }
    CHUDSlot* target = NobleShortcutTarget(drag);
    if (!target) {
        drag->SetResultFlags(kNobleDropDone, 0);
        return;
    }
    SendShortcutSet(int32_t(kPrivilegeContainer), slot->GetSlotIndex(), kNobleShortcutKind, target->GetSlotIndex());
    drag->SetResultFlags(kNobleDropDone, 1);
}

// A dead player's click changes nothing, not even the highlight; without a shell this check is
// skipped. Otherwise the click ends the slot's level-up animation, whether or not the privilege
// can then be used.
void PnlPropNoble::OnSlotRightClick(CHUDSlot* slot)
{
    if (CKyvClientShell* shell = CKyvClientShell::GetInstance(); shell && shell->IsPlayerDead(true))
        return;
    slot->ShowSprite(false);
    slot->SetSpriteLoop(false);
    if (NobleAction(slot))
        UseNoblePrivilege(slot);
}

CSlotObject* PnlPropNoble::FindPrivilegeObject(uint32_t actionId) const
{
    for (CHUDSlot* slot : m_Slots)
        if (slot->GetSlotIndex() == int32_t(actionId))
            return slot->GetObject();
    return nullptr;
}

// Goes by nOperate, unlike FindPrivilegeObject, which goes by action id. If two actions share a
// number, the first in the grid is found.
CHUDSlot* PnlPropNoble::FindPrivilegeSlot(int32_t privilege) const
{
    for (CHUDSlot* slot : m_Slots)
        if (const ActionTemplate* action = NobleAction(slot); action && int32_t(action->nOperate) == privilege)
            return slot;
    return nullptr;
}

CHUDWindow* PnlPropNoble::GetPicture(int32_t row, int32_t column) const
{
    if (row < 1 || row > kRows || column < 0 || column >= kPrivilegesPerRow)
        return nullptr;
    return m_pPictures[row - 1][column];
}

// Both indices are 0-based here, while GetPicture takes rows from 1. Style and tip key follow from
// them: row 2, column 3, enabled gives style 1000363 + 10 + 3 = 1000376 and key
// IDS_PROP_NOBLE_TIP2_3E.
void PnlPropNoble::SetPicture(int32_t rowIndex, int32_t column, bool enabled)
{
    CHUDWindow* picture = m_pPictures[rowIndex][column];
    if (GetHUDRes())
        picture->SetBGStyle(GetHUDRes()->GetBGStyle(kNobleFirstPictureStyle + 5 * rowIndex + column));
    char key[48];
    std::snprintf(key, sizeof(key), enabled ? "IDS_PROP_NOBLE_TIP%d_%dE" : "IDS_PROP_NOBLE_TIP%d_%dD", int(rowIndex),
                  int(column));
    const std::u16string& tip = GetHUDString(key);
    if (!tip.empty())
        picture->SetTipsText(tip, true);
    picture->Enable(enabled);
}

// Resets every row and picture to disabled, then enables upward from level 1, so a drop in level
// leaves no picture lit from the old one. A level outside 1 to 8 stops after the reset.
void PnlPropNoble::ShowLevel(int32_t level)
{
    for (int32_t r = 0; r < kRows; ++r) {
        m_pRowLabels[r]->Enable(false);
        m_pRowLabels[r]->EnableTips(false);
        for (int32_t j = 0; j < kPrivilegesPerRow; ++j)
            SetPicture(r, j, false);
    }
    if (level <= 0 || level > kRows)
        return;
    m_pRowLabels[level - 1]->Enable(true);
    m_pRowLabels[level - 1]->EnableTips(true);
    for (int32_t k = 1; k <= level; ++k) {
        const NobleTemplate* row = NobleRow(k);
        if (!row)
            continue;
        for (int32_t j = 0; j < kPrivilegesPerRow; ++j) {
            const uint32_t inherit = NobleInheritType(*row, j);
            // Type 2 stays on for higher levels, type 1 counts only in the current level's row,
            // and other values stay disabled. At level 3, rows 1 and 2 therefore show just their
            // type 2 pictures, row 3 both types.
            SetPicture(k - 1, j, inherit == 2 || (inherit == 1 && k == level));
        }
    }
    UpdatePrivileges(level, m_nCharLevel);
    if (const NobleTemplate* current = NobleRow(level))
        m_pLblNobleTitle->SetCaption(NobleTitle(*current));
}

// Has to run when either level changes, since CheckNobleRequirement takes both; its result 0 means
// the privilege may be used. An unusable slot cannot be dragged and carries kNobleSlotState.
void PnlPropNoble::UpdatePrivileges(int32_t nobleLevel, int32_t characterLevel)
{
    for (int32_t privilege = 0; privilege < kNoblePrivilegeCount; ++privilege) {
        CHUDSlot* slot = FindPrivilegeSlot(privilege);
        if (!slot)
            continue;
        const bool usable = CheckNobleRequirement(privilege, nobleLevel, characterLevel) == 0;
        slot->SetDragEnable(usable);
        if (usable)
            slot->RemoveObjectState(kNobleSlotState);
        else
            slot->AddObjectState(kNobleSlotState);
    }
}

// nNextLvReqExp is treated as a running total, so the bar subtracts the previous row's value from
// both ends. With 1000 in the previous row, 3000 in this one and an experience of 1500, it shows
// 500 of 2000 with 1500 still to go. A level without a row leaves the display as it was.
void PnlPropNoble::ShowExperience(int32_t level, int32_t experience)
{
    const NobleTemplate* row = NobleRow(level);
    if (!row || !m_pPbr)
        return;
    const NobleTemplate* previous = NobleRow(Clamp32(int64_t(level) - 1));
    // Worked out wide: the server's experience may sit at either end of the
    // range.
    const int64_t base = previous ? int32_t(previous->nNextLvReqExp) : 0;
    const int64_t next = int32_t(row->nNextLvReqExp);
    const int32_t gained = Clamp32(int64_t(experience) - base);
    int32_t remaining = 0;
    if (row->nNextLvReqExp != 0) {
        const int32_t need = Clamp32(next - base);
        m_pPbr->SetCaption(NobleText("IDS_PROP_NOBLE_EXP_FMT", gained, need));
        m_pPbr->SetProgressRange(0, need, 1);
        m_pPbr->SetProgress(gained);
        remaining = Clamp32(next - experience);
    } else {
        m_pPbr->SetCaption(GetHUDString("IDS_PROP_NOBLE_EXP_FULL"));
        m_pPbr->SetProgressRange(0, 100, 1);
        m_pPbr->SetProgress(100);
    }
    // The zero test also guards the division, which counts whole days only: 550 gained at 100 a
    // day gives 5.
    if (row->nDailyReduce != 0)
        m_pLblPersistDay->SetCaption(
            NobleText("IDS_PROP_NOBLE_PERSIST_DAY", Clamp32((int64_t(experience) - base) / int32_t(row->nDailyReduce))));
    else
        m_pLblPersistDay->SetCaption(GetHUDString("IDS_PROP_NOBLE_PERSIST"));
    m_pLblNextLevelReqGold->SetCaption(NobleText("IDS_NOBLE_LVUP_REQ", remaining));
}

void PnlPropNoble::ShowHighestTitle(int32_t level)
{
    if (const NobleTemplate* row = NobleRow(level); row && m_pLblHisTopTitle)
        m_pLblHisTopTitle->SetCaption(NobleTitle(*row));
}

void PnlPropNoble::ShowScore()
{
    if (!m_pLblScore)
        return;
    // Fetched once, on the first call, and kept for the life of the program, so a string table
    // changed later does not reach it.
    static const std::u16string format = GetHUDString("IDS_CURRENCY_POINT_SCORE");
    std::u16string text;
    FormatW(text, format.c_str(), int64_t(GetPlayerScore()));
    m_pLblScore->SetCaption(text);
}

// Starts the sprite on each slot whose privilege fails the check at the old level but passes at
// the new one, both at the cached character level, then moves the row highlight. Slot sprites
// already running are left alone; only the row frames are reset first.
void PnlPropNoble::AnimateLevelUp(int32_t oldLevel, int32_t newLevel)
{
    for (int32_t privilege = 0; privilege < kNoblePrivilegeCount; ++privilege) {
        CHUDSlot* slot = FindPrivilegeSlot(privilege);
        if (!slot)
            continue;
        if (CheckNobleRequirement(privilege, newLevel, m_nCharLevel) == 0 &&
            CheckNobleRequirement(privilege, oldLevel, m_nCharLevel) != 0) {
            slot->ShowSprite(true);
            slot->SetSpriteLoop(true);
        }
    }
    for (CHUDWindow* frame : m_pRowFrames) {
        frame->ShowSprite(false);
        frame->SetSpriteLoop(false);
    }
    if (newLevel >= 1 && newLevel <= kRows) {
        m_pRowFrames[newLevel - 1]->ShowSprite(true);
        m_pRowFrames[newLevel - 1]->SetSpriteLoop(true);
    }
}

// Can run before OnInitPanel, as a logout event may come first: the slot list is then empty and
// the frames are null, hence the test.
void PnlPropNoble::ClearAnimations()
{
    for (int32_t privilege = 0; privilege < kNoblePrivilegeCount; ++privilege)
        if (CHUDSlot* slot = FindPrivilegeSlot(privilege)) {
            slot->ShowSprite(false);
            slot->SetSpriteLoop(false);
        }
    for (CHUDWindow* frame : m_pRowFrames)
        if (frame) {
            frame->ShowSprite(false);
            frame->SetSpriteLoop(false);
        }
}

void PnlPropNoble::OpenNobleTab()
{
    if (g_pDlgProperty) {
        g_pDlgProperty->ShowTab(DlgProperty::TAB_NOBLE);
        g_pDlgProperty->Show(true);
    }
}

// Works in two stages. Level notices and logout are handled first and return without touching the
// record; the rest need both the record and the bound labels.
uint32_t PnlPropNoble::OnEvent(uint32_t eventId, IMessageReader* reader)
{
    switch (eventId) {
    case INLMSG_NOBLE_LEVEL_DOWN:
        if (g_pDlgVip) {
            g_pDlgVip->SetChangeKind(DlgVip::kLevelDown);
            g_pDlgVip->ShowButton(true);
        }
        return 1;
    case INLMSG_NOBLE_LEVEL_UP: {
        // A short notice animates nothing; the button still comes.
        if (reader && reader->Size() - reader->Tell() >= 64) {
            // The old level is read into a local first because C++ does not fix the order in which
            // arguments are evaluated; two reads in one call could swap the levels.
            const int32_t oldLevel = int32_t(reader->ReadBits(32));
            AnimateLevelUp(oldLevel, int32_t(reader->ReadBits(32)));
        }
        if (g_pDlgVip) {
            g_pDlgVip->SetChangeKind(DlgVip::kLevelUp);
            g_pDlgVip->ShowButton(true);
        }
        return 1;
    }
    case INLMSG_S2C_PLAYER_LOGOUT:
        ClearAnimations();
        return 1;
    default:
        break;
    }
    const CHAR_DATA* data = NobleCharData();
    if (!data || !m_pLblScore)
        return 1;
    // Stored before anything is redrawn because ShowLevel reads it. AnimateLevelUp uses it too,
    // with the value left by the last record event.
    m_nCharLevel = int32_t(data->nLevel);
    const int32_t level = int32_t(data->nNobleLevel);
    switch (eventId) {
    case INLMSG_CHAR_DATA:
        ShowExperience(level, NobleExperience(*data));
        ShowLevel(level);
        ShowHighestTitle(int32_t(data->nHighestNobleLevel));
        ShowScore();
        break;
    case kNobleEventScore: ShowScore(); break;
    case kNobleEventCharLevel: UpdatePrivileges(level, m_nCharLevel); break;
    case kNobleEventLevel: ShowLevel(level); break;
    case kNobleEventExperience: ShowExperience(level, NobleExperience(*data)); break;
    case kNobleEventHighest: ShowHighestTitle(int32_t(data->nHighestNobleLevel)); break;
    default: break;
    }
    return 1;
}
