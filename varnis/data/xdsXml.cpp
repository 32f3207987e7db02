// The XML form of an XDS stream: the prolog, one element tree per record,
// and the conversion of each tree into the same elements the binary form
// delivers.
#include "xds.h"

#include <cstdlib>
#include <cstring>
#include <strings.h>

struct CxdsXmlNode {
    std::string name;
    std::string text;
    std::vector<std::pair<std::string, std::string>> attributes;
    std::vector<CxdsXmlNode*> children;
};

namespace {

// A tree deeper than this is refused; no definition nests that far, and the
// conversion descends one stack frame per level.
constexpr size_t XDS_MAX_XML_DEPTH = 64;

bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool IsAlpha(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool IsNameChar(char c)
{
    return IsAlpha(c) || (c >= '0' && c <= '9') || c == '-' || c == ':' || c == '_';
}

// A cursor over the stream's buffer, which holds the rest of the file.
struct XmlCursor {
    CxdsStream* stream;
    const char* p;
    const char* end;

    explicit XmlCursor(CxdsStream* s)
        : stream(s)
        , p(reinterpret_cast<const char*>(s->buffer.m_pPos))
        , end(p + s->buffer.m_nAvail)
    {
    }
    // Hands what was parsed back to the buffer.
    void Commit() { stream->buffer.Skip(static_cast<uint32_t>(p - reinterpret_cast<const char*>(stream->buffer.m_pPos))); }

    bool AtEnd() const { return p >= end; }
    bool Starts(const char* text) const
    {
        size_t n = std::strlen(text);
        return static_cast<size_t>(end - p) >= n && std::memcmp(p, text, n) == 0;
    }
    void SkipSpace()
    {
        while (p < end && IsSpace(*p))
            ++p;
    }
    const char* Find(const char* text) const
    {
        size_t n = std::strlen(text);
        for (const char* q = p; static_cast<size_t>(end - q) >= n; ++q)
            if (std::memcmp(q, text, n) == 0)
                return q;
        return nullptr;
    }

    std::string Name()
    {
        if (p >= end || !IsAlpha(*p))
            xdsError("Non-alpha start character in XML tag");
        const char* start = p;
        while (p < end && IsNameChar(*p))
            ++p;
        return std::string(start, p);
    }

    // "<!--" ... "-->", handed to the record handler as a comment block.
    bool Comment()
    {
        p += 4;
        const char* close = Find("-->");
        if (!close) {
            xdsError("Missing end of XML comment");
            return false;
        }
        std::string text = xdsDecodeString(std::string_view(p, close - p));
        xdsDeliver(stream, XDS_CODE_COMMENT, text.data(), static_cast<uint32_t>(text.size()));
        p = close + 3;
        return true;
    }

    // name = "value" (white space before it already skipped).
    bool Attribute(std::string* name, std::string* value)
    {
        *name = Name();
        SkipSpace();
        if (p >= end || *p != '=') {
            xdsError("Invalid attribute (no '=')");
            return false;
        }
        ++p;
        SkipSpace();
        if (p >= end || (*p != '"' && *p != '\'')) {
            xdsError("Unsupported unquoted attribute");
            return false;
        }
        char quote = *p++;
        SkipSpace();
        const char* start = p;
        while (p < end && *p != quote)
            ++p;
        if (p >= end)
            return false; // the value runs to the end of the file
        *value = xdsDecodeString(std::string_view(start, p - start));
        ++p;
        return true;
    }

    // Attributes as long as white space follows; stops at the tag's end.
    bool Attributes(CxdsXmlNode* node)
    {
        while (p < end && IsSpace(*p)) {
            SkipSpace();
            if (p >= end || *p == '>' || *p == '/')
                break;
            std::string name, value;
            if (!Attribute(&name, &value))
                return false;
            if (node)
                node->attributes.emplace_back(std::move(name), std::move(value));
        }
        return true;
    }

    // The text after a start tag: a CDATA section verbatim, or the text up
    // to the next "<", entity-decoded.
    bool Text(std::string* out)
    {
        if (Starts("<![CDATA[")) {
            p += 9;
            const char* close = Find("]]>");
            if (!close) {
                xdsError("Missing end of CDATA section");
                return false;
            }
            out->assign(p, close);
            p = close + 3;
            return true;
        }
        SkipSpace();
        const char* start = p;
        while (p < end && *p != '<')
            ++p;
        if (p >= end)
            return false; // the text runs to the end of the file
        *out = xdsDecodeString(std::string_view(start, p - start));
        return true;
    }
};

// Reads the rest of the file into the buffer: the XML form is parsed in
// memory.
void LoadRest(CxdsBuffer& buf)
{
    if (buf.m_nFileLeft != UINT64_MAX) {
        buf.Fill(uint64_t(buf.m_nAvail) + buf.m_nFileLeft);
        return;
    }
    while (buf.Fill(uint64_t(buf.m_nAvail) + 4096)) {
    }
}

// ---------------------------------------------------------------------------
// Conversion
// ---------------------------------------------------------------------------
bool IsNullText(const std::string& text)
{
    return text.size() == 4 && ::strncasecmp(text.c_str(), "null", 4) == 0;
}

void StoreInteger(uint8_t* dst, uint32_t size, const std::string& text)
{
    const char* s = text.c_str();
    while (IsSpace(*s))
        ++s;
    uint64_t v = *s == '-' ? static_cast<uint64_t>(std::strtoll(s, nullptr, 0)) : std::strtoull(s, nullptr, 0);
    for (uint32_t i = 0; i < size; ++i)
        dst[i] = static_cast<uint8_t>(v >> (8 * i));
}

void StoreText(uint8_t* dst, uint32_t capacity, const std::string& text)
{
    if (capacity == 0)
        return;
    // A text longer than its field is cut to it, keeping the terminator.
    size_t n = IsNullText(text) ? 0 : text.size();
    if (n > capacity - 1)
        n = capacity - 1;
    std::memcpy(dst, text.data(), n);
    dst[n] = 0;
}

bool ConvertNode(CxdsStream* stream, uint16_t typeId, const CxdsXmlNode& node, uint8_t* dst, uint32_t capacity);

// Integer of a given size into dst.
bool ConvertInteger(uint32_t size, const CxdsXmlNode& node, uint8_t* dst, uint32_t capacity)
{
    if (size != 1 && size != 2 && size != 4) {
        xdsError("Unsupported integer value size with XML");
        return false;
    }
    if (size > capacity)
        return false;
    StoreInteger(dst, size, node.text);
    return true;
}

const CxdsXmlNode* FindChild(const CxdsXmlNode& node, const char* name)
{
    for (const CxdsXmlNode* child : node.children)
        if (child->name == name)
            return child;
    return nullptr;
}

bool TypeSize(const CxdsStream* stream, uint16_t typeId, uint32_t* size)
{
    static const uint32_t baseSizes[] = {1, 1, 2, 2, 4, 4, 0, 0, 4, 8};
    if (typeId >= XDS_TYPE_CHAR && typeId <= XDS_TYPE_F64) {
        *size = baseSizes[typeId - XDS_TYPE_CHAR];
        return true;
    }
    const CxdsDef* def = xdsFindDefById(stream, typeId);
    if (!def)
        return false;
    *size = def->size;
    return true;
}

bool ConvertStruct(CxdsStream* stream, const CxdsDef* def, const CxdsXmlNode& node, uint8_t* dst,
                   uint32_t capacity)
{
    for (const CxdsField& field : def->fields) {
        const CxdsXmlNode* child = FindChild(node, field.name);
        if (!child) {
            xdsError("Missing structure field", field.name);
            return false;
        }
        uint32_t e = 0;
        if (!TypeSize(stream, field.type, &e))
            return false;
        uint64_t bytes = uint64_t(field.count) * e;
        if (field.offset + bytes > capacity)
            return false;
        uint8_t* at = dst + field.offset;
        if (field.type == XDS_TYPE_CHAR && field.count > 1) {
            StoreText(at, field.count, child->text);
        } else if (field.count > 1) {
            // Several values: one child element per value, like an array.
            uint32_t i = 0;
            for (const CxdsXmlNode* value : child->children) {
                if (i == field.count)
                    break;
                if (!ConvertNode(stream, field.type, *value, at + uint64_t(i) * e, e))
                    return false;
                ++i;
            }
        } else if (!ConvertNode(stream, field.type, *child, at, e)) {
            return false;
        }
    }
    return true;
}

bool ConvertKind(CxdsStream* stream, uint16_t kind, const CxdsDef* def, const CxdsXmlNode& node, uint8_t* dst,
                 uint32_t capacity)
{
    switch (kind) {
    case XDS_KIND_INTEGER:
    case XDS_KIND_ENUMERATED:
        return ConvertInteger(def ? def->size : capacity, node, dst, capacity);
    case XDS_KIND_TEXT:
        StoreText(dst, def && (def->flags & XDS_FLAG_FIXED) && def->size < capacity ? def->size : capacity, node.text);
        return true;
    case XDS_KIND_FLOAT:
    case XDS_KIND_TYPE20:
        xdsError("Unsupported floating point type with XML");
        return false;
    case XDS_KIND_ARRAY: {
        if (!def)
            break;
        uint32_t e = 0;
        if (!TypeSize(stream, def->entryType, &e) || e == 0)
            return false;
        uint64_t offset = 0;
        for (const CxdsXmlNode* child : node.children) {
            if (offset + e > capacity)
                break; // a fixed-count array takes no more entries than it has
            if (!ConvertNode(stream, def->entryType, *child, dst + offset, e))
                return false;
            offset += e;
        }
        return true;
    }
    case XDS_KIND_STRUCT:
        if (!def)
            break;
        return ConvertStruct(stream, def, node, dst, capacity);
    case XDS_KIND_TYPE25:
        return true; // four zero bytes, already cleared
    default:
        break;
    }
    xdsError("Unsupported type in XML conversion");
    return false;
}

bool ConvertNode(CxdsStream* stream, uint16_t typeId, const CxdsXmlNode& node, uint8_t* dst, uint32_t capacity)
{
    // Element and attribute definitions name other definitions; the chain is
    // short in any sane definition, and a redefined id could make it a loop.
    for (int step = 0; step < 16; ++step) {
        switch (typeId) {
        case XDS_TYPE_CHAR:
        case XDS_TYPE_U8:
            return ConvertInteger(1, node, dst, capacity);
        case XDS_TYPE_I16:
        case XDS_TYPE_U16:
            return ConvertInteger(2, node, dst, capacity);
        case XDS_TYPE_I32:
        case XDS_TYPE_U32:
            return ConvertInteger(4, node, dst, capacity);
        case XDS_TYPE_TEXT8:
        case XDS_TYPE_TEXT16:
            StoreText(dst, capacity, node.text);
            return true;
        case XDS_TYPE_F32: {
            if (capacity < 4)
                return false;
            float f = std::strtof(node.text.c_str(), nullptr);
            std::memcpy(dst, &f, 4);
            return true;
        }
        case XDS_TYPE_F64: {
            if (capacity < 8)
                return false;
            double d = std::strtod(node.text.c_str(), nullptr);
            std::memcpy(dst, &d, 8);
            return true;
        }
        default:
            break;
        }
        if (typeId >= XDS_KIND_INTEGER && typeId <= XDS_KIND_TYPE25)
            return ConvertKind(stream, typeId, nullptr, node, dst, capacity);
        const CxdsDef* def = xdsFindDefById(stream, typeId);
        if (!def)
            break;
        if (def->kind == XDS_DEF_TYPE)
            return ConvertKind(stream, def->base, def, node, dst, capacity);
        if (def->kind != XDS_DEF_ELEMENT && def->kind != XDS_DEF_ATTRIBUTE)
            break;
        typeId = def->base;
    }
    xdsError("Unsupported type in XML conversion");
    return false;
}

// xdsXmlProcElement: converts a node of an element or attribute definition
// into permanent memory and delivers it.
bool ProcElement(CxdsStream* stream, const CxdsDef* def, const CxdsXmlNode& node)
{
    uint64_t size;
    if (def->flags & XDS_FLAG_FIXED)
        size = def->size;
    else if (def->flags & XDS_FLAG_COUNTED)
        size = uint64_t(node.children.size()) * def->size;
    else
        size = UINT64_MAX;
    if (size > UINT32_MAX) {
        xdsError("Unrecoverable error: bogus or unsupported base type found in xdsXmlProcElement");
        return false;
    }
    uint8_t* block = static_cast<uint8_t*>(xdsAlloc(static_cast<uint32_t>(size), 0));
    if (!block && size)
        return false;
    if (size)
        std::memset(block, 0, size);
    if (!ConvertNode(stream, def->base, node, block, static_cast<uint32_t>(size)))
        return false;
    xdsDeliver(stream, def->id, block, static_cast<uint32_t>(size));
    return true;
}

bool ConvertRecord(CxdsStream* stream, const CxdsXmlNode& node)
{
    const CxdsDef* def = xdsFindDefByName(stream, node.name);
    if (!def || def->kind != XDS_DEF_RECORD) {
        xdsError("Invalid Record name in XML text");
        return false;
    }
    xdsDeliver(stream, def->id, nullptr, 0);
    for (const auto& [name, value] : node.attributes) {
        const CxdsDef* attr = xdsFindDefByName(stream, name);
        if (!attr || attr->kind != XDS_DEF_ATTRIBUTE) {
            xdsError("Invalid Attribute name in XML text");
            return false;
        }
        CxdsXmlNode valueNode;
        valueNode.text = value;
        if (!ProcElement(stream, attr, valueNode))
            return false;
    }
    for (const CxdsXmlNode* child : node.children) {
        const CxdsDef* childDef = xdsFindDefByName(stream, child->name);
        if (childDef && childDef->kind == XDS_DEF_ELEMENT) {
            if (!ProcElement(stream, childDef, *child))
                return false;
        } else if (childDef && childDef->kind == XDS_DEF_RECORD) {
            if (!ConvertRecord(stream, *child))
                return false;
        } else {
            xdsError("Invalid Element name in XML text");
            return false;
        }
    }
    return true;
}

// Parses one element tree; returns its top, or null (ended or failed).
CxdsXmlNode* ParseTree(CxdsStream* stream, XmlCursor& in)
{
    std::deque<CxdsXmlNode>& nodes = *stream->xmlNodes;
    std::vector<CxdsXmlNode*> open;
    CxdsXmlNode* top = nullptr;
    for (;;) {
        in.SkipSpace();
        if (in.AtEnd())
            return nullptr;
        if (in.Starts("<!--")) {
            if (!in.Comment())
                return nullptr;
            continue;
        }
        if (in.Starts("</")) {
            in.p += 2;
            std::string name = in.Name();
            if (in.AtEnd() || *in.p != '>') {
                xdsError("Missing end of close tag");
                return nullptr;
            }
            ++in.p;
            if (open.empty()) {
                if (name != stream->name) {
                    xdsError("Mismatched document close tag", stream->name.c_str());
                    return nullptr;
                }
                stream->ended = true;
                xdsDeliver(stream, 0, nullptr, 0);
                return nullptr;
            }
            if (name != open.back()->name) {
                xdsError("Mismatched close tag", open.back()->name.c_str());
                return nullptr;
            }
            open.pop_back();
            if (open.empty())
                return top;
            continue;
        }
        if (*in.p != '<') {
            xdsError("Missing XML tag open ('<')");
            return nullptr;
        }
        ++in.p;
        if (open.size() >= XDS_MAX_XML_DEPTH) {
            xdsError("Invalid Element name in XML text");
            return nullptr;
        }
        CxdsXmlNode& node = nodes.emplace_back();
        node.name = in.Name();
        if (!in.Attributes(&node))
            return nullptr;
        if (open.empty())
            top = &node;
        else
            open.back()->children.push_back(&node);
        if (in.Starts("/>")) {
            in.p += 2;
            if (open.empty())
                return top;
            continue;
        }
        if (in.AtEnd() || *in.p != '>') {
            xdsError("Missing XML tag close ('>')");
            return nullptr;
        }
        ++in.p;
        if (!in.Text(&node.text))
            return nullptr;
        open.push_back(&node);
    }
}

} // namespace

bool xdsReadXmlProlog(CxdsStream* stream)
{
    LoadRest(stream->buffer);
    stream->xmlNodes = new std::deque<CxdsXmlNode>;
    XmlCursor in(stream);
    for (;;) {
        in.SkipSpace();
        if (in.Starts("<!--")) {
            if (!in.Comment())
                return false;
        } else if (in.Starts("<?") || in.Starts("<!")) {
            // A declaration, with nested <...> pairs skipped as a whole.
            in.p += 2;
            int depth = 1;
            while (!in.AtEnd() && depth > 0) {
                if (*in.p == '<')
                    ++depth;
                else if (*in.p == '>')
                    --depth;
                ++in.p;
            }
            if (depth > 0)
                return false;
        } else {
            break;
        }
    }
    if (in.AtEnd() || *in.p != '<') {
        xdsError("Missing XML tag open ('<')");
        return false;
    }
    ++in.p;
    std::string name = in.Name();
    if (!in.Attributes(nullptr))
        return false;
    if (in.AtEnd() || *in.p != '>') {
        xdsError("Missing XML tag close ('>')");
        return false;
    }
    ++in.p;
    stream->name = name;
    stream->xmlRootNames.push_back(name);
    in.Commit();
    return true;
}

bool xdsReadXmlRecord(CxdsStream* stream)
{
    XmlCursor in(stream);
    stream->xmlNodes->clear();
    CxdsXmlNode* top = ParseTree(stream, in);
    in.Commit();
    if (!top)
        return false;
    bool ok = ConvertRecord(stream, *top);
    stream->xmlNodes->clear();
    return ok;
}

void xdsFreeXml(CxdsStream* stream)
{
    delete stream->xmlNodes;
    stream->xmlNodes = nullptr;
}
