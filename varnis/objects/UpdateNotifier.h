// Masked updates of records of 32-bit words (character, partner, guild and
// clan records): the server names the changed words with a bit mask and
// sends their values in order. A notifier turns the changed words into one
// callback per field of the record.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

class DataUpdateMessage;
#include "CharData.h"

class iUpdateNotifier {
public:
    // The target after the update and the changed word indexes, ascending.
    virtual void OnUpdate(const void* target, const std::vector<uint16_t>& changedWords) = 0;
    virtual ~iUpdateNotifier() = default;
};

// Stores the values of the update's set mask bits below its count into the
// target's words, never past 'wordCount' and never without a value, then
// tells the notifier (when given) once. Answers how many words were written.
size_t ApplyMaskedUpdate(const DataUpdateMessage& update, void* target, size_t wordCount,
                         iUpdateNotifier* notifier);

// The first words of the touched fields, ascending and once each: a field
// runs from its first word up to the next field's first word; the last field
// takes every word from its first on.
std::vector<uint32_t> MapWordsToFields(const uint32_t* fields, size_t fieldCount,
                                       const std::vector<uint16_t>& changedWords);

template <class Record>
class UpdateNotifier : public iUpdateNotifier {
public:
    typedef void (*FieldCallback)(const Record& before, const Record& after, uint32_t firstWord, void* context);

    UpdateNotifier(const Record& before, const uint32_t* fields, size_t fieldCount, FieldCallback callback,
                   void* context)
        : m_Before(before), m_pFields(fields), m_nFields(fieldCount), m_pCallback(callback), m_pContext(context)
    {
    }

    void OnUpdate(const void* target, const std::vector<uint16_t>& changedWords) override
    {
        const Record& after = *static_cast<const Record*>(target);
        for (uint32_t field : MapWordsToFields(m_pFields, m_nFields, changedWords))
            if (m_pCallback)
                m_pCallback(m_Before, after, field, m_pContext);
    }

private:
    Record m_Before;
    const uint32_t* m_pFields;
    size_t m_nFields;
    FieldCallback m_pCallback;
    void* m_pContext;
};

// The character record's 200 fields by their first words.
constexpr size_t kCharDataFieldCount = 200;
const uint32_t* GetCharDataFieldTable();
// False for the position, heading and two more fields whose change alone
// does not make the record's whole-record event.
bool IsCharDataEventField(uint32_t firstWord);

class CharDataUpdateNotifier final : public UpdateNotifier<CHAR_DATA> {
public:
    using UpdateNotifier<CHAR_DATA>::UpdateNotifier;
};
