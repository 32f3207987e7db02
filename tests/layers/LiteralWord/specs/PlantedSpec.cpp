// A spec that addresses the character record by word numbers of its own:
// the record check finds each.
#include "PlantedListSpec.h"

constexpr int kWordLevel = 34;
constexpr uint32_t kLevelWord = CHAR_DATA::WordOf(offsetof(CHAR_DATA, nLevel));

uint32_t PlantedExperience(const CHAR_DATA& record)
{
    return record.GetWordAt(35);
}

uint32_t PlantedLevel(const CHAR_DATA* record)
{
    return record->GetWordAt(kWordLevel);
}

void CPlantedListSpec::SetPreview(CHAR_DATA& record, uint32_t race)
{
    record.SetWordAt(CPlantedListSpec::kWordModel1, race);
}

uint32_t PlantedCardNow(const CHAR_DATA& record)
{
    return record.GetWordAt(CHAR_DATA::WordOf(offsetof(CHAR_DATA, nVipCardId)) + 2);
}

// Through the record's names, or a word the caller passes: not faults.
uint32_t NamedLevel(const CHAR_DATA& record)
{
    return record.GetWordAt(kLevelWord) + record.GetWordAt(CHAR_DATA::WordOf(offsetof(CHAR_DATA, nExperience)));
}

void CopyWord(CHAR_DATA& to, const CHAR_DATA& from, int word)
{
    to.SetWordAt(word, from.GetWordAt(word));
}
