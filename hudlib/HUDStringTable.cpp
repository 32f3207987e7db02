#include "HUDStringTable.h"

#include <tinyxml.h>

#include <climits>
#include <cstdlib>
#include <functional>
#include <string_view>
#include <unordered_map>

#include "HUDSystem.h"
#include "KyvFormat.h"
#include "XmlText.h"

namespace {

// Keys are looked up as they come (a narrow text): no key string is made for
// a look-up, which windows do while they draw.
struct KeyHash {
    using is_transparent = void;
    size_t operator()(std::string_view key) const { return std::hash<std::string_view>()(key); }
};
template <typename Value>
using KeyTable = std::unordered_map<std::string, Value, KeyHash, std::equal_to<>>;

// The tables and texts are made when the library is loaded and go when it is
// unloaded, after every singleton that may still look a text up at exit; the
// client module is unloaded and loaded again within one process, so nothing
// of them may outlive the library.
KeyTable<std::u16string> g_Strings;
KeyTable<int32_t> g_ResIds;
const std::u16string g_EmptyText;
std::u16string g_UnescapeWork;
uint32_t g_StringTableChanges = 0;

KeyTable<std::u16string>& Strings()
{
    return g_Strings;
}

KeyTable<int32_t>& ResIds()
{
    return g_ResIds;
}

const std::u16string& EmptyText()
{
    return g_EmptyText;
}

// The unit texts of FormatDuration, looked up on its first call.
struct UnitCache {
    const std::u16string* units[4] = {};
    bool filled = false;
};
UnitCache g_Units;

// atoi: leading blanks, a sign, digits; 0 without digits. Values beyond the
// 32-bit range are held at its ends.
int32_t ReadDecimal(const char* text)
{
    const long long value = std::strtoll(text, nullptr, 10);
    if (value > INT32_MAX)
        return INT32_MAX;
    if (value < INT32_MIN)
        return INT32_MIN;
    return int32_t(value);
}

// Reads and parses the file; the root element of that name, or null.
TiXmlElement* OpenTable(const char* fileName, const char* rootName, TiXmlDocument& document)
{
    std::string text;
    if (!GetHUDSystem()->ReadTextFile(fileName, text))
        return nullptr;
    ParseXmlText(document, text, TIXML_ENCODING_UTF8);
    if (document.Error())
        return nullptr;
    return document.FirstChildElement(rootName);
}

void AppendUnit(std::u16string& out, int64_t value, const std::u16string& unit)
{
    // The 260-character buffer of the format: a longer unit text is cut.
    char16_t buffer[260];
    FormatToBufferW(buffer, 260, u"%I64d%s", value, unit.c_str());
    out += buffer;
}

} // namespace

int LoadStringTable(const char* fileName)
{
    TiXmlDocument document;
    TiXmlElement* root = OpenTable(fileName, "StringTable", document);
    if (!root)
        return 0;
    auto& table = Strings();
    ++g_StringTableChanges;
    for (TiXmlElement* e = root->FirstChildElement("String"); e; e = e->NextSiblingElement("String")) {
        const char* id = e->Attribute("id");
        if (!id)
            continue;
        std::u16string text;
        if (const char* data = e->Attribute("data"))
            GetHUDSystem()->Utf8ToWide(data, text);
        UnescapeHUDString(text);
        table.emplace(id, std::move(text));
    }
    return 1;
}

int LoadResIDTable(const char* fileName)
{
    TiXmlDocument document;
    TiXmlElement* root = OpenTable(fileName, "ResIDTable", document);
    if (!root)
        return 0;
    auto& table = ResIds();
    for (TiXmlElement* e = root->FirstChildElement("Int"); e; e = e->NextSiblingElement("Int")) {
        const char* id = e->Attribute("id");
        const char* value = e->Attribute("value");
        if (!id || !value)
            continue;
        table.emplace(id, ReadDecimal(value));
    }
    return 1;
}

const std::u16string& GetHUDString(const char* key)
{
    if (!key)
        return EmptyText();
    auto& table = Strings();
    auto it = table.find(std::string_view(key));
    return it == table.end() ? EmptyText() : it->second;
}

const std::u16string& GetHUDStringByKey(const std::string& key)
{
    return GetHUDString(key.c_str());
}

int32_t GetResID(const char* key)
{
    if (!key)
        return -1;
    auto& table = ResIds();
    auto it = table.find(std::string_view(key));
    return it == table.end() ? -1 : it->second;
}

void UnescapeHUDString(std::u16string& text)
{
    std::u16string& work = g_UnescapeWork;
    work.clear();
    const size_t n = text.size();
    for (size_t j = 0; j < n; ++j) {
        const char16_t c = text[j];
        if (c != u'\\' || j + 1 == n) {
            work.push_back(c);
            continue;
        }
        const char16_t next = text[j + 1];
        if (next == u'\\') {
            work.push_back(u'\\');
        } else if (next == u'n') {
            work.push_back(u'\n');
        } else {
            work.push_back(c);
            work.push_back(next);
        }
        ++j;
    }
    text = work;
}

std::u16string& FormatDurationEx(std::u16string& out, int64_t seconds, int32_t limit, const char* dayKey,
                                 const char* hourKey, const char* minuteKey, const char* secondKey)
{
    out.clear();
    const int64_t days = seconds / 86400;
    int64_t rest = seconds % 86400;
    const int64_t hours = rest / 3600;
    rest %= 3600;
    const int64_t minutes = rest / 60;
    const int64_t secs = rest % 60;

    int32_t shown = 0;
    if (days > 0) {
        AppendUnit(out, days, GetHUDString(dayKey));
        shown = 1;
        if (limit <= 1)
            return out;
    }
    if (hours > 0) {
        AppendUnit(out, hours, GetHUDString(hourKey));
        if (++shown >= limit)
            return out;
    }
    if (minutes > 0) {
        AppendUnit(out, minutes, GetHUDString(minuteKey));
        if (++shown >= limit)
            return out;
    }
    if (secs > 0)
        AppendUnit(out, secs, GetHUDString(secondKey));
    return out;
}

std::u16string& FormatDurationByFlags(std::u16string& out, int64_t seconds, int32_t limit)
{
    return FormatDurationEx(out, seconds, limit, "IDS_TIME_DAY", "IDS_TIME_HOUR", "IDS_TIME_MINUTE",
                            "IDS_TIME_SECOND");
}

std::u16string& FormatDuration(std::u16string& out, int64_t seconds, int32_t level)
{
    if (!g_Units.filled) {
        g_Units.units[0] = &GetHUDString("IDS_TIME_DAY");
        g_Units.units[1] = &GetHUDString("IDS_TIME_HOUR");
        g_Units.units[2] = &GetHUDString("IDS_TIME_MINUTE");
        g_Units.units[3] = &GetHUDString("IDS_TIME_SECOND");
        g_Units.filled = true;
    }
    out.clear();
    const int64_t days = seconds / 86400;
    int64_t rest = seconds % 86400;
    const int64_t values[4] = {days, rest / 3600, (rest % 3600) / 60, rest % 60};
    for (int32_t unit = 0; unit < 4; ++unit)
        if (values[unit] > 0 && level >= unit)
            AppendUnit(out, values[unit], *g_Units.units[unit]);
    return out;
}

uint32_t GetHUDStringTableChanges()
{
    return g_StringTableChanges;
}

void ResetHUDStringTables()
{
    ++g_StringTableChanges;
    Strings().clear();
    ResIds().clear();
    g_Units = UnitCache();
}
