/*
 * Shows what an innate synthesis did to the main talisman, as rows of an old value, a dash and a
 * new value. Fill takes a record saved before the synthesis, looks up the talisman now in the bag
 * slot and writes seven of the eight rows; the grade row comes separately through SetGradeRow,
 * since Fill leaves it alone. Both need the controls that OnInitDialog binds. Closing only hides
 * the window, so the same instance serves the next result.
 */
#include "DlgTrumpSynthesizeInnateCheck.h"

#include <string>

#include "DialogFactory.h"
#include "HUDButton.h"
#include "HUDLabel.h"
#include "HUDMessage.h"
#include "ItemDAO.h"
#include "SlotRecords.h"
#include "SpecPointers.h"
#include "TalismanLevel.h"
#include "TrumpRecord.h"
#include "TrumpSpec.h"

namespace {

constexpr int32_t kInnateCheckFirstLeft = 40008;
constexpr int32_t kInnateCheckFirstDash = 40016;
constexpr int32_t kInnateCheckFirstRight = 40024;
constexpr int32_t kInnateCheckFirstAttackType = 30003;
constexpr int32_t kInnateCheckClick = 107;
constexpr int32_t kInnateCheckEscape = 27;
constexpr int32_t kInnateCheckReturnRow = 5;
constexpr int32_t kInnateCheckSavvyRow = 6;
constexpr int32_t kInnateCheckGradeRow = 7;

} // namespace

DlgTrumpSynthesizeInnateCheck::DlgTrumpSynthesizeInnateCheck() : CHUDDialog(nullptr, -1, HUD_RECT())
{
    ClaimWindowGlobal(g_pDlgTrumpSynthesizeInnateCheck, this);
}

DlgTrumpSynthesizeInnateCheck::~DlgTrumpSynthesizeInnateCheck()
{
    // Another instance may have taken over the global pointer by now, so it is cleared only while
    // it still names this one.
    if (g_pDlgTrumpSynthesizeInnateCheck == this)
        g_pDlgTrumpSynthesizeInnateCheck = nullptr;
}

int DlgTrumpSynthesizeInnateCheck::OnInitDialog()
{
    // Each column has its own run of eight ids, so row 2 is 40010, 40018 and 40026. A ninth row
    // would run into the next column's ids.
    for (int32_t r = 0; r < kRows; ++r) {
        m_Rows[r].pLeft = dynamic_cast<CHUDLabel*>(FindChildByID(kInnateCheckFirstLeft + r));
        m_Rows[r].pDash = FindChildByID(kInnateCheckFirstDash + r);
        m_Rows[r].pRight = dynamic_cast<CHUDLabel*>(FindChildByID(kInnateCheckFirstRight + r));
        if (!m_Rows[r].pLeft || !m_Rows[r].pDash || !m_Rows[r].pRight)
            return 0;
    }
    m_pBtnOK = dynamic_cast<CHUDButton*>(FindChildByName("DlgTrumpSynthesize_InnateCheck_BtnOK"));
    if (!m_pBtnOK)
        return 0;
    for (int32_t i = 0; i < kAttackTypes; ++i)
        if (!(m_pAttackTypes[i] = FindChildByID(kInnateCheckFirstAttackType + i)))
            return 0;
    m_pBtnOK->AddEventHandler(this, kInnateCheckClick, [this](CHUDMessage*) { Show(false); });
    return 1;
}

void DlgTrumpSynthesizeInnateCheck::OnKeyDown(CHUDKeyMessage* message)
{
    if (message && message->m_Key == kInnateCheckEscape) {
        Show(false);
        return;
    }
    CHUDDialog::OnKeyDown(message);
}

void DlgTrumpSynthesizeInnateCheck::SetGradeRow(int32_t current, int32_t next)
{
    ShowTrumpSynthRow(m_Rows[kInnateCheckGradeRow], "IDS_DLG_PROPERTY_TALISMAN_APTITUDE_LV", current, next);
}

void DlgTrumpSynthesizeInnateCheck::Fill(const TrumpDetail* before, int32_t mainSlot)
{
    // A negative slot stops here, before the cast would turn it into a huge unsigned index.
    const ItemImage* item = mainSlot >= 0 && g_pItemDAO ? g_pItemDAO->GetItem(2, uint32_t(mainSlot)) : nullptr;
    const TrumpDetail* after = nullptr;
    if (item && g_pTrumpSpec) {
        const std::string key(ItemView{item}.Key());
        after = key.empty() ? nullptr : g_pTrumpSpec->GetTrumpInfo(key.c_str());
    }
    if (!before || !after) {
        Show(false);
        return;
    }
    const TrumpRecord b{before};
    const TrumpRecord n{after};
    for (int32_t k = 0; k < 5; ++k) {
        // The table gives the display row for aptitude k, so the caption is indexed by row and the
        // values by k.
        const int32_t row = kTrumpAptitudeRow[k];
        ShowTrumpSynthRow(m_Rows[row], kTrumpAptitudeRowKeys[row], b.Aptitude(k), n.Aptitude(k));
    }
    ShowTrumpSynthRow(m_Rows[kInnateCheckReturnRow], "IDS_TRUMPSYNTHESIZE_INNATE_LBLTITLERETURNLEVEL",
                      GetTalismanMutationLevel(before), GetTalismanMutationLevel(after));
    ShowTrumpSynthRow(m_Rows[kInnateCheckSavvyRow], "IDS_TRUMPSYNTHESIZE_INNATE_LBLTITLESAVVY", b.Savvy(), n.Savvy());
    // At most one attack picture stays visible; an index outside 0 to 4 hides all five.
    const int32_t attackIndex = TrumpMainAttackIndex(item);
    for (int32_t i = 0; i < kAttackTypes; ++i)
        m_pAttackTypes[i]->Show(i == attackIndex);
    Show(true);
}
