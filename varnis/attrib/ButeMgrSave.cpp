// Saving an attribute file: the source file is parsed once more and copied
// with every value replaced by the one held, then put in the target's place.
#include "ButeMgr.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "ButeMgrInput.h"
#include "ButeMgrTables.h"
#include "KyvSystem.h"
#include "kyvwin.h"

using bute_detail::MemoryInput;

namespace {

// Reals are written with six significant digits, as the file has always
// kept them, but always with a decimal point: "5" would read back as an
// integer and "5f" or "1e+06" as a name.
std::string WriteReal(double value)
{
    if (value != value)
        return "0.0";
    if (value == HUGE_VAL)
        return "1.0e+999";
    if (value == -HUGE_VAL)
        return "-1.0e+999";
    std::string text = ButeFormat("%g", value);
    if (text.find('.') == std::string::npos) {
        const size_t e = text.find('e');
        text.insert(e == std::string::npos ? text.size() : e, ".0");
    }
    return text;
}

// Reals inside vectors and ranges need no decimal point.
std::string WriteComponent(double value)
{
    if (value != value)
        return "0";
    if (value == HUGE_VAL)
        return "1e+999";
    if (value == -HUGE_VAL)
        return "-1e+999";
    return ButeFormat("%g", value);
}

} // namespace

// ---------------------------------------------------------------------------
// Saving
// ---------------------------------------------------------------------------
void ButeMgr::WriteValue(Token value)
{
    std::string& out = *m_pOutput;
    const char* tag = m_currentTag.c_str();
    const char* key = m_currentKey.c_str();
    switch (value) {
    case TOKEN_INT:
    case TOKEN_NEG_INT:
        out += ButeFormat("%d", GetInt(tag, key));
        break;
    case TOKEN_DWORD_CAST:
        out += "(DWORD)";
        out += ButeFormat("%u", GetDword(tag, key));
        break;
    case TOKEN_BYTE_CAST:
        out += "(BYTE)";
        out += ButeFormat("%u", unsigned(GetByte(tag, key)));
        break;
    case TOKEN_BOOL:
        out += GetBool(tag, key) ? "TRUE" : "FALSE";
        break;
    case TOKEN_REAL:
        out += WriteReal(GetDouble(tag, key));
        break;
    case TOKEN_FLOAT_CAST:
        out += "(FLOAT)";
        out += WriteReal(GetFloat(tag, key));
        break;
    case TOKEN_FLOAT:
        out += WriteReal(GetFloat(tag, key));
        out += 'f';
        break;
    case TOKEN_STRING: {
        out += '"';
        for (const char* p = GetString(tag, key); *p; ++p) {
            if (*p == '"')
                out += '"';
            out += *p;
        }
        out += '"';
        break;
    }
    case TOKEN_RECT: {
        const ButeRect r = GetRect(tag, key);
        out += ButeFormat("(%d, %d, %d, %d)", r.left, r.top, r.right, r.bottom);
        break;
    }
    case TOKEN_POINT: {
        const ButePoint p = GetPoint(tag, key);
        out += ButeFormat("(%d, %d)", p.x, p.y);
        break;
    }
    case TOKEN_VECTOR: {
        const ButeVector v = GetVector(tag, key);
        out += '<';
        out += WriteComponent(v.x);
        out += ", ";
        out += WriteComponent(v.y);
        out += ", ";
        out += WriteComponent(v.z);
        out += '>';
        break;
    }
    case TOKEN_RANGE: {
        const ButeRange r = GetRange(tag, key);
        out += '[';
        out += WriteComponent(r.min);
        out += ", ";
        out += WriteComponent(r.max);
        out += ']';
        break;
    }
    default:
        break;
    }
}

namespace {

bool ReadWholeFile(const char* path, std::string& content)
{
    FILE* file = KyvOpenFile(path, "rb");
    if (!file)
        return false;
    char chunk[4096];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof(chunk), file)) > 0)
        content.append(chunk, n);
    const bool ok = !std::ferror(file);
    std::fclose(file);
    return ok;
}

} // namespace

bool ButeMgr::Save(const char* path)
{
    ResetReadState();
    if ((!path || !*path) && m_fileName.IsEmpty())
        return false;
    std::string source;
    if (!ReadWholeFile(m_fileName.c_str(), source))
        return false;
    const CButeString target(path && *path ? path : m_fileName.c_str());

    std::string output;
    output.reserve(source.size() + source.size() / 8);
    MemoryInput input(source.data(), source.size());
    m_pInput = &input;
    m_pOutput = &output;
    m_bEcho = true;
    const bool ok = Parse();
    m_pInput = nullptr;
    m_pOutput = nullptr;
    m_bEcho = false;
    // A source that no longer parses to its end is not written at all.
    if (!ok)
        return false;
    return WriteFileOver(target.c_str(), [&output](FILE* file) {
        return std::fwrite(output.data(), 1, output.size(), file) == output.size();
    });
}
