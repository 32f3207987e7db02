/*
 * Breaks one piece of equipment from the bag into materials. PutItem copies the item, locks its
 * bag slot and previews what up to three decompose records can yield; OnSplit checks space and
 * money, asks for confirmation and starts a timed chant, which Render advances through TickChant.
 * When the time is up the request goes to the server, provided the same item is still in the bag.
 * The reply comes as gained counts, which OnGainCounts stores and turns into a percentage, and a
 * success message, on which OnSplitOk reveals them.
 */
#include "DlgItemSplit.h"

#include <cstring>
#include <string>

#include <DataRecords.h>

#include "CharSelRecords.h"
#include "ClientInterfaces.h"
#include "DataTemplate.h"
#include "Datalayer.h"
#include "DialogFactory.h"
#include "DlgGuideSystem.h"
#include "DlgPackage.h"
#include "DlgSystemPrompt.h"
#include "GuiTextFormats.h"
#include "HUDBoxOwner.h"
#include "HUDButton.h"
#include "HUDCircularBar.h"
#include "HUDLabel.h"
#include "HUDMessage.h"
#include "HUDMessageBox.h"
#include "HUDProgressBar.h"
#include "HUDSlot.h"
#include "HUDStringTable.h"
#include "InlMsg.h"
#include "ItemDAO.h"
#include "KyvFormat.h"
#include "PlayerStatus.h"
#include "PnlRollerPicture.h"
#include "ShellMessages.h"
#include "SlotObject.h"
#include "SpecPointers.h"
#include "SystemMessage.h"
#include "iltclient.h"
#include "iltmessage.h"
#include "utlCommon.h"

namespace {

constexpr int32_t kEventClick = 107;
constexpr int32_t kKeyEscape = 27;
constexpr uint32_t kBag = CItemDAO::kContainerBag;
constexpr uint32_t kStatusSplitting = 1025;
constexpr uint64_t kGuiFlagSplit = 0x2000000;
constexpr uint32_t kMessageNoMoney = 13402;
constexpr uint32_t kMessageNoSpace = 13403;
// The cost shown while nothing is held: 0 silver tickets.
constexpr int32_t kIdleCoinType = 4;
constexpr uint32_t kPromptColour = 0xFFFFFFFFu;

// The order of these rows has to match the kRow constants, since one row number selects the
// record, its slots and its count labels.
const char* const kGainSlotPatterns[DlgItemSplit::kRows] = {
    "DlgItemSplit_SlotMaterial_%d", "DlgItemSplit_SlotStar_%d", "DlgItemSplit_SlotMagicItem_%d"};
const char* const kGainCountPatterns[DlgItemSplit::kRows] = {
    "DlgItemSplit_LblMaterialCount_%d", "DlgItemSplit_LblStarCount_%d", "DlgItemSplit_LblMagicItemCount_%d"};

// Unread bits, or 0 for a null reader or one at its end. The comparison comes first because the
// unsigned subtraction would wrap.
uint32_t BitsLeft(IMessageReader* reader)
{
    return reader && reader->Size() > reader->Tell() ? reader->Size() - reader->Tell() : 0;
}

// The chant measures its length as a difference of two of these readings; with no engine client
// the clock stands at 0.
float EngineSeconds()
{
    return g_pLTClient ? float(g_pLTClient->GetTime()) : 0.0f;
}

void SystemPrompt(const char* key)
{
    if (g_pDlgSystemPrompt)
        g_pDlgSystemPrompt->AddText(GetHUDString(key), kPromptColour);
}

// The gain of a record's three materials: (item, maximum count, value).
struct Gain {
    // An item of 0 means the column yields nothing. The value is the weight of one piece in the
    // percentage, and maxCount is the most that column counts for.
    uint32_t item;
    uint32_t maxCount;
    uint32_t value;
};
// Turns the record's numbered fields into an array, so that the preview and the percentage can
// loop over columns. The reference parameter fixes the array size at compile time.
void ReadGains(const ItemDecomposeTemplate& record, Gain (&gains)[DlgItemSplit::kColumns])
{
    gains[0] = {record.nGainItem1, record.nGainMaxCount1, record.nValue1};
    gains[1] = {record.nGainItem2, record.nGainMaxCount2, record.nValue2};
    gains[2] = {record.nGainItem3, record.nGainMaxCount3, record.nValue3};
}

} // namespace

// The handlers are registered for the whole life of the dialog, since the show event has to reach
// it while it is hidden. The destructor's list must name the same four events.
DlgItemSplit::DlgItemSplit() : CHUDDialog(nullptr, -1, HUD_RECT())
{
    ClaimWindowGlobal(g_pDlgItemSplit, this);
    Datalayer* events = Datalayer::GetInstance();
    events->Register(INLMSG_ITEM_SPLIT_SHOW, NewDatalayerCallback(this, &DlgItemSplit::OnShowEvent));
    events->Register(INLMSG_ITEM_SPLIT_GAIN_ITEM_COUNT_RESPONSE,
                     NewDatalayerCallback(this, &DlgItemSplit::OnGainCounts));
    events->Register(INLMSG_ITEM_SPLIT_OK, NewDatalayerCallback(this, &DlgItemSplit::OnSplitOk));
    events->Register(INLMSG_ITEM_SPLIT_FAILED, NewDatalayerCallback(this, &DlgItemSplit::OnSplitFailed));
}

// Another instance may have claimed the global meanwhile, so it is cleared only when it is still
// this one. Unregistering keeps the event layer from calling into a deleted window.
DlgItemSplit::~DlgItemSplit()
{
    if (g_pDlgItemSplit == this)
        g_pDlgItemSplit = nullptr;
    if (Datalayer* events = Datalayer::FindInstance())
        for (uint32_t eventId : {uint32_t(INLMSG_ITEM_SPLIT_SHOW), uint32_t(INLMSG_ITEM_SPLIT_GAIN_ITEM_COUNT_RESPONSE),
                                 uint32_t(INLMSG_ITEM_SPLIT_OK), uint32_t(INLMSG_ITEM_SPLIT_FAILED)})
            events->Unregister(eventId, this);
}

int DlgItemSplit::OnInitDialog()
{
    m_pBtnHelp = dynamic_cast<CHUDButton*>(GetChildByName("DlgItemSplit_BtnHelp"));
    m_pBtnClose = dynamic_cast<CHUDButton*>(GetChildByName("DlgItemSplit_BtnClose"));
    m_pBtnSplit = dynamic_cast<CHUDButton*>(GetChildByName("DlgItemSplit_BtnSplit"));
    m_pSlot = dynamic_cast<CHUDSlot*>(GetChildByName("DlgItemSplit_Slot"));
    m_pLblSpend = dynamic_cast<CHUDLabel*>(GetChildByName("DlgItemSplit_LblSpend"));
    m_pPbrIntonate = dynamic_cast<CHUDProgressBar*>(GetChildByName("DlgItemSplit_PbrIntonate"));
    m_pCbrPoint = dynamic_cast<CHUDCircularBar*>(GetChildByName("DlgItemSplit_cbr"));
    const struct {
        CHUDWindow* window;
        const char* member;
        int line;
    } binds[] = {{m_pBtnHelp, "m_ui.m_pBtnHelp", __LINE__},     {m_pBtnClose, "m_ui.m_pBtnClose", __LINE__},
                 {m_pBtnSplit, "m_ui.m_pBtnSplit", __LINE__},   {m_pSlot, "m_ui.m_pSlot", __LINE__},
                 {m_pLblSpend, "m_ui.m_pLblSpend", __LINE__},   {m_pPbrIntonate, "m_ui.m_pPbrIntonate", __LINE__},
                 {m_pCbrPoint, "m_ui.m_pCbrPoint", __LINE__}};
    for (const auto& bind : binds)
        if (!bind.window) {
            LogLoadControlFailed(bind.member, "DlgItemSplit", bind.line);
            return 0;
        }
    for (int32_t row = 0; row < kRows; ++row) {
        if (!LoadControlArray(this, m_pGainSlots[row], kGainSlotPatterns[row], 0, kColumns - 1) ||
            !LoadControlArray(this, m_pGainCounts[row], kGainCountPatterns[row], 0, kColumns - 1))
            return 0;
        // The arrays hold plain windows. Checking the real class of each one here is what allows
        // GetGainSlot, GetGainCount and the loops over the slots to use static_cast later.
        for (int32_t column = 0; column < kColumns; ++column)
            if (!dynamic_cast<CHUDSlot*>(m_pGainSlots[row][column]) ||
                !dynamic_cast<CHUDLabel*>(m_pGainCounts[row][column])) {
                LogLoadControlFailed(kGainSlotPatterns[row], "DlgItemSplit", __LINE__);
                return 0;
            }
    }
    m_pPnlRollerPic = LoadPanelUi<PnlRollerPicture>("DlgItemSplit_SprPoint.xml", this);
    if (!m_pPnlRollerPic) {
        LogLoadControlFailed("m_pPnlRollerPic", "DlgItemSplit", __LINE__);
        return 0;
    }

    m_pSlot->SetWindowData(kSlotContainer);
    // The yield slots only display what the item can give, so nothing can be dragged out of them.
    for (auto& row : m_pGainSlots)
        for (CHUDWindow* slot : row)
            static_cast<CHUDSlot*>(slot)->SetDragEnable(false);
    m_pBtnHelp->AddEventHandler(this, kEventClick, [this](CHUDMessage*) {
        int32_t topic = 0;
        if (GetProperties().GetInt("HelpID", topic))
            ShowGuideBookHelp(topic);
    });
    m_pBtnClose->AddEventHandler(this, kEventClick, [this](CHUDMessage*) { Show(false); });
    m_pBtnSplit->AddEventHandler(this, kEventClick, [this](CHUDMessage*) { OnSplit(); });
    // Right-clicking takes the item out again, but not during the chant, which needs the held item
    // until it ends.
    m_pSlot->AddEventHandler(this, kSlotEventRightClick, [this](CHUDMessage*) {
        if (!m_bChanting)
            ReleaseItem();
    });
    // Puts the window in its idle state: no item, split button disabled, cost 0, empty yield
    // slots, and the point bar and roller hidden. Both calls need the controls bound above.
    ReleaseItem();
    ClearYield();
    return 1;
}

void DlgItemSplit::OnKeyDown(CHUDKeyMessage* message)
{
    if (message && message->m_Key == kKeyEscape) {
        Show(false);
        return;
    }
    CHUDDialog::OnKeyDown(message);
}

// The chant has no timer of its own; it is polled once per render, after the base class has drawn.
int DlgItemSplit::Render(CHUDRenderMessage* message)
{
    const int result = CHUDDialog::Render(message);
    TickChant();
    return result;
}

// Each opening starts empty: an item or a result from an earlier use is cleared, and both bars
// return to 0.
void DlgItemSplit::OnShow()
{
    CHUDDialog::OnShow();
    AddPlayerStatus(kStatusSplitting);
    ReleaseItem();
    ClearYield();
    if (m_pPbrIntonate)
        m_pPbrIntonate->SetProgress(0);
    if (m_pCbrPoint)
        m_pCbrPoint->SetProgress(0);
}

// Tells the server that the window closed, gives the bag slot back and ends the player status that
// OnShow added, so the two methods have to stay paired.
void DlgItemSplit::OnHide()
{
    CHUDDialog::OnHide();
    SendGUIControl(GUICONTROL_CLOSED, kGuiFlagSplit);
    ReleaseItem();
    ClearYield();
    RemovePlayerStatus(kStatusSplitting);
}

// Out-of-range rows and columns give 0 here, and null in the two getters below, so callers need no
// bounds test of their own.
int32_t DlgItemSplit::GetGained(int32_t row, int32_t column) const
{
    return row >= 0 && row < kRows && column >= 0 && column < kColumns ? m_nGained[row][column] : 0;
}

CHUDSlot* DlgItemSplit::GetGainSlot(int32_t row, int32_t column) const
{
    return row >= 0 && row < kRows && column >= 0 && column < kColumns
               ? static_cast<CHUDSlot*>(m_pGainSlots[row][column])
               : nullptr;
}

CHUDLabel* DlgItemSplit::GetGainCount(int32_t row, int32_t column) const
{
    return row >= 0 && row < kRows && column >= 0 && column < kColumns
               ? static_cast<CHUDLabel*>(m_pGainCounts[row][column])
               : nullptr;
}

// Null when the item has no record for this row or the templates are not loaded. Callers treat
// null as a row that yields nothing.
const ItemDecomposeTemplate* DlgItemSplit::Record(int32_t row) const
{
    const uint32_t id = GetRecordId(row);
    return id && g_pDataTemplate ? g_pDataTemplate->GetItemDecomposeTemplate(id) : nullptr;
}

// The bag index alone is not enough, as the slot may have been emptied or refilled since. The
// entry counts as the held item only if both template id and guid match the copy; the guid
// comparison is limited to the size of the field.
const ItemImage* DlgItemSplit::FindHeldItem() const
{
    if (m_nHeldIndex < 0 || !g_pItemDAO)
        return nullptr;
    const ItemImage* item = g_pItemDAO->GetItem(kBag, uint32_t(m_nHeldIndex));
    if (!item || item->nTemplateId != m_Item.nTemplateId ||
        std::strncmp(item->szGuid, m_Item.szGuid, sizeof(item->szGuid)) != 0)
        return nullptr;
    return item;
}

void DlgItemSplit::ShowCost(int32_t coinType, int32_t amount)
{
    if (!m_pLblSpend)
        return;
    std::u16string text;
    FormatW(text, GetHUDString("IDS_DLG_ITEMSPLIT_LBLSPEND").c_str(), FormatCost(coinType, amount, 0));
    m_pLblSpend->SetCaption(text);
}

// Accepts permanent equipment that has a split record id; an item with a time limit or a lifetime
// is refused with a prompt. During a chant the call does nothing, so the item cannot be swapped
// under a pending request.
void DlgItemSplit::PutItem(int32_t bagIndex)
{
    if (m_bChanting || !m_pSlot || !g_pItemDAO || bagIndex < 0)
        return;
    const ItemImage* entry = g_pItemDAO->GetItem(kBag, uint32_t(bagIndex));
    if (!entry)
        return;
    const ItemTemplate* data = g_pDataTemplate ? g_pDataTemplate->GetItemTemplate(entry->nTemplateId) : nullptr;
    if (!data || data->nItemType != CItemDAO::kItemTypeEquip || data->iSplitId == 0 || entry->byTimeLimit != 0 ||
        entry->nLifetime != 0) {
        SystemPrompt("IDS_DLG_ITEMSPLIT_DROPREJECT");
        return;
    }
    // The copy is taken before ReleaseItem, which resets m_Item and unlocks the earlier bag slot.
    // Putting the same index again therefore unlocks it and then locks it once more, and it ends
    // up locked.
    const ItemImage copy = *entry;
    ReleaseItem();
    ClearYield();
    m_Item = copy;
    m_nHeldIndex = bagIndex;
    // The slot object is built from m_Item, so the member has to be filled first.
    m_pSlot->SetObject(CreateItemSlotObject(&m_Item, 2));
    if (g_pDlgPackage)
        g_pDlgPackage->LockItem(bagIndex);

    // The material record comes from the item's template, while the star and magic records come
    // from attributes of this particular item. An id of 0 leaves that row without a record.
    m_nRecordIds[kRowMaterial] = uint32_t(data->iSplitId);
    m_nRecordIds[kRowStar] = m_Item.nStarAttrId;
    m_nRecordIds[kRowMagic] = m_Item.nMagicAttrId;
    // The material record alone sets the price; the other two rows add nothing to it.
    const ItemDecomposeTemplate* materials = Record(kRowMaterial);
    ShowCost(materials ? int32_t(materials->nComsumeCoinType) : kIdleCoinType,
             materials ? int32_t(materials->nComsumeCoinNum) : 0);
    for (auto& row : m_pGainSlots)
        for (CHUDWindow* slot : row)
            static_cast<CHUDSlot*>(slot)->SetDefaultTips(GetHUDString("IDS_DLG_ITEMSPLIT_SLOT_RESULT_DEFAULT_HINT"),
                                                         true);
    for (int32_t row = 0; row < kRows; ++row) {
        const ItemDecomposeTemplate* record = Record(row);
        if (!record)
            continue;
        Gain gains[kColumns];
        ReadGains(*record, gains);
        for (int32_t column = 0; column < kColumns; ++column) {
            // g_pDataTemplate needs no test of its own here, because Record returns null without
            // it and such rows were skipped above.
            const ItemTemplate* gain =
                gains[column].item ? g_pDataTemplate->GetItemTemplate(gains[column].item) : nullptr;
            if (gain)
                GetGainSlot(row, column)->SetObject(CreateItemTemplateSlotObject(gain));
        }
    }
    m_pBtnSplit->Enable(true);
}

// Unlocks the bag slot while m_nHeldIndex still names it, then forgets the item. The yield slots
// and record ids are left alone on purpose of use: OnSplitOk releases the item first and then
// writes the counts next to the icons still shown.
void DlgItemSplit::ReleaseItem()
{
    if (!m_pSlot)
        return;
    if (m_nHeldIndex >= 0 && g_pDlgPackage)
        g_pDlgPackage->UnlockItem(m_nHeldIndex);
    m_nHeldIndex = -1;
    m_Item = ItemImage{};
    m_pSlot->SetObject(nullptr);
    m_pBtnSplit->Enable(false);
    m_pBtnSplit->SetCaption(GetHUDString("IDS_DLG_ITEMSPLIT_BTNSPLIT"));
    ShowCost(kIdleCoinType, 0);
}

// Empties the preview and hides the result display. The held item is not touched, so callers that
// want a clean window call ReleaseItem as well.
void DlgItemSplit::ClearYield()
{
    if (!m_pSlot)
        return;
    for (int32_t row = 0; row < kRows; ++row)
        for (int32_t column = 0; column < kColumns; ++column) {
            GetGainSlot(row, column)->SetObject(nullptr);
            GetGainCount(row, column)->SetCaption(std::u16string());
        }
    m_pCbrPoint->Show(false);
    m_pPnlRollerPic->Show(false);
}

// The same button starts and cancels: during a chant a click only stops it. Otherwise space is
// checked before money, and the player is asked last, when nothing else stands in the way.
void DlgItemSplit::OnSplit()
{
    if (!m_pBtnSplit)
        return;
    if (m_bChanting) {
        StopChant();
        return;
    }
    const ItemTemplate* data =
        g_pDataTemplate && m_nHeldIndex >= 0 ? g_pDataTemplate->GetItemTemplate(m_Item.nTemplateId) : nullptr;
    if (!data)
        return;
    // Room is required for the largest yield, one empty slot for each column of each row that has
    // a record. With three rows of three and one record missing, 9 - 3 * 1 = 6 empty slots are
    // needed.
    int32_t missing = 0;
    for (int32_t row = 0; row < kRows; ++row)
        if (!Record(row))
            ++missing;
    if (!g_pItemDAO || g_pItemDAO->CountEmptySlots(kBag) < kRows * kColumns - kColumns * missing) {
        CSystemMessage::GetInstance()->ShowById(kMessageNoSpace);
        return;
    }
    const ItemDecomposeTemplate* materials = Record(kRowMaterial);
    if (data->iSplitId != 0 &&
        (!materials || !HasEnoughCurrency(int32_t(materials->nComsumeCoinType), int32_t(materials->nComsumeCoinNum)))) {
        CSystemMessage::GetInstance()->ShowById(kMessageNoMoney);
        return;
    }
    if (!materials)
        return;
    std::u16string text;
    FormatW(text, GetHUDString("IDS_DLG_ITEMSPLIT_CONFIRM_FMT").c_str(),
            FormatCost(int32_t(materials->nComsumeCoinType), int32_t(materials->nComsumeCoinNum), 0));
    // The message box runs its own frames before it returns, so the owner guard is created
    // beforehand and asked afterwards whether this window is still there and shown. Members may be
    // used only after that test, which is why it stands first in the condition.
    CHUDBoxOwner owner(this);
    const int32_t answer = CHUDMessageBox::Show(text, std::u16string(), kHUDMessageBoxOK | kHUDMessageBoxCancel);
    // The box ran frames: the window may have gone or been hidden, the item
    // may have left the slot or the bag.
    if (!owner.Shown() || answer != kHUDMessageBoxOK || !FindHeldItem())
        return;
    StartChant();
}

// The default length is written first, so that it stands if the layout has no IntonateTime
// property. The button's caption changes to cancel, matching what OnSplit does with a click from
// now on.
void DlgItemSplit::StartChant()
{
    m_bChanting = true;
    // The chant runs out, and the split is asked for, while the window is hidden too.
    SetHiddenWork(true);
    m_pBtnSplit->SetCaption(GetHUDString("IDS_CANCEL"));
    m_fChantStart = EngineSeconds();
    m_fChantLength = kDefaultChantSeconds;
    GetProperties().GetFloat("IntonateTime", m_fChantLength);
    m_pCbrPoint->SetProgress(0);
    m_pPnlRollerPic->SetTarget(0);
}

// Serves both a cancelled and a completed chant. It keeps the item in its slot and sends nothing;
// the request is TickChant's job.
void DlgItemSplit::StopChant()
{
    m_bChanting = false;
    SetHiddenWork(false);
    m_pPbrIntonate->SetProgress(0);
    m_pBtnSplit->SetCaption(GetHUDString("IDS_DLG_ITEMSPLIT_BTNSPLIT"));
}

void DlgItemSplit::TickChant()
{
    if (!m_bChanting)
        return;
    const float elapsed = EngineSeconds() - m_fChantStart;
    // A length of 0 or less ends the chant at once.
    if (m_fChantLength <= 0.0f || elapsed > m_fChantLength) {
        // The chant is ended before the request, so that later frames return at the top and the
        // request is sent once. The item is looked up again because the bag may have changed
        // during the chant; if it is gone, nothing is sent.
        StopChant();
        if (FindHeldItem())
            CShellRequest(INLMSG_ITEM_SPLIT_REQUEST).U32(kBag).U32(uint32_t(m_nHeldIndex)).ToServer(0);
        return;
    }
    // Elapsed time as a whole percentage, rounded down: 1.5 of 4 seconds gives 37.
    m_pPbrIntonate->SetProgress(int32_t(elapsed / m_fChantLength * 100.0f));
}

// Weighs each gained count by the value of its item and compares the sum with the best possible
// one. For 2 of at most 4 pieces worth 10 and 1 of 1 worth 20, got is 40 and best is 60, so 40 *
// 100 / 60 gives 66. The sums are 64-bit, as a product of two 32-bit fields may not fit in 32.
void DlgItemSplit::UpdatePercentage()
{
    int64_t got = 0;
    int64_t best = 0;
    for (int32_t row = 0; row < kRows; ++row) {
        const ItemDecomposeTemplate* record = Record(row);
        if (!record)
            continue;
        Gain gains[kColumns];
        ReadGains(*record, gains);
        for (int32_t column = 0; column < kColumns; ++column) {
            got += int64_t(m_nGained[row][column]) * gains[column].value;
            best += int64_t(gains[column].maxCount) * gains[column].value;
        }
    }
    // Without any record, or with records whose counts or values are 0, there is nothing to divide
    // by, and the bar and roller keep what they show.
    if (best == 0 || !m_pCbrPoint)
        return;
    const int32_t percentage = int32_t(got * 100 / best);
    m_pCbrPoint->SetProgress(percentage);
    m_pPnlRollerPic->SetTarget(percentage);
}

// A slot with a preview icon gets its count, even if that is 0. A slot without one loses the
// default hint that PutItem gave it.
void DlgItemSplit::WriteGainedCounts()
{
    if (!m_pSlot)
        return;
    for (int32_t row = 0; row < kRows; ++row)
        for (int32_t column = 0; column < kColumns; ++column) {
            CHUDSlot* slot = GetGainSlot(row, column);
            if (!slot->GetObject()) {
                slot->SetDefaultTips(std::u16string(), false);
                continue;
            }
            std::u16string text;
            FormatW(text, GetHUDString("IDS_DLG_ITEMSPLIT_GAIN_COUNT_FMT1").c_str(), m_nGained[row][column]);
            GetGainCount(row, column)->SetCaption(text);
        }
}

// The first 32 bits decide: 0 hides the window and anything else shows it. The comparison also
// makes the argument a bool.
uint32_t DlgItemSplit::OnShowEvent(uint32_t, IMessageReader* reader)
{
    if (BitsLeft(reader) < 32)
        return 1;
    Show(reader->ReadBits(32) != 0);
    return 1;
}

// The counts arrive as one flat list, row by row: with three columns, i = 4 goes to row 1, column
// 1. The percentage is computed at once from the record ids PutItem stored, but stays hidden until
// OnSplitOk shows the bar.
uint32_t DlgItemSplit::OnGainCounts(uint32_t, IMessageReader* reader)
{
    if (BitsLeft(reader) < 32)
        return 1;
    const uint32_t count = reader->ReadBits(32);
    // Only what the message holds and the table has room for.
    for (uint32_t i = 0; i < count && BitsLeft(reader) >= 32; ++i) {
        // Read even when the table is full, so that the loop still moves through the message;
        // surplus values are dropped.
        const int32_t value = int32_t(reader->ReadBits(32));
        if (i < uint32_t(kRows * kColumns))
            m_nGained[i / kColumns][i % kColumns] = value;
    }
    UpdatePercentage();
    return 1;
}

// The bag slot is unlocked and the split button disabled before the result is shown. The counts
// written are those OnGainCounts stored last, so that message has to come first.
uint32_t DlgItemSplit::OnSplitOk(uint32_t, IMessageReader*)
{
    if (!m_pSlot)
        return 1;
    ReleaseItem();
    WriteGainedCounts();
    m_pCbrPoint->Show(true);
    m_pPnlRollerPic->Show(true);
    return 1;
}

// Nothing changes on a failure: the item stays in the slot with its bag slot locked, and the split
// button can be pressed again.
uint32_t DlgItemSplit::OnSplitFailed(uint32_t, IMessageReader*)
{
    return 1;
}
