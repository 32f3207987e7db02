/*
 * Shows, colours and hides the before-and-after rows of talisman synthesis and does the arithmetic
 * behind the preview. Grades are handed on to the shared ComputeTrumpGrade functions, while the
 * innate score and the predicted aptitude both rest on SynthFactor, a multiplier that is neutral
 * at aptitude 1000. No state is kept here between calls: what a row shows lives in its windows,
 * and the row's pointers may be null.
 */
#include "TrumpSynthRows.h"

#include <cmath>
#include <string>

#include <DataRecords.h>

#include "DataTemplate.h"
#include "HUDLabel.h"
#include "HUDRes.h"
#include "HUDStringTable.h"
#include "KyvFormat.h"
#include "KyvNumbers.h"
#include "SlotObject.h"
#include "SpecPointers.h"
#include "TalismanTemplate.h"
#include "TrumpRecord.h"

namespace {

constexpr int32_t kSynthRowFallStyle = 1283;
constexpr int32_t kSynthRowRiseStyle = 1282;

double SynthFactor(int32_t aptitude)
{
    return 0.0002 * double(aptitude) + 0.8;
}

int32_t SynthTrunc(double value)
{
    return SaturateCast<int32_t>(value);
}

} // namespace

const char* const kTrumpAptitudeRowKeys[5] = {
    "IDS_DLG_PROPERTY_TALISMAN_APTITUDE_MAGIC_ATTACK", "IDS_DLG_PROPERTY_TALISMAN_APTITUDE_PHYSICAL_ATTACK",
    "IDS_DLG_PROPERTY_TALISMAN_APTITUDE_MAGIC_DEF", "IDS_DLG_PROPERTY_TALISMAN_APTITUDE_PHYSICAL_DEF",
    "IDS_DLG_PROPERTY_TALISMAN_APTITUDE_HP"};

int32_t TrumpMainAttackIndex(const ITEM_INSTANCE* talisman)
{
    const TrumpTemplate* trump = GetTalismanTemplate(talisman);
    if (!trump)
        return 5;
    // A capacity of 6 has bits 1 and 2 set and gives 1. The fallback 5 is one past the last
    // aptitude, so test for it before indexing a five-entry table.
    for (int32_t bit = 0; bit < 5; ++bit)
        if (trump->iMainCapacity & (1 << bit))
            return bit;
    return 5;
}

void ShowTrumpSynthRow(const TrumpSynthRow& row, const char* key, int32_t current, int32_t next)
{
    if (!row.pLeft || !row.pDash || !row.pRight)
        return;
    std::u16string text;
    FormatW(text, GetHUDString(key).c_str(), current);
    row.pLeft->SetCaption(text);
    row.pLeft->Show(true);
    // The arrow and right label are hidden explicitly because an earlier call may have left them
    // visible.
    if (next == current) {
        row.pDash->Show(false);
        row.pRight->Show(false);
        return;
    }
    // Going from 1200 to 1350 passes 1350 and 150 and takes the rise style; the reverse passes
    // 1200 and -150 and takes the fall style.
    FormatW(text, GetHUDString("IDS_TRUMPSYNTHESIZE_INNATE_LBLUP").c_str(), next, next - current);
    row.pRight->SetCaption(text);
    row.pRight->SetColorStyle(GetHUDRes()->GetColorStyle(next < current ? kSynthRowFallStyle : kSynthRowRiseStyle));
    row.pDash->Show(true);
    row.pRight->Show(true);
}

void ShowTrumpSynthRow(const TrumpSynthRow& row, const char* key, std::optional<int32_t> current,
                       std::optional<int32_t> next)
{
    // The dereferenced values are plain int32_t, so this picks the other overload and does not
    // recurse.
    if (current && next)
        ShowTrumpSynthRow(row, key, *current, *next);
    else
        HideTrumpSynthRow(row);
}

void HideTrumpSynthRow(const TrumpSynthRow& row)
{
    // The casts give the braced list a single element type. Unlike showing, hiding works on a
    // partly filled row.
    for (CHUDWindow* window : {static_cast<CHUDWindow*>(row.pLeft), row.pDash, static_cast<CHUDWindow*>(row.pRight)})
        if (window)
            window->Show(false);
}

int32_t TrumpGradeOfAptitudes(const int32_t (&aptitudes)[5])
{
    return ComputeTrumpGradeOfAptitudes(aptitudes);
}

int32_t TrumpRecordGrade(const TrumpDetail* talisman)
{
    return ComputeTrumpGrade(talisman);
}

int32_t TrumpInnateScore(const int32_t (&aptitudes)[5])
{
    // Five aptitudes of 4000 multiply to 1.6^5, about 10.49; its logarithm 2.35 scales to 16.79,
    // so the score is 16.
    double product = 1.0;
    for (int32_t a : aptitudes)
        product *= SynthFactor(a);
    return SynthTrunc(7.142857 * std::log(product));
}

int32_t PredictTrumpAptitude(int32_t main, int32_t sub, int32_t distance, int32_t subScore)
{
    // Distance and sub score shrink the exponent and so the sub's influence. With main 3000, sub
    // 2000, distance 1 and score 0 the exponent is 1/4: 5000 x 1.4 x 1.0466 gives 7326, returned
    // as 3326.
    const double exponent = 1.0 / (std::pow(4.0, double(distance)) * (3.0 * double(subScore) + 1.0));
    const int32_t m = SynthTrunc(5000.0 * SynthFactor(main) * std::pow(SynthFactor(sub), exponent));
    return m > 4000 ? m - 4000 : 1000;
}
