// The XML form of an XDS stream: the prolog, one element tree per record,
// and the conversion of each tree into the same elements the binary form
// delivers.
#include "KyvNarrowText.h"
#include "xds.h"

#include <cstdlib>
#include <deque>
#include <string>
#include <string_view>
#include <vector>
#include <cstring>

namespace {

constexpr uint32_t kNoNode = UINT32_MAX;
// A span whose offset carries this bit points into the decoded texts.
constexpr uint32_t kDecoded = 0x80000000u;

// A piece of text: bytes of the stream's buffer, which holds the whole file
// while the tree lives, or a text that entity decoding changed.
struct XmlSpan {
    uint32_t offset = 0;
    uint32_t length = 0;
};

} // namespace

// One element, small enough that a file of many empty elements costs a
// small multiple of its size: names and texts point into the buffer, and
// children are chained.
struct CxdsXmlNode {
    XmlSpan name;
    XmlSpan text;
    uint32_t firstAttribute = 0;
    uint32_t attributeCount = 0;
    uint32_t firstChild = kNoNode;
    uint32_t nextSibling = kNoNode;
};

struct CxdsXmlTree {
    const char* base = nullptr;
    std::deque<CxdsXmlNode> nodes;
    std::vector<std::pair<XmlSpan, XmlSpan>> attributes;
    std::vector<std::string> decoded;

    void Clear()
    {
        nodes.clear();
        attributes.clear();
        decoded.clear();
    }
    std::string_view View(XmlSpan span) const
    {
        if (span.offset & kDecoded)
            return decoded[span.offset & ~kDecoded];
        return std::string_view(base + span.offset, span.length);
    }
    XmlSpan Raw(const char* start, const char* end)
    {
        const uint64_t offset = static_cast<uint64_t>(start - base);
        if (offset >= kDecoded) {
            // Beyond what a span can point at: kept as a copy.
            decoded.emplace_back(start, end);
            return {kDecoded | static_cast<uint32_t>(decoded.size() - 1), static_cast<uint32_t>(end - start)};
        }
        return {static_cast<uint32_t>(offset), static_cast<uint32_t>(end - start)};
    }
    // The text with its entities decoded; only a text that has one is copied.
    XmlSpan Decoded(const char* start, const char* end)
    {
        if (std::memchr(start, '&', static_cast<size_t>(end - start)) == nullptr)
            return Raw(start, end);
        decoded.push_back(xdsDecodeString(std::string_view(start, static_cast<size_t>(end - start))));
        return {kDecoded | static_cast<uint32_t>(decoded.size() - 1), static_cast<uint32_t>(decoded.back().size())};
    }
    const CxdsXmlNode* Child(uint32_t index) const { return index == kNoNode ? nullptr : &nodes[index]; }
    uint64_t ChildCount(const CxdsXmlNode& node) const
    {
        uint64_t count = 0;
        for (const CxdsXmlNode* child = Child(node.firstChild); child; child = Child(child->nextSibling))
            ++count;
        return count;
    }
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

    std::string_view Name()
    {
        if (p >= end || !IsAlpha(*p))
            xdsError("Non-alpha start character in XML tag");
        const char* start = p;
        while (p < end && IsNameChar(*p))
            ++p;
        return std::string_view(start, static_cast<size_t>(p - start));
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
    bool Attribute(CxdsXmlTree* tree, XmlSpan* name, XmlSpan* value)
    {
        const std::string_view nameText = Name();
        if (tree)
            *name = tree->Raw(nameText.data(), nameText.data() + nameText.size());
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
        if (tree)
            *value = tree->Decoded(start, p);
        ++p;
        return true;
    }

    // Attributes as long as white space follows; stops at the tag's end.
    bool Attributes(CxdsXmlTree* tree, CxdsXmlNode* node)
    {
        if (node)
            node->firstAttribute = static_cast<uint32_t>(tree->attributes.size());
        while (p < end && IsSpace(*p)) {
            SkipSpace();
            if (p >= end || *p == '>' || *p == '/')
                break;
            XmlSpan name, value;
            if (!Attribute(node ? tree : nullptr, &name, &value))
                return false;
            if (node) {
                tree->attributes.emplace_back(name, value);
                ++node->attributeCount;
            }
        }
        return true;
    }

    // The text after a start tag: a CDATA section verbatim, or the text up
    // to the next "<", entity-decoded.
    bool Text(CxdsXmlTree* tree, XmlSpan* out)
    {
        if (Starts("<![CDATA[")) {
            p += 9;
            const char* close = Find("]]>");
            if (!close) {
                xdsError("Missing end of CDATA section");
                return false;
            }
            *out = tree->Raw(p, close);
            p = close + 3;
            return true;
        }
        SkipSpace();
        const char* start = p;
        while (p < end && *p != '<')
            ++p;
        if (p >= end)
            return false; // the text runs to the end of the file
        *out = tree->Decoded(start, p);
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
bool IsNullText(std::string_view text)
{
    return text.size() == 4 && ::CompareNoCaseN(text.data(), "null", 4) == 0;
}

// A number's text as a terminated copy for the C library's parsers; no
// number needs more than this.
struct NumberText {
    char text[64];
    explicit NumberText(std::string_view view)
    {
        while (!view.empty() && IsSpace(view.front()))
            view.remove_prefix(1);
        const size_t n = view.size() < sizeof(text) - 1 ? view.size() : sizeof(text) - 1;
        std::memcpy(text, view.data(), n);
        text[n] = 0;
    }
};

void StoreInteger(uint8_t* dst, uint32_t size, std::string_view view)
{
    const NumberText number(view);
    const char* s = number.text;
    while (IsSpace(*s))
        ++s;
    uint64_t v = *s == '-' ? static_cast<uint64_t>(std::strtoll(s, nullptr, 0)) : std::strtoull(s, nullptr, 0);
    for (uint32_t i = 0; i < size; ++i)
        dst[i] = static_cast<uint8_t>(v >> (8 * i));
}

void StoreText(uint8_t* dst, uint32_t capacity, std::string_view text)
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

const CxdsXmlTree& Tree(const CxdsStream* stream)
{
    return *stream->xmlTree;
}

// Integer of a given size into dst.
bool ConvertInteger(const CxdsStream* stream, uint32_t size, const CxdsXmlNode& node, uint8_t* dst,
                    uint32_t capacity)
{
    if (size != 1 && size != 2 && size != 4) {
        xdsError("Unsupported integer value size with XML");
        return false;
    }
    if (size > capacity)
        return false;
    StoreInteger(dst, size, Tree(stream).View(node.text));
    return true;
}

const CxdsXmlNode* FindChild(const CxdsXmlTree& tree, const CxdsXmlNode& node, const char* name)
{
    for (const CxdsXmlNode* child = tree.Child(node.firstChild); child; child = tree.Child(child->nextSibling))
        if (tree.View(child->name) == name)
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
        const CxdsXmlTree& tree = Tree(stream);
        const CxdsXmlNode* child = FindChild(tree, node, field.name);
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
            StoreText(at, field.count, tree.View(child->text));
        } else if (field.count > 1) {
            // Several values: one child element per value, like an array.
            uint32_t i = 0;
            for (const CxdsXmlNode* value = tree.Child(child->firstChild); value;
                 value = tree.Child(value->nextSibling)) {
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
        return ConvertInteger(stream, def ? def->size : capacity, node, dst, capacity);
    case XDS_KIND_TEXT:
        StoreText(dst, def && (def->flags & XDS_FLAG_FIXED) && def->size < capacity ? def->size : capacity,
                  Tree(stream).View(node.text));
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
        const CxdsXmlTree& tree = Tree(stream);
        uint64_t offset = 0;
        for (const CxdsXmlNode* child = tree.Child(node.firstChild); child; child = tree.Child(child->nextSibling)) {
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
            return ConvertInteger(stream, 1, node, dst, capacity);
        case XDS_TYPE_I16:
        case XDS_TYPE_U16:
            return ConvertInteger(stream, 2, node, dst, capacity);
        case XDS_TYPE_I32:
        case XDS_TYPE_U32:
            return ConvertInteger(stream, 4, node, dst, capacity);
        case XDS_TYPE_TEXT8:
        case XDS_TYPE_TEXT16:
            StoreText(dst, capacity, Tree(stream).View(node.text));
            return true;
        case XDS_TYPE_F32: {
            if (capacity < 4)
                return false;
            const NumberText number(Tree(stream).View(node.text));
            float f = std::strtof(number.text, nullptr);
            std::memcpy(dst, &f, 4);
            return true;
        }
        case XDS_TYPE_F64: {
            if (capacity < 8)
                return false;
            const NumberText number(Tree(stream).View(node.text));
            double d = std::strtod(number.text, nullptr);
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

// The array definition that a counted element's entries convert through,
// following element and attribute definitions as ConvertNode does; null
// when the chain does not end in an array.
const CxdsDef* CountedArrayOf(CxdsStream* stream, uint16_t typeId)
{
    for (int step = 0; step < 16; ++step) {
        const CxdsDef* def = xdsFindDefById(stream, typeId);
        if (!def)
            return nullptr;
        if (def->kind == XDS_DEF_TYPE)
            return def->base == XDS_KIND_ARRAY ? def : nullptr;
        if (def->kind != XDS_DEF_ELEMENT && def->kind != XDS_DEF_ATTRIBUTE)
            return nullptr;
        typeId = def->base;
    }
    return nullptr;
}

// A counted element: the entries convert one by one into room that grows
// with them, so a file whose entries fail costs no more than what converted
// before the failure; the permanent block is taken once all of them have.
bool ProcCountedElement(CxdsStream* stream, const CxdsDef* def, const CxdsDef* array, const CxdsXmlNode& node)
{
    uint32_t e = 0;
    if (!TypeSize(stream, array->entryType, &e) || e == 0)
        return false;
    const CxdsXmlTree& tree = Tree(stream);
    const uint64_t size = tree.ChildCount(node) * def->size;
    if (size > UINT32_MAX) {
        xdsError("Unrecoverable error: bogus or unsupported base type found in xdsXmlProcElement");
        return false;
    }
    std::vector<uint8_t> converted;
    uint64_t offset = 0;
    for (const CxdsXmlNode* child = tree.Child(node.firstChild); child; child = tree.Child(child->nextSibling)) {
        if (offset + e > size)
            break; // the entries fill the element's size and no more
        converted.resize(static_cast<size_t>(offset + e), 0);
        if (!ConvertNode(stream, array->entryType, *child, converted.data() + offset, e))
            return false;
        offset += e;
    }
    uint8_t* block = static_cast<uint8_t*>(xdsAlloc(static_cast<uint32_t>(size), 0));
    if (!block && size)
        return false;
    if (size) {
        std::memset(block, 0, size);
        std::memcpy(block, converted.data(), converted.size());
    }
    xdsDeliver(stream, def->id, block, static_cast<uint32_t>(size));
    return true;
}

// xdsXmlProcElement: converts a node of an element or attribute definition
// into permanent memory and delivers it.
bool ProcElement(CxdsStream* stream, const CxdsDef* def, const CxdsXmlNode& node)
{
    uint64_t size;
    if (def->flags & XDS_FLAG_FIXED) {
        size = def->size;
    } else if (def->flags & XDS_FLAG_COUNTED) {
        if (const CxdsDef* array = CountedArrayOf(stream, def->base))
            return ProcCountedElement(stream, def, array, node);
        size = Tree(stream).ChildCount(node) * def->size;
    } else {
        size = UINT64_MAX;
    }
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
    const CxdsXmlTree& tree = Tree(stream);
    const CxdsDef* def = xdsFindDefByName(stream, tree.View(node.name));
    if (!def || def->kind != XDS_DEF_RECORD) {
        xdsError("Invalid Record name in XML text");
        return false;
    }
    xdsDeliver(stream, def->id, nullptr, 0);
    for (uint32_t i = 0; i < node.attributeCount; ++i) {
        const auto& [name, value] = tree.attributes[node.firstAttribute + i];
        const CxdsDef* attr = xdsFindDefByName(stream, tree.View(name));
        if (!attr || attr->kind != XDS_DEF_ATTRIBUTE) {
            xdsError("Invalid Attribute name in XML text");
            return false;
        }
        CxdsXmlNode valueNode;
        valueNode.text = value;
        if (!ProcElement(stream, attr, valueNode))
            return false;
    }
    for (const CxdsXmlNode* child = tree.Child(node.firstChild); child; child = tree.Child(child->nextSibling)) {
        const CxdsDef* childDef = xdsFindDefByName(stream, tree.View(child->name));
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
const CxdsXmlNode* ParseTree(CxdsStream* stream, XmlCursor& in)
{
    CxdsXmlTree& tree = *stream->xmlTree;
    std::deque<CxdsXmlNode>& nodes = tree.nodes;
    // Each open element with its last child so far.
    struct Open {
        uint32_t node;
        uint32_t lastChild;
    };
    std::vector<Open> open;
    const CxdsXmlNode* top = nullptr;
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
            const std::string_view name = in.Name();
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
            const std::string_view openName = tree.View(nodes[open.back().node].name);
            if (name != openName) {
                xdsError("Mismatched close tag", std::string(openName).c_str());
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
        const uint32_t index = static_cast<uint32_t>(nodes.size());
        CxdsXmlNode& node = nodes.emplace_back();
        const std::string_view name = in.Name();
        node.name = tree.Raw(name.data(), name.data() + name.size());
        if (!in.Attributes(&tree, &node))
            return nullptr;
        if (open.empty()) {
            top = &node;
        } else {
            CxdsXmlNode& parent = nodes[open.back().node];
            if (open.back().lastChild == kNoNode)
                parent.firstChild = index;
            else
                nodes[open.back().lastChild].nextSibling = index;
            open.back().lastChild = index;
        }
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
        if (!in.Text(&tree, &node.text))
            return nullptr;
        open.push_back({index, kNoNode});
    }
}

} // namespace

bool xdsReadXmlProlog(CxdsStream* stream)
{
    LoadRest(stream->buffer);
    stream->xmlTree = new CxdsXmlTree;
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
    std::string name(in.Name());
    if (!in.Attributes(nullptr, nullptr))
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
    CxdsXmlTree& tree = *stream->xmlTree;
    tree.Clear();
    tree.base = in.p;
    const CxdsXmlNode* top = ParseTree(stream, in);
    in.Commit();
    if (!top) {
        tree.Clear();
        return false;
    }
    bool ok = ConvertRecord(stream, *top);
    tree.Clear();
    return ok;
}

void xdsFreeXml(CxdsStream* stream)
{
    delete stream->xmlTree;
    stream->xmlTree = nullptr;
}
