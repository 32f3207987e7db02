/*
 * Predicts and runs the innate synthesis of a main and a sub talisman. Filling a card leads to
 * Refresh, which checks both cards and hands them to Predict for the rows, price and attack
 * picture. Mix copies the main record and starts the animation, which Render moves on through
 * TickAnimation. When the result arrives, OnSynthResult reloads the cards and, on success, gives
 * the check dialog that copy for the before and after. OnInitPanel has to succeed before a
 * prediction, since Predict uses its controls unchecked.
 */
#include "PanelTrumpInnateSynthesize.h"

#include <DataRecords.h>

#include "CharSelRecords.h"
#include "DataTemplate.h"
#include "DlgSystemPrompt.h"
#include "DlgTrumpSynthesize.h"
#include "DlgTrumpSynthesizeInnateCheck.h"
#include "GuiServices.h"
#include "HUDButton.h"
#include "HUDLabel.h"
#include "HUDMessage.h"
#include "HUDSprite.h"
#include "HUDStringTable.h"
#include "HUDTrumpCard.h"
#include "InlMsg.h"
#include "SpecPointers.h"
#include "TrumpRecord.h"
#include "TrumpSynthRows.h"

namespace {

const char kInnateSource[] = "GuiInterfaces\\PanelTrumpInnateSynthesize";
const char kInnateSprite[] = "hud\\Sprite\\TrumpSynthesize\\TrumpSynthesize_Innate.spr";
constexpr int32_t kInnateClick = 107;
// The three columns are blocks of eight consecutive ids, one for each row: left labels 40008 to
// 40015, dashes 40016 to 40023, right labels 40024 to 40031. Row 2 is thus made of 40010, 40018
// and 40026.
constexpr int32_t kInnateFirstLeft = 40008;
constexpr int32_t kInnateFirstDash = 40016;
constexpr int32_t kInnateFirstRight = 40024;
constexpr int32_t kInnateFirstAttackType = 30002;
constexpr int32_t kInnateSavvyRow = 5;
constexpr int32_t kInnateGradeRow = 6;

} // namespace

PanelTrumpInnateSynthesize::PanelTrumpInnateSynthesize(CHUDContainer* parent)
    : CTrumpSynthPanel(parent, DlgTrumpSynthesize::TAB_INNATE,
                       {INLMSG_TRUMP_SYNTH_RESULT, INLMSG_SWAP_ITEM, kTrumpEventStoredExp})
{
}

PanelTrumpInnateSynthesize::~PanelTrumpInnateSynthesize() = default;

// Returns 0 at the first control that is missing or of the wrong class. The button handlers are
// added last, so Mix and Reset can't be clicked on a half-bound panel.
int PanelTrumpInnateSynthesize::OnInitPanel()
{
    if (!FindChildByName("DlgTrumpSynthesize_Innate_LblTitle"))
        return 0;
    for (int32_t r = 0; r < kRows; ++r) {
        m_Rows[r].pLeft = dynamic_cast<CHUDLabel*>(FindChildByID(kInnateFirstLeft + r));
        m_Rows[r].pDash = FindChildByID(kInnateFirstDash + r);
        m_Rows[r].pRight = dynamic_cast<CHUDLabel*>(FindChildByID(kInnateFirstRight + r));
        if (!m_Rows[r].pLeft || !m_Rows[r].pDash || !m_Rows[r].pRight) {
            LogLoadControlFailed("m_pLblPropLeft[nIdx]", kInnateSource, __LINE__);
            return 0;
        }
    }
    m_pLblPay = dynamic_cast<CHUDLabel*>(FindChildByName("DlgTrumpSynthesize_Innate_LblPay"));
    if (!m_pLblPay) {
        LogLoadControlFailed("m_pLblPay", kInnateSource, __LINE__);
        return 0;
    }
    m_pBtnMix = dynamic_cast<CHUDButton*>(FindChildByName("DlgTrumpSynthesize_Innate_BtnMix"));
    m_pBtnReset = dynamic_cast<CHUDButton*>(FindChildByName("DlgTrumpSynthesize_Innate_BtnReset"));
    m_pCardMain = BindCard("DlgTrumpSynthesize_Innate_TpcMain", CHUDTrumpCard::ROLE_MAIN);
    m_pCardSub = BindCard("DlgTrumpSynthesize_Innate_TpcSub", CHUDTrumpCard::ROLE_SUB);
    if (!m_pBtnMix || !m_pBtnReset || !m_pCardMain || !m_pCardSub)
        return 0;
    for (int32_t i = 0; i < kAttackTypes; ++i)
        if (!(m_pAttackTypes[i] = FindChildByID(kInnateFirstAttackType + i)))
            return 0;
    m_pAnimation = FindChildByName("DlgTrumpSynthesize_Innate_PicSprShowBox");
    if (!m_pAnimation)
        return 0;
    m_pLabelExp = dynamic_cast<CHUDLabel*>(FindChildByName("DlgTrumpSynthesize_Innate_LblExp"));
    if (!m_pLabelExp) {
        LogLoadControlFailed("m_pLabelExp", kInnateSource, __LINE__);
        return 0;
    }
    m_pAnimation->SetSprite(kInnateSprite);
    m_pAnimation->SetSpriteLoop(false);
    m_pAnimation->ShowSprite(false);
    // The play time can be read only once SetSprite has given the window its sprite; without a
    // sprite the length keeps its earlier value.
    if (CHUDSprite* sprite = m_pAnimation->GetSprite())
        m_fAnimLength = sprite->GetPlayTime();
    m_pLabelExp->Show(true);
    m_pBtnMix->AddEventHandler(this, kInnateClick, [this](CHUDMessage*) { Mix(); });
    m_pBtnReset->AddEventHandler(this, kInnateClick, [this](CHUDMessage*) { Reset(); });
    return 1;
}

int PanelTrumpInnateSynthesize::Render(CHUDRenderMessage* message)
{
    TickAnimation();
    return CTrumpSynthPanel::Render(message);
}

// Tests the pay label and pictures for null, so it can also run on a panel whose controls were not
// bound.
void PanelTrumpInnateSynthesize::HideRows()
{
    for (const TrumpSynthRow& row : m_Rows)
        HideTrumpSynthRow(row);
    if (m_pLblPay)
        m_pLblPay->Show(false);
    for (CHUDWindow* picture : m_pAttackTypes)
        if (picture)
            picture->Show(false);
}

// Does nothing before the main card is bound. Afterwards it empties both cards, turns the mix
// button off and stops the animation, so the tab is back at its start.
void PanelTrumpInnateSynthesize::Reset()
{
    if (!m_pCardMain)
        return;
    HideRows();
    EmptyCard(m_pCardMain);
    EmptyCard(m_pCardSub);
    m_pBtnMix->Enable(false);
    StopAnimation();
}

void PanelTrumpInnateSynthesize::ReloadCards()
{
    CTrumpSynthPanel::ReloadCards();
    Refresh();
}

// The button is turned off and the rows hidden before the checks, so each early return leaves the
// panel without an old prediction. Both cards must hold a talisman, and neither talisman may have
// used up its compose times.
void PanelTrumpInnateSynthesize::Refresh()
{
    if (!m_pBtnMix)
        return;
    m_pBtnMix->Enable(false);
    HideRows();
    const ItemImage* mainItem = nullptr;
    const ItemImage* subItem = nullptr;
    const TrumpDetail* main = nullptr;
    const TrumpDetail* sub = nullptr;
    if (!CardTalisman(m_pCardMain, mainItem, main) || !CardTalisman(m_pCardSub, subItem, sub))
        return;
    if (TrumpRecord{main}.OutOfComposeTimes() || TrumpRecord{sub}.OutOfComposeTimes())
        return;
    // Enabled before Predict, whose early return for a missing aptitude therefore hides the
    // numbers but leaves the button on.
    m_pBtnMix->Enable(true);
    Predict(mainItem, main, sub);
}

void PanelTrumpInnateSynthesize::Predict(const ItemImage* mainItem, const TrumpDetail* main, const TrumpDetail* sub)
{
    HideRows();
    const TrumpRecord m{main};
    const TrumpRecord s{sub};
    const int32_t attackIndex = TrumpMainAttackIndex(mainItem);
    // The five aptitudes of both talismans are collected before a row is shown, so one missing
    // value leaves no half-filled prediction.
    int32_t mainApt[5];
    int32_t subApt[5];
    for (int32_t k = 0; k < 5; ++k) {
        // Without the aptitudes nothing is predicted.
        const std::optional<int32_t> a = m.Aptitude(k), b = s.Aptitude(k);
        if (!a || !b)
            return;
        mainApt[k] = *a;
        subApt[k] = *b;
    }
    const int32_t mainScore = TrumpInnateScore(mainApt);
    const int32_t subScore = TrumpInnateScore(subApt);
    // The subtraction is done in 64 bits so that it can't overflow. Only the size of the gap
    // counts: scores of 300 and 500 give a gap of -200 and a distance of 200, the same as 500 and
    // 300 would.
    const int64_t gap = int64_t(mainScore) - int64_t(subScore);
    const int32_t distance = int32_t(gap < 0 ? -gap : gap);
    int32_t next[5];
    for (int32_t k = 0; k < 5; ++k) {
        next[k] = PredictTrumpAptitude(mainApt[k], subApt[k], distance, subScore);
        // The records' order of aptitudes differs from the order of the rows on screen, so this
        // table picks the row, and the row in turn picks its caption key.
        const int32_t row = kTrumpAptitudeRow[k];
        ShowTrumpSynthRow(m_Rows[row], kTrumpAptitudeRowKeys[row], mainApt[k], next[k]);
    }
    // Savvy rises by exactly one, so 12 is shown becoming 13. If the record has no savvy, both
    // sides are passed on as empty and no number is made up.
    const std::optional<int32_t> savvy = m.Savvy();
    ShowTrumpSynthRow(m_Rows[kInnateSavvyRow], "IDS_TRUMPSYNTHESIZE_INNATE_LBLTITLESAVVY", savvy,
                      savvy ? std::optional<int32_t>(*savvy + 1) : std::nullopt);
    m_nGrade[0] = TrumpRecordGrade(main);
    // Needs the whole next array, so it follows the aptitude loop. The pair is kept for
    // GetPredictedGrade and also handed to the check dialog here, as OnSynthResult passes that
    // dialog only the snapshot and the slot.
    m_nGrade[1] = TrumpGradeOfAptitudes(next);
    ShowTrumpSynthRow(m_Rows[kInnateGradeRow], "IDS_DLG_PROPERTY_TALISMAN_APTITUDE_LV", m_nGrade[0], m_nGrade[1]);
    if (g_pDlgTrumpSynthesizeInnateCheck)
        g_pDlgTrumpSynthesizeInnateCheck->SetGradeRow(m_nGrade[0], m_nGrade[1]);

    const int32_t subGrade = TrumpRecordGrade(sub);
    // The price grows with the square of the sub's grade: grade 1 costs 1400 + 1600 = 3000, grade
    // 3 costs 9 * 1400 + 1600 = 14200. The main talisman's grade has no part in it.
    const int64_t cost = int64_t(subGrade) * subGrade * 1400 + 1600;
    bool affordable = false;
    const char* key = PriceKey(cost, subGrade, affordable);
    ShowPrice(m_pLblPay, key, cost, affordable);
    // At most one picture is shown; an index outside 0 to 4 matches none and hides all five.
    for (int32_t i = 0; i < kAttackTypes; ++i)
        m_pAttackTypes[i]->Show(i == attackIndex);
}

void PanelTrumpInnateSynthesize::Mix()
{
    const TrumpDetail* main = nullptr;
    const TrumpDetail* sub = nullptr;
    if (!ReadyToMix(kMinLevel, "IDS_TRUMPSYNTHESIZE_LEVELINSUFFICIENT_INNATE", main, sub))
        return;
    // Copied by value, because the result dialog needs the values from before the synthesis and
    // the record behind the pointer may have changed by then.
    m_Snapshot = *main;
    StartAnimation();
}

void PanelTrumpInnateSynthesize::OnCardCleared(CHUDTrumpCard*)
{
    HideRows();
    if (m_pBtnMix)
        m_pBtnMix->Enable(false);
}

// The same path serves both cards: with just one of them filled, Refresh stops at its card check.
void PanelTrumpInnateSynthesize::OnCardFilled(CHUDTrumpCard*)
{
    Refresh();
}

void PanelTrumpInnateSynthesize::OnSynthResult(bool success)
{
    // Read before ReloadCards, so that Fill gets the slot the main card held when the result came
    // in.
    const int32_t mainSlot = CardSlot(m_pCardMain);
    ReloadCards();
    if (g_pDlgTrumpSynthesize) {
        g_pDlgTrumpSynthesize->RebuildTrumpList();
        g_pDlgTrumpSynthesize->SetBusy(0);
    }
    StopAnimation();
    if (success && g_pDlgTrumpSynthesizeInnateCheck)
        g_pDlgTrumpSynthesizeInnateCheck->Fill(&m_Snapshot, mainSlot);
}
