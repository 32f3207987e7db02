// Masked record updates and the character record's field table.
#include "UpdateNotifier.h"

#include <array>

#include "CharData.h"
#include "DataUpdateMessages.h"

size_t ApplyMaskedUpdate(const DataUpdateMessage& update, void* target, size_t wordCount,
                         iUpdateNotifier* notifier)
{
    if (!target)
        return 0;
    // The words go through an aligned copy: the target may be any record
    // image, and the server's count and mask never reach past wordCount.
    std::vector<uint32_t> words(wordCount);
    std::memcpy(words.data(), target, wordCount * 4);
    std::vector<uint16_t> changed;
    const size_t written = update.Expand(words.data(), wordCount, &changed);
    std::memcpy(target, words.data(), wordCount * 4);
    if (notifier)
        notifier->OnUpdate(target, changed);
    return written;
}

std::vector<uint32_t> MapWordsToFields(const uint32_t* fields, size_t fieldCount,
                                       const std::vector<uint16_t>& changedWords)
{
    std::vector<uint32_t> touched;
    if (!fields || fieldCount == 0)
        return touched;
    const size_t last = fieldCount - 1;
    size_t i = 0;
    for (uint16_t word : changedWords) {
        while (i < last && word >= fields[i + 1])
            ++i;
        if (word < fields[i])
            continue;
        if (touched.empty() || touched.back() != fields[i])
            touched.push_back(fields[i]);
    }
    return touched;
}

namespace {

// Every word is a field of its own but for these seven (first word, words).
constexpr std::array<std::pair<uint32_t, uint32_t>, 7> kWideFields = {{
    {4, 16}, {54, 9}, {63, 9}, {72, 16}, {130, 9}, {181, 64}, {313, 16},
}};

constexpr std::array<uint32_t, kCharDataFieldCount> BuildFieldTable()
{
    std::array<uint32_t, kCharDataFieldCount> table{};
    size_t count = 0;
    uint32_t word = 0;
    while (word < uint32_t(CHAR_DATA::kWordCount)) {
        table[count++] = word;
        uint32_t width = 1;
        for (const auto& field : kWideFields)
            if (field.first == word)
                width = field.second;
        word += width;
    }
    return table;
}

constexpr std::array<uint32_t, kCharDataFieldCount> kCharDataFields = BuildFieldTable();
static_assert(kCharDataFields[4] == 4 && kCharDataFields[5] == 20);
static_assert(kCharDataFields[kCharDataFieldCount - 1] == 331);
static_assert(kCharDataFields[kCharDataFieldCount - 4] == 313);

} // namespace

const uint32_t* GetCharDataFieldTable()
{
    return kCharDataFields.data();
}

bool IsCharDataEventField(uint32_t firstWord)
{
    switch (firstWord) {
    case 43:
    case 44:
    case 45:
    case 46:
    case 116:
    case 140:
        return false;
    default:
        return true;
    }
}
