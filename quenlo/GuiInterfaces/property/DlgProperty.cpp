/*
 * Binds eight tab panels to eight radio buttons by a shared tab number and routes game events into
 * the window. OnCreate loads the panels from kPropertyTabs, OnInitDialog then finds the controls
 * and attaches the handlers, and from there ApplyTabs derives panel visibility from the radio
 * states. The constructor registers for events before either step has run, so the event paths test
 * their pointers for null. Apart from the item type test, calls about automatic battle are passed
 * on to the assistant panel, and do nothing or answer false while its pointer is not set.
 */
#include "DlgProperty.h"

#include <string>

#include <DataRecords.h>

#include "CharData.h"
#include "DataTemplate.h"
#include "Datalayer.h"
#include "DialogFactory.h"
#include "DlgGuideSystem.h"
#include "GameActions.h"
#include "GuiTextFormats.h"
#include "HUDButton.h"
#include "HUDPanel.h"
#include "HUDPicture.h"
#include "HUDRadioButton.h"
#include "HUDRes.h"
#include "HUDStringTable.h"
#include "InlMsg.h"
#include "CharSelRecords.h"
#include "KyvFormat.h"
#include "KyvText.h"
#include "PackEquipSwapNotice.h"
#include "PanelProperty.h"
#include "PanelPropertyAssistant.h"
#include "PanelPropertyEquipment.h"
#include "PanelPropertyHonor.h"
#include "PanelPropertyReputation.h"
#include "PanelPropertyTrump.h"
#include "PanelShortcutFunc.h"
#include "PnlPropNoble.h"
#include "PnlPropTussle.h"
#include "PropertyCharData.h"
#include "ServerObjectMgr.h"
#include "SpecPointers.h"
#include "SystemMessage.h"

namespace {

constexpr int32_t kPropertyEventClick = 107;
constexpr int32_t kPropertyEventRadio = 109;
constexpr int32_t kPropertyShortcutKind = 0;
constexpr uint32_t kPropertyMsgMapChange = 17502;
constexpr uint32_t kPropertyMsgDeath = 17503;
// Serves twice in OnEvent: as the filter on the notice's target container and as the container the
// item is then looked up in, so the two cannot disagree.
constexpr uint32_t kPropertyWornContainer = 1;

// Null without an object manager, so callers must test the result.
const CHAR_DATA* PropertyCharData()
{
    return g_pServerObjectMgr ? g_pServerObjectMgr->GetPlayerCharData() : nullptr;
}

// Gives every panel type the same function signature, so that the table below can hold one plain
// pointer per row although each row builds a different class.
template <typename T>
CHUDPanel* PropertyLoadTab(const char* layout, CHUDDialog* parent)
{
    return LoadPanelUi<T>(layout, parent);
}

// The row index is the tab number, so the rows must stay in ETab order. OnCreate and OnHide use
// static_cast on the panels at fixed numbers, and a swapped row would make those casts name the
// wrong class.
struct PropertyTabRow {
    const char* szRadio;
    const char* szRadioMember;
    const char* szLayout;
    CHUDPanel* (*pLoad)(const char* layout, CHUDDialog* parent);
    // Logged before the dialog fails; null where the tab fails silently.
    const char* szFailMember;
};

// In creation order, indexed by tab number.
const PropertyTabRow kPropertyTabs[DlgProperty::TAB_COUNT] = {
    {"DlgProperty_RadEquipment", "m_ui.m_pRadEquipment", "DlgProperty_PanelEquipment.xml",
     PropertyLoadTab<PanelPropertyEquipment>, nullptr},
    {"DlgProperty_RadProperty", "m_ui.m_pRadProperty", "DlgProperty_PanelProperty.xml", PropertyLoadTab<PanelProperty>,
     nullptr},
    {"DlgProperty_RadReputation", "m_ui.m_pRadReputation", "DlgProperty_PanelReputation.xml",
     PropertyLoadTab<PanelPropertyReputation>, nullptr},
    {"DlgProperty_RadTrump", "m_ui.m_pRadTrump", "DlgProperty_PanelTrump.xml", PropertyLoadTab<PanelPropertyTrump>,
     nullptr},
    {"DlgProperty_RadHonor", "m_ui.m_pRadHonor", "DlgProperty_PnlHonor.xml", PropertyLoadTab<PanelPropertyHonor>,
     nullptr},
    {"DlgProperty_RadAssistant", "m_ui.m_pRadAssistant", "DlgProperty_Assistant.xml",
     PropertyLoadTab<PanelPropertyAssistant>, nullptr},
    {"DlgProperty_RadTussle", "m_ui.m_pRadTussle", "DlgProperty_PanelTussle.xml",
     PropertyLoadTab<PnlPropTussle>, "m_pPnlPropTussle"},
    {"DlgProperty_RadNoble", "m_ui.m_pRadNoble", PnlPropNoble::kLayout, PropertyLoadTab<PnlPropNoble>,
     "m_pPnlPropNoble"},
};

// One list serves both the constructor and the destructor, so each registration has its matching
// removal.
const uint32_t kPropertyEvents[] = {
    INLMSG_S2C_PLAYER_LOGIN, INLMSG_S2C_PLAYER_LOGOUT, INLMSG_PACK_NEW_EQUIP,   INLMSG_NOTIFY_GOTO_MAP,
    INLMSG_S2C_PLAYER_DEAD,  INLMSG_CHAR_DATA,         INLMSG_CHAR_DATA_UPDATE, INLMSG_PACK_EQUIP_POS_CHANGE_SWAP,
};

} // namespace

DlgProperty::DlgProperty() : CHUDDialog(nullptr, -1, HUD_RECT())
{
    ClaimWindowGlobal(g_pDlgProperty, this);
    Datalayer* events = Datalayer::GetInstance();
    for (uint32_t eventId : kPropertyEvents)
        events->Register(eventId, NewDatalayerCallback(this, &DlgProperty::OnEvent));
}

// The global is cleared only while it still names this window, so that a window that has claimed
// it since keeps it. The callbacks were made with this object's address and must be removed before
// it goes; the null test covers a data layer that is already gone.
DlgProperty::~DlgProperty()
{
    if (g_pDlgProperty == this)
        g_pDlgProperty = nullptr;
    if (Datalayer* events = Datalayer::FindInstance())
        for (uint32_t eventId : kPropertyEvents)
            events->Unregister(eventId, this);
}

// Loads the tabs in number order and returns 0 at the first failure. The assistant pointer is set
// only after all eight have loaded, so after a failure the forwarding methods still see null and
// do nothing.
int DlgProperty::OnCreate()
{
    if (!CHUDDialog::OnCreate())
        return 0;
    for (int32_t tab = 0; tab < TAB_COUNT; ++tab) {
        const PropertyTabRow& row = kPropertyTabs[tab];
        // A tab whose layout fails is removed again, and fails the dialog.
        m_pTabs[tab] = row.pLoad(row.szLayout, this);
        if (!m_pTabs[tab]) {
            if (row.szFailMember)
                LogLoadControlFailed(row.szFailMember, "DlgProperty", __LINE__);
            return 0;
        }
    }
    // A second, typed pointer to the panel already in the table, not another object. The cast is
    // right because row 5 loads this class.
    m_pAssistant = static_cast<PanelPropertyAssistant*>(m_pTabs[TAB_ASSISTANT]);
    return 1;
}

// Every control looked up here is required: a missing name, or a control of the wrong class, which
// dynamic_cast turns into null, is logged and ends the start with 0. All lookups come before the
// first handler is attached, so the lines after them can use the pointers untested.
int DlgProperty::OnInitDialog()
{
    m_pBtnHelp = dynamic_cast<CHUDButton*>(FindChildByName("DlgProperty_BtnHelp"));
    if (!m_pBtnHelp) {
        LogLoadControlFailed("m_ui.m_pBtnHelp", "DlgProperty", __LINE__);
        return 0;
    }
    m_pBtnClose = dynamic_cast<CHUDButton*>(FindChildByName("DlgProperty_BtnClose"));
    if (!m_pBtnClose) {
        LogLoadControlFailed("m_ui.m_pBtnClose", "DlgProperty", __LINE__);
        return 0;
    }
    // Bound in the order of the layout's tab row.
    for (int32_t tab : {TAB_EQUIPMENT, TAB_PROPERTY, TAB_HONOR, TAB_REPUTATION, TAB_TRUMP, TAB_ASSISTANT, TAB_TUSSLE,
                        TAB_NOBLE}) {
        m_pRadios[tab] = dynamic_cast<CHUDRadioButton*>(FindChildByName(kPropertyTabs[tab].szRadio));
        if (!m_pRadios[tab]) {
            LogLoadControlFailed(kPropertyTabs[tab].szRadioMember, "DlgProperty", __LINE__);
            return 0;
        }
    }
    m_pPellixVipPic = dynamic_cast<CHUDPicture*>(FindChildByName("DlgProperty_PellixVipPic"));
    if (!m_pPellixVipPic) {
        LogLoadControlFailed("m_ui.m_pPellixVipPic", "DlgProperty", __LINE__);
        return 0;
    }
    m_pGameVipPic = dynamic_cast<CHUDPicture*>(FindChildByName("DlgProperty_GameVipPic"));
    if (!m_pGameVipPic) {
        LogLoadControlFailed("m_ui.m_pGameVipPic", "DlgProperty", __LINE__);
        return 0;
    }
    m_pVipPosFlag = FindChildByName("DlgProperty_VipPosFlag");
    if (!m_pVipPosFlag) {
        LogLoadControlFailed("m_ui.m_pVipPosFlag", "DlgProperty", __LINE__);
        return 0;
    }

    m_pBtnHelp->AddEventHandler(this, kPropertyEventClick, [this](CHUDMessage*) { ShowHelp(); });
    m_pBtnClose->AddEventHandler(this, kPropertyEventClick, [this](CHUDMessage*) { Show(false); });
    // All radios share one handler that reapplies every tab, so it needs no tab number.
    for (CHUDRadioButton* radio : m_pRadios)
        radio->AddEventHandler(this, kPropertyEventRadio, [this](CHUDMessage*) { ApplyTabs(); });
    m_pPellixVipPic->Show(false);
    m_pGameVipPic->Show(false);
    // Brings the panels in line with the check states the radios start with, before any radio
    // event has arrived.
    ApplyTabs();
    return 1;
}

void DlgProperty::OnUpdate()
{
    CHUDDialog::OnUpdate();
    // The assistant runs whether the window is shown or not.
    if (m_pAssistant)
        m_pAssistant->OnDialogUpdate();
}

void DlgProperty::OnShow()
{
    CHUDDialog::OnShow();
    if (g_pPanelShortcutFunc)
        g_pPanelShortcutFunc->SetFuncChecked(kPropertyShortcutKind, true);
}

// The equipment and assistant steps run only if that tab is visible, while the noble tab's
// animations are cleared whichever tab is selected. IsTabVisible is false for a panel that was not
// loaded, so it also guards the cast.
void DlgProperty::OnHide()
{
    CHUDDialog::OnHide();
    if (g_pPanelShortcutFunc)
        g_pPanelShortcutFunc->SetFuncChecked(kPropertyShortcutKind, false);
    if (IsTabVisible(TAB_EQUIPMENT))
        static_cast<PanelPropertyEquipment*>(m_pTabs[TAB_EQUIPMENT])->ResetRotation();
    if (IsTabVisible(TAB_ASSISTANT))
        m_pAssistant->SendChangedSettings();
    if (m_pTabs[TAB_NOBLE])
        static_cast<PnlPropNoble*>(m_pTabs[TAB_NOBLE])->ClearAnimations();
}

void DlgProperty::SetAutoFight(bool on)
{
    if (m_pAssistant)
        m_pAssistant->SetAutoFight(on);
}

bool DlgProperty::IsAutoFighting() const
{
    return m_pAssistant && m_pAssistant->IsAutoFighting();
}

void DlgProperty::CastDuringAutoFight(int32_t spell)
{
    if (m_pAssistant)
        m_pAssistant->CastDuringAutoFight(spell);
}

// An item with no template, or with the template data not loaded, counts as interrupting.
// Otherwise only the listed item types let the battle go on: type 15 gives false, type 16 gives
// true.
bool DlgProperty::IsItemInterruptingAutoFight(uint32_t itemTemplateId)
{
    const ItemTemplate* data = g_pDataTemplate ? g_pDataTemplate->GetItemTemplate(itemTemplateId) : nullptr;
    if (!data)
        return true;
    switch (data->nItemType) {
    case 1: case 2: case 5: case 10: case 11: case 15: case 17: case 18: case 19:
    case 43: case 44: case 47: case 54: case 57: case 59: case 60:
        return false;
    default:
        return true;
    }
}

bool DlgProperty::UsesAutoFightItem(uint32_t itemTemplateId) const
{
    return m_pAssistant && m_pAssistant->UsesRecoverItem(itemTemplateId);
}

// Other indexes are dropped silently: 1 and 5 do nothing. An accepted index is passed on as it is,
// without conversion to 0 to 2.
void DlgProperty::SetAssistSpellSlot(CSlotObject* object, int32_t slotIndex)
{
    // The tab's skill slots are indexes 2 to 4; it saves the battle
    // settings itself.
    if (!m_pAssistant || slotIndex < 2 || slotIndex > 4)
        return;
    m_pAssistant->SetAssistSpellSlot(object, slotIndex);
}

void DlgProperty::SetRecoverItem(const ITEM_INSTANCE* item, int32_t row)
{
    if (m_pAssistant)
        m_pAssistant->SetRecoverItem(item, row);
}

void DlgProperty::LoadAssistSettings()
{
    if (m_pAssistant)
        m_pAssistant->LoadAssistSettings();
}

void DlgProperty::SaveAssistSettings()
{
    if (m_pAssistant)
        m_pAssistant->SaveBattleSettings();
}

// Checks the radio first and lets ApplyTabs read it back, so buttons and panels agree. The direct
// call to ApplyTabs means the result does not depend on SetCheck raising the radio event.
void DlgProperty::ShowTab(int32_t tab)
{
    Show(true);
    if (CHUDRadioButton* radio = GetTabRadio(tab))
        radio->SetCheck(1);
    ApplyTabs();
}

bool DlgProperty::IsTabVisible(int32_t tab) const
{
    CHUDPanel* panel = GetTabPanel(tab);
    return panel && panel->IsVisible();
}

// Accepts any number; outside 0 to 7 it gives null instead of reading past the array.
CHUDPanel* DlgProperty::GetTabPanel(int32_t tab) const
{
    return tab >= 0 && tab < TAB_COUNT ? m_pTabs[tab] : nullptr;
}

CHUDRadioButton* DlgProperty::GetTabRadio(int32_t tab) const
{
    return tab >= 0 && tab < TAB_COUNT ? m_pRadios[tab] : nullptr;
}

// Asks only the first visible panel found. Without such a panel, or when it has no HelpID
// property, nothing opens, so the starting 0 is not used as a topic.
void DlgProperty::ShowHelp()
{
    CHUDWindow* page = FindChildIf([](CHUDWindow* window, void*) { return IsVisiblePanel(window); }, nullptr);
    int32_t topic = 0;
    if (page && page->GetProperties().GetInt("HelpID", topic))
        ShowGuideBookHelp(topic);
}

// Does not itself enforce a single visible tab: two checked radios would show two panels. Tabs
// whose panel or radio is missing are skipped, which allows calls before set-up is complete.
void DlgProperty::ApplyTabs()
{
    for (int32_t tab = 0; tab < TAB_COUNT; ++tab)
        if (m_pTabs[tab] && m_pRadios[tab])
            m_pTabs[tab]->Show(m_pRadios[tab]->GetCheck() != 0);
}

// Sets visibility from the tab number instead of reading the radios as ApplyTabs does, so the
// equipment panel ends up alone even if the radios are not bound yet.
void DlgProperty::ResetTabs()
{
    if (m_pRadios[TAB_EQUIPMENT])
        m_pRadios[TAB_EQUIPMENT]->SetCheck(1);
    for (int32_t tab = 0; tab < TAB_COUNT; ++tab)
        if (m_pTabs[tab])
            m_pTabs[tab]->Show(tab == TAB_EQUIPMENT);
}

// Without a player record the old caption stays. The name is narrow text in the record and has to
// be widened before it can go into the wide format string.
void DlgProperty::RefreshCaption()
{
    const CHAR_DATA* data = PropertyCharData();
    if (!data)
        return;
    std::u16string name;
    MultiByteToWide(property_words::Text(data->szName).c_str(), name, true);
    std::u16string caption;
    FormatW(caption, GetHUDString("IDS_DLG_PROPERTY_CAPTION").c_str(), name, GetProfessionName(int32_t(data->nRace)));
    SetCaption(caption);
    RefreshVipPictures();
}

void DlgProperty::RefreshVipPictures()
{
    // Character events can lead here before OnInitDialog has bound the pictures, as the
    // constructor has already registered for them.
    if (!m_pPellixVipPic || !m_pGameVipPic || !m_pVipPosFlag)
        return;
    // The character record holds two VIP title ids but does not say which is
    // the partner platform's and which the game's, so both pictures stay
    // hidden.
    m_pPellixVipPic->Show(false);
    m_pGameVipPic->Show(false);
}

uint32_t DlgProperty::OnEvent(uint32_t eventId, IMessageReader* reader)
{
    switch (eventId) {
    case INLMSG_S2C_PLAYER_LOGIN:
        // A login starts with the window closed and on the equipment tab, whatever was open
        // before.
        Show(false);
        ResetTabs();
        break;
    case INLMSG_NOTIFY_GOTO_MAP:
    case INLMSG_S2C_PLAYER_DEAD:
        // Tested before the battle is switched off, so that the message appears only if one was
        // really stopped. A map change shows 17502, a death 17503.
        if (IsAutoFighting()) {
            SetAutoFight(false);
            CSystemMessage::GetInstance()->ShowById(eventId == INLMSG_NOTIFY_GOTO_MAP ? kPropertyMsgMapChange
                                                                                      : kPropertyMsgDeath);
        }
        break;
    case INLMSG_CHAR_DATA:
    case INLMSG_CHAR_DATA_UPDATE:
        RefreshCaption();
        break;
    case INLMSG_PACK_EQUIP_POS_CHANGE_SWAP: {
        PackEquipSwapNotice notice;
        // Read comes first because the notice's fields can be used only after it succeeds.
        if (!notice.Read(reader) || notice.nTargetContainer != kPropertyWornContainer || !g_pItemDAO ||
            !g_pDataTemplate)
            break;
        // An empty slot gives no item, hence no template, and the window stays as it is.
        const ITEM_INSTANCE* item = g_pItemDAO->GetItem(kPropertyWornContainer, notice.nTargetSlot);
        const ItemTemplate* data = item ? g_pDataTemplate->GetItemTemplate(item->nTemplateId) : nullptr;
        // Mounts, incense and fashion go on without opening the window.
        if (data && data->nItemType == 1 && data->iEquipSlot != 14 && data->iEquipSlot != 18 &&
            data->iEquipSlot != 19)
            ShowTab(TAB_EQUIPMENT);
        break;
    }
    default:
        break;
    }
    return 1;
}
