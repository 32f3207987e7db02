/*
 * Runs the tab as a chain from filters to a server request. Page, level, quality and show-valid
 * choices rebuild the formula list; picking a formula stores its id and rebuilds m_BatchList from
 * a bag snapshot and a copy of the purse; the batch count is then clamped to that list's length.
 * RebuildSelection therefore has to run before SetBatchCount whenever the bag, purse or formula
 * may have changed. Start repeats both, asks about bound results and sends the formula id with the
 * count. The over and cancel messages come back through Datalayer and refresh the same state.
 */
#include "PanelMakeMaterial.h"

#include <algorithm>
#include <cstring>

#include <DataRecords.h>

#include "CharData.h"
#include "CurrencyManageSpec.h"
#include "DataTemplate.h"
#include "Datalayer.h"
#include "DlgMake.h"
#include "GuiTextFormats.h"
#include "HUDBoxOwner.h"
#include "HUDButton.h"
#include "HUDCheckBox.h"
#include "HUDComboBox.h"
#include "HUDLVItem.h"
#include "HUDLabel.h"
#include "HUDList.h"
#include "HUDListItem.h"
#include "HUDListView.h"
#include "HUDMessageBox.h"
#include "HUDNumberEditBox.h"
#include "HUDProgressBar.h"
#include "HUDSlot.h"
#include "HUDStringTable.h"
#include "InlMsg.h"
#include "ItemDAO.h"
#include "KyvFormat.h"
#include "KyvNumbers.h"
#include "KyvText.h"
#include "MakeMaterialSpec.h"
#include "ServerObjectMgr.h"
#include "ShellMessages.h"
#include "SlotObject.h"
#include "SpecPointers.h"
#include "SpellSpec.h"

namespace {

constexpr int32_t kEventClick = 107;
constexpr int32_t kEventChange = 109;
constexpr int32_t kEventSelect = 117;
constexpr int32_t kEventEditChanged = 113;
constexpr int32_t kEventEditEnter = 101;
constexpr uint32_t kPageLabelFormat = 0x808;
// A stored product rate is the chance times 10,000,000.
constexpr double kRateScale = 0.0000001;

// First control id of each row block; BindRow adds 0 to 3. The blocks lie exactly kRows apart
// (30029 to 30032 are product slots, 30033 starts the rates), so raising kRows would make them
// overlap.
constexpr int32_t kProductSlotId = 30029;
constexpr int32_t kProductCountId = 30037;
constexpr int32_t kProductRateId = 30033;
constexpr int32_t kMaterialSlotId = 30041;
constexpr int32_t kMaterialNameId = 30045;
constexpr int32_t kMaterialOwnedId = 30049;
constexpr int32_t kMaterialNeededId = 30053;

// The destructor unregisters exactly these ids, so the list must match the Register calls in
// OnInitPanel.
const uint32_t kPanelEvents[] = {INLMSG_MAKEMATERIAL_CHANT_END, INLMSG_MAKEMATERIAL_CANCEL,
                                 INLMSG_MAKEMATERIAL_OVER,      INLMSG_MAKEMATERIAL_FORMULA_UPDATE,
                                 INLMSG_SPELL_BOOK,             INLMSG_SPELL_BOOKCHANGE};

// Reads a fixed-size record field. The length is bounded by N because a completely filled field
// has no terminator; the temporary string supplies one for the conversion.
template <size_t N>
std::u16string FieldText(const char (&field)[N])
{
    std::u16string out;
    MultiByteToWide(std::string(field, strnlen(field, N)).c_str(), out, true);
    return out;
}

// The looked-up HUD string is itself the format, so the text behind the key must take one 32-bit
// integer.
std::u16string Formatted(const char* key, int32_t value)
{
    std::u16string out;
    FormatW(out, GetHUDString(key).c_str(), value);
    return out;
}

// Gives 0 while there is no player data, which SetLevelRangeFromPlayer turns into the range 0 to
// 10.
int32_t PlayerLevel()
{
    const CHAR_DATA* player = g_pServerObjectMgr ? g_pServerObjectMgr->GetPlayerCharData() : nullptr;
    return player ? int32_t(player->nLevel) : 0;
}

// Id 0 means an unused material row, so it counts as 0 without asking the item store.
uint32_t BagCount(uint32_t templateId)
{
    return g_pItemDAO && templateId ? g_pItemDAO->CountItemsByTemplate(CItemDAO::kContainerBag, templateId, 0) : 0;
}

struct MixRow {
    uint32_t id;
    int32_t count;
};

// Copies the four named column pairs into an array so callers can loop over them. The row order
// matters in BuildBatchList, where a stack goes to the first row that still needs it.
void MaterialsOf(const ItemMixTemplate& mix, MixRow (&rows)[PanelMakeMaterial::kRows])
{
    rows[0] = {mix.nMaterialA, int32_t(mix.iMaterialACnt)};
    rows[1] = {mix.nMaterialB, mix.iMaterialBCnt};
    rows[2] = {mix.nMaterialC, mix.iMaterialCCnt};
    rows[3] = {mix.nMaterialD, mix.iMaterialDCnt};
}

struct ProductRow {
    uint32_t id;
    int32_t count;
    float rate;
};

// The rate is passed on in its stored unit; ShowProducts does the scaling.
void ProductsOf(const ItemMixTemplate& mix, ProductRow (&rows)[PanelMakeMaterial::kRows])
{
    rows[0] = {mix.nProductAId, mix.iProductACnt, mix.fProductARate};
    rows[1] = {mix.nProductBId, mix.iProductBCnt, mix.fProductBRate};
    rows[2] = {mix.nProductCId, mix.iProductCCnt, mix.fProductCRate};
    rows[3] = {mix.nProductDId, mix.iProductDCnt, mix.fProductDRate};
}

// Takes the fee from the pool the purse would pay from; false when none can.
bool PayFee(int32_t cost, int32_t coinType, CharCurrencyBlock& currency, const uint8_t preferTickets[2], bool& bound)
{
    // A negative cost is treated as free; cast to unsigned further down, it would become a huge
    // amount.
    const int64_t fee = cost > 0 ? cost : 0;
    // Indexed by the CURRENCY_ constants, so the order must match them; index 0 is only a filler,
    // which the range check below keeps from being dereferenced.
    uint64_t* pools[] = {nullptr, &currency.nGold, &currency.nGoldTicket, &currency.nSilver, &currency.nSilverTicket};
    const int32_t pool = ChoosePayCurrency(fee, coinType, currency, preferTickets);
    if (pool < CURRENCY_GOLD || pool > CURRENCY_SILVERTICKET)
        return false;
    *pools[pool] -= uint64_t(fee);
    // Paying from a ticket pool makes the batch bound, but a zero fee takes nothing and so leaves
    // the flag alone. The flag is only ever raised here, which keeps a mark already set by bound
    // materials.
    if (fee > 0 && (pool == CURRENCY_GOLDTICKET || pool == CURRENCY_SILVERTICKET))
        bound = true;
    return true;
}

// The current item count is the index just past the end. Callers check the result for null before
// attaching data to it.
template <typename T>
CHUDListItem* AppendItem(T* list, const std::u16string& text)
{
    return list->InsertItem(text, list->GetItemCount());
}

// A missing child and a child of the wrong type both come out as null, so one null check covers
// both.
template <typename T>
T* Bind(CHUDContainer* panel, const char* name)
{
    return dynamic_cast<T*>(panel->FindChildByName(name));
}

// Fills one pointer per row from consecutive ids and stops at the first one missing or of another
// type.
template <typename T>
bool BindRow(CHUDContainer* panel, T* (&row)[PanelMakeMaterial::kRows], int32_t firstId)
{
    for (int32_t i = 0; i < PanelMakeMaterial::kRows; ++i) {
        row[i] = dynamic_cast<T*>(panel->FindChildByID(firstId + i));
        if (!row[i])
            return false;
    }
    return true;
}

} // namespace

PanelMakeMaterial::PanelMakeMaterial(CHUDContainer* parent) : CHUDPanel(parent) {}

// Only a panel whose OnInitPanel ran to the end has callbacks to remove. They hold this pointer,
// so leaving them registered would let a later event call into a destroyed panel.
PanelMakeMaterial::~PanelMakeMaterial()
{
    if (!m_bRegistered)
        return;
    if (Datalayer* events = Datalayer::FindInstance())
        for (uint32_t eventId : kPanelEvents)
            events->Unregister(eventId, this);
}

// Looks the record up by id on each call instead of keeping a pointer. Null means that nothing is
// selected, the data is not loaded or the id has no record.
const ItemMixTemplate* PanelMakeMaterial::GetFormula() const
{
    return m_nFormulaId && g_pDataTemplate ? g_pDataTemplate->GetItemMixTemplate(m_nFormulaId) : nullptr;
}

int PanelMakeMaterial::OnInitPanel()
{
    m_pCbxLowLevel = Bind<CHUDComboBox>(this, "DlgMake_Material_CbxLowLevel");
    m_pCbxHighLevel = Bind<CHUDComboBox>(this, "DlgMake_Material_CbxHighLevel");
    m_pCbxQuality = Bind<CHUDComboBox>(this, "DlgMake_Material_CbxQuality");
    m_pChkShowValid = Bind<CHUDCheckBox>(this, "DlgMake_Material_ChkShowValid");
    m_pSlotSkill = Bind<CHUDSlot>(this, "DlgMake_Material_SlotSkill");
    m_pPbrSkill = Bind<CHUDProgressBar>(this, "DlgMake_Material_PbrSkill");
    m_pLstvPage = Bind<CHUDListView>(this, "DlgMake_Material_LstvPage");
    m_pLstFormula = Bind<CHUDList>(this, "DlgMake_Material_LstFormula");
    m_pLblName = Bind<CHUDLabel>(this, "DlgMake_Material_LblProduct_Name");
    m_pLblPay = Bind<CHUDLabel>(this, "DlgMake_Material_LblPay");
    m_pEdtBatchCount = Bind<CHUDNumberEditBox>(this, "DlgMake_Material_EdtBatchCount");
    m_pBtnDown = Bind<CHUDButton>(this, "DlgMake_Material_BtnEdtBatchCountDown");
    m_pBtnUp = Bind<CHUDButton>(this, "DlgMake_Material_BtnEdtBatchCountUp");
    m_pBtnMax = Bind<CHUDButton>(this, "DlgMake_Material_BtnMax");
    // Every control is required. The handlers attached below use these pointers without checks, so
    // a missing one has to end the setup here.
    if (!m_pCbxLowLevel || !m_pCbxHighLevel || !m_pCbxQuality || !m_pChkShowValid || !m_pSlotSkill || !m_pPbrSkill ||
        !m_pLstvPage || !m_pLstFormula || !m_pLblName || !m_pLblPay || !m_pEdtBatchCount || !m_pBtnDown ||
        !m_pBtnUp || !m_pBtnMax)
        return 0;
    if (!BindRow(this, m_pProductSlots, kProductSlotId) || !BindRow(this, m_pProductCounts, kProductCountId) ||
        !BindRow(this, m_pProductRates, kProductRateId) || !BindRow(this, m_pMaterialSlots, kMaterialSlotId) ||
        !BindRow(this, m_pMaterialNames, kMaterialNameId) || !BindRow(this, m_pMaterialOwned, kMaterialOwnedId) ||
        !BindRow(this, m_pMaterialNeeded, kMaterialNeededId))
        return 0;

    m_pSlotSkill->SetDragEnable(false);
    for (int32_t i = 0; i < kRows; ++i) {
        m_pProductSlots[i]->SetDragEnable(false);
        m_pMaterialSlots[i]->SetDragEnable(false);
    }
    m_pLblName->Show(false);

    m_pCbxLowLevel->AddEventHandler(this, kEventSelect, [this](CHUDMessage*) { OnLowChanged(); });
    m_pCbxHighLevel->AddEventHandler(this, kEventSelect, [this](CHUDMessage*) { OnHighChanged(); });
    m_pCbxQuality->AddEventHandler(this, kEventSelect, [this](CHUDMessage*) {
        CHUDListItem* item = m_pCbxQuality->GetSelectedItem();
        if (item)
            m_nQuality = int32_t(item->GetData());
        RebuildFormulaList();
    });
    m_pChkShowValid->AddEventHandler(this, kEventChange, [this](CHUDMessage*) { RebuildFormulaList(); });
    m_pLstvPage->AddEventHandler(this, kEventSelect, [this](CHUDMessage*) {
        CHUDLVItem* row = m_pLstvPage->GetSelectedRow();
        if (!row)
            return;
        m_nPage = int32_t(row->GetData());
        RebuildFormulaList();
    });
    m_pLstFormula->AddEventHandler(this, kEventSelect, [this](CHUDMessage*) {
        CHUDListItem* item = m_pLstFormula->GetSelectedItem();
        if (item)
            SelectFormula(item->GetData());
    });
    // Acts only when the edit box differs from the stored count. SetBatchCount stores the count
    // before writing it to the box, so a change event raised by that write finds both equal and
    // goes no further.
    auto fromEdit = [this](CHUDMessage*) {
        const int32_t value = m_pEdtBatchCount->GetValue();
        if (value != m_nBatchCount)
            SetBatchCount(value);
    };
    m_pEdtBatchCount->AddEventHandler(this, kEventEditChanged, fromEdit);
    m_pEdtBatchCount->AddEventHandler(this, kEventEditEnter, fromEdit);
    m_pBtnDown->AddEventHandler(this, kEventClick, [this](CHUDMessage*) { SetBatchCount(m_nBatchCount - 1); });
    m_pBtnUp->AddEventHandler(this, kEventClick, [this](CHUDMessage*) { SetBatchCount(m_nBatchCount + 1); });
    // The batch list has one entry per possible batch, so its size is the maximum.
    m_pBtnMax->AddEventHandler(this, kEventClick,
                               [this](CHUDMessage*) { SetBatchCount(int32_t(m_BatchList.size())); });

    RebuildPageList();
    m_nLowLevel = 0;
    m_nHighLevel = 10;
    RefillLevelBoxes();
    // Qualities start at 1, so the entry at index i carries quality i + 1; ShowRefresh depends on
    // this offset.
    for (int32_t quality = 1; quality <= kQualities; ++quality)
        if (CHUDListItem* item = AppendItem(m_pCbxQuality, GetItemQualityName(quality)))
            item->SetData(uint32_t(quality));

    Datalayer* events = Datalayer::GetInstance();
    events->Register(INLMSG_MAKEMATERIAL_CHANT_END, NewDatalayerCallback(this, &PanelMakeMaterial::OnNothing));
    events->Register(INLMSG_MAKEMATERIAL_CANCEL, NewDatalayerCallback(this, &PanelMakeMaterial::OnCancelled));
    events->Register(INLMSG_MAKEMATERIAL_OVER, NewDatalayerCallback(this, &PanelMakeMaterial::OnOver));
    events->Register(INLMSG_MAKEMATERIAL_FORMULA_UPDATE, NewDatalayerCallback(this, &PanelMakeMaterial::OnNothing));
    events->Register(INLMSG_SPELL_BOOK, NewDatalayerCallback(this, &PanelMakeMaterial::OnSkillChanged));
    events->Register(INLMSG_SPELL_BOOKCHANGE, NewDatalayerCallback(this, &PanelMakeMaterial::OnSkillChanged));
    // Set only after all six registrations, as the destructor relies on it.
    m_bRegistered = true;
    return 1;
}

// --- the batch count ----------------------------------------------------------

std::vector<MakeBagEntry> PanelMakeMaterial::SnapshotBag()
{
    std::vector<MakeBagEntry> bag;
    // Without an item store the bag counts as empty, which leaves only formulas without materials
    // makeable.
    if (!g_pItemDAO)
        return bag;
    // Slot order is kept because BuildBatchList draws from the front: whether a bound or an
    // unbound stack comes first decides which batches are marked bound.
    for (const ITEM_INSTANCE& item : g_pItemDAO->GetContainer(CItemDAO::kContainerBag))
        if (CItemDAO::IsValidItem(item))
            bag.push_back({item.nTemplateId, item.nStackCount, (item.dwFlags & CItemDAO::kItemFlagBound) != 0});
    return bag;
}

void PanelMakeMaterial::BuildBatchList(const ItemMixTemplate& mix, std::span<MakeBagEntry> bag,
                                       CharCurrencyBlock currency, const uint8_t preferTickets[2],
                                       std::vector<uint8_t>& out)
{
    // Plays the crafting through batch by batch, taking materials from the bag copy and the fee
    // from the currency copy until one batch cannot be completed. Example without a fee problem: 5
    // of one material are needed and the bag holds 7 unbound, then 5 bound. Batch one takes 5
    // unbound and gives 0; batch two takes 2 unbound and 3 bound and gives 1; batch three finds
    // only 2 left, so the result is {0, 1}.
    out.clear();
    MixRow materials[kRows];
    MaterialsOf(mix, materials);
    // The cap is also what ends the loop for a formula with neither materials nor a fee, which
    // would otherwise never run out.
    while (out.size() < size_t(kMaxBatches)) {
        // A row without a material (id 0) needs nothing.
        uint32_t needs[kRows];
        // Needs are set afresh for each batch. Zero and negative counts become 0, since a negative
        // one cast to unsigned would be a need that no bag can meet.
        for (int32_t i = 0; i < kRows; ++i)
            needs[i] = materials[i].id != 0 && materials[i].count > 0 ? uint32_t(materials[i].count) : 0;
        auto allMet = [&needs] {
            return std::all_of(std::begin(needs), std::end(needs), [](uint32_t n) { return n == 0; });
        };
        // Tracked per batch, so one bound stack marks only the batches that draw from it.
        bool bound = false;
        bool made = false;
        // A formula without materials is paid for at once.
        if (allMet())
            made = PayFee(mix.iMixCost, mix.iCoinType, currency, preferTickets, bound);
        else
            for (MakeBagEntry& entry : bag) {
                // Stacks emptied by earlier batches stay in the span with count 0 and are passed
                // over here.
                if (entry.nCount == 0)
                    continue;
                // Finds the first row that wants this template and is not yet met; need ends at
                // kRows when no row does.
                int32_t need = 0;
                while (need < kRows && (materials[need].id != entry.nTemplateId || needs[need] == 0))
                    ++need;
                if (need < kRows) {
                    const uint32_t taken = std::min(entry.nCount, needs[need]);
                    entry.nCount -= taken;
                    needs[need] -= taken;
                    if (entry.bBound && taken > 0)
                        bound = true;
                }
                // The fee is charged once, as soon as the last need is met. Breaking off here
                // leaves the rest of this stack and the later ones for the next batch.
                if (allMet()) {
                    made = PayFee(mix.iMixCost, mix.iCoinType, currency, preferTickets, bound);
                    break;
                }
            }
        // Either the materials or the purse ran out. What the failed batch already took is not
        // given back, which does no harm because no further batch is tried.
        if (!made)
            break;
        out.push_back(bound ? 1 : 0);
    }
}

void PanelMakeMaterial::SetBatchCount(int32_t value)
{
    // The count is held between 1 and the list length, and the length wins when the list is empty.
    // With 3 possible batches, 0 becomes 1 and 5 becomes 3; with none, any value becomes 0.
    const int32_t length = int32_t(m_BatchList.size());
    m_nBatchCount = std::min(std::max(value, 1), length);
    if (m_pEdtBatchCount) {
        m_pEdtBatchCount->SetValue(m_nBatchCount);
        // All four controls are switched on first, then the ones that cannot move the count are
        // switched off. At 3 of 3 only Up goes off; with an empty list Down, Up and Max all do.
        m_pEdtBatchCount->Enable(true);
        m_pBtnUp->Enable(true);
        m_pBtnDown->Enable(true);
        m_pBtnMax->Enable(true);
        if (m_nBatchCount <= 1)
            m_pBtnDown->Enable(false);
        if (m_nBatchCount >= length)
            m_pBtnUp->Enable(false);
        if (length == 0)
            m_pBtnMax->Enable(false);
    }
    // A count of 0 arises only from an empty list, so it tells the window that nothing can be
    // made.
    if (g_pDlgMake)
        g_pDlgMake->SetState(m_nBatchCount < 1 ? DlgMake::kNothingMakeable : DlgMake::kReady);
}

// --- lists ----------------------------------------------------------------------

void PanelMakeMaterial::RebuildPageList()
{
    if (!m_pLstvPage)
        return;
    // Cleared before the data checks, so missing data shows as an empty list rather than old rows.
    m_pLstvPage->DeleteAllItems(true);
    if (!g_pDataTemplate || !g_pMakeMaterialSpec)
        return;
    const int32_t width = m_pLstvPage->GetColumnCount() > 0 ? m_pLstvPage->GetColumn(0).width : 0;
    int32_t row = 0;
    for (const MakeMaterialPage* record : g_pDataTemplate->GetMakeMaterialPageList()) {
        // Only pages the craft skill knows are listed. The row number advances only on insertion,
        // so skipped pages leave no gaps.
        if (!record || !g_pMakeMaterialSpec->HasPage(int32_t(record->nID)))
            continue;
        const MakeMaterialPage& page = *record;
        CHUDLabel* label = m_pLstvPage->CreateCellLabel(0, FieldText(page.szName), kPageLabelFormat);
        if (!label)
            continue;
        // The text is set when the label is created, so its measured height can be used here; the
        // width comes from the column.
        label->SetSize(HUD_SIZE(width, label->GetTextExtent().height));
        label->SetTipsText(FieldText(page.szTips), true);
        // The page id travels as row data; the select handler reads it back into m_nPage.
        m_pLstvPage->InsertItem(row++, 0, label, 0, page.nID);
    }
}

void PanelMakeMaterial::RebuildFormulaList()
{
    if (!m_pLstFormula)
        return;
    m_pLstFormula->DeleteAllItems();
    if (!g_pDataTemplate || !g_pMakeMaterialSpec)
        return;
    const bool validOnly = m_pChkShowValid->GetCheck() != 0;
    for (const auto& [id, formula] : g_pMakeMaterialSpec->GetKindFormulas()) {
        const ItemMixTemplate* mix = g_pDataTemplate->GetItemMixTemplate(formula.nFormulaId);
        // Both level limits are inclusive: a range of 20 to 30 lists products of level 20 and of
        // level 30.
        if (!mix || mix->iMixPage != m_nPage || mix->iProductLevel < m_nLowLevel || mix->iProductLevel > m_nHighLevel)
            continue;
        ProductRow products[kRows];
        ProductsOf(*mix, products);
        // One product of at least the chosen quality is enough; the lesser products of the same
        // formula do not rule it out.
        bool quality = false;
        for (const ProductRow& product : products) {
            const ItemTemplate* item = g_pDataTemplate->GetItemTemplate(product.id);
            if (item && item->iQuality >= m_nQuality)
                quality = true;
        }
        if (!quality)
            continue;
        // Asks only whether the bag covers the materials of a single batch. The fee is not looked
        // at, so a listed formula may still allow no batches.
        if (validOnly) {
            MixRow materials[kRows];
            MaterialsOf(*mix, materials);
            bool owned = true;
            for (const MixRow& material : materials)
                if (material.id != 0 && material.count > 0 && BagCount(material.id) < uint32_t(material.count))
                    owned = false;
            if (!owned)
                continue;
        }
        if (CHUDListItem* item = AppendItem(m_pLstFormula, FieldText(mix->szMixName)))
            item->SetData(mix->nMixId);
    }
}

void PanelMakeMaterial::SetLevelRangeFromPlayer()
{
    m_nLowLevel = 0;
    // The server's level may be any 32-bit value; the boxes hold 0 to the
    // highest level in steps of ten.
    const int32_t level = std::clamp(PlayerLevel(), 0, kMaxLevel);
    // Rounds to the next ten above the level: 37 gives 40, 40 gives 50, and 100 would give 110 but
    // is capped at 100.
    m_nHighLevel = std::min(level / 10 * 10 + 10, kMaxLevel);
}

void PanelMakeMaterial::FillLowBox()
{
    // Offers levels up to ten below the high level, so the range cannot close up or turn around. A
    // high level of 40 gives 0, 10, 20 and 30, and since the list starts at 0 the index is the
    // level divided by ten.
    m_pCbxLowLevel->ResetContent();
    for (int32_t level = 0; level <= m_nHighLevel - 10; level += 10)
        if (CHUDListItem* item = AppendItem(m_pCbxLowLevel, Formatted("IDS_COUNT_N", level)))
            item->SetData(uint32_t(level));
    m_pCbxLowLevel->SetCurSel(m_nLowLevel / 10);
}

void PanelMakeMaterial::FillHighBox()
{
    // Counterpart of FillLowBox: the choices start ten above the low level. With low 20 and high
    // 50 the list runs from 30 to 100 and the selected index is (50 - 30) / 10 = 2.
    m_pCbxHighLevel->ResetContent();
    const int32_t first = std::min(m_nLowLevel + 10, kMaxLevel);
    for (int32_t level = first; level <= kMaxLevel; level += 10)
        if (CHUDListItem* item = AppendItem(m_pCbxHighLevel, Formatted("IDS_COUNT_N", level)))
            item->SetData(uint32_t(level));
    m_pCbxHighLevel->SetCurSel((m_nHighLevel - first) / 10);
}

void PanelMakeMaterial::RefillLevelBoxes()
{
    if (!m_pCbxLowLevel)
        return;
    FillLowBox();
    // The high box starts at the high level itself.
    m_pCbxHighLevel->ResetContent();
    // Levels below the current high one are left out here; they appear once a change of the low
    // level runs FillHighBox.
    for (int32_t level = m_nHighLevel; level <= kMaxLevel; level += 10)
        if (CHUDListItem* item = AppendItem(m_pCbxHighLevel, Formatted("IDS_COUNT_N", level)))
            item->SetData(uint32_t(level));
    m_pCbxHighLevel->SetCurSel(0);
}

void PanelMakeMaterial::OnLowChanged()
{
    CHUDListItem* item = m_pCbxLowLevel->GetSelectedItem();
    // An unchanged level ends here, so a select event that merely repeats the stored value does
    // not rebuild the lists.
    if (!item || int32_t(item->GetData()) == m_nLowLevel)
        return;
    m_nLowLevel = int32_t(item->GetData());
    // Only the other box is refilled, because its choices depend on the level just picked.
    FillHighBox();
    RebuildFormulaList();
}

void PanelMakeMaterial::OnHighChanged()
{
    CHUDListItem* item = m_pCbxHighLevel->GetSelectedItem();
    if (!item || int32_t(item->GetData()) == m_nHighLevel)
        return;
    m_nHighLevel = int32_t(item->GetData());
    // The low choices end ten below the new high level, so they have to be listed again.
    FillLowBox();
    RebuildFormulaList();
}

// --- the selected formula -----------------------------------------------------------

void PanelMakeMaterial::SelectFormula(uint32_t mixId)
{
    m_nFormulaId = mixId;
    // Has to come before SetBatchCount, which clamps against the list built here.
    RebuildSelection();
    SetBatchCount(1);
}

void PanelMakeMaterial::RebuildSelection()
{
    // Cleared first, so with no formula the list stays empty and the two Show calls blank their
    // rows. The batch count is not adjusted here; callers do that next.
    m_BatchList.clear();
    if (const ItemMixTemplate* mix = GetFormula()) {
        std::vector<MakeBagEntry> bag = SnapshotBag();
        // A local copy, so the trial payments in BuildBatchList never touch the player's real
        // balances.
        CharCurrencyBlock currency;
        uint8_t prefer[2] = {0, 0};
        if (g_pCurrencyManageSpec) {
            if (const CharCurrencyBlock* own = g_pCurrencyManageSpec->GetCharCurrency())
                currency = *own;
            if (const uint8_t* coins = g_pCurrencyManageSpec->GetCoinInfo()) {
                prefer[0] = coins[0];
                prefer[1] = coins[1];
            }
        }
        BuildBatchList(*mix, bag, currency, prefer, m_BatchList);
    }
    ShowProducts();
    ShowMaterials();
}

void PanelMakeMaterial::ShowProducts()
{
    if (!m_pLblName)
        return;
    const ItemMixTemplate* mix = GetFormula();
    // Zeroed rows have id 0, so without a formula the loop below hides every row.
    ProductRow products[kRows] = {};
    if (mix)
        ProductsOf(*mix, products);
    for (int32_t i = 0; i < kRows; ++i) {
        const ItemTemplate* item =
            products[i].id && g_pDataTemplate ? g_pDataTemplate->GetItemTemplate(products[i].id) : nullptr;
        if (products[i].id == 0) {
            m_pProductSlots[i]->SetObject(nullptr);
            m_pProductSlots[i]->Show(false);
            m_pProductCounts[i]->Show(false);
            m_pProductRates[i]->Show(false);
            continue;
        }
        m_pProductSlots[i]->SetObject(CreateItemTemplateSlotObject(item));
        m_pProductSlots[i]->Show(true);
        m_pProductCounts[i]->SetCaption(Formatted("IDS_COUNT_BY_N", products[i].count));
        m_pProductCounts[i]->Show(true);
        // Scales the stored rate to a fraction, then to a whole percentage; the added 0.5 rounds
        // to nearest. A stored 2,560,000 becomes 0.256, then 26.1, and shows as 26.
        const double rate = double(products[i].rate) * kRateScale;
        if (rate > 0.0) {
            m_pProductRates[i]->SetCaption(Formatted("IDS_PERCENT_N", SaturateCast<int32_t>(rate * 100.0 + 0.5)));
            m_pProductRates[i]->Show(true);
        }
    }
    if (!mix) {
        m_pLblName->SetCaption(std::u16string());
        m_pLblPay->SetCaption(std::u16string());
        return;
    }
    m_pLblName->SetCaption(FieldText(mix->szMixName));
    m_pLblPay->SetCaption(GetHUDString("IDS_DLG_MAKE_ITEM_CONSUMEMONEY") +
                          FormatMoney(mix->iMixCost, false, mix->iCoinType));
}

void PanelMakeMaterial::ShowMaterials()
{
    if (!m_pLblName)
        return;
    const ItemMixTemplate* mix = GetFormula();
    // As in ShowProducts, zeroed rows make the loop blank everything when no formula is selected.
    MixRow materials[kRows] = {};
    if (mix)
        MaterialsOf(*mix, materials);
    for (int32_t i = 0; i < kRows; ++i) {
        const ItemTemplate* item =
            materials[i].id && g_pDataTemplate ? g_pDataTemplate->GetItemTemplate(materials[i].id) : nullptr;
        if (materials[i].id == 0) {
            m_pMaterialSlots[i]->SetObject(nullptr);
            m_pMaterialSlots[i]->Show(false);
            m_pMaterialNames[i]->SetCaption(std::u16string());
            m_pMaterialOwned[i]->SetCaption(std::u16string());
            m_pMaterialNeeded[i]->SetCaption(std::u16string());
            continue;
        }
        m_pMaterialSlots[i]->SetObject(CreateItemTemplateSlotObject(item));
        m_pMaterialSlots[i]->Show(true);
        m_pMaterialNames[i]->SetCaption(item ? FieldText(item->szName) : std::u16string());
        // Counted from the bag itself, not from the snapshot, which BuildBatchList has already
        // used up by now.
        m_pMaterialOwned[i]->SetCaption(Formatted("IDS_COUNT_N", int32_t(BagCount(materials[i].id))));
        // The need of one batch; it is not multiplied by the chosen batch count.
        m_pMaterialNeeded[i]->SetCaption(Formatted("IDS_COUNT_N", materials[i].count));
    }
}

void PanelMakeMaterial::ShowSkill()
{
    if (!m_pSlotSkill)
        return;
    const SpellBookRecord* skill = g_pMakeMaterialSpec ? g_pMakeMaterialSpec->GetArtisanSpell() : nullptr;
    // Without a learned craft skill the slot and the bar are emptied.
    if (!skill) {
        m_pSlotSkill->SetObject(nullptr);
        m_pPbrSkill->SetProgress(0);
        m_pPbrSkill->SetCaption(std::u16string());
        return;
    }
    const SpellTemplate* spell = g_pDataTemplate ? g_pDataTemplate->GetSpellTemplate(skill->nSpellId) : nullptr;
    m_pSlotSkill->SetObject(CreateSkillSlotObject(skill->nSpellId, spell ? uint32_t(spell->iSpellLevel) : 0));
    if (!spell)
        return;
    // The bar runs from 0 to the maximum held in the spell's fExtraValue3. The range is set before
    // the progress, so the value is placed on the new scale.
    const int32_t proficiency = int32_t(skill->nProficiency);
    const int32_t maximum = SaturateCast<int32_t>(spell->fExtraValue3);
    m_pPbrSkill->SetProgressRange(0, maximum, 1);
    m_pPbrSkill->SetProgress(proficiency);
    std::u16string caption;
    FormatW(caption, GetHUDString("IDS_NUM_DIV_NUM").c_str(), proficiency, maximum);
    m_pPbrSkill->SetCaption(caption);
}

// --- show, reset, start -----------------------------------------------------------------

void PanelMakeMaterial::ShowRefresh()
{
    if (!m_pCbxQuality)
        return;
    // The box index is one less than the quality: quality 3 sits at index 2.
    m_pCbxQuality->SetCurSel(m_nQuality - 1);
    RebuildPageList();
    SetLevelRangeFromPlayer();
    RefillLevelBoxes();
    // Keeps the selected formula but recounts it against the present bag and purse; the batch
    // count then starts again at 1.
    RebuildSelection();
    SetBatchCount(1);
    ShowSkill();
}

void PanelMakeMaterial::Reset()
{
    if (!m_pCbxQuality)
        return;
    // Cleared before RebuildSelection below, which then finds no formula and leaves the batch list
    // empty.
    m_nFormulaId = 0;
    m_nQuality = 1;
    m_pCbxQuality->SetCurSel(0);
    m_nPage = 0;
    RebuildPageList();
    // The list stays empty until a page or filter choice rebuilds it.
    m_pLstFormula->DeleteAllItems();
    SetLevelRangeFromPlayer();
    RefillLevelBoxes();
    RebuildSelection();
    // Written directly instead of through SetBatchCount, so the window gets no SetState call from
    // here.
    m_nBatchCount = 0;
    m_pEdtBatchCount->SetValue(0);
    ShowSkill();
}

void PanelMakeMaterial::Start()
{
    const ItemMixTemplate* mix = GetFormula();
    if (!mix)
        return;
    // Kept by value to compare with the selection after the message box and to send in the
    // request.
    const uint32_t mixId = mix->nMixId;
    // The bag or purse may have changed since the formula was picked, so the list is rebuilt and
    // the wanted count clamped to it before anything is asked or sent.
    RebuildSelection();
    SetBatchCount(m_nBatchCount);
    const int32_t count = m_nBatchCount;
    // Batches are listed in the order they are made, so only the first count entries matter. For a
    // list of {0, 0, 1, 1} and a count of 3 this gives 1, and the question shows 2 unbound and 1
    // bound.
    const int32_t bound = int32_t(std::count(m_BatchList.begin(), m_BatchList.begin() + count, uint8_t(1)));
    if (bound > 0) {
        std::u16string text;
        FormatW(text, GetHUDString("IDS_DLG_MAKE_MATERIAL_BIND_NOTIFY").c_str(), count - bound, bound);
        CHUDBoxOwner owner(this);
        if (CHUDMessageBox::Show(text, std::u16string(), kHUDMessageBoxOK | kHUDMessageBoxCancel) !=
            kHUDMessageBoxOK)
            return;
        // The box pumped frames: the window or the formula may have gone
        // meanwhile.
        if (!owner.Shown() || m_nFormulaId != mixId)
            return;
    }
    // Only the formula id and the count are sent; the bound marks serve the question above and
    // stay on the client.
    CShellRequest(INLMSG_MAKEMATERIAL_REQUEST).U32(mixId).U32(uint32_t(count)).ToServer(0);
    if (g_pDlgMake)
        g_pDlgMake->SetState(DlgMake::kRequestSent);
}

// --- events ---------------------------------------------------------------------------

uint32_t PanelMakeMaterial::OnSkillChanged(uint32_t, IMessageReader*)
{
    ShowSkill();
    return 1;
}

uint32_t PanelMakeMaterial::OnNothing(uint32_t, IMessageReader*)
{
    // Chant end and formula update change nothing in this panel.
    return 1;
}

uint32_t PanelMakeMaterial::OnCancelled(uint32_t, IMessageReader*)
{
    // Goes first, because SetBatchCount below reports ready or nothing makeable to the window
    // afterwards.
    if (g_pDlgMake)
        g_pDlgMake->SetState(DlgMake::kFinished);
    RebuildSelection();
    // Keeps the player's count as far as the recounted bag and purse still allow it.
    SetBatchCount(m_nBatchCount);
    return 1;
}

uint32_t PanelMakeMaterial::OnOver(uint32_t, IMessageReader* reader)
{
    // Positions are in bits, so 32 more must be left for the number. A missing or short message
    // counts as 0 remaining and ends the run.
    const bool whole = reader && reader->Size() >= reader->Tell() + 32;
    int32_t remaining = whole ? int32_t(reader->ReadBits(32)) : 0;
    if (remaining < 1) {
        if (g_pDlgMake)
            g_pDlgMake->SetState(DlgMake::kFinished);
        // After the last batch the count goes back to 1 for the next order.
        remaining = 1;
    } else {
        if (g_pDlgMake)
            g_pDlgMake->SetState(DlgMake::kChanting);
        SetBatchCount(remaining);
    }
    // The count is set again after the rebuild, since the new list may be shorter than the one it
    // was last clamped to.
    RebuildSelection();
    SetBatchCount(remaining);
    return 1;
}
