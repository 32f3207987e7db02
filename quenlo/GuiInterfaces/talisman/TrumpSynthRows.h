// The comparison rows of the innate synthesis panel and its result dialog:
// a left label with the current value, an arrow and a right label with the
// new value and the change, coloured by its direction.
#pragma once

#include <cstdint>
#include <optional>

class CHUDLabel;
class CHUDWindow;
struct ItemBlock;
struct TrumpInfoEntry;
using ITEM_INSTANCE = ItemBlock;
using TrumpDetail = TrumpInfoEntry;
struct ItemBlock;
using ITEM_INSTANCE = ItemBlock;

// The aptitude k (0 physical attack, 1 magic attack, 2 physical defence,
// 3 magic defence, 4 HP) sits in comparison row kTrumpAptitudeRow[k]
// (rows: magic attack, physical attack, magic defence, physical defence,
// HP), under that row's key.
constexpr int32_t kTrumpAptitudeRow[5] = {1, 0, 3, 2, 4};
extern const char* const kTrumpAptitudeRowKeys[5];

struct TrumpSynthRow {
    CHUDLabel* pLeft = nullptr;
    CHUDWindow* pDash = nullptr;
    CHUDLabel* pRight = nullptr;
};

// The key's text formatted with the current value on the left; the right
// label "IDS_TRUMPSYNTHESIZE_INNATE_LBLUP" with (new, new - current), it and
// the arrow hidden when nothing changes.
void ShowTrumpSynthRow(const TrumpSynthRow& row, const char* key, int32_t current, int32_t next);
// As above, hiding the row when either value is not known.
void ShowTrumpSynthRow(const TrumpSynthRow& row, const char* key, std::optional<int32_t> current,
                       std::optional<int32_t> next);
void HideTrumpSynthRow(const TrumpSynthRow& row);

// The talisman grade of five aptitudes (1 to 9), as ComputeTrumpGrade takes
// them from a record.
int32_t TrumpGradeOfAptitudes(const int32_t (&aptitudes)[5]);
// The talisman's grade from the five aptitudes of its record; -1 without the
// record or its aptitudes.
int32_t TrumpRecordGrade(const TrumpDetail* talisman);
// The innate score of five aptitudes: the integer part of
// 7.142857 x ln(product of (0.0002 x a + 0.8)); 0 when that is not finite.
int32_t TrumpInnateScore(const int32_t (&aptitudes)[5]);
// The new aptitude of the main's m and the sub's s for the two scores'
// distance d and the sub's score e: trunc(5000 x (0.0002 m + 0.8) x
// (0.0002 s + 0.8) ^ (1 / (4^d (3e + 1)))), less 4000 when above 4000, else
// 1000; a non-finite prediction counts as 0, so 1000.
int32_t PredictTrumpAptitude(int32_t main, int32_t sub, int32_t distance, int32_t subScore);

// The lowest set bit (0 to 4) of the talisman item's template's main
// capacity; 5 without one or without the template.
int32_t TrumpMainAttackIndex(const ITEM_INSTANCE* talisman);
