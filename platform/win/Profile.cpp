// Initialisation files. Each call reads the file afresh (nothing is cached,
// so an edit by another program is seen at once); a write rewrites the file
// through a temporary one so that a reader never sees half a file.
#include "kyvwin.h"

#include <strings.h>

#include <cstdio>
#include <cstring>
#include <mutex>
#include <vector>

namespace {

// Reads and edits initialisation files as a list of lines. Lookups go through ReadLines,
// FindSection for the range of a section, and EntryOf for each line in it; the integer read is
// built on the string read. A write changes the same kind of list, so comments and other sections
// are carried over, and then replaces the file. The lock spans a write from its read to its
// rename, so two writes in this process cannot lose each other's change. Section and key names
// match without regard to case.
std::mutex g_profileLock;

std::string Trim(const std::string& text)
{
    const char* blanks = " \t\r\n";
    const size_t first = text.find_first_not_of(blanks);
    if (first == std::string::npos)
        return {};
    const size_t last = text.find_last_not_of(blanks);
    return text.substr(first, last - first + 1);
}

// A file that cannot be opened gives no lines, just like an empty one: reads then fall back to
// their default and a write starts from nothing.
std::vector<std::string> ReadLines(const char* fileName)
{
    std::vector<std::string> lines;
    if (!fileName)
        return lines;
    FILE* f = KyvOpenFile(fileName, "rb");
    if (!f)
        return lines;
    std::string data;
    char chunk[4096];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof(chunk), f)) > 0)
        data.append(chunk, n);
    std::fclose(f);
    size_t start = 0;
    while (start < data.size()) {
        size_t end = data.find('\n', start);
        if (end == std::string::npos)
            end = data.size();
        std::string line = data.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(std::move(line));
        // A last line without a newline is kept, and a final newline adds no empty line: "a\r\nb"
        // gives "a" and "b", "a\n" only "a".
        start = end + 1;
    }
    return lines;
}

// The section name of a "[name]" line.
bool SectionOf(const std::string& line, std::string& name)
{
    const std::string t = Trim(line);
    if (t.empty() || t[0] != '[')
        return false;
    const size_t close = t.find(']');
    // The name starts at index 1, so its length is close - 1: in "[ab]" close is 3 and the length
    // 2. Without a closing bracket the rest of the line is the name.
    name = Trim(t.substr(1, close == std::string::npos ? std::string::npos : close - 1));
    return true;
}

// The key and value of a "key=value" line; false for blank and comment lines.
bool EntryOf(const std::string& line, std::string& key, std::string* value)
{
    const std::string t = Trim(line);
    if (t.empty() || t[0] == ';' || t[0] == '[')
        return false;
    const size_t eq = t.find('=');
    // The first '=' splits, so "a=b=c" has the value "b=c". Without one, substr takes the whole
    // line as the key and the value is empty.
    key = Trim(t.substr(0, eq));
    if (value) {
        *value = eq == std::string::npos ? std::string() : Trim(t.substr(eq + 1));
        // One matching pair of quotes comes off after trimming, so blanks inside the quotes
        // survive. The size test keeps a lone quote from counting as both ends.
        if (value->size() >= 2 && (value->front() == '"' || value->front() == '\'') &&
            value->back() == value->front())
            *value = value->substr(1, value->size() - 2);
    }
    return true;
}

bool Same(const std::string& a, const char* b)
{
    return ::strcasecmp(a.c_str(), b) == 0;
}

// [begin, end) of the lines of the first section of that name, the header
// line excluded; begin is lines.size() + 1 when the section is absent.
void FindSection(const std::vector<std::string>& lines, const char* section, size_t& begin, size_t& end)
{
    // A header on the last line gives begin == lines.size(), a section that is found but empty, so
    // absence needs a value one higher. With begin == end, loops over an absent section touch no
    // line.
    begin = end = lines.size() + 1;
    std::string name;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (!SectionOf(lines[i], name))
            continue;
        // Any later header ends the section, even one that repeats its name.
        if (begin <= lines.size()) {
            end = i;
            return;
        }
        if (Same(name, section))
            begin = i + 1;
    }
    if (begin <= lines.size())
        end = lines.size();
}

// Needs size of at least 1, since size - 1 would wrap at 0. "abcd" into size 4 becomes "abc" and
// returns 3.
DWORD CopyValue(const std::string& value, LPSTR buffer, DWORD size)
{
    const size_t n = value.size() < size ? value.size() : size - 1;
    std::memcpy(buffer, value.data(), n);
    buffer[n] = '\0';
    return DWORD(n);
}

// Names each followed by a NUL, then one more NUL; a cut list still ends
// with two NULs.
DWORD CopyList(const std::string& list, LPSTR buffer, DWORD size)
{
    // Each name in the list already has its NUL, so one more closes it. "a" and "b" make 4 bytes
    // and need a buffer of 5; with size 4, two bytes are copied, two NULs follow and the result is
    // 2.
    if (list.size() + 1 <= size) {
        std::memcpy(buffer, list.data(), list.size());
        buffer[list.size()] = '\0';
        return DWORD(list.size());
    }
    if (size < 2) {
        buffer[0] = '\0';
        return 0;
    }
    std::memcpy(buffer, list.data(), size - 2);
    buffer[size - 2] = '\0';
    buffer[size - 1] = '\0';
    return size - 2;
}

} // namespace

extern "C" DWORD GetPrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR buffer,
                                          DWORD size, LPCSTR fileName)
{
    if (!buffer || size == 0)
        return 0;
    std::vector<std::string> lines;
    {
        std::lock_guard<std::mutex> guard(g_profileLock);
        lines = ReadLines(fileName);
    }

    std::string name;
    // A null section lists the section names and a null key lists the keys of the section;
    // repeated names appear as often as the file has them.
    if (!section) {
        std::string list;
        for (const std::string& line : lines)
            if (SectionOf(line, name)) {
                list += name;
                list.push_back('\0');
            }
        return CopyList(list, buffer, size);
    }

    size_t begin, end;
    FindSection(lines, section, begin, end);
    if (!key) {
        std::string list;
        for (size_t i = begin; i < end; ++i)
            if (EntryOf(lines[i], name, nullptr)) {
                list += name;
                list.push_back('\0');
            }
        return CopyList(list, buffer, size);
    }

    std::string value;
    for (size_t i = begin; i < end; ++i)
        if (EntryOf(lines[i], name, &value) && Same(name, key))
            return CopyValue(value, buffer, size);

    // Only spaces at the end of the default are dropped; leading ones stay.
    std::string fallback = defaultValue ? defaultValue : "";
    while (!fallback.empty() && fallback.back() == ' ')
        fallback.pop_back();
    return CopyValue(fallback, buffer, size);
}

extern "C" UINT GetPrivateProfileIntA(LPCSTR section, LPCSTR key, INT defaultValue, LPCSTR fileName)
{
    char text[64];
    // Zero length means a missing key or an empty value, and both give the default. Text that does
    // not start with a number gives 0 instead.
    if (GetPrivateProfileStringA(section, key, "", text, sizeof(text), fileName) == 0)
        return UINT(defaultValue);
    const char* p = text;
    while (*p == ' ' || *p == '\t')
        ++p;
    bool negative = false;
    if (*p == '+' || *p == '-')
        negative = *p++ == '-';
    unsigned base = 10;
    if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X'))
        base = 16, p += 2;
    else if (p[0] == '0' && (p[1] == 'o' || p[1] == 'O'))
        base = 8, p += 2;
    else if (p[0] == '0' && (p[1] == 'b' || p[1] == 'B'))
        base = 2, p += 2;
    uint32_t value = 0;
    for (;; ++p) {
        unsigned digit;
        if (*p >= '0' && *p <= '9')
            digit = unsigned(*p - '0');
        else if (*p >= 'a' && *p <= 'f')
            digit = unsigned(*p - 'a' + 10);
        else if (*p >= 'A' && *p <= 'F')
            digit = unsigned(*p - 'A' + 10);
        else
            break;
        // Stops at the first character that is no digit of the base: "12abc" is 12 in base 10,
        // while "0x12abc" reads on to the end.
        if (digit >= base)
            break;
        value = value * base + digit;
    }
    // The arithmetic is modulo 2^32, so "-1" comes back as 0xFFFFFFFF.
    return negative ? UINT(0u - value) : UINT(value);
}

extern "C" BOOL WritePrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR fileName)
{
    // All null asks to flush a cache there is not; the system answers FALSE.
    if (!section || !fileName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::lock_guard<std::mutex> guard(g_profileLock);
    std::vector<std::string> lines = ReadLines(fileName);
    size_t begin, end;
    FindSection(lines, section, begin, end);
    const bool found = begin <= lines.size();

    if (!key) {
        // begin - 1 is the header, so a null key removes the section together with its header.
        if (found)
            lines.erase(lines.begin() + long(begin - 1), lines.begin() + long(end));
    } else {
        std::string name;
        size_t at = lines.size() + 1;
        for (size_t i = begin; found && i < end; ++i)
            if (EntryOf(lines[i], name, nullptr) && Same(name, key)) {
                at = i;
                break;
            }
        // A null value deletes the key; if there is none, the lines stay as they were.
        if (!value) {
            if (at <= lines.size())
                lines.erase(lines.begin() + long(at));
        } else {
            const std::string entry = std::string(key) + "=" + value;
            if (at <= lines.size()) {
                lines[at] = entry;
            } else if (found) {
                // Steps back over blank lines so that a new entry joins the others and the gap
                // before the next header stays. For "[a]", "x=1", "", "[b]" it goes in right after
                // "x=1".
                size_t last = end;
                while (last > begin && Trim(lines[last - 1]).empty())
                    --last;
                lines.insert(lines.begin() + long(last), entry);
            } else {
                lines.push_back("[" + std::string(section) + "]");
                lines.push_back(entry);
            }
        }
    }

    const std::string path = KyvMapPath(fileName);
    // The temporary file lies in the target's folder, so rename stays on one file system and can
    // replace the target in one step.
    const std::string temp = path + ".kyvtmp";
    FILE* f = std::fopen(temp.c_str(), "wb");
    if (!f) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return FALSE;
    }
    bool ok = true;
    for (const std::string& line : lines)
        ok = ok && std::fwrite(line.data(), 1, line.size(), f) == line.size() && std::fwrite("\r\n", 1, 2, f) == 2;
    // fclose flushes the last buffered bytes, so a full disk may show only here. It stands before
    // the && so that the file is closed even after a failed write.
    ok = (std::fclose(f) == 0) && ok;
    if (!ok || std::rename(temp.c_str(), path.c_str()) != 0) {
        std::remove(temp.c_str());
        SetLastError(ERROR_FILE_NOT_FOUND);
        return FALSE;
    }
    return TRUE;
}
