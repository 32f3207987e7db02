/*
 * Moves the display choices between the controls, the settings file and the running game.
 * OnInitPanel finds the controls and gives them a first state, then fills the lists, saves and
 * loads in a fixed order. Load, Save and NeedsRestart share the keys in g_pSystemSetting, where
 * the prefix "Def" selects the defaults and an empty prefix the current values. NeedsRestart
 * compares the controls with the current values, so it must be asked before Save("") overwrites
 * them.
 */
#include "PanelSystOptVideoDisplay.h"

#include <string>
#include <vector>

#include "DialogFactory.h"
#include "HUDCheckBox.h"
#include "HUDComboBox.h"
#include "HUDListItem.h"
#include "KyvText.h"
#include "MiscSpec.h"
#include "SpecPointers.h"
#include "SystemOptionPages.h"
#include "SystemSetting.h"
#include "UserProfile.h"
#include "DlgMiddlePromptState.h"

namespace {

// Bits of the model mask: 0x40 for the player models box, 0x8 for the alliance box, and 1, 2 and 4
// for party, guild and others, which add up to kAllGroups.
constexpr int32_t kModelsDrawn = 0x40;
constexpr int32_t kGroupsOn = 0x8;
constexpr int32_t kAllGroups = 0x7;

std::string Key(const char* prefix, const char* name)
{
    // A null prefix acts like an empty one; "Def" with "PPI" gives "DefPPI".
    return std::string(prefix ? prefix : "") + name;
}

bool Counts(const CHUDCheckBox* box)
{
    // A box that is checked but disabled does not count, which is what separates the applied mask
    // from the saved one.
    return sysopt::IsChecked(box) && box->IsEnable();
}

// The selected item's index, or -1 without a selection.
int32_t Selection(const CHUDComboBox* combo)
{
    CHUDListItem* item = combo ? combo->GetSelectedItem() : nullptr;
    return item ? int32_t(item->GetData()) : -1;
}

} // namespace

PanelSystOptVideoDisplay::PanelSystOptVideoDisplay(CHUDContainer* parent) : CHUDPanel(parent)
{
    ClaimWindowGlobal(g_pPanelSystOptVideoDisplay, this);
}

PanelSystOptVideoDisplay::~PanelSystOptVideoDisplay()
{
    // Clears the global only while it still points here, so destroying one panel leaves the
    // pointer to another intact.
    if (g_pPanelSystOptVideoDisplay == this)
        g_pPanelSystOptVideoDisplay = nullptr;
}

int PanelSystOptVideoDisplay::OnInitPanel()
{
    auto combo = [this](const char* name) { return dynamic_cast<CHUDComboBox*>(GetChildByName(name)); };
    auto check = [this](const char* name) { return dynamic_cast<CHUDCheckBox*>(GetChildByName(name)); };
    // The lookup stops at the first missing control, and m_pChkWindowed comes last. Once that
    // pointer is set, all the other controls have been found too, and Save relies on this.
    if (!(m_pCbxDefinition = combo("DlgSystOpt_Video_Display_CbxDefinition")) ||
        !(m_pCbxColor = combo("DlgSystOpt_Video_Display_CbxColor")) ||
        !(m_pCbxAntialiasing = combo("DlgSystOpt_Video_Display_CbxAntialiasing")) ||
        !(m_pChkPlayerModels = check("DlgSystOpt_Video_Display_ChkPlayerModelsDraw")))
        return 0;
    m_pChkPlayerModels->AddEventHandler(this, sysopt::kEventState, [this](CHUDMessage*) { UpdateEnabling(); });
    if (!(m_pChkAlliance = check("DlgSystOpt_Video_Display_ChkAlliance")))
        return 0;
    m_pChkAlliance->AddEventHandler(this, sysopt::kEventState, [this](CHUDMessage*) {
        const bool groups = sysopt::IsChecked(m_pChkAlliance);
        // This handler is attached before the three group boxes are looked up, hence the null
        // checks.
        for (CHUDCheckBox* box : {m_pChkParty, m_pChkGuild, m_pChkOthers})
            if (box)
                box->Enable(groups);
    });
    if (!(m_pChkParty = check("DlgSystOpt_Video_Display_ChkAllianceParty")) ||
        !(m_pChkGuild = check("DlgSystOpt_Video_Display_ChkAllianceGuild")) ||
        !(m_pChkOthers = check("DlgSystOpt_Video_Display_ChkAllianceOthers")) ||
        !(m_pChkPartner = check("DlgSystOpt_Video_Display_ChkPartner")) ||
        !(m_pChkWindowed = check("DlgSystOpt_Video_Display_ChkWindowed")))
        return 0;

    // The controls' first state, the choice lists, then the stored values;
    // a file without the defaults gets them from the controls.
    for (CHUDCheckBox* box : {m_pChkPlayerModels, m_pChkAlliance, m_pChkParty, m_pChkGuild, m_pChkOthers})
        box->SetCheck(1);
    m_pChkPlayerModels->Enable(true);
    m_pChkPartner->SetCheck(0);
    m_pChkPartner->Enable(true);
    m_pChkWindowed->SetCheck(1);
    // The enabled states follow from the check marks, so this runs after the boxes above are set.
    UpdateEnabling();
    FillCombo(m_pCbxDefinition, "PPI");
    FillCombo(m_pCbxColor, "ScreenDepth");
    FillCombo(m_pCbxAntialiasing, "Antialiasing");
    if (UserProfile* profile = g_pSystemSetting) {
        int value = 0;
        bool missing = false;
        // Only the presence of each key matters here; the value read is dropped, and after the
        // first missing key the rest are not read.
        for (const char* key : {"DefScreenDepth", "DefAntialiasing", "DefWindow", "DefShowModel", "DefShowPartner01"})
            missing = missing || !profile->GetSetting(key, value);
        if (missing)
            Save("");
    }
    // Must come before Load(""): at this point the boxes hold their fixed first state and the
    // combos their default selection. After the load the controls hold the user's values, which
    // would then be stored as defaults.
    Save("Def");
    Load("");
    return 1;
}

void PanelSystOptVideoDisplay::FillCombo(CHUDComboBox* combo, const char* list)
{
    combo->ResetContent();
    std::vector<std::string> items;
    if (g_pSystemSetting)
        g_pSystemSetting->GetStringList(list, items);
    for (size_t i = 0; i < items.size(); ++i) {
        std::u16string text;
        MultiByteToWide(items[i].c_str(), text, true);
        // The list position is kept as the item's data, so the number Selection returns, the one
        // in the file and the one given to SetCurSel all mean the same thing.
        if (CHUDListItem* item = combo->InsertItem(text, int32_t(i)))
            item->SetData(uint32_t(i));
    }
    int index = 0;
    if (g_pSystemSetting && g_pSystemSetting->GetSetting(Key("Def", list).c_str(), index))
        combo->SetCurSel(index);
}

void PanelSystOptVideoDisplay::UpdateEnabling()
{
    const bool models = sysopt::IsChecked(m_pChkPlayerModels);
    if (m_pChkAlliance)
        m_pChkAlliance->Enable(models);
    // The group boxes need both the models box and the alliance box checked. Their check marks are
    // left alone, so a choice survives while its box is disabled.
    const bool groups = models && sysopt::IsChecked(m_pChkAlliance);
    for (CHUDCheckBox* box : {m_pChkParty, m_pChkGuild, m_pChkOthers})
        if (box)
            box->Enable(groups);
}

void PanelSystOptVideoDisplay::Load(const char* prefix)
{
    UserProfile* profile = g_pSystemSetting;
    if (!profile || !m_pCbxDefinition || !m_pCbxColor || !m_pCbxAntialiasing || !m_pChkWindowed)
        return;
    int value = 0;
    const struct {
        const char* key;
        CHUDComboBox* combo;
    } combos[] = {{"PPI", m_pCbxDefinition}, {"ScreenDepth", m_pCbxColor}, {"Antialiasing", m_pCbxAntialiasing}};
    // A key that is absent from the file leaves its control as it was.
    for (const auto& c : combos)
        if (profile->GetSetting(Key(prefix, c.key).c_str(), value))
            c.combo->SetCurSel(value);
    if (profile->GetSetting(Key(prefix, "Window").c_str(), value))
        m_pChkWindowed->SetCheck(value != 0);
    // A stored 71 (64 + 4 + 2 + 1) checks the models box and the three groups but clears the
    // alliance box; UpdateEnabling then disables the groups.
    if (profile->GetSetting(Key(prefix, "ShowModel").c_str(), value)) {
        m_pChkParty->SetCheck((value & 0x1) != 0);
        m_pChkGuild->SetCheck((value & 0x2) != 0);
        m_pChkOthers->SetCheck((value & 0x4) != 0);
        m_pChkAlliance->SetCheck((value & kGroupsOn) != 0);
        m_pChkPlayerModels->SetCheck((value & kModelsDrawn) != 0);
        UpdateEnabling();
    }
    if (profile->GetSetting(Key(prefix, "ShowPartner01").c_str(), value))
        m_pChkPartner->SetCheck(value != 0);
}

int32_t PanelSystOptVideoDisplay::GetSavedMask() const
{
    const bool models = sysopt::IsChecked(m_pChkPlayerModels);
    // 72 is kModelsDrawn plus kGroupsOn. With all five boxes checked the result is 72 + 1 + 2 + 4
    // = 79. The enabled state is ignored, so choices in disabled boxes are stored as well.
    const int32_t base = sysopt::IsChecked(m_pChkAlliance) ? (models ? 72 : 8) : (models ? 64 : 0);
    return (base | (sysopt::IsChecked(m_pChkParty) ? 1 : 0)) + 2 * (sysopt::IsChecked(m_pChkGuild) ? 1 : 0) +
           4 * (sysopt::IsChecked(m_pChkOthers) ? 1 : 0);
}

int32_t PanelSystOptVideoDisplay::GetAppliedMask() const
{
    // With the models box checked, the alliance box clear and the three groups checked, the groups
    // are disabled and only 64 is applied, while GetSavedMask gives 71.
    int32_t mask = 0;
    if (Counts(m_pChkPlayerModels))
        mask |= kModelsDrawn;
    if (Counts(m_pChkAlliance))
        mask |= kGroupsOn;
    if (Counts(m_pChkParty))
        mask |= 0x1;
    if (Counts(m_pChkGuild))
        mask |= 0x2;
    if (Counts(m_pChkOthers))
        mask |= 0x4;
    return mask;
}

void PanelSystOptVideoDisplay::Save(const char* prefix)
{
    UserProfile* profile = g_pSystemSetting;
    if (!profile || !m_pChkWindowed)
        return;
    const struct {
        const char* key;
        CHUDComboBox* combo;
    } combos[] = {{"PPI", m_pCbxDefinition}, {"ScreenDepth", m_pCbxColor}, {"Antialiasing", m_pCbxAntialiasing}};
    // Without a selection the key is not written, so the value already stored stays.
    for (const auto& c : combos)
        if (Selection(c.combo) >= 0)
            profile->SetSetting(Key(prefix, c.key).c_str(), Selection(c.combo));
    profile->SetSetting(Key(prefix, "Window").c_str(), sysopt::IsChecked(m_pChkWindowed) ? 1 : 0);
    profile->SetSetting(Key(prefix, "ShowModel").c_str(), GetSavedMask());
    profile->SetSetting(Key(prefix, "ShowPartner01").c_str(), sysopt::IsChecked(m_pChkPartner) ? 1 : 0);
    profile->Save();
}

void PanelSystOptVideoDisplay::Apply()
{
    if (!g_pMiscSpec)
        return;
    const int32_t mask = GetAppliedMask();
    g_pMiscSpec->SetModelShowMask(uint32_t(mask));
    g_pMiscSpec->SetShowPartners(sysopt::IsChecked(m_pChkPartner) ? 1 : 0);
    // The mode is 0 only when party, guild and others all count; a single one missing from the
    // applied mask gives 1.
    SetMiddlePromptHideMode((mask & kAllGroups) == kAllGroups ? 0 : 1);
}

bool PanelSystOptVideoDisplay::NeedsRestart() const
{
    UserProfile* profile = g_pSystemSetting;
    if (!profile)
        return true;
    // A combo without a selection counts as unchanged.
    const struct {
        const char* key;
        CHUDComboBox* combo;
    } combos[] = {{"PPI", m_pCbxDefinition}, {"ScreenDepth", m_pCbxColor}, {"Antialiasing", m_pCbxAntialiasing}};
    int value = 0;
    for (const auto& c : combos) {
        // A value that was never stored cannot be compared and counts as a change.
        if (!profile->GetSetting(c.key, value))
            return true;
        const int32_t selected = Selection(c.combo);
        if (selected >= 0 && selected != value)
            return true;
    }
    if (!profile->GetSetting("Window", value))
        return true;
    return (value != 0) != sysopt::IsChecked(m_pChkWindowed);
}

bool PanelSystOptVideoDisplay::AnyModelShown() const
{
    // The models bit alone is enough, so this can be true with no group counted.
    return GetAppliedMask() != 0;
}

void PanelSystOptVideoDisplay::SetPlayerModelsDraw(bool draw)
{
    if (!m_pChkPlayerModels)
        return;
    m_pChkPlayerModels->SetCheck(draw ? 1 : 0);
    // The group boxes must be enabled or disabled before Apply, because the applied mask leaves
    // out disabled boxes. Save("") then stores the whole sub-panel, not just this box.
    UpdateEnabling();
    Apply();
    Save("");
}
