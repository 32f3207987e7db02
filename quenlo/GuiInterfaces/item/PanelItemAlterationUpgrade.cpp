/*
 * Runs the player's side of a star upgrade. A bag item is copied into the panel, the alteration
 * record found by its star attribute id decides the tool, fee, chance and reachable targets, and a
 * click sends those choices to the server. The state goes from empty to ready to request sent,
 * then server events move it to chanting and back to empty, where the item is read from the bag
 * again and shown afresh. Controls are enabled from that state, and most actions are refused while
 * a run is pending. Whatever the panel holds is locked in the bag dialog, so each lock has to be
 * released before its remembered index or template is overwritten.
 */
#include "PanelItemAlterationUpgrade.h"
#include "DlgDirectMall.h"

#include <cstring>

#include <DataRecords.h>

#include "CharSelRecords.h"
#include "ClientFXService.h"
#include "DataTemplate.h"
#include "Datalayer.h"
#include "DirectMallPanels.h"
#include "DlgPackage.h"
#include "GuiTextFormats.h"
#include "HUDButton.h"
#include "HUDCheckBox.h"
#include "HUDComboBox.h"
#include "HUDLabel.h"
#include "HUDListItem.h"
#include "HUDProgressBar.h"
#include "HUDRadioButton.h"
#include "HUDSlot.h"
#include "HUDStringTable.h"
#include "HUDSystem.h"
#include "InlMsg.h"
#include "ItemDAO.h"
#include "KyvFormat.h"
#include "ShellMessages.h"
#include "SlotObject.h"
#include "SpecPointers.h"
#include "SystemMessage.h"
#include "iltmessage.h"

namespace {

constexpr int32_t kEventClick = 107;
constexpr int32_t kEventChange = 109;
constexpr int32_t kEventSelect = 117;
constexpr uint32_t kEquipmentType = 1;
constexpr uint32_t kUpgradeToolType = 34;
constexpr uint32_t kEnsureToolType = 61;
constexpr int32_t kBarMaximum = 1000;
// The bar is full 2 seconds after the chant start, whatever the server's time.
constexpr float kBarPerSecond = 500.0f;
// From this star level on the fee is paid in silver.
constexpr int32_t kSilverFeeStars = 6;
constexpr int32_t kCentredPlacement = 1;
constexpr float kSuccessFxDepth = 70.0f;

// Has to list the same ids that the constructor registers: the destructor walks this array, so an
// event missing here would stay registered for a panel that is gone.
const uint32_t kPanelEvents[] = {INLMSG_ITEM_UPGRADE_CANCEL,     INLMSG_ITEM_UPGRADE_OVER,
                                 INLMSG_ITEM_UPGRADE_START_CHANT, INLMSG_ITEM_UPGRADE_STOP_CHANT,
                                 INLMSG_S2C_PLAYER_LOGOUT,       INLMSG_ITEM_INSTANCE_UPDATE,
                                 INLMSG_ITEM_UPGRADE_SUC};

// Id 0 stands for no item and gives null, as does a missing data template, so callers test the
// result instead of the id.
const ItemTemplate* TemplateOf(uint32_t id)
{
    return g_pDataTemplate && id ? g_pDataTemplate->GetItemTemplate(id) : nullptr;
}

// The key is a star attribute id, not an item template id. A record's iSucceedPropId is a key of
// the same kind, which lets RebuildTargets walk from one star to the next.
const ItemAlterationTemplate* RecordOf(uint32_t id)
{
    return g_pDataTemplate ? g_pDataTemplate->GetItemAlterationTemplate(id) : nullptr;
}

void ShowMessage(uint32_t id)
{
    CSystemMessage::GetInstance()->ShowById(id);
}

std::u16string Number(int32_t value)
{
    std::u16string text;
    FormatW(text, u"%d", value);
    return text;
}

// Counts of 1 to 3 have their own rate, and anything else takes the fourth. The panel keeps the
// count between 1 and kMaxTools, so the default case stands for 4.
float SuccessRate(const ItemAlterationTemplate& record, int32_t tools)
{
    switch (tools) {
    case 1: return record.fSucceedPro1;
    case 2: return record.fSucceedPro2;
    case 3: return record.fSucceedPro3;
    default: return record.fSucceedPro4;
    }
}

// A negative index means nothing is held, so callers can release the remembered slot without
// testing it first.
void LockBag(int32_t index, bool lock)
{
    if (!g_pDlgPackage || index < 0)
        return;
    if (lock)
        g_pDlgPackage->LockItem(index);
    else
        g_pDlgPackage->UnlockItem(index);
}

// Works on a template instead of one bag slot, because tools are counted across the whole bag. A
// negative id is the "nothing held" value and does nothing.
void LockTemplate(int32_t templateId, bool lock)
{
    if (!g_pDlgPackage || templateId < 0)
        return;
    if (lock)
        g_pDlgPackage->LockItemsByTemplate(uint32_t(templateId));
    else
        g_pDlgPackage->UnlockItemsByTemplate(uint32_t(templateId));
}

CHUDListItem* AppendItem(CHUDComboBox* box, const std::u16string& text)
{
    return box->InsertItem(text, box->GetItemCount());
}

// Size and position are counted in bits, hence the 32. When fewer bits are left it returns false,
// reads nothing and leaves the value as it was.
bool ReadU32(IMessageReader* reader, uint32_t& value)
{
    if (!reader || reader->Size() < reader->Tell() + 32)
        return false;
    value = reader->ReadBits(32);
    return true;
}

} // namespace

// Events can arrive from here on, before OnInitPanel has bound the controls. The handlers that
// touch controls therefore test m_pSlotMainItem first. Cancel, over and logout share OnRunEnded,
// since each of them ends a run in the same way.
PanelItemAlterationUpgrade::PanelItemAlterationUpgrade(CHUDContainer* parent) : CHUDPanel(parent)
{
    Datalayer* events = Datalayer::GetInstance();
    events->Register(INLMSG_ITEM_UPGRADE_CANCEL, NewDatalayerCallback(this, &PanelItemAlterationUpgrade::OnRunEnded));
    events->Register(INLMSG_ITEM_UPGRADE_OVER, NewDatalayerCallback(this, &PanelItemAlterationUpgrade::OnRunEnded));
    events->Register(INLMSG_ITEM_UPGRADE_START_CHANT,
                     NewDatalayerCallback(this, &PanelItemAlterationUpgrade::OnChantStart));
    events->Register(INLMSG_ITEM_UPGRADE_STOP_CHANT,
                     NewDatalayerCallback(this, &PanelItemAlterationUpgrade::OnChantStop));
    events->Register(INLMSG_S2C_PLAYER_LOGOUT, NewDatalayerCallback(this, &PanelItemAlterationUpgrade::OnRunEnded));
    events->Register(INLMSG_ITEM_INSTANCE_UPDATE,
                     NewDatalayerCallback(this, &PanelItemAlterationUpgrade::OnItemUpdate));
    events->Register(INLMSG_ITEM_UPGRADE_SUC, NewDatalayerCallback(this, &PanelItemAlterationUpgrade::OnSucceeded));
}

PanelItemAlterationUpgrade::~PanelItemAlterationUpgrade()
{
    // Uses FindInstance and tests its result, so a panel destroyed when there is no Datalayer
    // skips the unregistering.
    if (Datalayer* events = Datalayer::FindInstance())
        for (uint32_t eventId : kPanelEvents)
            events->Unregister(eventId, this);
}

// Works in two passes: all children are found and type checked in a local array, and the members
// are set only when the whole set is good. A failure thus leaves every control pointer null, which
// is why testing a single pointer elsewhere is enough.
int PanelItemAlterationUpgrade::OnInitPanel()
{
    struct Binding {
        CHUDWindow** target;
        const char* name;
        const char* member;
        // The lambdas below capture nothing, so they convert to this plain function pointer.
        bool (*typed)(CHUDWindow*);
    };
    auto slot = [](CHUDWindow* w) { return dynamic_cast<CHUDSlot*>(w) != nullptr; };
    auto label = [](CHUDWindow* w) { return dynamic_cast<CHUDLabel*>(w) != nullptr; };
    auto radio = [](CHUDWindow* w) { return dynamic_cast<CHUDRadioButton*>(w) != nullptr; };
    auto bar = [](CHUDWindow* w) { return dynamic_cast<CHUDProgressBar*>(w) != nullptr; };
    auto button = [](CHUDWindow* w) { return dynamic_cast<CHUDButton*>(w) != nullptr; };
    auto combo = [](CHUDWindow* w) { return dynamic_cast<CHUDComboBox*>(w) != nullptr; };
    auto check = [](CHUDWindow* w) { return dynamic_cast<CHUDCheckBox*>(w) != nullptr; };
    CHUDWindow* found[14] = {};
    const Binding bindings[] = {
        {&found[0], "DlgItemAlteration_PanelUpgrade_SlotItem", "m_ui.m_pSlotMainItem", slot},
        {&found[1], "DlgItemAlteration_PanelUpgrade_LblProbit", "m_ui.m_pLblProbit", label},
        {&found[2], "DlgItemAlteration_PanelUpgrade_LblPay", "m_ui.m_pLblPay", label},
        {&found[3], "DlgItemAlteration_PanelUpgrade_SlotTool", "m_ui.m_pSlotTool", slot},
        {&found[4], "DlgItemAlteration_PanelUpgrade_SlotResult", "m_ui.m_pSlotResult", slot},
        {&found[5], "DlgItemAlteration_PanelUpgrade_RadManual", "m_ui.m_pRadManual", radio},
        {&found[6], "DlgItemAlteration_PanelUpgrade_RadAuto", "m_ui.m_pRadAuto", radio},
        {&found[7], "DlgItemAlteration_PanelUpgrade_PbrProgress", "m_ui.m_pPbrProgress", bar},
        {&found[8], "DlgItemAlteration_PanelUpgrade_BtnUpgrade", "m_ui.m_pBtnUpgrade", button},
        {&found[9], "DlgItemAlteration_PanelUpgrade_CbxConsumeValue", "m_ui.m_pCbxConsumeValue", combo},
        {&found[10], "DlgItemAlteration_PanelUpgrade_CbxStarValue", "m_ui.m_pCbxStarValue", combo},
        {&found[11], "DlgItemAlteration_PanelUpgrade_ChkTool", "m_ui.m_pChkUseEnsureTool", check},
        {&found[12], "DlgItemAlteration_PanelUpgrade_SlotTool1", "m_ui.m_pSlotEnsureTool", slot},
        {&found[13], "DlgItemAlteration_PanelUpgrade_LblPay1", "m_ui.m_pLblPay1", label},
    };
    for (const Binding& binding : bindings) {
        *binding.target = FindChildByName(binding.name);
        // A child that was not found is null, and dynamic_cast of null is null too, so this one
        // test catches both a missing control and one of the wrong type.
        if (!binding.typed(*binding.target)) {
            LogLoadControlFailed(binding.member, "PanelItemAlterationUpgrade", __LINE__);
            return 0;
        }
    }
    m_pSlotMainItem = static_cast<CHUDSlot*>(found[0]);
    m_pLblProbit = static_cast<CHUDLabel*>(found[1]);
    m_pLblPay = static_cast<CHUDLabel*>(found[2]);
    m_pSlotTool = static_cast<CHUDSlot*>(found[3]);
    m_pSlotResult = static_cast<CHUDSlot*>(found[4]);
    m_pRadManual = static_cast<CHUDRadioButton*>(found[5]);
    m_pRadAuto = static_cast<CHUDRadioButton*>(found[6]);
    m_pPbrProgress = static_cast<CHUDProgressBar*>(found[7]);
    m_pBtnUpgrade = static_cast<CHUDButton*>(found[8]);
    m_pCbxConsumeValue = static_cast<CHUDComboBox*>(found[9]);
    m_pCbxStarValue = static_cast<CHUDComboBox*>(found[10]);
    m_pChkUseEnsureTool = static_cast<CHUDCheckBox*>(found[11]);
    m_pSlotEnsureTool = static_cast<CHUDSlot*>(found[12]);
    m_pLblPay1 = static_cast<CHUDLabel*>(found[13]);

    m_pSlotMainItem->SetWindowData(kMainDropKind);
    m_pSlotMainItem->SetDragEnable(false);
    m_pSlotMainItem->AddEventHandler(this, kSlotEventRightClick, [this](CHUDMessage*) {
        // The item can be taken out only while no run is pending. Reset leaves the ensure template
        // and the check box alone, so both are cleared here.
        if (m_nState != kEmpty && m_nState != kReady)
            return;
        Reset();
        m_nEnsureTemplate = -1;
        m_pChkUseEnsureTool->SetCheck(0);
    });
    m_pSlotTool->SetWindowData(kToolDropKind);
    m_pSlotTool->SetDragEnable(false);
    m_pSlotResult->SetDragEnable(false);
    m_pSlotEnsureTool->SetWindowData(kEnsureDropKind);
    m_pSlotEnsureTool->SetDragEnable(false);
    m_pSlotEnsureTool->AddEventHandler(this, kSlotEventRightClick, [this](CHUDMessage*) {
        // Takes out just the ensure tool and forgets both its bag slot and its template. The main
        // item and the upgrade tool stay in place.
        if (m_nState != kEmpty && m_nState != kReady)
            return;
        EmptyEnsureSlot();
        m_nEnsureIndex = -1;
        m_nEnsureTemplate = -1;
        m_pChkUseEnsureTool->SetCheck(0);
    });
    m_pRadManual->AddEventHandler(this, kEventChange, [this](CHUDMessage*) { OnModeChanged(); });
    m_pRadAuto->AddEventHandler(this, kEventChange, [this](CHUDMessage*) { OnModeChanged(); });
    m_pPbrProgress->SetProgressRange(0, kBarMaximum, 1);
    m_pPbrProgress->SetProgress(0);
    m_pBtnUpgrade->AddEventHandler(this, kEventClick, [this](CHUDMessage*) { OnUpgradeClicked(); });
    m_pCbxConsumeValue->AddEventHandler(this, kEventSelect, [this](CHUDMessage*) { OnToolCountChanged(); });
    m_pCbxConsumeValue->Enable(true);
    m_pCbxStarValue->AddEventHandler(this, kEventSelect, [this](CHUDMessage*) { OnTargetChanged(); });
    m_pChkUseEnsureTool->AddEventHandler(this, kEventChange, [this](CHUDMessage*) { OnEnsureBoxChanged(); });

    // Each entry carries its tool count as data, and its position is that count minus one.
    // OnToolCountChanged and Reset rely on this: entry 3 stands for 4 tools.
    for (int32_t tools = 1; tools <= kMaxTools; ++tools)
        if (CHUDListItem* item = AppendItem(m_pCbxConsumeValue, Number(tools)))
            item->SetData(uint32_t(tools));
    // Comes last because it touches the bound controls and selects an entry of the list filled
    // just above.
    Reset();
    return 1;
}

// --- records and counts ---------------------------------------------------------------

const ItemAlterationTemplate* PanelItemAlterationUpgrade::GetRecord() const
{
    // Keeps the id and looks the record up on each call. The separate flag tells "no item" apart
    // from a valid id, so no id value has to be set aside for it.
    return m_bHasRecord ? RecordOf(m_nRecordId) : nullptr;
}

const EquipAttrTemplate* PanelItemAlterationUpgrade::GetTarget() const
{
    return m_bHasTarget && g_pDataTemplate ? g_pDataTemplate->GetEquipAttrTemplate(m_nTargetId) : nullptr;
}

// A tool picked by the player overrides the record's own material until Reset sets it back to -1.
// With neither a choice nor a record the result is 0, for which BagCount also gives 0.
uint32_t PanelItemAlterationUpgrade::ToolTemplate() const
{
    if (m_nChosenTool != -1)
        return uint32_t(m_nChosenTool);
    const ItemAlterationTemplate* record = GetRecord();
    return record ? record->nMaterialA : 0;
}

// Follows the same pattern as ToolTemplate: the accepted ensure tool first, then the one the
// record names, then 0.
uint32_t PanelItemAlterationUpgrade::EnsureTemplate() const
{
    if (m_nEnsureTemplate != -1)
        return uint32_t(m_nEnsureTemplate);
    const ItemAlterationTemplate* record = GetRecord();
    return record ? uint32_t(record->iReuseA) : 0;
}

uint32_t PanelItemAlterationUpgrade::BagCount(uint32_t templateId) const
{
    return g_pItemDAO && templateId ? g_pItemDAO->CountItemsByTemplate(CItemDAO::kContainerBag, templateId, 0) : 0;
}

const ItemImage* PanelItemAlterationUpgrade::ReadBackItem() const
{
    // Both the bag slot and the GUID must match the copy. An item moved to another slot therefore
    // counts as gone, and so does a different item that now lies in the old slot.
    if (!m_Copy.nTemplateId || !g_pItemDAO)
        return nullptr;
    const ItemImage* now = g_pItemDAO->GetItem(CItemDAO::kContainerBag, m_Copy.bySlot);
    if (!now || std::strncmp(now->szGuid, m_Copy.szGuid, sizeof(m_Copy.szGuid)) != 0)
        return nullptr;
    return now;
}

// Repeats the conditions of CheckItem with bagRequired set, but without the state test or a
// message. A rule changed in one has to be changed in the other, or an item could be accepted by
// hand and then dropped after a run.
bool PanelItemAlterationUpgrade::IsStillUpgradable(const ItemImage& item) const
{
    const ItemTemplate* data = TemplateOf(item.nTemplateId);
    if (!data || data->nItemType != kEquipmentType || data->nStrengthenID == 0 || item.nLifetime != 0 ||
        item.byContainer != CItemDAO::kContainerBag)
        return false;
    const ItemAlterationTemplate* record = RecordOf(item.nStarAttrId);
    // A successor of -1 marks the last star of the chain, so such an item has nothing left to
    // upgrade to.
    return record && record->iSucceedPropId != -1;
}

// --- checks ------------------------------------------------------------------------------

bool PanelItemAlterationUpgrade::CheckItem(const ItemImage& item, std::string& key, bool bagRequired)
{
    // The key is cleared first, so the refusal just below, for no item or a pending run, stays
    // silent. The later tests run in a fixed order, and the first that fails picks the message: an
    // item with a lifetime that is also outside the bag is refused for its lifetime.
    key.clear();
    if (item.nTemplateId == 0 || (m_nState != kEmpty && m_nState != kReady))
        return false;
    const ItemTemplate* data = TemplateOf(item.nTemplateId);
    if (!data || data->nItemType != kEquipmentType || data->nStrengthenID == 0) {
        key = "IDS_DLG_ITEMALTERATION_UP_CANNOT_UPGRADE";
        return false;
    }
    if (item.nLifetime != 0) {
        key = "IDS_DLG_ITEMALTERATION_UP_LIFE_TIME_ITEM";
        return false;
    }
    if (bagRequired && item.byContainer != CItemDAO::kContainerBag) {
        key = "IDS_DLG_ITEMALTERATION_UP_NOT_IN_PACKAGE";
        return false;
    }
    const ItemAlterationTemplate* record = RecordOf(item.nStarAttrId);
    if (record && record->iSucceedPropId != -1)
        return true;
    key = "IDS_DLG_ITEMALTERATION_UP_LEVEL_LIMIT";
    return false;
}

bool PanelItemAlterationUpgrade::CheckTool(const ItemImage& item, int32_t& messageId)
{
    // Starts at "no message", which is what a refusal without a main item or during a run returns.
    // A main item is needed because its record sets the lowest tool that will do.
    messageId = -1;
    if ((m_nState != kEmpty && m_nState != kReady) || !m_Copy.nTemplateId)
        return false;
    const ItemTemplate* data = TemplateOf(item.nTemplateId);
    if (!data)
        return false;
    if (data->nItemType != kUpgradeToolType) {
        messageId = 13263;
        return false;
    }
    const ItemAlterationTemplate* record = GetRecord();
    // Template ids rank the tools: a higher id is a better tool.
    if (record && item.nTemplateId >= record->nMaterialA && item.nTemplateId <= kBestToolTemplate)
        return true;
    messageId = 13264;
    return false;
}

// Tests the type and the state only. Whether the tool ranks high enough for the current item is
// decided later, in AcceptEnsureTool.
bool PanelItemAlterationUpgrade::IsEnsureToolItem(const ItemImage& item) const
{
    const ItemTemplate* data = TemplateOf(item.nTemplateId);
    return (m_nState == kEmpty || m_nState == kReady) && data && data->nItemType == kEnsureToolType;
}

// --- states --------------------------------------------------------------------------------

void PanelItemAlterationUpgrade::SetState(int32_t state)
{
    // The state is stored before the controls are tested, so it is right even when nothing is
    // bound yet.
    m_nState = state;
    if (!m_pBtnUpgrade)
        return;
    const bool ready = state == kReady;
    m_pRadManual->Enable(ready);
    m_pRadAuto->Enable(ready);
    // The same button starts and cancels. It is off while a request or a cancel is on its way,
    // which stops a second click from sending another message.
    m_pBtnUpgrade->Enable(ready || state == kChanting);
    // Stays on in the empty state because picking a smaller count is a way out of it: with 2 tools
    // in the bag and 4 selected the panel is not ready, and choosing 2 makes it so.
    m_pCbxConsumeValue->Enable(state == kEmpty || state == kReady || state == kCancelSent);
    m_pCbxStarValue->Enable(ready && m_bAuto);
    // The caption changes in these two states only. After a chant the panel has to pass through
    // kEmpty before kReady, or the button would keep its cancel text.
    if (state == kEmpty)
        m_pBtnUpgrade->SetCaption(GetHUDString("IDS_DLG_ITEMALTERATION_UP"));
    else if (state == kChanting)
        m_pBtnUpgrade->SetCaption(GetHUDString("IDS_DLG_ITEMALTERATION_UP_CANCEL"));
}

// Follows the mode alone, unlike SetState, which also asks for the ready state. The handlers that
// refresh the item call it afterwards so that auto mode keeps its target list usable.
void PanelItemAlterationUpgrade::EnableTargetBox()
{
    m_pCbxStarValue->Enable(m_bAuto);
}

// --- the main item ------------------------------------------------------------------------------

void PanelItemAlterationUpgrade::ShowItem(const ItemImage* item, bool notice)
{
    // The old lock is released before the new one is taken. When the same slot is shown again, the
    // other order would leave the item unlocked.
    LockBag(m_nLockedMain, false);
    m_nLockedMain = -1;
    if (!item || !item->nTemplateId) {
        m_pSlotMainItem->SetObject(nullptr);
        m_bHasRecord = false;
        SetState(kEmpty);
        m_pLblPay1->SetCaption(std::u16string());
        return;
    }
    // The slot object is made from the panel's own copy, which also serves as the reference that
    // ReadBackItem compares the bag with.
    m_Copy = *item;
    m_pSlotMainItem->SetObject(CreateItemSlotObject(&m_Copy, 1));
    m_nLockedMain = m_Copy.bySlot;
    LockBag(m_nLockedMain, true);
    const ItemAlterationTemplate* record = RecordOf(m_Copy.nStarAttrId);
    // The flag and the id must be set before the calls further down, because ToolTemplate,
    // ShowLabels, RebuildTargets and RefreshEnsureSlot all get the record through GetRecord.
    m_bHasRecord = record != nullptr;
    m_nRecordId = m_Copy.nStarAttrId;
    if (!record) {
        SetState(kEmpty);
        return;
    }
    std::u16string pay;
    FormatW(pay, GetHUDString("IDS_DLG_ITEMALTERATION_UP_LABEL_PAY1").c_str(), record->iReuseB);
    m_pLblPay1->SetCaption(pay);
    // With 4 tools selected and 3 in the bag this is false, and ShowTool marks the slot as not
    // usable. The message appears only for a fresh placement; refreshes after server events pass
    // notice as false and stay quiet.
    const bool enough = BagCount(ToolTemplate()) >= uint32_t(m_nTools);
    if (!enough && notice)
        CSystemMessage::GetInstance()->ShowStringTableText("IDS_DLG_ITEMALTERATION_UP_LACKOFTOOLSITEM");
    ShowTool(int32_t(ToolTemplate()));
    ShowLabels();
    // The targets come before the preview, since the preview is built from the target selected
    // there.
    RebuildTargets();
    RebuildPreview();
    RefreshEnsureSlot();
    if (enough)
        SetState(kReady);
}

void PanelItemAlterationUpgrade::PlaceItem(const ItemImage& item, bool notice)
{
    // Notice also separates a new item from a refresh. For a new item the remembered ensure tool
    // is dropped, so AutoFillEnsure searches the bag; for a refresh its bag slot is kept and the
    // same tool goes back in.
    const ItemImage copy = item;
    ShowItem(&copy, notice);
    EmptyEnsureSlot();
    if (notice) {
        m_nEnsureIndex = -1;
        m_nEnsureTemplate = -1;
    }
    AutoFillEnsure();
}

// Makes no checks of its own; CheckItem holds the rules for what may be placed.
void PanelItemAlterationUpgrade::SetItem(const ItemImage& item)
{
    PlaceItem(item, true);
}

void PanelItemAlterationUpgrade::SetTool(const ItemImage& item)
{
    // The choice is kept until Reset, and ToolTemplate then prefers it to the record's material.
    // The state is worked out again below, because the bag may hold enough of one tool and too few
    // of another.
    m_nChosenTool = int32_t(item.nTemplateId);
    if (!GetRecord())
        return;
    ShowTool(m_nChosenTool);
    ShowLabels();
    SetState(BagCount(ToolTemplate()) >= uint32_t(m_nTools) ? kReady : kEmpty);
}

// An id of -1 empties the slot and releases its lock. Any other id shows the tool with its count
// over the whole bag, even when that count is 0.
void PanelItemAlterationUpgrade::ShowTool(int32_t templateId)
{
    if (templateId == -1) {
        m_pSlotTool->SetObject(nullptr);
        LockTemplate(m_nLockedTool, false);
        m_nLockedTool = -1;
        return;
    }
    const ItemTemplate* data = TemplateOf(uint32_t(templateId));
    CItemSlotObject* object = CreateItemTemplateSlotObject(data);
    const uint32_t count = BagCount(uint32_t(templateId));
    DlgDirectMall* mall =
        g_pDirectMallPanels ? g_pDirectMallPanels->FindPanel(GetWindowName().c_str()) : nullptr;
    if (object) {
        const uint32_t bound =
            g_pItemDAO ? g_pItemDAO->CountItemsByTemplate(CItemDAO::kContainerBag, uint32_t(templateId), 1) : 0;
        const uint32_t locked =
            g_pItemDAO ? g_pItemDAO->CountItemsByTemplateFlag8(CItemDAO::kContainerBag, uint32_t(templateId), 1) : 0;
        // A mark needs all the tools of this template to qualify: 3 of 5 gives none, 5 of 5 gives
        // one. The test for a count above 0 keeps an empty bag, where 0 equals 0, from showing it.
        object->ShowBindMark(count > 0 && bound == count);
        object->ShowSecondMark(count > 0 && locked == count);
        if (count < uint32_t(m_nTools))
            object->AddState(kSlotStateNoUse);
        object->SetCountText(count > 1 ? Number(int32_t(count)) : std::u16string());
    }
    if (mall) {
        // When the bag holds fewer tools than selected, the mall panel found under this window's
        // name points out the missing tool; once there are enough, its marks are removed.
        if (count < uint32_t(m_nTools))
            mall->MarkRecommended(uint32_t(templateId));
        else
            mall->ClearMarks();
    }
    m_pSlotTool->SetObject(object);
    // Unlocking first matters when the tool is unchanged: the template is released and locked
    // again, and so ends up locked.
    LockTemplate(m_nLockedTool, false);
    m_nLockedTool = templateId;
    LockTemplate(m_nLockedTool, true);
}

void PanelItemAlterationUpgrade::ShowLabels()
{
    const ItemAlterationTemplate* record = GetRecord();
    if (!record) {
        m_pLblProbit->SetCaption(std::u16string());
        m_pLblPay->SetCaption(std::u16string());
        return;
    }
    // The record holds the chance as a fraction, so a rate of 0.25 is handed to the text as 25.0.
    std::u16string rate;
    FormatW(rate, GetHUDString("IDS_DLG_ITEMALTERATION_UP_LABEL_HITRATE").c_str(),
            double(SuccessRate(*record, m_nTools)) * 100.0);
    m_pLblProbit->SetCaption(rate);
    const EquipAttrTemplate* stars =
        g_pDataTemplate ? g_pDataTemplate->GetEquipAttrTemplate(m_Copy.nStarAttrId) : nullptr;
    // The level tested is the item's present one, not the target's. An item at 6 stars still pays
    // in the record's own coin, and one at 7 pays in silver.
    const int32_t coin = stars && stars->iAttrLevel > kSilverFeeStars ? int32_t(CURRENCY_SILVER) : record->iCoinType;
    const std::u16string money = FormatMoney(record->nCost, false, coin);
    std::u16string pay;
    FormatW(pay, GetHUDString("IDS_DLG_ITEMALTERATION_UP_LABEL_PAY").c_str(), money.c_str());
    m_pLblPay->SetCaption(pay);
}

void PanelItemAlterationUpgrade::RebuildTargets()
{
    // Walks the chain of records from the item's next star upwards, one entry per step. It ends at
    // a successor of -1, at missing data or after kMaxTargets entries, and that limit also stops a
    // chain that loops. If each step adds one star, an item at 3 lists 4 up to at most 13.
    m_pCbxStarValue->ResetContent();
    m_bHasTarget = false;
    const ItemAlterationTemplate* record = GetRecord();
    for (int32_t entries = 0; record && record->iSucceedPropId != -1 && entries < kMaxTargets; ++entries) {
        const EquipAttrTemplate* next =
            g_pDataTemplate ? g_pDataTemplate->GetEquipAttrTemplate(uint32_t(record->iSucceedPropId)) : nullptr;
        if (!next)
            break;
        if (CHUDListItem* item = AppendItem(m_pCbxStarValue, Number(next->iAttrLevel)))
            item->SetData(next->nAttrId);
        record = RecordOf(uint32_t(record->iSucceedPropId));
    }
    // The first entry is the next star and becomes the target, so a refresh also puts an auto mode
    // choice back to it. If no entry comes back, m_bHasTarget stays false and RebuildPreview
    // empties the result slot.
    if (CHUDListItem* first = m_pCbxStarValue->SetCurSel(0)) {
        m_nTargetId = first->GetData();
        m_bHasTarget = true;
    }
}

void PanelItemAlterationUpgrade::RebuildPreview()
{
    const EquipAttrTemplate* target = GetTarget();
    if (!target || !m_Copy.nTemplateId) {
        m_Preview = ItemImage{};
        m_pSlotResult->SetObject(nullptr);
        return;
    }
    // The preview is the item itself with only the star attribute swapped, so whatever else the
    // copy holds is shown unchanged.
    m_Preview = m_Copy;
    m_Preview.nStarAttrId = target->nAttrId;
    m_pSlotResult->SetObject(CreateItemSlotObject(&m_Preview, 2));
}

// --- the ensure tool ----------------------------------------------------------------------------

void PanelItemAlterationUpgrade::EmptyEnsureSlot()
{
    // Clears only the slot and the lock. The remembered bag slot and template stay, which
    // PlaceItem needs on a refresh; callers that want to forget the tool reset them as well.
    m_pSlotEnsureTool->SetObject(nullptr);
    LockTemplate(m_nLockedEnsure, false);
    m_nLockedEnsure = -1;
}

bool PanelItemAlterationUpgrade::AcceptEnsureTool(const ItemImage& item, bool store, bool report)
{
    const ItemAlterationTemplate* record = GetRecord();
    const ItemTemplate* data = TemplateOf(item.nTemplateId);
    // The tests run from the general to the particular, and the first failure picks the message.
    // An iReuseA of 0 means this step takes no ensure tool. Ids rank these tools as well, so a
    // higher one than the record asks for is accepted. A refusal changes nothing in the panel.
    uint32_t refusal = 0;
    if (!m_Copy.nTemplateId || !record)
        refusal = 13430;
    else if (record->iReuseA == 0)
        refusal = 13431;
    else if (!data || data->nItemType != kEnsureToolType)
        refusal = 13432;
    else if (item.nTemplateId < uint32_t(record->iReuseA))
        refusal = 13433;
    if (refusal) {
        if (report)
            ShowMessage(refusal);
        return false;
    }
    const ItemImage copy = item;
    m_pSlotEnsureTool->SetObject(CreateItemTemplateSlotObject(data));
    LockTemplate(m_nLockedEnsure, false);
    m_nEnsureTemplate = int32_t(copy.nTemplateId);
    m_nLockedEnsure = m_nEnsureTemplate;
    LockTemplate(m_nLockedEnsure, true);
    if (store)
        m_nEnsureIndex = copy.bySlot;
    // Must come after the slot and m_nEnsureTemplate are set: the refresh returns at once for an
    // empty slot, and it counts whatever EnsureTemplate gives.
    RefreshEnsureSlot();
    return true;
}

// Serves a tool the player puts in: a refusal is shown as a message and the bag slot is
// remembered, while AutoFillEnsure goes through the same checks silently.
void PanelItemAlterationUpgrade::PutEnsureTool(const ItemImage& item)
{
    AcceptEnsureTool(item, true, true);
    m_pChkUseEnsureTool->SetCheck(1);
}

void PanelItemAlterationUpgrade::RefreshEnsureSlot()
{
    // Only brings a filled slot up to date; it never fills an empty one.
    const ItemAlterationTemplate* record = GetRecord();
    CSlotObject* object = m_pSlotEnsureTool->GetObject();
    if (!object || !record)
        return;
    const uint32_t ensure = EnsureTemplate();
    const uint32_t count = BagCount(ensure);
    // With none left, the slot shows the tool as not usable and keeps its template id, so a later
    // refresh can pick up the count when such tools are back in the bag.
    if (count == 0) {
        CItemSlotObject* bare = CreateItemTemplateSlotObject(TemplateOf(ensure));
        if (bare)
            bare->AddState(kSlotStateNoUse);
        m_pSlotEnsureTool->SetObject(bare);
        LockTemplate(m_nLockedEnsure, false);
        m_nLockedEnsure = int32_t(ensure);
        m_nEnsureTemplate = int32_t(ensure);
        return;
    }
    // The record's iReuseB is the number needed: if it is 3, two tools in the bag leave the slot
    // marked and a third clears the mark.
    if (count < uint32_t(record->iReuseB))
        object->AddState(kSlotStateNoUse);
    else
        object->RemoveState(kSlotStateNoUse);
    object->SetCountText(count > 1 ? Number(int32_t(count)) : std::u16string());
    // The remembered bag slot can go stale when a stack is used up or moved. If it no longer holds
    // this template, the first matching stack takes its place, because this index is what the
    // request sends.
    const ItemImage* stored =
        m_nEnsureIndex >= 0 && g_pItemDAO ? g_pItemDAO->GetItem(CItemDAO::kContainerBag, uint32_t(m_nEnsureIndex))
                                          : nullptr;
    if (stored && stored->nTemplateId == ensure)
        return;
    const ItemImage* first = g_pItemDAO ? g_pItemDAO->FindItemByTemplate(CItemDAO::kContainerBag, ensure, 0) : nullptr;
    m_nEnsureIndex = first ? first->bySlot : -1;
}

void PanelItemAlterationUpgrade::AutoFillEnsure()
{
    const ItemAlterationTemplate* record = GetRecord();
    if (!record || record->iReuseA == 0 || !g_pItemDAO)
        return;
    // A remembered slot wins, which can keep a better tool the player chose. Without one, only the
    // exact tool named by the record is searched for.
    const ItemImage* candidate =
        m_nEnsureIndex >= 0 ? g_pItemDAO->GetItem(CItemDAO::kContainerBag, uint32_t(m_nEnsureIndex))
                            : g_pItemDAO->FindItemByTemplate(CItemDAO::kContainerBag, uint32_t(record->iReuseA), 0);
    if (!candidate) {
        // With no candidate the slot shows the wanted tool as not usable, and nothing is locked.
        CItemSlotObject* bare = CreateItemTemplateSlotObject(TemplateOf(uint32_t(record->iReuseA)));
        if (bare)
            bare->AddState(kSlotStateNoUse);
        m_pSlotEnsureTool->SetObject(bare);
        return;
    }
    const ItemTemplate* data = TemplateOf(candidate->nTemplateId);
    // A remembered slot may now hold something else. In that case the ensure slot is left empty,
    // without a message.
    if (data && data->nItemType == kEnsureToolType && candidate->nTemplateId >= uint32_t(record->iReuseA))
        AcceptEnsureTool(*candidate, true, false);
}

// --- player actions ---------------------------------------------------------------------------

void PanelItemAlterationUpgrade::SendCancel()
{
    // Only asks the server. The caller sets the state, and the panel leaves the run when an ending
    // event reaches OnRunEnded.
    CShellRequest(INLMSG_ITEM_UPGRADE_REQUEST_CANCEL).ToServer(0);
}

void PanelItemAlterationUpgrade::OnUpgradeClicked()
{
    if (m_nState == kChanting) {
        SendCancel();
        SetState(kCancelSent);
        return;
    }
    if (m_nState != kReady)
        return;
    const ItemAlterationTemplate* record = GetRecord();
    if (!record)
        return;
    const bool ensure = m_pChkUseEnsureTool->GetCheck() != 0;
    // The ensure tools are counted only if the box is ticked and this step needs some. The count
    // covers all stacks of the remembered item's template, so 2 in one slot and 1 in another meet
    // a need of 3.
    if (record->iReuseB > 0 && ensure) {
        const ItemImage* item =
            m_nEnsureIndex >= 0 && g_pItemDAO ? g_pItemDAO->GetItem(CItemDAO::kContainerBag, uint32_t(m_nEnsureIndex))
                                              : nullptr;
        if ((item ? BagCount(item->nTemplateId) : 0) < uint32_t(record->iReuseB)) {
            ShowMessage(13434);
            return;
        }
    }
    const EquipAttrTemplate* target = GetTarget();
    if (!target)
        return;
    // The order of the fields is the message format and must not change. The target goes out as a
    // star level, not as an attribute id, and an ensure index of -1 goes out as 4294967295.
    CShellRequest(INLMSG_ITEM_UPGRADE_REQUEST)
        .U32(ToolTemplate())
        .U32(m_Copy.bySlot)
        .U32(uint32_t(m_nTools))
        .U32(uint32_t(target->iAttrLevel))
        .U32(m_bAuto ? 1 : 0)
        .U32(ensure ? 1 : 0)
        .U32(uint32_t(m_nEnsureIndex))
        .ToServer(0);
    SetState(kRequestSent);
}

void PanelItemAlterationUpgrade::OnToolCountChanged()
{
    // The count was sent with the request, so during a chant the list is put back to the
    // remembered entry.
    if (m_nState == kChanting) {
        m_pCbxConsumeValue->SetCurSel(m_nToolEntry);
        return;
    }
    CHUDListItem* item = m_pCbxConsumeValue->GetSelectedItem();
    if (!item)
        return;
    m_nToolEntry = int32_t(item->GetData()) - 1;
    if (!GetRecord())
        return;
    m_nTools = int32_t(item->GetData());
    ShowTool(int32_t(ToolTemplate()));
    ShowLabels();
    SetState(BagCount(ToolTemplate()) >= uint32_t(m_nTools) ? kReady : kEmpty);
}

void PanelItemAlterationUpgrade::OnModeChanged()
{
    // Both radio buttons call this, so it reads the automatic one alone and gives the same result
    // however often it runs for one switch.
    m_bAuto = m_pRadAuto->GetCheck() != 0;
    EnableTargetBox();
    if (!GetRecord())
        return;
    // Manual mode takes the first entry, the next star, whatever the list has selected; the
    // selection counts again when auto mode comes back.
    CHUDListItem* item = m_bAuto ? m_pCbxStarValue->GetSelectedItem() : m_pCbxStarValue->GetItem(0);
    m_bHasTarget = item != nullptr;
    m_nTargetId = item ? item->GetData() : 0;
    RebuildPreview();
}

void PanelItemAlterationUpgrade::OnTargetChanged()
{
    if (!GetRecord())
        return;
    CHUDListItem* item = m_pCbxStarValue->GetSelectedItem();
    m_bHasTarget = item != nullptr;
    m_nTargetId = item ? item->GetData() : 0;
    RebuildPreview();
}

void PanelItemAlterationUpgrade::OnEnsureBoxChanged()
{
    // The running request carries the old setting of the box, so a change during the chant calls
    // the run off. At other times the box is simply read on the next click.
    if (m_nState != kChanting)
        return;
    SendCancel();
    SetState(kCancelSent);
}

// --- show, reset, chant ------------------------------------------------------------------------

void PanelItemAlterationUpgrade::Reset()
{
    // Can be reached through Show before the controls are bound, hence the test. The remembered
    // ensure slot and template and the check box are left to the callers.
    if (!m_pSlotMainItem)
        return;
    m_bAuto = false;
    m_pRadManual->SetCheck(1);
    m_pRadAuto->SetCheck(0);
    LockBag(m_nLockedMain, false);
    m_nLockedMain = -1;
    m_pSlotMainItem->SetObject(nullptr);
    m_pLblProbit->SetCaption(std::u16string());
    m_pLblPay->SetCaption(std::u16string());
    m_pLblPay1->SetCaption(std::u16string());
    ShowTool(-1);
    m_Copy = ItemImage{};
    m_Preview = ItemImage{};
    m_pSlotResult->SetObject(nullptr);
    m_pCbxStarValue->ResetContent();
    EmptyEnsureSlot();
    m_bHasRecord = false;
    m_bHasTarget = false;
    m_nChosenTool = -1;
    m_nTools = kMaxTools;
    m_nToolEntry = kMaxTools - 1;
    m_pCbxConsumeValue->SetCurSel(m_nToolEntry);
    SetState(kEmpty);
}

void PanelItemAlterationUpgrade::Show(bool show)
{
    CHUDPanel::Show(show);
    if (!show)
        Reset();
}

// Each opening starts with the box unticked, so a tick from an earlier visit does not carry over
// to the next request.
void PanelItemAlterationUpgrade::OnPanelShow()
{
    CHUDPanel::OnPanelShow();
    if (m_pChkUseEnsureTool)
        m_pChkUseEnsureTool->SetCheck(0);
}

void PanelItemAlterationUpgrade::OnPanelHide()
{
    CHUDPanel::OnPanelHide();
    if (!m_pSlotMainItem)
        return;
    if (m_nState == kChanting) {
        SendCancel();
        SetState(kCancelSent);
    }
    // A template id of 0 makes the copy count as no item. A late ending event then stops in
    // OnRunEnded before it tries to show the item again.
    m_Copy.nTemplateId = 0;
    m_Copy.bySlot = 0;
    ShowTool(-1);
    EmptyEnsureSlot();
    m_nEnsureIndex = -1;
    m_nEnsureTemplate = -1;
}

void PanelItemAlterationUpgrade::StartChant()
{
    m_pPbrProgress->SetProgress(0);
    m_pPbrProgress->Show(true);
    m_bChanting = true;
    // Taken from the same clock that Render reads, so the difference is the time since the chant
    // event arrived here.
    m_fChantStart = GetHUDSystem()->GetTime();
}

void PanelItemAlterationUpgrade::StopChant()
{
    m_pPbrProgress->Show(false);
    m_pPbrProgress->SetProgress(0);
    m_bChanting = false;
}

int PanelItemAlterationUpgrade::Render(CHUDRenderMessage* message)
{
    if (m_bChanting && IsVisible() && m_pPbrProgress) {
        const float now = GetHUDSystem()->GetTime();
        const float elapsed = now - m_fChantStart;
        // The bar follows the time since the start, not the number of frames: half a second gives
        // 250 and one and a half give 750.
        const int32_t value = int32_t(elapsed * kBarPerSecond);
        m_pPbrProgress->SetProgress(value);
        GetHUDSystem()->DebugMsg("%f - %f = %f -> %d", double(now), double(m_fChantStart), double(elapsed), value);
    }
    return CHUDPanel::Render(message);
}

// --- events ---------------------------------------------------------------------------------

uint32_t PanelItemAlterationUpgrade::OnRunEnded(uint32_t, IMessageReader*)
{
    if (!m_pSlotMainItem)
        return 1;
    StopChant();
    // Going to kEmpty first restores the button's start caption; PlaceItem then moves on to kReady
    // if there are enough tools.
    SetState(kEmpty);
    if (!m_Copy.nTemplateId)
        return 1;
    const ItemImage* item = ReadBackItem();
    // The item is kept only if it is still in its slot and has a further star. One that has just
    // reached the last star has a successor of -1, so the panel is reset instead.
    if (item && IsStillUpgradable(*item)) {
        PlaceItem(*item, false);
        EnableTargetBox();
    } else {
        Reset();
    }
    return 1;
}

uint32_t PanelItemAlterationUpgrade::OnChantStart(uint32_t, IMessageReader*)
{
    if (!m_pSlotMainItem)
        return 1;
    // A chant that starts while the panel is hidden is called off, since the player could neither
    // see it nor cancel it here.
    if (!IsVisible()) {
        SendCancel();
        return 1;
    }
    if (!m_Copy.nTemplateId)
        return 1;
    StartChant();
    if (const ItemImage* item = ReadBackItem()) {
        const ItemImage copy = *item;
        ShowItem(&copy, false);
    }
    // Has to follow ShowItem, which may set kReady; in the other order the button would stop
    // working as a cancel button during the chant.
    SetState(kChanting);
    return 1;
}

uint32_t PanelItemAlterationUpgrade::OnChantStop(uint32_t, IMessageReader*)
{
    if (!m_pSlotMainItem)
        return 1;
    StopChant();
    // The end of one chant is not the end of the run. The state stays at chanting, so the button
    // still cancels until OnRunEnded is called.
    SetState(kChanting);
    return 1;
}

uint32_t PanelItemAlterationUpgrade::OnSucceeded(uint32_t, IMessageReader*)
{
    // Only plays the effect. It touches no control, so it needs no test for bound ones, and
    // showing the changed item is left to the other handlers.
    PlayInterfaceFX("qianhuachengong", kCentredPlacement, kSuccessFxDepth);
    return 1;
}

uint32_t PanelItemAlterationUpgrade::OnItemUpdate(uint32_t, IMessageReader* reader)
{
    uint32_t container = 0;
    uint32_t index = 0;
    // The index is read but not compared with the item's slot: a change anywhere in the bag may
    // alter the tool counts, so each one leads to a refresh.
    if (!ReadU32(reader, container) || !ReadU32(reader, index) || container != CItemDAO::kContainerBag ||
        !m_pSlotMainItem || !IsVisible() || !m_pSlotMainItem->GetObject() || !m_Copy.nTemplateId)
        return 1;
    const ItemImage* item = ReadBackItem();
    // During a run the panel is left alone, because ShowItem could set kReady while the server is
    // still working.
    if (!item || (m_nState != kEmpty && m_nState != kReady))
        return 1;
    if (IsStillUpgradable(*item)) {
        const ItemImage copy = *item;
        ShowItem(&copy, false);
        EnableTargetBox();
    }
    // Runs even when the item can no longer be upgraded, so the count of ensure tools stays
    // current.
    RefreshEnsureSlot();
    return 1;
}
