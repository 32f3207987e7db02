/*
 * Runs the gang storehouse window and builds the requests that it and its companion windows send.
 * The constructor subscribes to server and character-data events, OnCreate makes the tab panels,
 * and OnInitDialog binds the controls of the layout. Depositing and withdrawing only send a
 * request; the balance and quota labels are rewritten in OnEvent, from the storage DAO and the
 * player's character data, when an answer or notice arrives. Events can arrive before the controls
 * are bound, so the methods that touch controls first test Bound().
 */
#include "DlgGangStorage.h"

#include <cstring>

#include "CharData.h"
#include "CharSelRecords.h"
#include "Datalayer.h"
#include "DialogFactory.h"
#include "DlgGangBankAuthority.h"
#include "DlgGuideSystem.h"
#include "DlgMoneyInputBox.h"
#include "GameActions.h"
#include "GangSpec.h"
#include "GangStorageDAO.h"
#include "GuiTextFormats.h"
#include "HUDButton.h"
#include "HUDFactoryMgr.h"
#include "HUDInterface.h"
#include "HUDLabel.h"
#include "HUDMessage.h"
#include "HUDPanel.h"
#include "HUDRadioButton.h"
#include "HUDSlot.h"
#include "HUDStringTable.h"
#include "InlMsg.h"
#include "KyvCodePage.h"
#include "KyvFormat.h"
#include "PlayerStatus.h"
#include "PnlGangStorage_.h"
#include "PnlGangStorageBuy.h"
#include "PnlGangStorageLog.h"
#include "ServerObjectMgr.h"
#include "ShellMessages.h"
#include "SpecPointers.h"
#include "SystemMessage.h"
#include "iltmessage.h"
#include "utlCommon.h"

namespace {

constexpr int32_t kStorageEventClick = 107;
constexpr int32_t kStorageEventCheck = 109;
// The gang post's character-data update.
constexpr uint32_t kStorageEventPostUpdate = CHAR_DATA::UpdateEventOf(offsetof(CHAR_DATA, nGangPost));
// The storehouse building of the gang.
constexpr uint32_t kStorageBuilding = 12;
// Bank amounts are shown as silver.
constexpr int32_t kStorageCurrency = 3;
constexpr uint64_t kStorageGuiFlag = 0x8000000;
// The constructor registers this list and the destructor unregisters the same one, so an event
// handled in OnEvent reaches it only if it is also listed here.
const uint32_t kStorageEvents[] = {INLMSG_GANG_STOR_SHOW,
                                   INLMSG_GANGSTOR_HEADER_NOTIFY,
                                   INLMSG_GANGSTOR_OP_RESPONSE_BANK_AUTH_UPDATE,
                                   kStorageEventPostUpdate,
                                   INLMSG_GANGSTOR_OP_RESPONSE_DEPOSIT_MONEY,
                                   INLMSG_GANGSTOR_OP_RESPONSE_WITHDRAW_MONEY,
                                   INLMSG_GANGSTOR_QUOTA_NOTIFY,
                                   INLMSG_S2C_PLAYER_LOGOUT,
                                   INLMSG_GANG_LEAVE,
                                   INLMSG_GUILD_STORE_CHAR_MONEY_QUOTA_UPDATE};

// Writes the head shared by all operations and hands the message back, so that the overloads below
// append their own fields before sending. Field order is the wire order.
CShellMessage& StorageRequest(CShellRequest& request, uint32_t operation, uint16_t pageKey)
{
    return request.U32(operation).Bits(pageKey, 16);
}

} // namespace

namespace gang_storage {

void SendOperation(uint32_t operation, uint16_t pageKey)
{
    CShellRequest request(INLMSG_GANGSTOR_REQ);
    StorageRequest(request, operation, pageKey).ToServer();
}

void SendOperation(uint32_t operation, uint16_t pageKey, uint32_t a)
{
    CShellRequest request(INLMSG_GANGSTOR_REQ);
    StorageRequest(request, operation, pageKey).U32(a).ToServer();
}

void SendOperation(uint32_t operation, uint16_t pageKey, uint32_t a, uint32_t b)
{
    CShellRequest request(INLMSG_GANGSTOR_REQ);
    StorageRequest(request, operation, pageKey).U32(a).U32(b).ToServer();
}

void SendOperation(uint32_t operation, uint16_t pageKey, uint32_t a, uint32_t b, uint32_t c)
{
    CShellRequest request(INLMSG_GANGSTOR_REQ);
    StorageRequest(request, operation, pageKey).U32(a).U32(b).U32(c).ToServer();
}

// Example: twelve three-byte characters make 36 bytes, one over the limit. The cut starts at byte
// 35, steps back over two continuation bytes to 33, and leaves eleven whole characters.
std::string TitleBytes(const std::u16string& title)
{
    std::string text;
    KyvWideToUtf8(title.data(), title.size(), text);
    if (text.size() <= kTitleBytes)
        return text;
    // Cut before the character that does not fit whole.
    size_t end = kTitleBytes;
    // text[end] is the first byte to be dropped. If it is a continuation byte (10xxxxxx), cutting
    // there would split a character, so the cut moves back to that character's lead byte. The
    // index is valid because the text is longer than the limit here.
    while (end > 0 && (uint8_t(text[end]) & 0xC0) == 0x80)
        --end;
    text.resize(end);
    return text;
}

void SendTitle(uint16_t pageKey, const std::u16string& title)
{
    const std::string text = TitleBytes(title);
    CShellRequest(INLMSG_GANGSTOR_REQ_SET_AREA_TITLE).Bits(pageKey, 16).Text(text.c_str()).ToServer();
}

// An unknown devotion leaves out.devotion untouched, so pass a fresh PlayerGang: a reused one
// would keep the devotion of an earlier call. Success says only that character data exists, not
// that the player is in a gang.
bool ReadPlayerGang(PlayerGang& out)
{
    const CHAR_DATA* data = g_pServerObjectMgr ? g_pServerObjectMgr->GetPlayerCharData() : nullptr;
    if (!data)
        return false;
    out.gangId = data->nGangId;
    out.post = data->nGangPost;
    if (const std::optional<uint32_t> devotion = data->GetGangDevotion())
        out.devotion = int64_t(*devotion);
    return true;
}

// The result is a valid index into a rights table for whatever post comes in: 6 gives row 6, 7
// gives row 0.
int32_t RightsRow(uint32_t post)
{
    return post < uint32_t(kRightPosts) ? int32_t(post) : 0;
}

// nValueA is the least devotion required and an nValueB of -1 bars the post altogether. With
// nValueA 500 and nValueB 0, a devotion of 500 passes and 499 fails. What has already been used of
// the quota is not considered, so a member with nothing left still passes.
bool RightAllows(const GANG_STORE_RIGHT& right, std::optional<int64_t> devotion)
{
    return devotion && *devotion >= int64_t(right.nValueA) && right.nValueB != -1;
}

// The pointer leads into the DAO's own record and is not a copy, so use it at once instead of
// storing it. Index it with RightsRow.
const GANG_STORE_RIGHT* PageRights(uint16_t pageKey)
{
    const GANG_STORE_AREA_HEADER* record = g_pGangStorageDAO ? g_pGangStorageDAO->GetAreaHeader(pageKey) : nullptr;
    return record ? record->stRights : nullptr;
}

// On failure the panel is deleted through its parent, so the caller's pointer is dead; CreatePanel
// turns that into null.
bool FinishPanel(CHUDPanel* panel, CHUDContainer* parent, const char* layout)
{
    if (!GetFactoryMgr()->LoadPanelLayout(panel, layout)) {
        parent->DeleteChild(panel);
        return false;
    }
    CHUDInterface* root = CHUDInterface::GetInstance();
    // The root is captured by value because the local variable is gone by the time the panel is
    // shown or hidden.
    panel->AddEventHandler(root->GetEventSink(), 105, [root](CHUDMessage* message) { root->OnPanelShown(message); });
    panel->AddEventHandler(root->GetEventSink(), 106, [root](CHUDMessage* message) { root->OnPanelHidden(message); });
    return true;
}

} // namespace gang_storage

using namespace gang_storage;

DlgGangStorage::DlgGangStorage() : CHUDDialog(nullptr, -1, HUD_RECT())
{
    ClaimWindowGlobal(g_pDlgGangStorage, this);
    Datalayer* events = Datalayer::GetInstance();
    for (uint32_t eventId : kStorageEvents)
        events->Register(eventId, NewDatalayerCallback(this, &DlgGangStorage::OnEvent));
}

DlgGangStorage::~DlgGangStorage()
{
    if (g_pDlgGangStorage == this)
        g_pDlgGangStorage = nullptr;
    // The lookup may give null, in which case there is nothing left to unregister from.
    if (Datalayer* events = Datalayer::FindInstance())
        for (uint32_t eventId : kStorageEvents)
            events->Unregister(eventId, this);
}

// The panels are made before the base class creates the dialog, and the first failure stops
// creation. ShowTabPanels later uses all four without testing them one by one.
int DlgGangStorage::OnCreate()
{
    m_pPnlStorage = CreatePanel<PnlGangStorage_>(this, "DlgGangStorage_Stor.xml");
    if (!m_pPnlStorage)
        return 0;
    m_pPnlBuy = CreatePanel<PnlGangStorageBuy>(this, "DlgGangStorage_Buy.xml");
    if (!m_pPnlBuy)
        return 0;
    m_pPnlItemLog = CreatePanel<PnlGangStorageLog>(this, "DlgGangStorage_Note.xml");
    if (!m_pPnlItemLog)
        return 0;
    // Both logs share one class and one layout; the kind set here is what tells them apart.
    m_pPnlItemLog->SetKind(PnlGangStorageLog::kItemLog);
    m_pPnlMoneyLog = CreatePanel<PnlGangStorageLog>(this, "DlgGangStorage_Note.xml");
    if (!m_pPnlMoneyLog)
        return 0;
    m_pPnlMoneyLog->SetKind(PnlGangStorageLog::kMoneyLog);
    return CHUDDialog::OnCreate();
}

int DlgGangStorage::OnInitDialog()
{
    auto find = [this](const char* name) { return FindChildByName(name); };
    CHUDRadioButton* tabs[4] = {dynamic_cast<CHUDRadioButton*>(find("DlgGangStorage_Rad")),
                                dynamic_cast<CHUDRadioButton*>(find("DlgGangStorage_Rad1")),
                                dynamic_cast<CHUDRadioButton*>(find("DlgGangStorage_Rad2")),
                                dynamic_cast<CHUDRadioButton*>(find("DlgGangStorage_Rad3"))};
    m_pBtnRight = dynamic_cast<CHUDButton*>(find("DlgGangStorage_BtnRight"));
    m_pBtnDeposit = dynamic_cast<CHUDButton*>(find("DlgGangStorage_BtnDeposit"));
    m_pBtnTake = dynamic_cast<CHUDButton*>(find("DlgGangStorage_BtnTake"));
    m_pLblTitleBank = dynamic_cast<CHUDLabel*>(find("DlgGangStorage_LblTitleBank"));
    m_pPicMoneyType = find("DlgGangStorage_PicMoneyType");
    m_pLblMoney = dynamic_cast<CHUDLabel*>(find("DlgGangStorageBank_LblMoney"));
    // Kept in a local because m_pLblQuantum is what Bound() tests. It is assigned only after every
    // control has been found, so a partly bound window still counts as unbound.
    CHUDLabel* quota = dynamic_cast<CHUDLabel*>(find("DlgGangStorageBank_LblQuantum"));
    m_pBtnHelp = dynamic_cast<CHUDButton*>(find("DlgGangStorage_BtnHelp"));
    m_pBtnClose = dynamic_cast<CHUDButton*>(find("DlgGangStorage_BtnClose"));
    // Each row carries its own source line, so the log entry points at the control that was
    // missing. The first one missing ends the initialisation.
    const struct {
        const CHUDWindow* window;
        const char* member;
        int line;
    } binds[] = {{tabs[0], "m_pRadStorage", __LINE__},
                 {tabs[1], "m_pRadBuy", __LINE__},
                 {tabs[2], "m_pRadItemLog", __LINE__},
                 {tabs[3], "m_pRadMoneyLog", __LINE__},
                 {m_pBtnRight, "m_pBtnRight", __LINE__},
                 {m_pBtnDeposit, "m_pBtnDeposit", __LINE__},
                 {m_pBtnTake, "m_pBtnTake", __LINE__},
                 {m_pLblTitleBank, "m_pLblTitleBank", __LINE__},
                 {m_pPicMoneyType, "m_pPicMoneyType", __LINE__},
                 {m_pLblMoney, "m_pLblMoney", __LINE__},
                 {quota, "m_pLblQuantum", __LINE__},
                 {m_pBtnHelp, "m_pBtnHelp", __LINE__},
                 {m_pBtnClose, "m_pBtnClose", __LINE__}};
    for (const auto& bind : binds)
        if (!bind.window) {
            LogLoadControlFailed(bind.member, "DlgGangStorage.cpp", bind.line);
            return 0;
        }
    m_pLblQuantum = quota;
    // The handler need not know which tab raised the event, since ShowTabPanels works out all the
    // panels anew from the check states.
    for (int32_t i = 0; i < 4; ++i) {
        m_pRadTabs[i] = tabs[i];
        tabs[i]->AddEventHandler(this, kStorageEventCheck, [this](CHUDMessage*) { ShowTabPanels(); });
    }
    m_pBtnRight->AddEventHandler(this, kStorageEventClick, [](CHUDMessage*) {
        if (g_pDlgGangBankAuthority)
            g_pDlgGangBankAuthority->Show(true);
    });
    m_pBtnDeposit->AddEventHandler(this, kStorageEventClick, [this](CHUDMessage*) { Deposit(); });
    m_pBtnTake->AddEventHandler(this, kStorageEventClick, [this](CHUDMessage*) { Withdraw(); });
    m_pBtnHelp->AddEventHandler(this, kStorageEventClick, [this](CHUDMessage*) { ShowHelp(); });
    m_pBtnClose->AddEventHandler(this, kStorageEventClick, [this](CHUDMessage*) { Show(false); });
    m_pLblMoney->SetCaption(FormatKey("IDS_DLG_GANGSTORAGEBANK_LBLMONEY", FormatCost(kStorageCurrency, 0, 0)));
    m_pLblQuantum->SetCaption(
        FormatKey("IDS_DLG_GANGSTORAGEBANK_LBLQUANTUM", FormatCost(kStorageCurrency, 0, 0)));
    return 1;
}

// The storehouse status is added here and removed in OnHide, so the two must stay paired. The
// balance and quota labels are not refreshed here; they follow the events.
void DlgGangStorage::OnShow()
{
    CHUDDialog::OnShow();
    AddPlayerStatus(kStatusStorage);
    // Stays 0 in the caption when the gang data, the character data or the building cannot be
    // found.
    int32_t level = 0;
    PlayerGang gang;
    if (g_pGangSpec && ReadPlayerGang(gang))
        if (const GuildBuildingEntry* building = g_pGangSpec->GetBuilding(gang.gangId, kStorageBuilding))
            level = int32_t(GangBuilding::From(*building).nLevel);
    std::u16string caption;
    FormatW(caption, GetHUDString("IDS_DLG_GANGSTORAGE").c_str(), level);
    SetCaption(caption);
    if (!Bound())
        return;
    m_pBtnRight->Enable(IsGangLeader());
    m_pRadTabs[0]->SetCheck(1);
    // Called directly, so the panels match the first tab even if setting its check raises no
    // event.
    ShowTabPanels();
    m_pPnlStorage->Reset();
}

// Whatever closes the window, be it the close button, a logout, leaving the gang or the server,
// the cleanup and the closing notice belong here and not in the callers.
void DlgGangStorage::OnHide()
{
    CHUDDialog::OnHide();
    RemovePlayerStatus(kStatusStorage);
    SendGUIControl(GUICONTROL_CLOSED, kStorageGuiFlag);
}

// A right click anywhere but on a slot drops the storage panel's selection; on a slot the
// selection is left alone.
void DlgGangStorage::OnRButtonUp(CHUDMouseMessage* message)
{
    // Copied first, so that the hit test below does not depend on what the base handler does with
    // the message.
    const HUD_POSITION at = message->m_Pos;
    CHUDDialog::OnRButtonUp(message);
    HUD_POSITION local;
    CHUDWindow* under = WindowFromPoint(at, local);
    if (m_pPnlStorage && (!under || under->GetType() != kHUDTypeSlot))
        m_pPnlStorage->ClearSelection();
}

void DlgGangStorage::ShowTabPanels()
{
    if (!Bound())
        return;
    // The order must match m_pRadTabs, because panel i follows tab i.
    CHUDPanel* panels[4] = {m_pPnlStorage, m_pPnlBuy, m_pPnlItemLog, m_pPnlMoneyLog};
    for (int32_t i = 0; i < 4; ++i)
        panels[i]->Show(m_pRadTabs[i]->GetCheck() != 0);
}

bool DlgGangStorage::IsStorageTabShown()
{
    return IsVisible() && m_pPnlStorage && m_pPnlStorage->IsVisible();
}

void DlgGangStorage::Deposit()
{
    AskMoney("IDS_DLG_GANGSTORAGE_BANK_INPUT_DEPOSIT_PROMPT", kOpDepositMoney, true);
}

void DlgGangStorage::Withdraw()
{
    AskMoney("IDS_DLG_GANGSTORAGE_BANK_INPUT_WITHDRAW_PROMPT", kOpWithdrawMoney, false);
}

// Asks for an amount and sends it with page key 0, as the bank belongs to no page: confirming 2500
// for a deposit sends operation 4, key 0 and the field 2500. Cancelling sends nothing. Zero is not
// sent either, and only a deposit explains why. Neither balance nor quota is checked here.
void DlgGangStorage::AskMoney(const char* titleKey, uint32_t operation, bool promptOnZero)
{
    int32_t amount = 0;
    const int32_t answer =
        DlgMoneyInputBox::DoModal(&amount, DlgMoneyInputBox::kFocusWen, GetHUDString(titleKey), std::u16string());
    if (answer != DlgMoneyInputBox::kConfirmed)
        return;
    if (amount == 0) {
        if (promptOnZero)
            if (CSystemMessage* messages = CSystemMessage::GetInstance())
                messages->ShowStringTableText("IDS_DLG_GANGSTORAGE_BANK_REQUIRE_INPUT_PROMPT");
        return;
    }
    SendOperation(operation, 0, uint32_t(amount));
}

// Without the DAO the label falls to zero instead of keeping the last balance.
void DlgGangStorage::UpdateBankMoney()
{
    if (!Bound())
        return;
    // The whole 64-bit balance: a gang past 2^32 wen still sees its money.
    const uint64_t money = g_pGangStorageDAO ? g_pGangStorageDAO->GetBankMoney64() : 0;
    m_pLblMoney->SetCaption(
        FormatKey("IDS_DLG_GANGSTORAGEBANK_LBLMONEY", FormatCost(kStorageCurrency, int64_t(money), 0)));
}

// The order of the tests matters: an unknown devotion is handled first, because RightAllows would
// refuse it too and the label would wrongly read as limited.
void DlgGangStorage::UpdateWithdrawQuota()
{
    PlayerGang gang;
    if (!Bound() || !g_pGangStorageDAO || !ReadPlayerGang(gang))
        return;
    // The quota follows the player's devotion; without it the label shows
    // nothing.
    if (!gang.devotion) {
        m_pLblQuantum->SetCaption(std::u16string());
        return;
    }
    const GANG_STORE_RIGHT& right = g_pGangStorageDAO->GetBankRights()[size_t(RightsRow(gang.post))];
    if (!RightAllows(right, gang.devotion)) {
        m_pLblQuantum->SetCaption(GetHUDString("IDS_DLG_GANGSTORAGEBANK_LBLQUANTUM_LIMITED"));
        return;
    }
    // Zero means no limit and has to be caught before the subtraction, which would otherwise show
    // nothing left.
    if (right.nValueB == 0) {
        m_pLblQuantum->SetCaption(GetHUDString("IDS_DLG_GANGSTORAGEBANK_LBLQUANTUM_INFINATE"));
        return;
    }
    // A limit of 1000 with 300 used shows 700; with 1200 used the difference is -200 and zero is
    // shown. The subtraction is done in 64 bits so that it cannot wrap.
    const int64_t left = int64_t(right.nValueB) - int64_t(g_pGangStorageDAO->GetUsedMoneyQuota());
    m_pLblQuantum->SetCaption(FormatKey("IDS_DLG_GANGSTORAGEBANK_LBLQUANTUM",
                                                  FormatCost(kStorageCurrency, left > 0 ? left : 0, 0)));
}

// Without a HelpID property the click does nothing.
void DlgGangStorage::ShowHelp()
{
    int32_t topic = 0;
    if (GetProperties().GetInt("HelpID", topic))
        ShowGuideBookHelp(topic);
}

uint32_t DlgGangStorage::OnEvent(uint32_t eventId, IMessageReader* reader)
{
    switch (eventId) {
    case INLMSG_S2C_PLAYER_LOGOUT:
    case INLMSG_GANG_LEAVE:
        Show(false);
        return 1;
    case INLMSG_GANGSTOR_HEADER_NOTIFY:
        UpdateBankMoney();
        UpdateWithdrawQuota();
        return 1;
    case INLMSG_GANGSTOR_QUOTA_NOTIFY:
    case INLMSG_GUILD_STORE_CHAR_MONEY_QUOTA_UPDATE:
        UpdateWithdrawQuota();
        return 1;
    // The leading byte must be 1 for the rights to be read again; any other answer leaves the
    // label as it is.
    case INLMSG_GANGSTOR_OP_RESPONSE_BANK_AUTH_UPDATE:
        if (reader && reader->ReadBits(8) == 1)
            UpdateWithdrawQuota();
        return 1;
    // The answer's content is not read: the label shows what the DAO holds at this moment. The
    // quota has notices of its own.
    case INLMSG_GANGSTOR_OP_RESPONSE_DEPOSIT_MONEY:
    case INLMSG_GANGSTOR_OP_RESPONSE_WITHDRAW_MONEY:
        UpdateBankMoney();
        return 1;
    // A missing reader counts as zero and hides the window.
    case INLMSG_GANG_STOR_SHOW:
        Show(reader && reader->ReadBits(32) != 0);
        return 1;
    // A new post selects another row of the bank rights and may give or take leadership, so both
    // the quota and the rights button are renewed.
    case kStorageEventPostUpdate:
        UpdateWithdrawQuota();
        if (Bound())
            m_pBtnRight->Enable(IsGangLeader());
        return 1;
    default:
        return 0;
    }
}
