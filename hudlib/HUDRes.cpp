/*
 * Reads the HUD's colour, background, split-frame and font styles from XML sheets and hands them
 * out by id. OpenResList must succeed first, because InitRes takes the sheet names from the master
 * list it keeps. Records are owned by the m_Owned lists and indexed by plain pointers in maps,
 * with one default per kind for ids that are not found. Dynamic backgrounds are kept apart,
 * without textures, until AcquireItemBG loads them and counts their users. Fonts are cached and
 * shared between styles, and live as long as the single object that GetHUDRes creates.
 */
#include "HUDRes.h"

#include <tinyxml.h>

#include <atomic>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "HUDAtUnload.h"
#include "HUDClient.h"
#include "HUDFont.h"
#include "HUDStringTable.h"
#include "HUDSystem.h"
#include "XmlText.h"

const char* const kHUDStyleStateNames[kStateCount] = {"Normal", "MouseDown", "Hover", "Disable",
                                                      "Focus",  "Selected",  "Cooling"};

namespace {

const char* const kPieceNames[9] = {"Piece00", "Piece01", "Piece02", "Piece10", "Piece11",
                                    "Piece12", "Piece20", "Piece21", "Piece22"};
// Indexed by ESheet: the tag names both the sheet's entry in the master list and the records
// inside the sheet, so the order must follow the enum.
const char* const kSheetTags[4] = {"ColorStyle", "BGStyle", "SplitStyle", "FontStyle"};

std::atomic<CHUDRes*> g_pRes{nullptr};
// Goes up when styles are about to be added or freed. Code that remembers a style pointer can
// compare two readings to learn that it should look the style up again.
std::atomic<uint32_t> g_StyleChanges{0};
std::mutex g_ResMake;

CHUDConsoleVariable g_FontUpdateFreq("FontUpdateFreq");

// atoi, held at the ends of the 32-bit range.
int32_t ReadDecimal(const char* text)
{
    // Text without leading digits gives 0. strtoll stops at its own limits for longer numbers, so
    // the two tests below still catch them.
    const long long value = std::strtoll(text, nullptr, 10);
    if (value > INT32_MAX)
        return INT32_MAX;
    if (value < INT32_MIN)
        return INT32_MIN;
    return int32_t(value);
}

// A required integer attribute.
bool RequiredInt(const TiXmlElement* element, const char* name, int32_t& value)
{
    const char* text = element->Attribute(name);
    if (!text)
        return false;
    value = ReadDecimal(text);
    return true;
}

// An optional integer attribute: 0 when missing, as TinyXML answers.
int32_t OptionalInt(const TiXmlElement* element, const char* name)
{
    const char* text = element->Attribute(name);
    return text ? ReadDecimal(text) : 0;
}

// "0x" (a small x) and at least one hexadecimal digit; further characters
// end the number, as the C library's scanning does.
bool ParseColor(const char* text, uint32_t& color)
{
    // The tests run left to right, so an empty string ends at the first character and text[1] is
    // not read past its end.
    if (!text || text[0] != '0' || text[1] != 'x')
        return false;
    uint32_t value = 0;
    int digits = 0;
    for (const char* p = text + 2;; ++p) {
        int digit;
        if (*p >= '0' && *p <= '9')
            digit = *p - '0';
        else if (*p >= 'a' && *p <= 'f')
            digit = *p - 'a' + 10;
        else if (*p >= 'A' && *p <= 'F')
            digit = *p - 'A' + 10;
        else
            break;
        // Beyond eight digits the highest ones are shifted out: 0x123456789 gives 0x23456789.
        value = value << 4 | uint32_t(digit);
        ++digits;
    }
    if (digits == 0)
        return false;
    color = value;
    return true;
}

// Normal is required. Any other state that is missing or has no readable colour takes the Normal
// one, so on success the whole array is filled.
bool ReadColorSet(const TiXmlElement* element, uint32_t (&colors)[kStateCount])
{
    const TiXmlElement* normal = element->FirstChildElement(kHUDStyleStateNames[kStateNormal]);
    if (!normal || !ParseColor(normal->Attribute("color"), colors[kStateNormal]))
        return false;
    for (int state = 1; state < kStateCount; ++state) {
        const TiXmlElement* child = element->FirstChildElement(kHUDStyleStateNames[state]);
        if (!child || !ParseColor(child->Attribute("color"), colors[state]))
            colors[state] = colors[kStateNormal];
    }
    return true;
}

// Points at the middle of a texel: position 10 in a texture 256 wide gives 10.5 / 256. An extent
// of zero or less gives 0 instead of a division by zero.
float TextureCoordinate(int32_t position, int32_t extent)
{
    return extent > 0 ? float((double(position) + 0.5) / double(extent)) : 0.0f;
}

// No half texel is added here, because the start already carries it: a piece at 10 with width 64
// ends at 10.5 / 256 + 64 / 256 = 74.5 / 256.
float TextureExtent(int32_t size, int32_t extent)
{
    return extent > 0 ? float(double(size) / double(extent)) : 0.0f;
}

void ComputeCoordinates(HUDStylePiece& piece, const HUD_SIZE& textureSize)
{
    piece.u = TextureCoordinate(piece.x, textureSize.width);
    piece.v = TextureCoordinate(piece.y, textureSize.height);
    piece.uExtent = TextureExtent(piece.width, textureSize.width);
    piece.vExtent = TextureExtent(piece.height, textureSize.height);
}

} // namespace

CHUDRes::CHUDRes()
{
    // A new object counts as a change too, so pointers remembered from an earlier one do not pass
    // as current.
    g_StyleChanges.fetch_add(1, std::memory_order_relaxed);
}

// The order matters. The lookup maps point into the owned records and are emptied before them, the
// font styles go before the fonts they refer to, and the report is written while the fonts still
// exist to be counted.
CHUDRes::~CHUDRes()
{
    g_StyleChanges.fetch_add(1, std::memory_order_relaxed);
    m_ColorStyles.clear();
    m_BGStyles.clear();
    m_SplitStyles.clear();
    m_FontStyles.clear();
    m_ItemBGs.clear();
    m_OwnedColors.clear();
    m_OwnedBGs.clear();
    m_OwnedSplits.clear();
    m_OwnedFonts.clear();
    m_pDefaultColor = nullptr;
    m_pDefaultBG = nullptr;
    m_pDefaultSplit = nullptr;
    m_pDefaultFont = nullptr;
    WriteFontReport();
    for (CachedFont& cached : m_Fonts) {
        cached.font->Release();
        delete cached.font;
    }
    m_Fonts.clear();
}

bool CHUDRes::OpenResList(const char* path)
{
    std::string text;
    if (!GetHUDSystem()->ReadTextFile(path, text))
        return false;
    if (!m_pMaster)
        m_pMaster = std::make_unique<TiXmlDocument>();
    // The document object is reused, so the nodes and the error of the last parse are cleared. The
    // root pointer refers to one of those nodes and is dropped before parsing; after a failure it
    // stays null and MasterFile finds nothing.
    m_pMaster->Clear();
    m_pMaster->ClearError();
    m_pMasterRoot = nullptr;
    ParseXmlText(*m_pMaster, text, TIXML_ENCODING_UTF8);
    if (m_pMaster->Error())
        return false;
    m_pMasterRoot = m_pMaster->FirstChildElement("Root");
    return m_pMasterRoot != nullptr;
}

// The text returned belongs to the master document and lasts until the next OpenResList.
const char* CHUDRes::MasterFile(const char* tag) const
{
    if (!m_pMasterRoot)
        return nullptr;
    const TiXmlElement* element = m_pMasterRoot->FirstChildElement(tag);
    return element ? element->Attribute("xmlfile") : nullptr;
}

// Unlike the id table in InitRes, the string table is required: a list that does not name one
// fails. A null file name leaves just the resource root as the path.
bool CHUDRes::LoadResList(const char* fileName)
{
    const std::string path = GetHUDSystem()->GetResourceRoot() + (fileName ? fileName : "");
    if (!OpenResList(path.c_str()))
        return false;
    const char* table = MasterFile("StringTable");
    if (!table)
        return false;
    const std::string tablePath = GetHUDSystem()->GetResourceRoot() + table;
    return LoadStringTable(tablePath.c_str()) != 0;
}

// The loaded flag is set after the last sheet, so a failed call can be repeated, while a call
// after success does nothing. Records read before a failure stay in place.
int CHUDRes::InitRes()
{
    if (m_bLoaded)
        return 1;
    const std::string& root = GetHUDSystem()->GetResourceRoot();
    // The id table may be left out of the list, but once named it has to load.
    if (const char* ids = MasterFile("StringResID")) {
        if (!LoadResIDTable((root + ids).c_str()))
            return 0;
    }
    for (int sheet = kColorSheet; sheet <= kFontSheet; ++sheet) {
        const char* file = MasterFile(kSheetTags[sheet]);
        if (!file || !LoadSheet(ESheet(sheet), (root + file).c_str()))
            return 0;
    }
    m_bLoaded = 1;
    return 1;
}

// The first bad record ends the sheet with false, and the records before it stay. A document
// without a Root element counts as an empty sheet and succeeds. The records copy what they need,
// since the document is gone on return.
bool CHUDRes::LoadSheet(ESheet sheet, const char* fileName)
{
    std::string text;
    if (!GetHUDSystem()->ReadTextFile(fileName, text))
        return false;
    TiXmlDocument document;
    ParseXmlText(document, text, TIXML_ENCODING_UTF8);
    if (document.Error())
        return false;
    TiXmlElement* root = document.FirstChildElement("Root");
    if (!root)
        return true;
    const char* tag = kSheetTags[sheet];
    g_StyleChanges.fetch_add(1, std::memory_order_relaxed);
    for (TiXmlElement* record = root->FirstChildElement(tag); record; record = record->NextSiblingElement(tag)) {
        bool ok = false;
        switch (sheet) {
        case kColorSheet:
            ok = ReadColorStyle(record);
            break;
        case kBGSheet:
            ok = ReadBGStyle(record);
            break;
        case kSplitSheet:
            ok = ReadSplitStyle(record);
            break;
        case kFontSheet:
            ok = ReadFontStyle(record);
            break;
        }
        if (!ok)
            return false;
    }
    return true;
}

bool CHUDRes::ReadColorStyle(TiXmlElement* element)
{
    auto record = std::make_unique<HUDColorStyle>();
    if (!RequiredInt(element, "id", record->id))
        return false;
    const TiXmlElement* set = element->FirstChildElement("ItemColor");
    if (!set || !ReadColorSet(set, record->colors[0]))
        return false;
    // Set 0 is required and stands in for each later set that is missing or unreadable. An
    // unreadable set still takes its index: the next index moves on to the following element. With
    // one ItemColor in the record, all sets are equal.
    for (int index = 1; index < kHUDStyleSets; ++index) {
        if (set)
            set = set->NextSiblingElement("ItemColor");
        if (!set || !ReadColorSet(set, record->colors[index]))
            std::memcpy(record->colors[index], record->colors[0], sizeof(record->colors[0]));
    }
    HUDColorStyle* kept = record.get();
    m_OwnedColors.push_back(std::move(record));
    // emplace keeps an existing entry, so for a repeated id the first record answers lookups,
    // though later ones are still owned. The default pointer below is instead moved to the last
    // record with the default id.
    m_ColorStyles.emplace(kept->id, kept);
    if (kept->id == kHUDDefaultStyleId)
        m_pDefaultColor = kept;
    return true;
}

bool CHUDRes::ReadPiece(TiXmlElement* element, int32_t textureWidth, int32_t textureHeight, HTEXTURE texture,
                        HUDStylePiece& piece)
{
    // Read into a local so that the caller's piece is unchanged on failure; callers then put the
    // Normal piece there.
    HUDStylePiece read;
    if (!element || !RequiredInt(element, "x", read.x) || !RequiredInt(element, "y", read.y) ||
        !RequiredInt(element, "width", read.width) || !RequiredInt(element, "height", read.height))
        return false;
    // Without a texture its size is not known, so a dynamic background gets its coordinates later,
    // in AcquireItemBG.
    if (texture) {
        ComputeCoordinates(read, HUD_SIZE(textureWidth, textureHeight));
        read.texture = texture;
    }
    piece = read;
    return true;
}

// All states of a set share one texture, which is why releasing the texture of state 0 is enough
// for the set. A dynamic set loads nothing here; its file name is passed back for the later load.
bool CHUDRes::ReadBGSet(TiXmlElement* element, bool dynamic, HUDBGTextureSet& set, std::string& file)
{
    const char* textureFile = element->Attribute("texturefile");
    if (!textureFile)
        return false;
    HTEXTURE texture = nullptr;
    HUD_SIZE size;
    if (!dynamic) {
        CHUDSystem* system = GetHUDSystem();
        texture = system->LoadTexture(textureFile);
        if (!texture)
            return false;
        size = system->GetTextureSize(texture);
    }
    HUDBGTextureSet read;
    if (!ReadPiece(element->FirstChildElement(kHUDStyleStateNames[kStateNormal]), size.width, size.height, texture,
                   read.states[kStateNormal]))
        return false;
    for (int state = 1; state < kStateCount; ++state) {
        if (!ReadPiece(element->FirstChildElement(kHUDStyleStateNames[state]), size.width, size.height, texture,
                       read.states[state]))
            read.states[state] = read.states[kStateNormal];
    }
    set = read;
    file = textureFile;
    return true;
}

bool CHUDRes::ReadBGStyle(TiXmlElement* element)
{
    HUDItemBG item;
    if (!RequiredInt(element, "id", item.style.id))
        return false;
    const bool dynamic = OptionalInt(element, "dynamic") != 0;
    TiXmlElement* set = element->FirstChildElement("ItemBG");
    if (!set || !ReadBGSet(set, dynamic, item.style.sets[0], item.files[0]))
        return false;
    // As with colours, set 0 fills in for missing sets. The file name is copied along with the
    // pieces, because AcquireItemBG loads a texture for each set by its own name.
    for (int index = 1; index < kHUDStyleSets; ++index) {
        if (set)
            set = set->NextSiblingElement("ItemBG");
        if (!set || !ReadBGSet(set, dynamic, item.style.sets[index], item.files[index])) {
            item.style.sets[index] = item.style.sets[0];
            item.files[index] = item.files[0];
        }
    }
    const int32_t id = item.style.id;
    // A static style goes into the table that GetBGStyle searches. A dynamic one goes into
    // m_ItemBGs, where HasItemBG, AcquireItemBG and ReleaseItemBG find it.
    if (!dynamic) {
        auto record = std::make_unique<HUDBGStyle>(item.style);
        HUDBGStyle* kept = record.get();
        m_OwnedBGs.push_back(std::move(record));
        m_BGStyles.emplace(id, kept);
        if (id == kHUDDefaultStyleId)
            m_pDefaultBG = kept;
        return true;
    }
    auto [entry, inserted] = m_ItemBGs.emplace(id, item);
    if (id == kHUDDefaultStyleId) {
        // The default can point into the map, as std::map does not move its entries when others
        // are added. If the id was already there, this item was not stored, so it gets an owned
        // copy to point at.
        if (inserted) {
            m_pDefaultBG = &entry->second.style;
        } else {
            m_OwnedBGs.push_back(std::make_unique<HUDBGStyle>(item.style));
            m_pDefaultBG = m_OwnedBGs.back().get();
        }
    }
    return true;
}

// All nine pieces must be present and readable; otherwise the state fails as a whole and the
// output is left alone.
bool CHUDRes::ReadSplitState(TiXmlElement* element, HUDStylePiece (&pieces)[9])
{
    if (!element)
        return false;
    const char* textureFile = element->Attribute("texturefile");
    if (!textureFile)
        return false;
    CHUDSystem* system = GetHUDSystem();
    HTEXTURE texture = system->LoadTexture(textureFile);
    if (!texture)
        return false;
    const HUD_SIZE size = system->GetTextureSize(texture);
    HUDStylePiece read[9];
    TiXmlElement* piece = element->FirstChildElement(kPieceNames[0]);
    for (int index = 0; index < 9; ++index) {
        // The search goes on from the previous piece, so the pieces must stand in the order of
        // kPieceNames; other elements between them are skipped. A missing piece makes the pointer
        // null, which ReadPiece refuses.
        if (index > 0 && piece)
            piece = piece->NextSiblingElement(kPieceNames[index]);
        if (!ReadPiece(piece, size.width, size.height, texture, read[index]))
            return false;
    }
    // Offsets within the frame's art; the texture coordinates stay absolute.
    const int32_t originX = read[0].x, originY = read[0].y;
    // The origin was copied beforehand because the first pass turns piece 0 itself into (0, 0).
    // With piece 0 at (100, 40), a piece at (108, 48) becomes (8, 8). The 64-bit step keeps the
    // subtraction from overflowing.
    for (HUDStylePiece& each : read) {
        each.x = int32_t(int64_t(each.x) - originX);
        each.y = int32_t(int64_t(each.y) - originY);
    }
    std::memcpy(pieces, read, sizeof(read));
    return true;
}

bool CHUDRes::ReadSplitStyle(TiXmlElement* element)
{
    auto record = std::make_unique<HUDSplitStyle>();
    if (!RequiredInt(element, "id", record->id))
        return false;
    if (!ReadSplitState(element->FirstChildElement(kHUDStyleStateNames[kStateNormal]), record->states[0]))
        return false;
    // Each state names its own texture. One that cannot be read takes all nine Normal pieces,
    // texture included.
    for (int state = 1; state < kStateCount; ++state) {
        if (!ReadSplitState(element->FirstChildElement(kHUDStyleStateNames[state]), record->states[state]))
            std::memcpy(record->states[state], record->states[0], sizeof(record->states[0]));
    }
    HUDSplitStyle* kept = record.get();
    m_OwnedSplits.push_back(std::move(record));
    m_SplitStyles.emplace(kept->id, kept);
    if (kept->id == kHUDDefaultStyleId)
        m_pDefaultSplit = kept;
    return true;
}

bool CHUDRes::ReadFontStyle(TiXmlElement* element)
{
    auto record = std::make_unique<HUDFontStyle>();
    if (!RequiredInt(element, "id", record->id))
        return false;
    const char* file = element->Attribute("file");
    if (!file)
        return false;
    CHUDSystem* system = GetHUDSystem();
    std::u16string wide;
    system->MultiByteToWide((system->GetResourceRoot() + file).c_str(), wide, 1);
    // GetFont compares paths exactly, so lower case lets two spellings of the same file share one
    // font.
    CHUDSystem::ToLower(wide);
    std::string path;
    system->WideToMultiByte(wide.c_str(), path, 0);

    int32_t size = 0;
    if (!RequiredInt(element, "size", size))
        return false;
    // Rounded to the nearest whole size: 12 at a scale of 1.25 gives floor(15.5) = 15, which
    // SnapFontSize then raises to 16.
    const double scaled = std::floor(double(system->GetUIScale()) * size + 0.5);
    // The limits are applied while the value is still a double, since converting one outside the
    // int32 range is undefined.
    const int32_t pixelSize = SnapFontSize(scaled > INT32_MAX ? INT32_MAX : scaled < INT32_MIN ? INT32_MIN : int32_t(scaled));

    // The sheet has to use this exact spelling; under another name the flag reads as 0.
    const int32_t italic = OptionalInt(element, "itialic");
    const int32_t bold = OptionalInt(element, "bold");
    const int32_t shadow = OptionalInt(element, "shadow");
    const int32_t shadowX = OptionalInt(element, "shadow_x");
    const int32_t shadowY = OptionalInt(element, "shadow_y");
    const int32_t outline = OptionalInt(element, "outline");
    const int32_t antialiase = OptionalInt(element, "antialiase");

    // The font belongs to the cache and may be shared by several styles. Shadow, outline and
    // render mode are therefore kept in the style record, where each style has its own.
    record->font = GetFont(path.c_str(), pixelSize, italic, bold, antialiase);
    if (!record->font)
        return false;
    record->shadow = shadow != 0;
    record->shadowX = shadowX;
    record->shadowY = shadowY;
    record->outline = outline != 0;
    record->renderMode = uint8_t(antialiase & 0xFF);
    HUDFontStyle* kept = record.get();
    m_OwnedFonts.push_back(std::move(record));
    m_FontStyles.emplace(kept->id, kept);
    if (kept->id == kHUDDefaultStyleId)
        m_pDefaultFont = kept;
    return true;
}

// Rounds up to the next size in the list: 11 gives 12, anything up to 10 gives 10, and anything
// above 16 gives 20. Fonts requested by styles thus come in five sizes at most, which keeps the
// cache small.
int32_t CHUDRes::SnapFontSize(int32_t size)
{
    for (int32_t snapped : {10, 12, 14, 16})
        if (snapped >= size)
            return snapped;
    return 20;
}

// The default id goes straight to the default pointer without a search, and an unknown id ends
// there too. The result is null as long as no default has been loaded, so callers have to check
// it.
template <typename Record>
static const Record* Lookup(const std::map<int32_t, Record*>& table, const Record* fallback, int32_t id)
{
    if (id == kHUDDefaultStyleId)
        return fallback;
    auto it = table.find(id);
    return it == table.end() ? fallback : it->second;
}

const HUDColorStyle* CHUDRes::GetColorStyle(int32_t id) const { return Lookup(m_ColorStyles, m_pDefaultColor, id); }
uint32_t CHUDRes::GetStyleChanges()
{
    return g_StyleChanges.load(std::memory_order_relaxed);
}

// An id read as dynamic is not in this table and gets the default here; AcquireItemBG is the way
// to its style.
const HUDBGStyle* CHUDRes::GetBGStyle(int32_t id) const { return Lookup(m_BGStyles, m_pDefaultBG, id); }
const HUDSplitStyle* CHUDRes::GetSplitStyle(int32_t id) const { return Lookup(m_SplitStyles, m_pDefaultSplit, id); }
const HUDFontStyle* CHUDRes::GetFontStyle(int32_t id) const { return Lookup(m_FontStyles, m_pDefaultFont, id); }

// The Normal colour of set 0, or all bits set when there is neither such a style nor a default.
uint32_t CHUDRes::GetColor(int32_t id) const
{
    const HUDColorStyle* style = GetColorStyle(id);
    return style ? style->colors[0][kStateNormal] : 0xFFFFFFFF;
}

int CHUDRes::HasItemBG(int32_t id) const
{
    return m_ItemBGs.count(id) ? 1 : 0;
}

// The first user loads the textures, later ones just raise the count. Each successful call needs
// one ReleaseItemBG. Null means an unknown id or a texture that failed to load, and then the count
// is unchanged.
HUDBGStyle* CHUDRes::AcquireItemBG(int32_t id)
{
    auto it = m_ItemBGs.find(id);
    if (it == m_ItemBGs.end())
        return nullptr;
    HUDItemBG& item = it->second;
    if (item.references < 1) {
        CHUDSystem* system = GetHUDSystem();
        for (int index = 0; index < kHUDStyleSets; ++index) {
            // One load per set, even where sets repeat the same file, so that it matches the one
            // release per set in ReleaseItemBG.
            HTEXTURE texture = system->LoadTexture(item.files[index].c_str());
            if (!texture) {
                // The sets loaded so far go back: nothing holds them.
                for (int loaded = 0; loaded < index; ++loaded) {
                    system->ReleaseTexture(item.style.sets[loaded].states[0].texture);
                    for (HUDStylePiece& piece : item.style.sets[loaded].states)
                        piece.texture = nullptr;
                }
                return nullptr;
            }
            const HUD_SIZE size = system->GetTextureSize(texture);
            for (HUDStylePiece& piece : item.style.sets[index].states) {
                // The coordinates depend on the texture size, which is first known here. They are
                // derived from x, y, width and height, which stay as read, so working them out
                // again after a failed attempt gives the same result.
                if (item.coordinatesPending)
                    ComputeCoordinates(piece, size);
                piece.texture = texture;
            }
        }
        // Cleared after all sets have loaded; a failure part way leaves it set, so the next
        // attempt also covers the sets not yet reached.
        item.coordinatesPending = false;
    }
    ++item.references;
    return &item.style;
}

int32_t CHUDRes::ReleaseItemBG(const HUDBGStyle* style)
{
    if (!style)
        return 0;
    // The entry is found by the id in the style, not by the pointer. A style that is not dynamic
    // has no entry unless a dynamic one shares its id.
    auto it = m_ItemBGs.find(style->id);
    if (it == m_ItemBGs.end())
        return 0;
    HUDItemBG& item = it->second;
    // A release without an acquire must not push the count below zero: the
    // next acquire would then load the textures without holding them.
    if (item.references <= 0)
        return 0;
    // The count before the decrement is compared, so the textures go when it falls from 1 to 0.
    // The style itself stays in the map with null textures, ready for the next acquire.
    if (item.references-- == 1) {
        CHUDSystem* system = GetHUDSystem();
        for (HUDBGTextureSet& set : item.style.sets) {
            system->ReleaseTexture(set.states[0].texture);
            for (HUDStylePiece& piece : set.states)
                piece.texture = nullptr;
        }
    }
    return item.references;
}

// Returns a cached font of the same path, size, italic and bold, or makes one. The render mode is
// not compared, so a request that differs just in it gets the existing font. The cache keeps
// ownership: callers must not delete the result.
CHUDFont* CHUDRes::GetFont(const char* path, int32_t pixelSize, int italic, int bold, int32_t renderMode)
{
    if (!path)
        return nullptr;
    for (const CachedFont& cached : m_Fonts) {
        if (cached.path == path && cached.font->GetSize() == pixelSize && cached.font->IsItalic() == italic &&
            cached.font->IsBold() == bold)
            return cached.font;
    }
    auto* font = new CHUDFont(path, pixelSize, italic, bold, renderMode);
    // A font that failed to load is not cached, so the next request tries the file again.
    if (!font->IsLoaded()) {
        delete font;
        return nullptr;
    }
    m_Fonts.push_back({path, font});
    return font;
}

void CHUDRes::PurgeFonts()
{
    for (CachedFont& cached : m_Fonts)
        cached.font->Purge();
}

// The variable gives the interval in minutes: 10 means a purge once more than 600000 ms have
// passed. At 0 a single elapsed millisecond is enough, and a negative value purges on each call.
void CHUDRes::PurgeFontsPeriodic()
{
    const float value = g_FontUpdateFreq.GetFloat();
    int64_t minutes = 0;
    // Infinity and NaN count as 0. The limits keep the conversion defined and the later product
    // with 60000 within 64 bits.
    if (std::isfinite(value))
        minutes = value >= 1e9f ? int64_t(1e9) : value <= -1e9f ? int64_t(-1e9) : int64_t(value);
    const uint32_t now = timeGetTime();
    // The first call starts the clock, so the time since system start is not taken for an overdue
    // purge.
    if (!m_bPurgeStarted) {
        m_bPurgeStarted = true;
        m_LastPurge = now;
    }
    // Unsigned subtraction stays right when the millisecond clock wraps: from 0xFFFFFF00 to 0x100
    // is 512. The difference fits in 32 bits, so an interval of 71583 minutes or more is not
    // reached.
    const uint32_t elapsed = now - m_LastPurge;
    if (int64_t(elapsed) > minutes * 60000) {
        PurgeFonts();
        m_LastPurge = now;
    }
}

// Writes one line per cached font: path and size run together, the style words, seven spaces and
// the page count, such as "x.ttf16Bold       3". The total follows without a line end. If the file
// cannot be opened, the report is skipped.
void CHUDRes::WriteFontReport() const
{
    FILE* file = KyvOpenFile(kFontReport, "wb");
    if (!file)
        return;
    int64_t total = 0;
    for (const CachedFont& cached : m_Fonts) {
        std::string line = cached.path + std::to_string(cached.font->GetSize());
        if (cached.font->IsBold())
            line += "Bold";
        if (cached.font->IsItalic())
            line += "Itialic";
        line += "       ";
        line += std::to_string(cached.font->GetPageCount());
        line += "\n";
        std::fwrite(line.data(), 1, line.size(), file);
        total += cached.font->GetPageCount();
    }
    const std::string sum = std::to_string(total);
    std::fwrite(sum.data(), 1, sum.size(), file);
    std::fclose(file);
}

// The first load serves the usual case without the lock. The second, under the lock, catches an
// object that another thread made while this one waited.
CHUDRes* GetHUDRes()
{
    if (CHUDRes* res = g_pRes.load())
        return res;
    std::lock_guard<std::mutex> guard(g_ResMake);
    if (CHUDRes* res = g_pRes.load())
        return res;
    auto* res = new CHUDRes;
    g_pRes.store(res);
    // The static is constructed once, so an object made again after DestroyHUDRes does not add a
    // second one.
    static const CHUDAtUnload teardown(DestroyHUDRes);
    return res;
}

void DestroyHUDRes()
{
    std::lock_guard<std::mutex> guard(g_ResMake);
    // The exchange empties the pointer before the destructor runs, and a repeated call deletes
    // null, which does nothing. The lock is held throughout, so the destructor must not reach
    // GetHUDRes: it would find null and wait for the same mutex.
    delete g_pRes.exchange(nullptr);
}
