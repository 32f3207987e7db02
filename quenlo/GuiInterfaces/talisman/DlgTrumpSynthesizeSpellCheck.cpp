/*
 * Shows the outcome of a spell synthesis as a three by three grid: the main talisman's old spells,
 * the sub talisman's spells, then the main talisman's new ones. The first two records are handed
 * to Fill by the caller, while the third is looked up from the bag slot at that moment.
 * OnInitDialog must have bound the grid first.
 */
#include "DlgTrumpSynthesizeSpellCheck.h"

#include <string>

#include "DialogFactory.h"
#include "HUDButton.h"
#include "HUDLabel.h"
#include "HUDMessage.h"
#include "HUDSlot.h"
#include "ItemDAO.h"
#include "SlotRecords.h"
#include "SpecPointers.h"
#include "TrumpRecord.h"
#include "TrumpSpec.h"
#include "TrumpSpellSlots.h"

namespace {

constexpr int32_t kSpellCheckFirstLabel = 30012;
constexpr int32_t kSpellCheckFirstSlot = 30021;
constexpr int32_t kSpellCheckClick = 107;
constexpr int32_t kSpellCheckEscape = 27;

} // namespace

DlgTrumpSynthesizeSpellCheck::DlgTrumpSynthesizeSpellCheck() : CHUDDialog(nullptr, -1, HUD_RECT())
{
    ClaimWindowGlobal(g_pDlgTrumpSynthesizeSpellCheck, this);
}

DlgTrumpSynthesizeSpellCheck::~DlgTrumpSynthesizeSpellCheck()
{
    if (g_pDlgTrumpSynthesizeSpellCheck == this)
        g_pDlgTrumpSynthesizeSpellCheck = nullptr;
}

int DlgTrumpSynthesizeSpellCheck::OnInitDialog()
{
    // Labels take ids 30012 to 30020 and slots 30021 to 30029, both in grid order.
    for (int32_t i = 0; i < kSlots; ++i) {
        m_pLevels[i] = dynamic_cast<CHUDLabel*>(FindChildByID(kSpellCheckFirstLabel + i));
        m_pSlots[i] = dynamic_cast<CHUDSlot*>(FindChildByID(kSpellCheckFirstSlot + i));
        if (!m_pLevels[i] || !m_pSlots[i])
            return 0;
        // The slots only display spells, so nothing may be dragged out of them.
        m_pSlots[i]->SetDragEnable(false);
    }
    m_pBtnOK = dynamic_cast<CHUDButton*>(FindChildByName("DlgTrumpSynthesize_SpellCheck_BtnOK"));
    if (!m_pBtnOK)
        return 0;
    m_pBtnOK->AddEventHandler(this, kSpellCheckClick, [this](CHUDMessage*) { Show(false); });
    return 1;
}

void DlgTrumpSynthesizeSpellCheck::OnKeyDown(CHUDKeyMessage* message)
{
    // Escape hides the window and goes no further; other keys reach the base dialog.
    if (message && message->m_Key == kSpellCheckEscape) {
        Show(false);
        return;
    }
    CHUDDialog::OnKeyDown(message);
}

void DlgTrumpSynthesizeSpellCheck::Fill(const TrumpDetail* main, const TrumpDetail* sub, int32_t mainSlot)
{
    const ItemImage* item = mainSlot >= 0 && g_pItemDAO ? g_pItemDAO->GetItem(2, uint32_t(mainSlot)) : nullptr;
    const TrumpDetail* after = nullptr;
    if (item && g_pTrumpSpec) {
        const std::string key(ItemView{item}.Key());
        after = key.empty() ? nullptr : g_pTrumpSpec->GetTrumpInfo(key.c_str());
    }
    if (!main || !sub || !after) {
        Show(false);
        return;
    }
    const TrumpDetail* rows[3] = {main, sub, after};
    // Row r, spell k lands in cell r * 3 + k: the sub talisman's second spell (r = 1, k = 1) is
    // cell 4, with label 30016 and slot 30025.
    for (int32_t r = 0; r < 3; ++r)
        for (int32_t k = 0; k < 3; ++k)
            ShowTrumpSpell(m_pSlots[r * 3 + k], m_pLevels[r * 3 + k], TrumpRecord{rows[r]}.Spell(k), true);
    Show(true);
}
