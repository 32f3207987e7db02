// The texts the player sees by message code: the data tables' error records
// first (with their colour, sound and place), then the built-in table (the
// game's catalogue of player messages, kept as data in SystemMessages.txt),
// with an installation's own table replacing built-in texts. Both modules
// compile SystemMessageTable.cpp and deliver the result their own way: the
// shared module as a notification to the client, the client to itself.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "KyvFormat.h"

class CSystemMessageTable {
public:
    // A shown text holds at most this many bytes; a longer one is cut.
    static constexpr size_t kMaxText = 1023;
    // Where an installation may put its own table ("code<tab>text" lines in
    // the machine's code page), which replaces the built-in texts it names.
    static constexpr const char* kTableFile = "Attributes\\SystemMessages.txt";
    static constexpr const char* kUnknownText = "Unknown error message";

    // The built-in table with the installation's replacements.
    CSystemMessageTable();

    // What a code shows: a data-table record's text (a bulletin with the
    // record's colour, sound and place), else the table's text, else
    // kUnknownText. The table's texts are in the machine's code page.
    struct Lookup {
        std::string text;
        bool bulletin = false;
        uint32_t color = 0, sound = 0, point = 0;
    };
    Lookup LookUp(uint32_t code) const;
    // LookUp, with a table text converted to UTF-8, formatted with the
    // arguments (every conversion checked against them: a text from a table
    // is never trusted) and cut at kMaxText bytes. An empty text stays
    // empty: the code shows nothing.
    Lookup Format(uint32_t code, const KyvFormatArg* args, size_t count) const;

    // The table in table order, with the replacements applied.
    const std::vector<std::pair<int32_t, std::string>>& GetTable() const { return m_Entries; }
    // The table's text of a code (its first entry); null when it has none.
    const std::string* FindBuiltInText(int32_t code) const;

private:
    void AddOrReplace(int32_t code, std::string text);
    void LoadReplacement();

    std::vector<std::pair<int32_t, std::string>> m_Entries;
    std::unordered_map<int32_t, size_t> m_FirstEntry; // code -> its first entry
};
