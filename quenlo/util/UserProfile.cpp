/*
 * Keeps a small XML document in memory and reads or changes its entries by name, each kind in a
 * section of its own under one root element. The section pointers lead into the document that
 * m_pDoc owns, so replacing the document means finding them all again through CreateSections.
 * Getters and setters return 0 until Load or Create has succeeded once. Setters change memory
 * only; the file changes when Save or Create writes the whole document.
 */
#include "UserProfile.h"

#include "KyvSystem.h"
#include "kyvwin.h"
#include "XmlText.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <tinyxml.h>

namespace {

// InsertEndChild stores a copy of the temporary element and returns that copy, so the result
// belongs to the document and lives as long as it does.
TiXmlElement* FindOrAppend(TiXmlNode* parent, const char* tag)
{
    TiXmlElement* e = parent->FirstChildElement(tag);
    if (!e)
        e = parent->InsertEndChild(TiXmlElement(tag))->ToElement();
    return e;
}

} // namespace

UserProfile::UserProfile() : m_pDoc(new TiXmlDocument) {}

UserProfile::~UserProfile() = default;

int UserProfile::Load(const char* path)
{
    if (!path)
        return 0;
    FILE* file = KyvOpenFile(path, "rb");
    if (!file)
        return 0;
    // Parsed into a document of its own: a failed load leaves the loaded
    // profile and its sections intact.
    std::string text;
    char block[4096];
    for (size_t got; (got = std::fread(block, 1, sizeof(block), file)) > 0;)
        text.append(block, got);
    std::fclose(file);
    // Line ends as a file load reads them: CR LF and a lone CR become LF.
    std::string lines;
    lines.reserve(text.size());
    // A CR before an LF is dropped and the LF is copied on the next turn; any other CR, including
    // one that ends the text, turns into an LF. So CR CR LF gives two line ends: the first CR is
    // alone, the second belongs to the LF.
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r')
            lines += text[i];
        else if (i + 1 >= text.size() || text[i + 1] != '\n')
            lines += '\n';
    }
    auto doc = std::make_unique<TiXmlDocument>();
    // The outcome is read from the document's error state below. Text nested beyond the depth
    // limit and an empty file both end there as errors, so Load returns 0 for them too.
    ParseXmlText(*doc, lines);
    if (doc->Error())
        return 0;
    // This frees the previous document, and the section pointers into it are invalid until
    // CreateSections has run.
    m_pDoc = std::move(doc);
    m_bLoaded = true;
    m_strPath = path;
    CreateSections();
    return 1;
}

int UserProfile::Create(const char* path)
{
    if (!path)
        return 0;
    m_pDoc = std::make_unique<TiXmlDocument>();
    // The line above freed the elements these pointed to. CreateSections sets every one of them
    // again.
    m_pProfile = m_pPositions = m_pSizes = m_pSettings = m_pStrSettings = m_pStringLists = m_pUIStates = nullptr;
    CreateSections();
    if (!WriteDocument(path))
        return 0;
    // Set only once the file is written: on an object that was never loaded, a failed write leaves
    // Ready() false, and the getters and setters keep returning 0.
    m_bLoaded = true;
    m_strPath = path;
    return 1;
}

bool UserProfile::Save()
{
    if (!Ready())
        return false;
    return WriteDocument(m_strPath.c_str());
}

// The file is written beside the profile and put in its place in one step:
// a reader (another client on the machine) or a crash never finds it cut.
bool UserProfile::WriteDocument(const char* path) const
{
    // Needs a document: Save checks that through Ready(), and Create has just made one. The result
    // of SaveFile goes back to WriteFileOver, which is how a failed write is reported.
    return WriteFileOver(path, [this](FILE* file) { return m_pDoc->SaveFile(file); });
}

// The root has to come first, as the other six are looked up beneath it. Running this again finds
// the existing elements and adds nothing. A file with a different root element keeps it and gets
// "Profile" appended beside it.
void UserProfile::CreateSections()
{
    m_pProfile = FindOrAppend(m_pDoc.get(), "Profile");
    m_pPositions = FindOrAppend(m_pProfile, "Positions");
    m_pSizes = FindOrAppend(m_pProfile, "Sizes");
    m_pSettings = FindOrAppend(m_pProfile, "Settings");
    m_pStrSettings = FindOrAppend(m_pProfile, "StrSettings");
    m_pStringLists = FindOrAppend(m_pProfile, "StringLists");
    m_pUIStates = FindOrAppend(m_pProfile, "UIStates");
}

// Names are compared exactly, case included. Entries without a name are passed over, and of
// several with the same name the first one wins.
TiXmlElement* UserProfile::FindNamed(TiXmlElement* section, const char* tag, const char* name)
{
    if (!section || !name)
        return nullptr;
    for (TiXmlElement* e = section->FirstChildElement(tag); e; e = e->NextSiblingElement(tag)) {
        const char* n = e->Attribute("name");
        if (n && std::strcmp(n, name) == 0)
            return e;
    }
    return nullptr;
}

TiXmlElement* UserProfile::FindOrAddNamed(TiXmlElement* section, const char* tag, const char* name)
{
    if (!section || !name)
        return nullptr;
    TiXmlElement* e = FindNamed(section, tag, name);
    if (!e) {
        TiXmlElement fresh(tag);
        fresh.SetAttribute("name", name);
        // The section stores a copy of 'fresh', so the pointer returned is to that copy and not to
        // the local.
        e = section->InsertEndChild(fresh)->ToElement();
    }
    return e;
}

int UserProfile::GetPair(TiXmlElement* section, const char* tag, const char* name, const char* a, const char* b,
                         int& va, int& vb)
{
    if (!Ready())
        return 0;
    TiXmlElement* e = FindNamed(section, tag, name);
    if (!e)
        return 0;
    // Both numbers are read into locals first, so the caller's values change together or not at
    // all: an entry with pos_X="10" but no pos_Y returns 0 and leaves defaults in 'va' and 'vb'
    // untouched.
    int x = 0, y = 0;
    if (e->QueryIntAttribute(a, &x) != TIXML_SUCCESS || e->QueryIntAttribute(b, &y) != TIXML_SUCCESS)
        return 0;
    va = x;
    vb = y;
    return 1;
}

int UserProfile::SetPair(TiXmlElement* section, const char* tag, const char* name, const char* a, const char* b,
                         int va, int vb)
{
    if (!Ready())
        return 0;
    TiXmlElement* e = FindOrAddNamed(section, tag, name);
    if (!e)
        return 0;
    e->SetAttribute(a, va);
    e->SetAttribute(b, vb);
    return 1;
}

int UserProfile::GetPosition(const char* name, int& x, int& y)
{
    return GetPair(m_pPositions, "Position", name, "pos_X", "pos_Y", x, y);
}

int UserProfile::SetPosition(const char* name, int x, int y)
{
    return SetPair(m_pPositions, "Position", name, "pos_X", "pos_Y", x, y);
}

int UserProfile::GetSize(const char* name, int& width, int& height)
{
    return GetPair(m_pSizes, "Size", name, "nWidth", "nHeight", width, height);
}

int UserProfile::SetSize(const char* name, int width, int height)
{
    return SetPair(m_pSizes, "Size", name, "nWidth", "nHeight", width, height);
}

int UserProfile::GetSetting(const char* name, int& value)
{
    if (!Ready())
        return 0;
    TiXmlElement* e = FindNamed(m_pSettings, "Setting", name);
    int v = 0;
    if (!e || e->QueryIntAttribute("value", &v) != TIXML_SUCCESS)
        return 0;
    value = v;
    return 1;
}

int UserProfile::SetSetting(const char* name, int value)
{
    if (!Ready())
        return 0;
    TiXmlElement* e = FindOrAddNamed(m_pSettings, "Setting", name);
    if (!e)
        return 0;
    e->SetAttribute("value", value);
    return 1;
}

int UserProfile::GetStrSetting(const char* name, std::string& value)
{
    if (!Ready())
        return 0;
    TiXmlElement* e = FindNamed(m_pStrSettings, "StrSetting", name);
    if (!e)
        return 0;
    // Unlike an integer setting, an entry without a "value" still counts as found and gives an
    // empty text. Only a missing entry returns 0 and leaves 'value' as it was.
    const char* v = e->Attribute("value");
    value = v ? v : "";
    return 1;
}

int UserProfile::SetStrSetting(const char* name, const std::string& value)
{
    if (!Ready())
        return 0;
    TiXmlElement* e = FindOrAddNamed(m_pStrSettings, "StrSetting", name);
    if (!e)
        return 0;
    // Passed as a C string, so the stored text ends at the first zero byte.
    e->SetAttribute("value", value.c_str());
    return 1;
}

int UserProfile::SetStringList(const char* name, const std::vector<std::string>& items)
{
    if (!Ready())
        return 0;
    TiXmlElement* list = FindOrAddNamed(m_pStringLists, "StringList", name);
    if (!list)
        return 0;
    // Removes the child items but not the attributes, so the list keeps its name. With no items
    // the entry stays, and GetStringList then returns 1 without adding anything.
    list->Clear();
    for (const std::string& item : items) {
        TiXmlElement e("ListItem");
        e.SetAttribute("value", item.c_str());
        list->InsertEndChild(e);
    }
    return 1;
}

int UserProfile::GetStringList(const char* name, std::vector<std::string>& items)
{
    if (!Ready())
        return 0;
    TiXmlElement* list = FindNamed(m_pStringLists, "StringList", name);
    if (!list)
        return 0;
    for (TiXmlElement* e = list->FirstChildElement("ListItem"); e; e = e->NextSiblingElement("ListItem")) {
        // Items without a "value" are skipped; the others keep their document order.
        if (const char* v = e->Attribute("value"))
            items.emplace_back(v);
    }
    return 1;
}

int UserProfile::SetUIState(int windowId, const char* name, const std::string& value)
{
    if (!Ready() || !m_pUIStates || !name)
        return 0;
    // The key is the pair of window id and name, so FindNamed can't serve here: it would stop at
    // the first matching name, whichever window that belongs to. "a" for window 1 and "a" for
    // window 2 are two entries.
    for (TiXmlElement* e = m_pUIStates->FirstChildElement("UIState"); e; e = e->NextSiblingElement("UIState")) {
        int ppi = 0;
        const char* n = e->Attribute("name");
        // The success check matters for window id 0: without it, an entry lacking "PPI" would
        // leave ppi at 0 and match.
        if (e->QueryIntAttribute("PPI", &ppi) == TIXML_SUCCESS && ppi == windowId && n && std::strcmp(n, name) == 0) {
            e->SetAttribute("value", value.c_str());
            return 1;
        }
    }
    TiXmlElement e("UIState");
    e.SetAttribute("PPI", windowId);
    e.SetAttribute("name", name);
    e.SetAttribute("value", value.c_str());
    m_pUIStates->InsertEndChild(e);
    return 1;
}

// Matches entries by the same pair as SetUIState, so the two conditions must stay alike. When
// nothing matches, 'value' is left alone.
int UserProfile::GetUIState(int windowId, const char* name, std::string& value)
{
    if (!Ready() || !m_pUIStates || !name)
        return 0;
    for (TiXmlElement* e = m_pUIStates->FirstChildElement("UIState"); e; e = e->NextSiblingElement("UIState")) {
        int ppi = 0;
        const char* n = e->Attribute("name");
        if (e->QueryIntAttribute("PPI", &ppi) == TIXML_SUCCESS && ppi == windowId && n && std::strcmp(n, name) == 0) {
            const char* text = e->Attribute("value");
            value = text ? text : "";
            return 1;
        }
    }
    return 0;
}
