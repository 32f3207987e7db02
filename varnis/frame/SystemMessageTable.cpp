// The system message look-up and the built-in message table.
#include "SystemMessageTable.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "DataTemplate.h"
#include "KyvText.h"
#include "kyvwin.h"

namespace {

struct BuiltInEntry {
    int32_t code;
    const char* text;
};

const BuiltInEntry kBuiltInTable[] = {
#include "SystemMessageTable.inc"
};

// Drops a UTF-8 sequence that a cut left unfinished at the end.
void TrimPartialUtf8(std::string& text)
{
    // Ends up just past the last byte that is not a continuation byte, after at most three steps
    // back, the most a four-byte sequence can hold.
    size_t start = text.size();
    while (start > 0 && (static_cast<unsigned char>(text[start - 1]) & 0xC0) == 0x80 && text.size() - start < 3)
        --start;
    if (start == 0)
        return;
    const auto lead = static_cast<unsigned char>(text[start - 1]);
    const size_t need = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    // For "a" followed by E4 BD, the lead E4 needs 3 bytes and only 2 are there, so the text is
    // cut back to "a". With the third byte present nothing is removed.
    if (lead >= 0xC0 && text.size() - (start - 1) < need)
        text.resize(start - 1);
}

} // namespace

CSystemMessageTable::CSystemMessageTable()
{
    m_Entries.reserve(std::size(kBuiltInTable));
    for (const BuiltInEntry& entry : kBuiltInTable)
        AddOrReplace(entry.code, entry.text);
    // Must follow the built-in entries, since the later text for a code wins.
    LoadReplacement();
}

// A repeated code keeps its place in m_Entries and takes the new text. The map stores indexes, not
// pointers, so it survives growth of the vector.
void CSystemMessageTable::AddOrReplace(int32_t code, std::string text)
{
    auto it = m_FirstEntry.find(code);
    if (it != m_FirstEntry.end()) {
        m_Entries[it->second].second = std::move(text);
        return;
    }
    m_FirstEntry.emplace(code, m_Entries.size());
    m_Entries.emplace_back(code, std::move(text));
}

// An installation's own table replaces the texts it names and adds the codes
// the built-in one lacks; lines that are not "code<tab>text" are skipped.
void CSystemMessageTable::LoadReplacement()
{
    FILE* file = KyvOpenFile(kTableFile, "rb");
    if (!file)
        return;
    auto take = [this](std::string& text) {
        if (!text.empty() && text.back() == '\r')
            text.pop_back();
        const size_t tab = text.find('\t');
        if (tab == std::string::npos || tab == 0 || text[0] == '#')
            return;
        char* end = nullptr;
        const long long code = std::strtoll(text.c_str(), &end, 10);
        // The number must end exactly at the tab, so "12x" before it is refused. Numbers too large
        // for strtoll are clamped to its limits and fail the range test.
        if (end != text.c_str() + tab || code < INT32_MIN || code > INT32_MAX)
            return;
        AddOrReplace(int32_t(code), text.substr(tab + 1));
    };
    std::string line;
    char chunk[1024];
    while (std::fgets(chunk, sizeof(chunk), file)) {
        // A line longer than the chunk arrives in pieces and is joined here until its newline
        // comes.
        line += chunk;
        if (line.back() == '\n') {
            line.pop_back();
            take(line);
            line.clear();
        }
    }
    // The last line may lack a newline.
    if (!line.empty())
        take(line);
    std::fclose(file);
}

const std::string* CSystemMessageTable::FindBuiltInText(int32_t code) const
{
    auto it = m_FirstEntry.find(code);
    return it == m_FirstEntry.end() ? nullptr : &m_Entries[it->second].second;
}

// A data template record takes precedence over the table, and only it sets bulletin. A code found
// in neither gets kUnknownText.
CSystemMessageTable::Lookup CSystemMessageTable::LookUp(uint32_t code) const
{
    Lookup lookup;
    if (g_pDataTemplate) {
        if (const Error* record = g_pDataTemplate->GetErrorTemplate(code)) {
            // The record's text field need not be terminated.
            lookup.text.assign(record->szChinese, strnlen(record->szChinese, sizeof(record->szChinese)));
            lookup.bulletin = true;
            lookup.color = uint32_t(record->iColor);
            lookup.sound = uint32_t(record->iSound);
            lookup.point = uint32_t(record->iPoint);
            return lookup;
        }
    }
    // The table is keyed by signed codes, so 0xFFFFFFFF is looked up as -1.
    const std::string* text = FindBuiltInText(int32_t(code));
    lookup.text = text ? *text : kUnknownText;
    return lookup;
}

CSystemMessageTable::Lookup CSystemMessageTable::Format(uint32_t code, const KyvFormatArg* args,
                                                        size_t count) const
{
    Lookup lookup = LookUp(code);
    // Only table text is converted; a record's text keeps its own bytes.
    if (!lookup.bulletin)
        AnsiToUtf8(lookup.text);
    if (lookup.text.empty())
        return lookup;
    char text[kMaxText + 1];
    const size_t length = KyvFormatToBufferA(text, sizeof(text), lookup.text.c_str(), args, count);
    lookup.text.assign(text, length);
    // A full buffer may have cut a character in two. The trim reads UTF-8, so it is limited to the
    // text converted above.
    if (length == kMaxText && !lookup.bulletin)
        TrimPartialUtf8(lookup.text);
    return lookup;
}
