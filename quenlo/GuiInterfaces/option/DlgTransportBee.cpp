/*
 * Runs a window of teleport records and, separately, the questions asked when a memory item is
 * used. The window's rows are built at login, grow by one when the server reports a newly opened
 * record, and are emptied and deleted at logout; their contents come from g_pDaoBee whenever the
 * record list changes. Opening, closing and buying go to the server as requests, and its responses
 * come back through OnGameEvent. CMemoryItemPrompt is a single shared object that listens for one
 * event, asks the player and sends the answer back.
 */
#include "DlgTransportBee.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include <DataRecords.h>
#include <ItemRecords.h>

#include "CharSelRecords.h"
#include "ClientHUDBinding.h"
#include "DAOBee.h"
#include "DataTemplate.h"
#include "Datalayer.h"
#include "DialogFactory.h"
#include "DlgGuideSystem.h"
#include "GuiTextFormats.h"
#include "HUDBoxOwner.h"
#include "HUDButton.h"
#include "HUDFactoryMgr.h"
#include "HUDFrame.h"
#include "HUDInterface.h"
#include "HUDLVItem.h"
#include "HUDLVWindow.h"
#include "HUDLabel.h"
#include "HUDListView.h"
#include "HUDMessage.h"
#include "HUDMessageBox.h"
#include "HUDScreen.h"
#include "HUDStringTable.h"
#include "HUDWindowManager.h"
#include "InlMsg.h"
#include "ItemDAO.h"
#include "KyvCodePage.h"
#include "KyvFormat.h"
#include "KyvNumbers.h"
#include "PlayerStatus.h"
#include "PnlTransportBeeItem.h"
#include "ServerObjectMgr.h"
#include "ShellMessages.h"
#include "SpecPointers.h"
#include "TKyvMessageBox.h"
#include "iltmessage.h"

namespace {

constexpr int32_t kBeeEventClick = 107;
constexpr int32_t kBeeKeyEscape = 27;
constexpr uint32_t kBeeItemType = 45;
// A result code has meaning only together with its operation: this one is looked at for recording,
// the next for renaming.
constexpr uint32_t kBeeResultMapForbid = 2;
constexpr uint32_t kBeeResultNameFiltered = 3;
// The character record's count of opened extra records.
constexpr const char* kBeeSource = "GuiInterfaces/DlgTransportBee";

// Registered in the constructor and unregistered in the destructor from this same list; each id
// has its case in OnGameEvent.
const uint32_t kBeeEvents[] = {INLMSG_S2C_BEE_RECORD_LIST_NOTIFY, INLMSG_S2C_BEE_OPERATION_RESPONSE,
                               INLMSG_S2C_BEE_ITEM_UPDATE,        INLMSG_S2C_PLAYER_LOGIN,
                               INLMSG_S2C_PLAYER_LOGOUT,          INLMSG_C2C_ENTER_WORLD,
                               INLMSG_ITEM_CONTAINER_UPDATE};

// Gives 0 for a null reader and for one already at its end, so one comparison covers both. Testing
// Size against Tell first keeps the subtraction from going below zero: size 96 at position 32
// leaves 64.
uint32_t BeeBitsLeft(IMessageReader* reader)
{
    return reader && reader->Size() > reader->Tell() ? reader->Size() - reader->Tell() : 0;
}

std::u16string BeeWide(const char* utf8, size_t limit)
{
    std::u16string wide;
    KyvUtf8ToWide(utf8, strnlen(utf8, limit), wide);
    return wide;
}

// A decimal field of the guide's text, read from at most 31 characters.
int32_t BeeGuideNumber(const std::string& field)
{
    return int32_t(std::strtol(field.substr(0, 31).c_str(), nullptr, 10));
}

} // namespace

// ---------------------------------------------------------------------------
// The teleport records window
// ---------------------------------------------------------------------------

DlgTransportBee::DlgTransportBee() : CHUDDialog(nullptr, -1, HUD_RECT())
{
    ClaimWindowGlobal(g_pDlgTransportBee, this);
    Datalayer* events = Datalayer::GetInstance();
    for (uint32_t eventId : kBeeEvents)
        events->Register(eventId, NewDatalayerCallback(this, &DlgTransportBee::OnGameEvent));
}

DlgTransportBee::~DlgTransportBee()
{
    // Cleared only if it still names this window, so that destroying an old window does not wipe
    // the pointer to a newer one.
    if (g_pDlgTransportBee == this)
        g_pDlgTransportBee = nullptr;
    if (Datalayer* events = Datalayer::FindInstance())
        for (uint32_t eventId : kBeeEvents)
            events->Unregister(eventId, this);
}

// Finds the eight controls and checks their classes before any member is set or handler added. The
// first one missing or of the wrong class is logged and the method returns 0, so after success the
// members used below are not null.
int DlgTransportBee::OnInitDialog()
{
    const struct {
        const char* name;
        const char* member;
        int line;
        int kind; // 0 button, 1 frame, 2 label, 3 list view
    } controls[] = {
        {"DlgTransport_BtnHelp", "m_ui.m_pBtnHelp", 50, 0},
        {"DlgTransport_BtnClose", "m_ui.m_pBtnClose", 54, 0},
        {"DlgTransport_Frm", "m_ui.m_pFrm", 58, 1},
        {"DlgTransport_FrmListBG", "m_ui.m_pFrmListBG", 61, 1},
        {"DlgTransport_LblCount", "m_ui.m_pLblCount", 64, 2},
        {"DlgTransport_Lstv", "m_ui.m_pLstv", 67, 3},
        {"DlgTransport_BtnCloseBottom", "m_ui.m_pBtnCloseBottom", 70, 0},
        {"DlgTransport_BtnOpen", "m_ui.m_pBtnAddGrid", 74, 0},
    };
    // found runs parallel to the table above, and the assignments below pick from it by number.
    // Reordering the table means renumbering them, or a pointer is cast to the wrong class.
    CHUDWindow* found[8] = {};
    for (size_t i = 0; i < 8; ++i) {
        CHUDWindow* child = GetChildByName(controls[i].name);
        // dynamic_cast gives null for a null child too, so a missing control and one of the wrong
        // class fail alike. This check is what makes the static_casts further down valid.
        const bool right = controls[i].kind == 0   ? dynamic_cast<CHUDButton*>(child) != nullptr
                           : controls[i].kind == 1 ? dynamic_cast<CHUDFrame*>(child) != nullptr
                           : controls[i].kind == 2 ? dynamic_cast<CHUDLabel*>(child) != nullptr
                                                   : dynamic_cast<CHUDListView*>(child) != nullptr;
        if (!right) {
            LogLoadControlFailed(controls[i].member, kBeeSource, controls[i].line);
            return 0;
        }
        found[i] = child;
    }
    m_pBtnHelp = static_cast<CHUDButton*>(found[0]);
    m_pBtnClose = static_cast<CHUDButton*>(found[1]);
    m_pFrm = static_cast<CHUDFrame*>(found[2]);
    m_pFrmListBG = static_cast<CHUDFrame*>(found[3]);
    m_pLblCount = static_cast<CHUDLabel*>(found[4]);
    m_pLstv = static_cast<CHUDListView*>(found[5]);
    m_pBtnCloseBottom = static_cast<CHUDButton*>(found[6]);
    m_pBtnAddGrid = static_cast<CHUDButton*>(found[7]);

    m_pBtnHelp->AddEventHandler(this, kBeeEventClick, [this](CHUDMessage*) {
        int32_t topic = 0;
        // Without a HelpID property on the window the button does nothing.
        if (GetProperties().GetInt("HelpID", topic))
            ShowGuideBookHelp(topic);
    });
    m_pBtnClose->AddEventHandler(this, kBeeEventClick, [this](CHUDMessage*) { Show(false); });
    m_pBtnCloseBottom->AddEventHandler(this, kBeeEventClick, [this](CHUDMessage*) { Show(false); });
    m_pBtnAddGrid->AddEventHandler(this, kBeeEventClick, [this](CHUDMessage*) { OpenRecord(); });
    return 1;
}

void DlgTransportBee::OnKeyDown(CHUDKeyMessage* message)
{
    if (message && message->m_Key == kBeeKeyEscape) {
        Show(false);
        // Marks the key as taken by this window. Other keys go on to the container's handling.
        message->m_pHandler = this;
        return;
    }
    CHUDContainer::OnKeyDown(message);
}

void DlgTransportBee::OnShow()
{
    CHUDDialog::OnShow();
    AddPlayerStatus(kPlayerStatus);
}

// Undoes what OnShow set up and tells the server that the window has closed. Having this here
// means that the close buttons, Escape and the events that hide the window share one path.
void DlgTransportBee::OnHide()
{
    CHUDDialog::OnHide();
    RemovePlayerStatus(kPlayerStatus);
    CShellRequest(INLMSG_C2S_BEE_OPERATION_REQUEST).Bits(kOpClose, 16).U32(0).ToServer(0);
    if (m_pErrorBox)
        m_pErrorBox->SetPendingDelete(true);
    // The box is only marked for deletion, so the pointer is dropped at once; otherwise ShowError
    // would write its next message into a box about to go.
    m_pErrorBox = nullptr;
    // A reference to the pointer shared by the row panels, so that setting it to null below clears
    // it for them as well.
    TKyvMessageBox*& shared = PnlTransportBeeItem::SharedConfirmBox();
    if (shared)
        shared->SetPendingDelete(true);
    shared = nullptr;
}

int32_t DlgTransportBee::GetExtraRecordCount()
{
    const CHAR_DATA* record = g_pServerObjectMgr ? g_pServerObjectMgr->GetPlayerCharData() : nullptr;
    if (!record)
        return 0;
    // Bounded: a larger count from the server would build rows for records
    // that cannot exist.
    return std::clamp(int32_t(record->GetExtraTeleportRecords().value_or(0)), 0, kMaxExtraRecords);
}

// Takes the larger of two counts, each limited to 0 up to kMaxExtraRecords. If the character
// record says 0 and the list has kBaseRecords + 2 rows, the result is 2.
int32_t DlgTransportBee::GetOpenedRecordCount() const
{
    // The character record holds no count the client can read: the rows
    // the window added for the records opened since the login count too.
    return std::max(GetExtraRecordCount(), std::clamp(GetRowCount() - kBaseRecords, 0, kMaxExtraRecords));
}

int32_t DlgTransportBee::GetRowCount() const
{
    return m_pLstv ? m_pLstv->GetRowCount() : 0;
}

// Null for a negative position, for one without an item and for a cell that holds some other
// window. The row panel sits in the first column.
PnlTransportBeeItem* DlgTransportBee::GetRow(int32_t position) const
{
    CHUDLVItem* cell = m_pLstv && position >= 0 ? m_pLstv->GetItemAt(position, 0) : nullptr;
    return cell ? dynamic_cast<PnlTransportBeeItem*>(cell->GetWindow()) : nullptr;
}

// Creates a row panel as a child of the list's rows window and loads its layout. The panel is not
// in the list until AppendRow inserts it.
PnlTransportBeeItem* DlgTransportBee::CreateRow()
{
    if (!m_pLstv)
        return nullptr;
    CHUDLVWindow* area = m_pLstv->GetRowsWindow();
    auto* row = new PnlTransportBeeItem(area);
    if (!GetFactoryMgr()->LoadPanelLayout(row, "DlgTransport_Item.xml")) {
        // The rows window already has the panel as its child, so the panel is removed through it
        // after a failed load.
        area->DeleteChild(row);
        return nullptr;
    }
    CHUDInterface* root = CHUDInterface::GetInstance();
    // Passes the panel's events 105 and 106 to the interface root, as its shown and hidden
    // notices.
    row->AddEventHandler(root->GetEventSink(), 105, [root](CHUDMessage* message) { root->OnPanelShown(message); });
    row->AddEventHandler(root->GetEventSink(), 106, [root](CHUDMessage* message) { root->OnPanelHidden(message); });
    return row;
}

// Adds an empty row for a record. The record index is stored in the panel, where RefreshRows reads
// it, and in the list item's data; the row id comes from a counter that only grows here, so it is
// not reused after a deletion. If the panel cannot be created the list stays as it was.
void DlgTransportBee::AppendRow(int32_t recordIndex)
{
    PnlTransportBeeItem* row = CreateRow();
    if (!row)
        return;
    row->SetRecordIndex(recordIndex);
    row->SetEmpty();
    m_pLstv->InsertItem(m_nNextRowId++, 0, row, 0, uint32_t(recordIndex));
}

void DlgTransportBee::UpdateOpenButton()
{
    if (m_pBtnAddGrid)
        m_pBtnAddGrid->Enable(GetOpenedRecordCount() < kMaxExtraRecords);
}

// Appends rows for record 0 up to the last opened one. It does not clear the list first, so it
// relies on the logout case having emptied it.
void DlgTransportBee::BuildRows()
{
    if (!g_pServerObjectMgr || !m_pLstv)
        return;
    // Indexes start at 0: with 2 extra records the last index is kBaseRecords + 1, which makes
    // kBaseRecords + 2 rows.
    const int32_t last = kBaseRecords - 1 + GetExtraRecordCount();
    for (int32_t index = 0; index <= last; ++index) {
        const int32_t before = GetRowCount();
        AppendRow(index);
        // An unchanged count means that the row could not be created. Stopping there keeps the
        // rows without gaps, so that row position and record index stay equal.
        if (GetRowCount() == before)
            break;
    }
    UpdateOpenButton();
}

// Worked through: with a recorded count of 0 and kBaseRecords rows, the new index is kBaseRecords;
// with one row more it is kBaseRecords + 1, although the recorded count has not moved. The inner
// max treats a count of 0 as 1, because the event itself says that a record was opened.
void DlgTransportBee::AddRow()
{
    if (!m_pLstv)
        return;
    // The record just opened: the one the character record's count names,
    // or else the one after the rows there are; none past the last record
    // there can be.
    const int32_t index = std::max(kBaseRecords - 1 + std::max(GetExtraRecordCount(), 1), GetRowCount());
    if (index < kBaseRecords + kMaxExtraRecords)
        AppendRow(index);
    RefreshRows();
    UpdateOpenButton();
}

// Writes the stored records into the rows. A row whose record or map is not found is skipped and
// keeps what it shows.
void DlgTransportBee::RefreshRows()
{
    for (int32_t position = 0; position < GetRowCount(); ++position) {
        PnlTransportBeeItem* row = GetRow(position);
        if (!row || !g_pDaoBee || !g_pDataTemplate)
            continue;
        const BeeRecord* record = g_pDaoBee->GetBeeRecord(uint32_t(row->GetRecordIndex()));
        const MapData* map = record ? g_pDataTemplate->GetMapData(record->nMapId) : nullptr;
        if (!map)
            continue;
        row->SetEmpty();
        // A title given to the record is shown as it is. Without one the row gets the map's name
        // and the position, converted to display coordinates with the map's two axis values.
        if (record->szTitle[0]) {
            const std::string title(record->szTitle, strnlen(record->szTitle, sizeof(record->szTitle)));
            row->SetName(title.c_str());
        } else {
            const std::string name(map->szName, strnlen(map->szName, sizeof(map->szName)));
            row->SetDefaultName(name.c_str(),
                                PnlTransportBeeItem::MapPosToDisplay(record->fX, map->fRealAxisX, map->fRealAxisY),
                                PnlTransportBeeItem::MapPosToDisplay(record->fY, map->fRealAxisX, map->fRealAxisY));
        }
    }
}

// Asks the server to open the next extra record. The number already opened is also the zero-based
// index of the next one: with 2 open, the price of index 2 is looked up and slot 2 requested. No
// cost entry means that there is nothing to open.
void DlgTransportBee::OpenRecord()
{
    const int32_t count = GetOpenedRecordCount();
    const OpenSlotsCost* cost = g_pDataTemplate ? g_pDataTemplate->GetOpenSlotsCost(kRecordContainer, count) : nullptr;
    if (!cost)
        return;
    // A price of zero skips the question and goes straight to the request.
    if (cost->iCost != 0) {
        std::u16string text;
        FormatW(text, GetHUDString("IDS_DLG_PACKAGE_OPENSLOTCOST").c_str(), FormatMoney(cost->iCost, false, 0),
                GetCurrencyName(cost->iCoinType));
        // The server or a logout may close the window, and another record
        // open, while the price is asked: the record paid for is the one
        // asked about, in the window the player still looks at.
        CHUDBoxOwner owner(this);
        const int32_t answer = CHUDMessageBox::Show(text, GetEmptyHUDText(), kKyvBoxOK | kKyvBoxCancel);
        if (!owner.Shown() || answer != kKyvBoxOK || GetOpenedRecordCount() != count)
            return;
    }
    CShellRequest(INLMSG_REQUEST_OPENSLOT).U32(uint32_t(kRecordContainer)).U32(uint32_t(count)).ToServer(0);
}

void DlgTransportBee::ShowError(const std::u16string& caption, const std::u16string& text)
{
    // One error box serves all errors: while it is open, a second error replaces its caption and
    // text and no further box is stacked on top.
    if (m_pErrorBox) {
        m_pErrorBox->SetCaption(caption);
        m_pErrorBox->SetText(text);
        return;
    }
    m_pErrorBox = ShowMessageBoxOK(nullptr, nullptr, caption, text, GetWindowManager()->GetActiveScreen());
    if (m_pErrorBox)
        m_pErrorBox->SetCloseHandler(this, [this](CHUDWindow*, TKyvMessageBox* box) {
            box->SetPendingDelete(true);
            // OnHide may have dropped this box already and a later error opened another, so the
            // member is cleared only if it still names the box being closed.
            if (m_pErrorBox == box)
                m_pErrorBox = nullptr;
        });
}

// The number shown is the use count left on the bag's item of type kBeeItemType, not the number of
// records.
void DlgTransportBee::UpdateCount()
{
    const ITEM_INSTANCE* item = g_pItemDAO ? g_pItemDAO->FindItemByType(CItemDAO::kContainerBag, kBeeItemType) : nullptr;
    if (!item || !m_pLblCount)
        return;
    std::u16string text;
    FormatW(text, GetHUDString("IDS_DLG_TRANSPORT_LBLCOUNT").c_str(), int32_t(item->nUseCount));
    m_pLblCount->SetCaption(text);
}

void DlgTransportBee::OnOperationResponse(IMessageReader* reader)
{
    // 16 bits of operation and 32 of result are read below, 48 in all.
    if (BeeBitsLeft(reader) < 48)
        return;
    const uint32_t operation = reader->ReadBits(16);
    const uint32_t result = reader->ReadBits(32);
    switch (operation) {
    case kOpRecord:
        if (result == kBeeResultMapForbid)
            ShowError(GetHUDString("IDS_ERROR"), GetHUDString("IDS_DLG_TRANSPORT_RECORD_MAP_FORBID"));
        break;
    case kOpRename:
        if (result == kBeeResultNameFiltered)
            ShowError(GetHUDString("IDS_ERROR"), GetHUDString("IDS_DLG_TRANSPORT_RECORD_CONTENT_FILTRATE"));
        break;
    case kOpOpen: {
        CHUDWindow* quiz = FindWorldDialog("DlgQuiz");
        // The window is not opened over a visible quiz dialog; the server's open response is then
        // passed over.
        if (!(quiz && quiz->IsVisible()))
            Show(true);
        break;
    }
    case kOpClose:
        Show(false);
        break;
    default:
        break;
    }
}

uint32_t DlgTransportBee::OnGameEvent(uint32_t eventId, IMessageReader* reader)
{
    switch (eventId) {
    case INLMSG_S2C_PLAYER_LOGIN:
        // Hidden before the rows are built, so the window does not appear by itself on entering
        // the game.
        Show(false);
        BuildRows();
        return 1;
    case INLMSG_S2C_PLAYER_LOGOUT:
        Show(false);
        // The rows are emptied while they can still be reached through the list, and then deleted,
        // so that the next login starts from an empty list.
        for (int32_t position = 0; position < GetRowCount(); ++position)
            if (PnlTransportBeeItem* row = GetRow(position))
                row->SetEmpty();
        if (m_pLstv)
            m_pLstv->DeleteAllItems(true);
        return 1;
    case INLMSG_C2C_ENTER_WORLD:
        Show(false);
        return 1;
    case INLMSG_ITEM_CONTAINER_UPDATE:
        // The event also reports other containers. Their id does not match and the list stays
        // unchanged.
        if (BeeBitsLeft(reader) >= 32 && reader->ReadBits(32) == uint32_t(kRecordContainer))
            AddRow();
        return 1;
    case INLMSG_S2C_BEE_RECORD_LIST_NOTIFY:
        RefreshRows();
        return 1;
    case INLMSG_S2C_BEE_OPERATION_RESPONSE:
        OnOperationResponse(reader);
        return 1;
    case INLMSG_S2C_BEE_ITEM_UPDATE:
        UpdateCount();
        return 1;
    default:
        return 0;
    }
}

// Finds the row that a guide should point at. The text is fields joined by '&': "a&12&30&45&b"
// asks for map 12 at 30, 45 and the child named b in that row; the first field is not used. The
// window has to be visible, since a hidden row cannot be pointed at.
CHUDWindow* DlgTransportBee::FindRowForGuide(const char* text)
{
    if (!text || !IsVisible())
        return nullptr;
    std::vector<std::string> fields;
    const std::string all(text);
    size_t start = 0;
    for (;;) {
        const size_t at = all.find('&', start);
        // Runs at least once, so a text without '&' yields one field and is turned away by the
        // count test below.
        fields.push_back(all.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos)
            break;
        start = at + 1;
    }
    if (fields.size() < 4)
        return nullptr;
    const int32_t mapId = BeeGuideNumber(fields[1]);
    const int32_t x = BeeGuideNumber(fields[2]);
    const int32_t z = BeeGuideNumber(fields[3]);
    // A child name is taken only when there are exactly five fields; otherwise the whole row is
    // the target.
    const std::string child = fields.size() == 5 ? fields[4].substr(0, 127) : std::string();
    for (int32_t position = 0; position < GetRowCount(); ++position) {
        PnlTransportBeeItem* row = GetRow(position);
        const BeeRecord* record = row && g_pDaoBee ? g_pDaoBee->GetBeeRecord(uint32_t(row->GetRecordIndex())) : nullptr;
        // The stored floats are turned into whole numbers first, because the guide's text carries
        // whole coordinates. Its third number is compared with the record's fY.
        if (!record || int32_t(record->nMapId) != mapId || SaturateCast<int32_t>(record->fX) != x ||
            SaturateCast<int32_t>(record->fY) != z)
            continue;
        // If the row has no child of that name, the row itself is returned.
        if (!child.empty())
            if (CHUDWindow* named = row->GetChildByName(child.c_str()))
                return named;
        return row;
    }
    // No record matches: nothing to point at.
    return nullptr;
}

// ---------------------------------------------------------------------------
// The memory item's questions
// ---------------------------------------------------------------------------

CMemoryItemPrompt::~CMemoryItemPrompt() = default;

// The object is created on the first call and lasts until the program ends, so the handler
// registered in Init keeps a valid target.
CMemoryItemPrompt* CMemoryItemPrompt::GetInstance()
{
    static CMemoryItemPrompt prompt;
    return &prompt;
}

bool CMemoryItemPrompt::Init()
{
    CMemoryItemPrompt* prompt = GetInstance();
    Datalayer* events = Datalayer::GetInstance();
    // A second start-up keeps the one handler (the Datalayer refuses a
    // target's second handler of an event).
    events->Register(INLMSG_USEMEMORY_ITEM_ASK, NewDatalayerCallback(prompt, &CMemoryItemPrompt::OnGameEvent));
    return true;
}

// Builds the travel question for the item in a bag slot. If the item or its map cannot be found,
// the text is still made, with an empty name and 0, 0 as the position.
std::u16string CMemoryItemPrompt::MakeTravelText(uint32_t slot)
{
    const ITEM_INSTANCE* item = g_pItemDAO ? g_pItemDAO->GetItem(CItemDAO::kContainerBag, slot) : nullptr;
    std::u16string name;
    int32_t x = 0, z = 0;
    if (item && g_pDataTemplate) {
        // Reduces the stored number to a map id by dropping what lies above the last six digits,
        // and then the last three if more than 1000 remains: 5012003 becomes 12003 and then 12,
        // while 7 stays 7.
        uint32_t mapId = item->nStoredMap % 1000000;
        if (mapId > 1000)
            mapId /= 1000;
        if (const MapData* map = g_pDataTemplate->GetMapData(mapId)) {
            name = BeeWide(map->szName, sizeof(map->szName));
            x = SaturateCast<int32_t>(item->fStoredPos[0]);
            // The stored position has its height in the middle, so the ground coordinates are
            // elements 0 and 2.
            z = SaturateCast<int32_t>(item->fStoredPos[2]);
        }
    }
    std::u16string text;
    FormatW(text, GetHUDString("IDS_HAN_MEMORY_ITEM_TRANSFER").c_str(), name, x, z);
    return text;
}

uint32_t CMemoryItemPrompt::OnGameEvent(uint32_t eventId, IMessageReader* reader)
{
    if (eventId != INLMSG_USEMEMORY_ITEM_ASK)
        return 0;
    // Two 32-bit values follow, the kind of question and the bag slot.
    if (BeeBitsLeft(reader) < 64)
        return 1;
    const uint32_t kind = reader->ReadBits(32);
    const uint32_t slot = reader->ReadBits(32);
    // Kind 0 asks about recording and kind 1 about travelling. Any other kind gets neither a box
    // nor a reply.
    if (kind > 1)
        return 1;
    const std::u16string text = kind == 0 ? GetHUDString("IDS_HAN_MEMORY_ITEM_RECORD") : MakeTravelText(slot);
    // Only OK consents: a box closed any other way counts as cancelled.
    const bool confirmed = CHUDMessageBox::Show(text, GetEmptyHUDText(), kKyvBoxOK | kKyvBoxCancel) == kKyvBoxOK;
    // Cancelling is answered as well, with a code of its own for each kind, so the server learns
    // the outcome either way. The slot goes back as it came, to tell the server which item the
    // answer is for.
    const uint32_t answer = kind == 0 ? (confirmed ? kRecordConfirmed : kRecordCancelled)
                                      : (confirmed ? kTravelConfirmed : kTravelCancelled);
    CShellRequest(INLMSG_USEMEMORY_ITEM_RESPONSE).U32(answer).U32(slot).ToServer(0);
    return 1;
}
