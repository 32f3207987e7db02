/*
 * Runs the dialog in which worn and carried talismans are picked for three kinds of synthesis,
 * each handled by its own tab panel. The talismans are gathered into one sorted list that holds
 * only container, slot, sort values and an in-use flag, and the rows look the item up again on
 * each refresh. Current page and tab are shared state: they choose which entries the rows show and
 * which kind of synthesis the rows are told about. Showing the dialog resets both and rebuilds the
 * list, while item and talisman events rebuild or redraw it. The controls must be bound before the
 * events are registered, since the handlers work on them.
 */
#include "DlgTrumpSynthesize.h"

#include <algorithm>
#include <string>

#include <DataRecords.h>

#include "CharSelRecords.h"
#include "DataTemplate.h"
#include "Datalayer.h"
#include "DialogFactory.h"
#include "DlgGuideSystem.h"
#include "DlgPackage.h"
#include "DlgTrumpSynthesizeInnateCheck.h"
#include "DlgTrumpSynthesizeSpellCheck.h"
#include "HUDButton.h"
#include "HUDMessage.h"
#include "HUDRadioButton.h"
#include "HUDTrumpItem.h"
#include "InlMsg.h"
#include "ItemDAO.h"
#include "PanelTrumpInnateSynthesize.h"
#include "PanelTrumpSpellSynthesize.h"
#include "PlayerStatus.h"
#include "PnlTrumpAvatarSynthesize.h"
#include "SlotRecords.h"
#include "SpecPointers.h"
#include "TrumpRecord.h"
#include "TrumpSpec.h"
#include "iltmessage.h"
#include "utlCommon.h"

namespace {

const char kSynthDialogSource[] = "GuiInterfaces\\DlgTrumpSynthesize";
constexpr int32_t kSynthDialogClick = 107;
constexpr int32_t kSynthDialogSelect = 109;
constexpr int32_t kSynthDialogFirstRow = 30007;
constexpr int32_t kSynthDialogEscape = 27;
constexpr uint64_t kSynthDialogGuiFlag = 0x80000;
constexpr uint32_t kSynthDialogTalismanType = 11;
constexpr uint32_t kSynthDialogHiddenFlag = 0x8;
// The order matters: the list is sorted stably, so of two talismans with equal level and attack
// the one from container 2 comes first.
constexpr uint32_t kSynthDialogContainers[] = {2, 1};

const uint32_t kSynthDialogEvents[] = {INLMSG_TAKE_TRUMP_ITEM_SHOW, INLMSG_NOTIFY_GOTO_MAP,
                                       INLMSG_ITEM_INSTANCE_UPDATE, INLMSG_TRUMP_INFO_UPDATE};

// Gives null for a null item, a missing talisman table or an item without a key, so callers can
// pass the result of an item lookup straight in.
const TrumpDetail* SynthDialogTalismanOf(const ItemImage* item)
{
    if (!item || !g_pTrumpSpec)
        return nullptr;
    const std::string key(ItemView{item}.Key());
    return key.empty() ? nullptr : g_pTrumpSpec->GetTrumpInfo(key.c_str());
}

} // namespace

DlgTrumpSynthesize::DlgTrumpSynthesize() : CHUDDialog(nullptr, -1, HUD_RECT())
{
    ClaimWindowGlobal(g_pDlgTrumpSynthesize, this);
}

// The global is cleared only while it still points to this object, so destroying an old instance
// cannot wipe the pointer to a newer one. The event registrations carry a callback bound to this
// object and have to go with it.
DlgTrumpSynthesize::~DlgTrumpSynthesize()
{
    if (g_pDlgTrumpSynthesize == this)
        g_pDlgTrumpSynthesize = nullptr;
    if (Datalayer* events = Datalayer::FindInstance())
        for (uint32_t eventId : kSynthDialogEvents)
            events->Unregister(eventId, this);
}

// Stops with 0 at the first panel that does not load, after logging its name.
int DlgTrumpSynthesize::OnCreate()
{
    if (!CHUDDialog::OnCreate())
        return 0;
    m_pPanelInnate = LoadPanelUi<PanelTrumpInnateSynthesize>("DlgTrumpSynthesize_Innate.xml", this);
    if (!m_pPanelInnate) {
        LogLoadControlFailed("m_pPanelInnate", kSynthDialogSource, __LINE__);
        return 0;
    }
    m_pPanelSpell = LoadPanelUi<PanelTrumpSpellSynthesize>("DlgTrumpSynthesize_Spell.xml", this);
    if (!m_pPanelSpell) {
        LogLoadControlFailed("m_pPanelSpell", kSynthDialogSource, __LINE__);
        return 0;
    }
    m_pPnlAvatar = LoadPanelUi<PnlTrumpAvatarSynthesize>("DlgTrumpSynthesize_Avatar.xml", this);
    if (!m_pPnlAvatar) {
        LogLoadControlFailed("m_pPnlAvatar", kSynthDialogSource, __LINE__);
        return 0;
    }
    return 1;
}

int DlgTrumpSynthesize::OnInitDialog()
{
// The return inside the macro leaves OnInitDialog itself. Through dynamic_cast a control of the
// wrong type counts as missing, just like one that is not in the layout.
#define SYNTHDLG_BIND(member, type, name)                                                                             \
    do {                                                                                                               \
        m_ui.member = dynamic_cast<type*>(FindChildByName(name));                                                     \
        if (!m_ui.member) {                                                                                            \
            LogLoadControlFailed("m_ui." #member, kSynthDialogSource, __LINE__);                                      \
            return 0;                                                                                                  \
        }                                                                                                              \
    } while (0)
    SYNTHDLG_BIND(m_pRadInnate, CHUDRadioButton, "DlgTrumpSynthesize_RadInnate");
    SYNTHDLG_BIND(m_pRadSpell, CHUDRadioButton, "DlgTrumpSynthesize_RadSpell");
    SYNTHDLG_BIND(m_pRadAvatar, CHUDRadioButton, "DlgTrumpSynthesize_RadAvatar");
    SYNTHDLG_BIND(m_pBtnHelp, CHUDButton, "DlgTrumpSynthesize_BtnHelp");
    SYNTHDLG_BIND(m_pBtnClose, CHUDButton, "DlgTrumpSynthesize_BtnClose");
    SYNTHDLG_BIND(m_pBtnPageUp, CHUDButton, "DlgTrumpSynthesize_BtnPageUp");
    SYNTHDLG_BIND(m_pBtnPageDown, CHUDButton, "DlgTrumpSynthesize_BtnPageDown");
#undef SYNTHDLG_BIND
    // The rows are found by number, not by name: row i must have the ID 30007 + i, so the layout
    // has to number them without gaps.
    for (int32_t i = 0; i < kPageSize; ++i) {
        m_ui.m_pTpiTrump[i] = dynamic_cast<CHUDTrumpItem*>(FindChildByID(kSynthDialogFirstRow + i));
        if (!m_ui.m_pTpiTrump[i]) {
            LogLoadControlFailed("m_ui.m_pTpiTrump[i]", kSynthDialogSource, __LINE__);
            return 0;
        }
    }
    for (CHUDRadioButton* radio : {m_ui.m_pRadInnate, m_ui.m_pRadSpell, m_ui.m_pRadAvatar})
        radio->AddEventHandler(this, kSynthDialogSelect, [this](CHUDMessage*) { SwitchTab(); });
    m_ui.m_pBtnHelp->AddEventHandler(this, kSynthDialogClick, [this](CHUDMessage*) { ShowHelp(); });
    m_ui.m_pBtnClose->AddEventHandler(this, kSynthDialogClick, [this](CHUDMessage*) { Show(false); });
    m_ui.m_pBtnPageUp->AddEventHandler(this, kSynthDialogClick, [this](CHUDMessage*) { PageUp(); });
    m_ui.m_pBtnPageDown->AddEventHandler(this, kSynthDialogClick, [this](CHUDMessage*) { PageDown(); });
    // Registered last, when every control is bound, so an initialisation that fails above leaves
    // no event callback behind.
    Datalayer* events = Datalayer::GetInstance();
    for (uint32_t eventId : kSynthDialogEvents)
        events->Register(eventId, NewDatalayerCallback(this, &DlgTrumpSynthesize::OnGameEvent));
    return 1;
}

// Null for an unknown tab as well as for a panel that was not loaded, which is why the loops over
// the tabs test each result.
CTrumpSynthPanel* DlgTrumpSynthesize::GetPanel(int32_t tab) const
{
    switch (tab) {
    case TAB_INNATE: return m_pPanelInnate;
    case TAB_SPELL: return m_pPanelSpell;
    case TAB_AVATAR: return m_pPnlAvatar;
    default: return nullptr;
    }
}

CHUDRadioButton* DlgTrumpSynthesize::GetRadio(int32_t tab) const
{
    switch (tab) {
    case TAB_INNATE: return m_ui.m_pRadInnate;
    case TAB_SPELL: return m_ui.m_pRadSpell;
    case TAB_AVATAR: return m_ui.m_pRadAvatar;
    default: return nullptr;
    }
}

// Starts from the first tab and page each time. Panel visibility and m_nTab are set directly, so
// they do not depend on the radio button raising its select event. The list is rebuilt last
// because the rows are filled from m_nPage and m_nTab.
void DlgTrumpSynthesize::OnShow()
{
    CHUDDialog::OnShow();
    AddPlayerStatus(kPlayerStatus);
    m_nPage = 0;
    ResetPanels();
    SetBusy(0);
    if (m_ui.m_pRadInnate)
        m_ui.m_pRadInnate->SetCheck(1);
    for (int32_t tab = 0; tab < TAB_COUNT; ++tab)
        if (CTrumpSynthPanel* panel = GetPanel(tab))
            panel->Show(tab == TAB_INNATE);
    m_nTab = TAB_INNATE;
    for (int32_t tab = 0; tab < TAB_COUNT; ++tab)
        if (CTrumpSynthPanel* panel = GetPanel(tab))
            panel->RefreshStoredExp();
    RebuildTrumpList();
}

// Undoes what OnShow set up. The two check dialogs are closed along with this one, the panels are
// emptied and drop any unequip they wait for, and the closing is reported through SendGUIControl
// before the player status is taken back.
void DlgTrumpSynthesize::OnHide()
{
    CHUDDialog::OnHide();
    if (g_pDlgTrumpSynthesizeInnateCheck && g_pDlgTrumpSynthesizeInnateCheck->IsVisible())
        g_pDlgTrumpSynthesizeInnateCheck->Show(false);
    if (g_pDlgTrumpSynthesizeSpellCheck && g_pDlgTrumpSynthesizeSpellCheck->IsVisible())
        g_pDlgTrumpSynthesizeSpellCheck->Show(false);
    ResetPanels();
    SetBusy(0);
    ForgetPendingUnequip();
    SendGUIControl(GUICONTROL_CLOSED, kSynthDialogGuiFlag);
    RemovePlayerStatus(kPlayerStatus);
}

// Escape is used up here and does not reach the base class.
void DlgTrumpSynthesize::OnKeyDown(CHUDKeyMessage* message)
{
    if (message && message->m_Key == kSynthDialogEscape) {
        Show(false);
        return;
    }
    CHUDDialog::OnKeyDown(message);
}

void DlgTrumpSynthesize::ResetPanels()
{
    for (int32_t tab = 0; tab < TAB_COUNT; ++tab)
        if (CTrumpSynthPanel* panel = GetPanel(tab))
            panel->Reset();
}

void DlgTrumpSynthesize::ReloadPanels()
{
    for (int32_t tab = 0; tab < TAB_COUNT; ++tab)
        if (CTrumpSynthPanel* panel = GetPanel(tab))
            panel->ReloadCards();
}

void DlgTrumpSynthesize::ForgetPendingUnequip()
{
    for (int32_t tab = 0; tab < TAB_COUNT; ++tab)
        if (CTrumpSynthPanel* panel = GetPanel(tab))
            panel->ForgetPendingUnequip();
}

// Page down is enabled only if an entry exists beyond the current page. On page 0 a list of
// exactly kPageSize entries leaves it disabled, and one entry more enables it. The test adds
// instead of subtracting, because an unsigned difference would wrap for a short list.
void DlgTrumpSynthesize::UpdatePaging()
{
    if (!m_ui.m_pBtnPageUp)
        return;
    m_ui.m_pBtnPageUp->Enable(m_nPage >= 1);
    m_ui.m_pBtnPageDown->Enable(size_t(m_nPage) * kPageSize + kPageSize < m_List.size());
}

// Any value but 0 locks tabs, panels, rows and paging; 0 unlocks them.
void DlgTrumpSynthesize::SetBusy(int flag)
{
    const bool enable = flag == 0;
    for (int32_t tab = 0; tab < TAB_COUNT; ++tab) {
        if (CHUDRadioButton* radio = GetRadio(tab))
            radio->Enable(enable);
        if (CTrumpSynthPanel* panel = GetPanel(tab))
            panel->Enable(enable);
    }
    for (CHUDTrumpItem* row : m_ui.m_pTpiTrump)
        if (row)
            row->Enable(enable);
    if (!m_ui.m_pBtnPageUp)
        return;
    m_ui.m_pBtnPageUp->Enable(enable);
    m_ui.m_pBtnPageDown->Enable(enable);
    // Unlocking has just enabled both paging buttons, so the limits of the list must be applied
    // again.
    if (enable)
        UpdatePaging();
}

// A slot of -1 means no talisman. The package item is locked even if the list has no entry for it.
// Only entries of container 2 are compared, as the same slot number can also occur in container 1.
// The mark is a flag and not a count: one UnmarkTrumpInUse undoes any number of calls.
void DlgTrumpSynthesize::MarkTrumpInUse(int32_t slot)
{
    if (slot == -1)
        return;
    if (g_pDlgPackage)
        g_pDlgPackage->LockItem(slot);
    for (Entry& entry : m_List)
        if (entry.nContainer == 2 && entry.nSlot == slot) {
            if (!entry.nInUse) {
                entry.nInUse = 1;
                RefreshRows();
            }
            return;
        }
}

// Counterpart of MarkTrumpInUse, with the same matching; the rows are redrawn only if the flag
// really changes.
void DlgTrumpSynthesize::UnmarkTrumpInUse(int32_t slot)
{
    if (slot == -1)
        return;
    if (g_pDlgPackage)
        g_pDlgPackage->UnlockItem(slot);
    for (Entry& entry : m_List)
        if (entry.nContainer == 2 && entry.nSlot == slot) {
            if (entry.nInUse) {
                entry.nInUse = 0;
                RefreshRows();
            }
            return;
        }
}

// Leaves the list empty if the item store or the templates are not there yet. Empty slots, items
// with the hidden flag, other item types and items with a life time of 1 or more are skipped.
void DlgTrumpSynthesize::BuildList()
{
    m_List.clear();
    if (!g_pItemDAO || !g_pDataTemplate)
        return;
    for (uint32_t container : kSynthDialogContainers)
        for (const ITEM_INSTANCE& item : g_pItemDAO->GetContainer(container)) {
            const ItemView view{&item};
            if (view.TemplateId() == 0 || (view.Flags() & kSynthDialogHiddenFlag))
                continue;
            const ItemTemplate* data = g_pDataTemplate->GetItemTemplate(view.TemplateId());
            if (!data || data->nItemType != kSynthDialogTalismanType || data->iLifeTime >= 1)
                continue;
            // A talisman without a record has no level or attack to sort by, so it stays out until
            // a later rebuild finds its record.
            const TrumpDetail* talisman = SynthDialogTalismanOf(&item);
            if (!talisman)
                continue;
            Entry entry;
            entry.nContainer = int32_t(container);
            entry.nSlot = view.Slot();
            entry.nLevel = TrumpRecord{talisman}.Level();
            // Attacks the record does not hold sort alike.
            entry.nAttack = TrumpRecord{talisman}.Attack().value_or(0);
            m_List.push_back(entry);
        }
    // Highest level first, then highest attack. Level 5 with attack 10, level 5 with attack 30 and
    // level 7 with attack 1 come out as 7/1, 5/30, 5/10.
    std::stable_sort(m_List.begin(), m_List.end(), [](const Entry& a, const Entry& b) {
        return a.nLevel != b.nLevel ? a.nLevel > b.nLevel : a.nAttack > b.nAttack;
    });
}

// Row i shows entry m_nPage * kPageSize + i, so row 0 of page 1 shows entry kPageSize. If the
// entry's slot no longer holds a talisman, its row is cleared and the rows after it keep their
// places.
void DlgTrumpSynthesize::RefreshRows()
{
    for (int32_t i = 0; i < kPageSize; ++i) {
        CHUDTrumpItem* row = m_ui.m_pTpiTrump[i];
        if (!row)
            continue;
        const size_t index = size_t(m_nPage) * kPageSize + size_t(i);
        const ItemImage* item = nullptr;
        const TrumpDetail* talisman = nullptr;
        if (index < m_List.size() && g_pItemDAO) {
            item = g_pItemDAO->GetItem(uint32_t(m_List[index].nContainer), uint32_t(m_List[index].nSlot));
            talisman = SynthDialogTalismanOf(item);
        }
        if (item && talisman) {
            row->SetTrump(talisman, item);
            row->SetEnabled(m_List[index].nInUse ? 0 : 1);
            row->SetSynthKind(m_nTab);
        } else {
            row->SetTrump(nullptr, nullptr);
        }
    }
    UpdatePaging();
}

// The count is signed on purpose: if the list has shrunk to end before the current page, the
// difference is negative and the loop does not run, where an unsigned one would wrap to a huge
// number.
void DlgTrumpSynthesize::PushTab()
{
    const int64_t shown = std::min<int64_t>(kPageSize, int64_t(m_List.size()) - int64_t(m_nPage) * kPageSize);
    for (int64_t i = 0; i < shown; ++i)
        if (m_ui.m_pTpiTrump[i])
            m_ui.m_pTpiTrump[i]->SetSynthKind(m_nTab);
}

// Keeps the current page, so an update from the server does not throw the player back to the first
// one.
void DlgTrumpSynthesize::RebuildTrumpList()
{
    BuildList();
    RefreshRows();
    PushTab();
}

void DlgTrumpSynthesize::PageUp()
{
    if (m_nPage < 1)
        return;
    --m_nPage;
    RefreshRows();
}

// Repeats the test of UpdatePaging, so a call at the end of the list changes nothing whatever
// state the button is in.
void DlgTrumpSynthesize::PageDown()
{
    if (size_t(m_nPage) * kPageSize + kPageSize >= m_List.size())
        return;
    ++m_nPage;
    RefreshRows();
}

// Reads the radio buttons instead of the event to find the chosen tab. Work begun in the panels is
// dropped first. If no radio is checked, all panels are hidden and m_nTab keeps its value; if
// several were, the first would decide it. List and page stay as they are, so the rows only need
// the new tab.
void DlgTrumpSynthesize::SwitchTab()
{
    ResetPanels();
    SetBusy(0);
    int32_t tab = -1;
    for (int32_t t = 0; t < TAB_COUNT; ++t) {
        const bool checked = GetRadio(t) && GetRadio(t)->GetCheck() != 0;
        if (CTrumpSynthPanel* panel = GetPanel(t))
            panel->Show(checked);
        if (checked && tab < 0)
            tab = t;
    }
    if (tab >= 0)
        m_nTab = tab;
    PushTab();
}

// Does nothing if the dialog's properties have no HelpID.
void DlgTrumpSynthesize::ShowHelp()
{
    int32_t topic = 0;
    if (GetProperties().GetInt("HelpID", topic))
        ShowGuideBookHelp(topic);
}

// Returns 1 for the events it handles, even if there was nothing to do, and 0 for others.
uint32_t DlgTrumpSynthesize::OnGameEvent(uint32_t eventId, IMessageReader* reader)
{
    switch (eventId) {
    case INLMSG_TAKE_TRUMP_ITEM_SHOW:
        if (reader)
            Show(reader->ReadBits(32) != 0);
        return 1;
    case INLMSG_NOTIFY_GOTO_MAP: Show(false); return 1;
    case INLMSG_ITEM_INSTANCE_UPDATE: {
        if (!reader)
            return 1;
        // The two leading values are not needed here, but must be read to bring the reader to the
        // rebuild bit.
        reader->ReadBits(32);
        reader->ReadBits(32);
        const bool rebuild = reader->ReadBits(1) != 0;
        if (IsVisible() && rebuild)
            RebuildTrumpList();
        // Runs for a hidden dialog too and without the rebuild bit, unlike the list, which OnShow
        // builds afresh anyway.
        ReloadPanels();
        return 1;
    }
    case INLMSG_TRUMP_INFO_UPDATE: {
        if (!reader || !IsVisible())
            return 1;
        reader->ReadBits(32);
        reader->ReadBits(32);
        // With the bit set the list is built and sorted again. Otherwise the rows just fetch their
        // records anew, and the order stays as it was.
        if (reader->ReadBits(1) != 0)
            RebuildTrumpList();
        else
            RefreshRows();
        ReloadPanels();
        return 1;
    }
    default: return 0;
    }
}
