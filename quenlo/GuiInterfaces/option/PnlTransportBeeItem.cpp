/*
 * Runs one row of saved positions, whose buttons record a place, show it on the big map, rename it
 * or teleport to it. The row keeps just a record index and a filled flag; the record's data is
 * looked up through g_pDaoBee at each use. Recording and teleporting ask first through a box
 * shared by the rows, and their Send methods run from its OK button, while renaming waits for an
 * input box in place. Sending a request doesn't alter the row: its caption and buttons change
 * through SetEmpty, SetName and SetDefaultName.
 */
#include "PnlTransportBeeItem.h"

#include <algorithm>
#include <cstring>

#include <DataRecords.h>
#include <ItemRecords.h>

#include "CharSelRecords.h"
#include "CMapMgr.h"
#include "DAOBee.h"
#include "DataTemplate.h"
#include "HUDBoxOwner.h"
#include "HUDButton.h"
#include "HUDFrame.h"
#include "HUDInputBox.h"
#include "HUDLabel.h"
#include "HUDStringTable.h"
#include "HUDWindowManager.h"
#include "InlMsg.h"
#include "ItemDAO.h"
#include "ItemHelpers.h"
#include "KyvCodePage.h"
#include "KyvFormat.h"
#include "PlayerController.h"
#include "ShellMessages.h"
#include "SpecPointers.h"
#include "SystemMessage.h"
#include "TKyvMessageBox.h"

namespace {

constexpr int32_t kBeeRowEventClick = 107;
constexpr uint32_t kBeeRowOperationRecord = 0;
constexpr uint32_t kBeeRowBeeItemType = 45;
constexpr const char* kBeeRowRecordProperty = "BEE_RECORD_ID";

// The limit is the size of the source field, so a name that fills its field without a terminator
// isn't read past the end. Null gives an empty string.
std::u16string BeeRowWide(const char* utf8, size_t limit)
{
    std::u16string wide;
    if (utf8)
        KyvUtf8ToWide(utf8, strnlen(utf8, limit), wide);
    return wide;
}

const ITEM_INSTANCE* BeeRowBeeItem()
{
    return g_pItemDAO ? g_pItemDAO->FindItemByType(CItemDAO::kContainerBag, kBeeRowBeeItemType) : nullptr;
}

bool BeeRowPlayerHas(uint32_t flag)
{
    CPlayerController* player = CPlayerController::GetInstance();
    return player && player->HasPlayerFlag(flag);
}

void BeeRowPrompt(const char* key)
{
    CSystemMessage::GetInstance()->ShowStringTableText(key);
}

// The sign is tested before the cast, as -1 would otherwise ask for record 4294967295.
const BeeRecord* BeeRowRecord(int32_t index)
{
    return g_pDaoBee && index >= 0 ? g_pDaoBee->GetBeeRecord(uint32_t(index)) : nullptr;
}

// A null record gives a null map, so a caller that has a map knows it has the record too.
const MapData* BeeRowMap(const BeeRecord* record)
{
    return record && g_pDataTemplate ? g_pDataTemplate->GetMapData(record->nMapId) : nullptr;
}

} // namespace

// Returned by reference so that AskConfirm can store a new box and the close handler can clear it,
// for the rows together.
TKyvMessageBox*& PnlTransportBeeItem::SharedConfirmBox()
{
    static TKyvMessageBox* box = nullptr;
    return box;
}

PnlTransportBeeItem::PnlTransportBeeItem(CHUDContainer* parent) : CHUDPanel(parent) {}

PnlTransportBeeItem::~PnlTransportBeeItem() = default;

int PnlTransportBeeItem::OnInitPanel()
{
    const struct {
        const char* name;
        const char* member;
        int line;
    } controls[] = {
        {"DlgTransport_Item_FrmBlank", "m_ui.m_pFrmBlank", 43},
        {"DlgTransport_Item_FrmBg", "m_ui.m_pFrmBg", 46},
        {"DlgTransport_Item_LblName", "m_ui.m_pLblName", 49},
        {"DlgTransport_Item_BtnLoad", "m_ui.m_pBtnRecord", 52},
        {"DlgTransport_Item_BtnShow", "m_ui.m_pBtnPreview", 56},
        {"DlgTransport_Item_BtnRename", "m_ui.m_pBtnRename", 60},
        {"DlgTransport_Item_BtnTransmit", "m_ui.m_pBtnTransmit", 64},
    };
    CHUDWindow* found[7] = {};
    // The table's order decides the type expected: two frames, the label, then four buttons. The
    // members are set only after all seven have passed, so a set m_pLblName means that the buttons
    // are set too, which SetRowEnabled relies on.
    for (size_t i = 0; i < 7; ++i) {
        CHUDWindow* child = GetChildByName(controls[i].name);
        const bool right = i < 2 ? dynamic_cast<CHUDFrame*>(child) != nullptr
                         : i == 2 ? dynamic_cast<CHUDLabel*>(child) != nullptr
                                  : dynamic_cast<CHUDButton*>(child) != nullptr;
        if (!right) {
            LogLoadControlFailed(controls[i].member, "GuiInterfaces/PnlTransportBeeItem", controls[i].line);
            return 0;
        }
        found[i] = child;
    }
    m_pFrmBlank = static_cast<CHUDFrame*>(found[0]);
    m_pFrmBg = static_cast<CHUDFrame*>(found[1]);
    m_pLblName = static_cast<CHUDLabel*>(found[2]);
    m_pBtnRecord = static_cast<CHUDButton*>(found[3]);
    m_pBtnPreview = static_cast<CHUDButton*>(found[4]);
    m_pBtnRename = static_cast<CHUDButton*>(found[5]);
    m_pBtnTransmit = static_cast<CHUDButton*>(found[6]);
    m_pBtnRecord->AddEventHandler(this, kBeeRowEventClick, [this](CHUDMessage*) { OnRecord(); });
    m_pBtnPreview->AddEventHandler(this, kBeeRowEventClick, [this](CHUDMessage*) { OnShowOnMap(); });
    m_pBtnRename->AddEventHandler(this, kBeeRowEventClick, [this](CHUDMessage*) { OnRename(); });
    m_pBtnTransmit->AddEventHandler(this, kBeeRowEventClick, [this](CHUDMessage*) { OnTransmit(); });
    return 1;
}

// The record button is left out on purpose of the state: an empty row must still be able to take a
// new record.
void PnlTransportBeeItem::SetRowEnabled(bool enabled)
{
    if (!m_pLblName)
        return;
    m_pLblName->Enable(enabled);
    m_pBtnPreview->Enable(enabled);
    m_pBtnRename->Enable(enabled);
    m_pBtnTransmit->Enable(enabled);
}

void PnlTransportBeeItem::SetEmpty()
{
    m_bHasRecord = 0;
    if (m_pLblName)
        m_pLblName->SetCaption(GetHUDString("IDS_DLG_TRANSPORT_EMPTY"));
    SetRowEnabled(false);
}

void PnlTransportBeeItem::SetName(const char* name)
{
    m_bHasRecord = 1;
    if (m_pLblName)
        m_pLblName->SetCaption(BeeRowWide(name, sizeof(BeeRecord::szTitle)));
    SetRowEnabled(true);
}

// The coordinates go into the text as they come; GetDisplayName, which uses the same format, first
// scales its own with MapPosToDisplay.
void PnlTransportBeeItem::SetDefaultName(const char* mapName, int32_t x, int32_t z)
{
    m_bHasRecord = 1;
    std::u16string text;
    FormatW(text, GetHUDString("IDS_DLG_TRANSPORT_DEFAULTNAME").c_str(), BeeRowWide(mapName, sizeof(MapData::szName)),
            x, z);
    if (m_pLblName)
        m_pLblName->SetCaption(text);
    SetRowEnabled(true);
}

// Both coordinates are divided by the longer axis, which keeps the proportions of a map that isn't
// square. With axes of 8000 and 10000, a value of 2500 gives 250 on a scale of 1000. The added
// half rounds positive values to the nearest whole number, and an axis that is zero, negative or
// not a number gives 0.
int32_t PnlTransportBeeItem::MapPosToDisplay(float value, float axisX, float axisY)
{
    const float axis = std::max(axisX, axisY);
    if (!(axis > 0.0f))
        return 0;
    return int32_t(value / axis * 1000.0f + 0.5f);
}

std::u16string PnlTransportBeeItem::GetDisplayName(const BeeRecord* record)
{
    if (!record)
        return std::u16string();
    if (record->szTitle[0])
        return BeeRowWide(record->szTitle, sizeof(record->szTitle));
    const MapData* map = BeeRowMap(record);
    if (!map)
        return std::u16string();
    std::u16string text;
    FormatW(text, GetHUDString("IDS_DLG_TRANSPORT_DEFAULTNAME").c_str(), BeeRowWide(map->szName, sizeof(map->szName)),
            MapPosToDisplay(record->fX, map->fRealAxisX, map->fRealAxisY),
            MapPosToDisplay(record->fY, map->fRealAxisX, map->fRealAxisY));
    return text;
}

TKyvMessageBox* PnlTransportBeeItem::AskConfirm(const std::u16string& text,
                                                void (PnlTransportBeeItem::*onOk)(TKyvMessageBox*))
{
    TKyvMessageBox*& shared = SharedConfirmBox();
    if (shared) {
        // The open box keeps its text; OK now acts for this row.
        shared->AddButton(kKyvBoxOK, BoxCallback(onOk));
        return shared;
    }
    shared = ShowMessageBoxOKCancel(this, BoxCallback(onOk), nullptr, GetEmptyHUDText(), text,
                                    GetWindowManager()->GetActiveScreen());
    // The shared pointer has to be cleared when the box closes, or the next question would go to a
    // box marked for deletion. The comparison keeps a closing box from clearing the pointer to
    // another one.
    if (shared)
        shared->SetCloseHandler(this, [](CHUDWindow*, TKyvMessageBox* box) {
            box->SetPendingDelete(true);
            if (SharedConfirmBox() == box)
                SharedConfirmBox() = nullptr;
        });
    return shared;
}

void PnlTransportBeeItem::OnRecord()
{
    if (BeeRowPlayerHas(kFlagFlying)) {
        BeeRowPrompt("IDS_DLG_TRANSPORT_LOAD_FLYING");
        return;
    }
    AskConfirm(GetHUDString(m_bHasRecord ? "IDS_DLG_TRANSPORT_RECORD_OVERWRITE" : "IDS_DLG_TRANSPORT_RECORD_CONFIRM"),
               &PnlTransportBeeItem::SendRecord);
}

void PnlTransportBeeItem::SendRecord(TKyvMessageBox*)
{
    // The order and widths are part of the message: the operation in 16 bits, then the record
    // index in 32.
    CShellRequest(INLMSG_C2S_BEE_OPERATION_REQUEST).Bits(kBeeRowOperationRecord, 16).U32(uint32_t(m_nRecordIndex)).ToServer(0);
}

void PnlTransportBeeItem::OnShowOnMap()
{
    const BeeRecord* record = BeeRowRecord(m_nRecordIndex);
    const MapData* map = BeeRowMap(record);
    if (!map)
        return;
    CMapMgr* maps = CMapMgr::GetInstance();
    maps->ShowBigMap(1, map);
    // The record's fY is the second ground coordinate, so it goes into the vector's z and the
    // height is left at 0.
    maps->ShowTransportMarker(LTVector(record->fX, 0.0f, record->fY), GetDisplayName(record));
}

void PnlTransportBeeItem::OnRename()
{
    std::u16string name;
    // The record renamed is this row's when asked: a logout while the box is
    // up deletes every row.
    const int32_t record = m_nRecordIndex;
    // Set up before the box opens, so that it can tell after the answer whether to go on. From
    // there the code uses its locals alone and touches no member of the row.
    CHUDBoxOwner owner(this);
    const int32_t result = CHUDInputBox::Show(name, GetHUDString("IDS_DLG_TRANSPORT_INPUTNAME"), GetEmptyHUDText(),
                                              kKyvBoxOK | kKyvBoxCancel, m_pLblName ? m_pLblName->GetCaption()
                                                                                    : std::u16string(),
                                              kNameMaxLength);
    if (result != kKyvBoxOK || !owner.Shown())
        return;
    std::string utf8;
    KyvWideToUtf8(name.data(), name.size(), utf8);
    CShellRequest(INLMSG_C2S_BEE_TITLE_CHANGE_REQUEST).U32(uint32_t(record)).Text(utf8.c_str()).ToServer(0);
}

// The checks run in a fixed order and the first that fails ends the attempt. A missing item or
// record does so silently; no uses left, flying and being dead each show their own prompt.
void PnlTransportBeeItem::OnTransmit()
{
    const ITEM_INSTANCE* item = BeeRowBeeItem();
    if (!item)
        return;
    const int32_t uses = int32_t(item->nUseCount);
    if (uses <= 0) {
        BeeRowPrompt("IDS_DLG_TRANSPORT_INSUF_TIME");
        return;
    }
    if (BeeRowPlayerHas(kFlagFlying)) {
        BeeRowPrompt("IDS_DLG_TRANSPORT_FLYING");
        return;
    }
    if (BeeRowPlayerHas(kFlagDead)) {
        BeeRowPrompt("IDS_DLG_TRANSPORT_DEAD");
        return;
    }
    const BeeRecord* record = BeeRowRecord(m_nRecordIndex);
    if (!record)
        return;
    std::u16string text;
    FormatW(text, GetHUDString("IDS_DLG_TRANSPORT_CONFIRM_TRANS").c_str(), GetDisplayName(record));
    // With 5 uses left the question names the number, with 6 it doesn't.
    if (uses <= kRemainingUsesShown) {
        std::u16string remaining;
        FormatW(remaining, GetHUDString("IDS_DLG_TRANSPORT_BEE_REMAIN_TIMES").c_str(), uses);
        text += remaining;
    }
    // The index travels with the box, so SendTransmit gets the one stored with the question and
    // not whatever the row holds when OK is pressed.
    if (TKyvMessageBox* box = AskConfirm(text, &PnlTransportBeeItem::SendTransmit))
        box->GetProperties().SetInt(kBeeRowRecordProperty, m_nRecordIndex);
}

void PnlTransportBeeItem::SendTransmit(TKyvMessageBox* box)
{
    int32_t index = 0;
    if (!box || !box->GetProperties().GetInt(kBeeRowRecordProperty, index))
        return;
    // The item is looked up again because the bag may have changed while the box was open; its
    // container and slot must be the current ones. Teleporting is a use of this item, with the
    // record index as the last argument.
    const ITEM_INSTANCE* item = BeeRowBeeItem();
    if (!item)
        return;
    if (CPlayerController* player = CPlayerController::GetInstance())
        player->StopMove();
    SendUseItem(item->byContainer, item->bySlot, 0, uint32_t(index));
}
