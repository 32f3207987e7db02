#include "XmlText.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <vector>

namespace {

// The XML parser descends one stack frame per element level (and so does the
// document's destruction), so the depth must be known before it runs. A
// count by simpler rules can be fooled into counting closes the parser never
// sees: "/>" or "</" in text, in a quoted attribute value, a comment or a
// CDATA section. So the scan reads the text the way the parser does:
// declarations (whose encoding decides how the rest is read), comments and
// CDATA sections up to their end marks or the end of the text, "<!" and
// other unknown nodes up to the next ">" (brackets inside do not nest),
// quoted attribute values, text up to the next "<", character references,
// which the parser lets run up to the next ";" over anything, and, once the
// text is read as UTF-8, lead bytes, after which it steps over the whole
// sequence whatever its bytes are, a quote or "<" included. Where the parser
// gives up, the scan stops too: nothing after that point is ever parsed.
// Over-counting is harmless; the one case read on where the parser stops is
// a repeated attribute, which can only count more.
class CXmlDepthScan {
public:
    CXmlDepthScan(std::string_view text, int32_t limit, TiXmlEncoding encoding)
        : m_Text(text)
        , m_Limit(std::max<int32_t>(limit, 0))
        , m_bUtf8(encoding == TIXML_ENCODING_UTF8)
        , m_bUndecided(encoding == TIXML_ENCODING_UNKNOWN)
    {
    }

    int32_t Run()
    {
        if (!At(0))
            return 0;
        if (m_bUndecided && Byte(0) == 0xEF && Byte(1) == 0xBB && Byte(2) == 0xBF)
            Decide(true);
        Pos p = SkipSpace(0);
        // The document's nodes, each read whole.
        while (p != kStop && At(p) == '<' && m_Deepest <= m_Limit) {
            if (StartsWith(p, "<?xml", true)) {
                std::string encoding;
                p = Declaration(p, m_bUndecided ? &encoding : nullptr);
                if (m_bUndecided)
                    DecideBy(encoding);
            } else {
                p = Node(p);
                // An element left open reads its content until it closes.
                while (p != kStop && m_Depth > 0 && m_Deepest <= m_Limit)
                    p = Content(p);
            }
            if (p != kStop)
                p = SkipSpace(p);
        }
        return m_Deepest;
    }

private:
    using Pos = size_t;
    static constexpr Pos kStop = std::string_view::npos;

    char At(Pos at) const { return at < m_Text.size() ? m_Text[at] : '\0'; }
    unsigned char Byte(Pos at) const { return static_cast<unsigned char>(At(at)); }

    static bool IsSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) || c == '\n' || c == '\r'; }
    // Name characters: bytes from 127 up count as letters.
    static bool IsAlpha(char c)
    {
        const auto byte = static_cast<unsigned char>(c);
        return byte >= 127 || std::isalpha(byte);
    }
    static bool IsNameChar(char c)
    {
        const auto byte = static_cast<unsigned char>(c);
        return byte >= 127 || std::isalnum(byte) || c == '_' || c == '-' || c == '.' || c == ':';
    }

    bool StartsWith(Pos at, std::string_view prefix, bool anyCase = false) const
    {
        for (const char expected : prefix) {
            const char c = At(at++);
            if (!c || (anyCase ? std::tolower(static_cast<unsigned char>(c)) != expected : c != expected))
                return false;
        }
        return true;
    }

    // The encoding named by the first declaration, while none was given: an
    // empty name or one starting "UTF-8" or "UTF8" in any case is UTF-8,
    // anything else is read byte by byte. The name ends at a zero byte.
    void DecideBy(const std::string& name)
    {
        const std::string_view named(name.c_str());
        const auto startsWith = [named](std::string_view prefix) {
            return named.size() >= prefix.size() &&
                   std::equal(prefix.begin(), prefix.end(), named.begin(), [](char expected, char c) {
                       return std::tolower(static_cast<unsigned char>(c)) == expected;
                   });
        };
        Decide(named.empty() || startsWith("utf-8") || startsWith("utf8"));
    }
    void Decide(bool utf8)
    {
        m_bUtf8 = utf8;
        m_bUndecided = false;
    }

    Pos SkipSpace(Pos p) const
    {
        while (At(p)) {
            // Read as UTF-8, byte-order marks and two non-characters count
            // as blanks.
            if (m_bUtf8 && Byte(p) == 0xEF &&
                ((Byte(p + 1) == 0xBB && Byte(p + 2) == 0xBF) ||
                 (Byte(p + 1) == 0xBF && (Byte(p + 2) == 0xBE || Byte(p + 2) == 0xBF)))) {
                p += 3;
                continue;
            }
            if (!IsSpace(At(p)))
                break;
            ++p;
        }
        return p;
    }

    // A character reference at "&"; kStop where the parser gives up. The
    // character it stands for goes to 'value' (read byte by byte, as the
    // declaration is read while the encoding is undecided).
    Pos Reference(Pos p, std::string* value) const
    {
        if (At(p + 1) == '#' && At(p + 2)) {
            const bool hex = At(p + 2) == 'x';
            if (hex && !At(p + 3))
                return kStop;
            Pos semicolon = p + (hex ? 3 : 2);
            while (At(semicolon) && At(semicolon) != ';')
                ++semicolon;
            if (!At(semicolon))
                return kStop;
            // Only the digits between the semicolon and the nearest "x" (or
            // "#") before it are read; what lies before them is passed over.
            uint64_t code = 0;
            uint32_t scale = 1;
            for (Pos q = semicolon - 1; At(q) != (hex ? 'x' : '#'); --q) {
                const char c = At(q);
                uint32_t digit;
                if (c >= '0' && c <= '9')
                    digit = uint32_t(c - '0');
                else if (hex && c >= 'a' && c <= 'f')
                    digit = uint32_t(c - 'a' + 10);
                else if (hex && c >= 'A' && c <= 'F')
                    digit = uint32_t(c - 'A' + 10);
                else
                    return kStop;
                code += uint32_t(scale * digit);
                scale *= hex ? 16 : 10;
            }
            if (value)
                value->push_back(char(code));
            return semicolon + 1;
        }
        static const struct {
            std::string_view name;
            char c;
        } kNamed[] = {{"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
        for (const auto& named : kNamed)
            if (StartsWith(p, named.name)) {
                if (value)
                    value->push_back(named.c);
                return p + named.name.size();
            }
        // Any other "&" stands for itself in text but is left out of a
        // value the parser keeps.
        return p + 1;
    }

    // One character of text or of an attribute value.
    Pos Step(Pos p, std::string* value) const
    {
        if (m_bUtf8) {
            const unsigned char lead = Byte(p);
            const int length = lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3
                               : lead >= 0xF0 && lead <= 0xF4                                  ? 4
                                                                                               : 1;
            // Also over a zero byte: the parser reads on behind it.
            if (length > 1)
                return p + Pos(length);
        }
        if (At(p) == '&')
            return Reference(p, value);
        if (value)
            value->push_back(At(p));
        return p + 1;
    }

    // Characters up to and past the end mark; kStop when the text ends first
    // or right after it.
    Pos ReadTo(Pos p, std::string_view end, std::string* value = nullptr) const
    {
        while (p != kStop && At(p) && !StartsWith(p, end))
            p = Step(p, value);
        if (p == kStop || !At(p))
            return kStop;
        p += end.size();
        return At(p) ? p : kStop;
    }

    Pos Name(Pos p) const
    {
        if (!(IsAlpha(At(p)) || At(p) == '_'))
            return kStop;
        while (IsNameChar(At(p)))
            ++p;
        return p;
    }

    Pos Attribute(Pos p, std::string* value = nullptr) const
    {
        p = SkipSpace(p);
        if (!At(p))
            return kStop;
        p = Name(p);
        if (p == kStop || !At(p))
            return kStop;
        p = SkipSpace(p);
        if (At(p) != '=')
            return kStop;
        p = SkipSpace(p + 1);
        if (!At(p))
            return kStop;
        if (value)
            value->clear();
        if (At(p) == '"' || At(p) == '\'') {
            const char quote[] = {At(p), '\0'};
            return ReadTo(p + 1, quote, value);
        }
        // An unquoted value ends at a blank, "/" or ">"; a quote in it is an
        // error.
        for (; At(p) && !IsSpace(At(p)) && At(p) != '/' && At(p) != '>'; ++p) {
            if (At(p) == '"' || At(p) == '\'')
                return kStop;
            if (value)
                value->push_back(At(p));
        }
        return p;
    }

    // A declaration at "<?xml": the value of its last "encoding" attribute
    // to 'encoding'.
    Pos Declaration(Pos p, std::string* encoding) const
    {
        p += 5;
        while (At(p)) {
            if (At(p) == '>')
                return p + 1;
            p = SkipSpace(p);
            if (StartsWith(p, "version", true) || StartsWith(p, "standalone", true)) {
                p = Attribute(p);
            } else if (StartsWith(p, "encoding", true)) {
                std::string value;
                p = Attribute(p, encoding ? &value : nullptr);
                if (encoding)
                    *encoding = value;
            } else {
                while (At(p) && At(p) != '>' && !IsSpace(At(p)))
                    ++p;
            }
            if (p == kStop)
                return kStop;
        }
        return kStop;
    }

    // A node at "<": an element starts (and may end at once), or the node is
    // read whole.
    Pos Node(Pos p)
    {
        if (StartsWith(p, "<?xml", true))
            return Declaration(p, nullptr);
        if (StartsWith(p, "<!--")) {
            // An unterminated comment takes the rest of the text.
            for (p += 4; At(p) && !StartsWith(p, "-->"); ++p) {
            }
            return At(p) ? p + 3 : p;
        }
        if (StartsWith(p, "<![CDATA[")) {
            for (p += 9; At(p) && !StartsWith(p, "]]>"); ++p) {
            }
            return ReadTo(p, "]]>");
        }
        if (At(p + 1) == '!' || !(IsAlpha(At(p + 1)) || At(p + 1) == '_')) {
            for (++p; At(p) && At(p) != '>'; ++p) {
            }
            return At(p) ? p + 1 : p;
        }
        // An element: its name, its attributes, then "/>" or ">".
        if (++m_Depth > m_Deepest)
            m_Deepest = m_Depth;
        if (m_Deepest > m_Limit)
            return kStop;
        const Pos name = SkipSpace(p + 1);
        p = Name(name);
        if (p == kStop || !At(p))
            return kStop;
        m_Open.Push(m_Text.substr(name, p - name));
        for (;;) {
            p = SkipSpace(p);
            if (!At(p))
                return kStop;
            if (At(p) == '/') {
                if (At(p + 1) != '>')
                    return kStop;
                Close();
                return p + 2;
            }
            if (At(p) == '>')
                return p + 1;
            p = Attribute(p);
            if (p == kStop || !At(p))
                return kStop;
        }
    }

    // The content of the innermost open element, up to the next node that
    // opens an element or the end tag that closes this one.
    Pos Content(Pos p)
    {
        p = SkipSpace(p);
        while (At(p)) {
            if (At(p) != '<') {
                p = ReadTo(p, "<");
                if (p == kStop)
                    return kStop;
                --p;
            } else if (StartsWith(p, "</")) {
                // The end tag must name the element (the name may be
                // followed by blanks).
                const std::string_view open = m_Open.Back();
                if (!StartsWith(p + 2, open))
                    return kStop;
                p = SkipSpace(p + 2 + open.size());
                if (At(p) != '>')
                    return kStop;
                Close();
                return p + 1;
            } else {
                const int32_t depth = m_Depth;
                p = Node(p);
                if (p == kStop)
                    return kStop;
                if (m_Depth > depth)
                    return p;
            }
            p = SkipSpace(p);
        }
        return kStop;
    }

    void Close()
    {
        --m_Depth;
        m_Open.Pop();
    }

    std::string_view m_Text;
    int32_t m_Limit;
    bool m_bUtf8;
    bool m_bUndecided;
    int32_t m_Depth = 0;
    int32_t m_Deepest = 0;
    // The names of the open elements, for their end tags: at most limit + 1.
    // The first ones stand in place, so a shallow text (a chat line, a
    // layout) is scanned without taking memory.
    class COpenNames {
    public:
        void Push(std::string_view name)
        {
            if (m_Count < kInPlace)
                m_InPlace[m_Count] = name;
            else
                m_Deeper.push_back(name);
            ++m_Count;
        }
        std::string_view Back() const
        {
            if (m_Count == 0)
                return {};
            return m_Count <= kInPlace ? m_InPlace[m_Count - 1] : m_Deeper.back();
        }
        void Pop()
        {
            if (m_Count == 0)
                return;
            if (m_Count > kInPlace)
                m_Deeper.pop_back();
            --m_Count;
        }

    private:
        static constexpr size_t kInPlace = 32;
        std::array<std::string_view, kInPlace> m_InPlace{};
        std::vector<std::string_view> m_Deeper;
        size_t m_Count = 0;
    };
    COpenNames m_Open;
};

} // namespace

int32_t MeasureXmlDepth(std::string_view text, int32_t limit, TiXmlEncoding encoding)
{
    return CXmlDepthScan(text, limit, encoding).Run();
}
