/*
 * Builds windows and menus from XML layouts. A file is read below the HUD root, parsed or taken
 * from the kept parses, and its root element, found by tag, goes to the first factory that accepts
 * it; menus are built here without a factory. The calls that take an existing window fill it, the
 * others create one. Layouts passed as text go the same way but are parsed each time. The manager
 * is a single shared object, made on first use.
 */
#include "HUDFactoryMgr.h"

#include <cstring>
#include <string>
#include <tinyxml.h>

#include "HUDAtUnload.h"
#include "HUDControlFactories.h"
#include "HUDControlFactory.h"
#include "HUDDialog.h"
#include "HUDMenu.h"
#include "HUDMenuItem.h"
#include "HUDPanel.h"
#include "HUDStringTable.h"
#include "HUDSystem.h"
#include "XmlText.h"

namespace {

// Null before the first GetFactoryMgr and again after DestroyFactoryMgr, so a later call makes a
// new manager.
CHUDFactoryMgr* g_pFactoryMgr = nullptr;

void DestroyAtExit()
{
    DestroyFactoryMgr();
}

TiXmlElement* FirstTopLevel(TiXmlDocument& document, const char* tag)
{
    // Looks only at direct children of the document, so a matching tag nested deeper is not found.
    return document.FirstChildElement(tag);
}

bool ParseLayout(const char* text, TiXmlDocument& document)
{
    return text && ParseXmlText(document, text, TIXML_ENCODING_UTF8);
}

bool ReadLayout(const char* fileName, std::string& text)
{
    if (!fileName)
        return false;
    CHUDSystem* system = GetHUDSystem();
    // The name is appended as it is; no separator is put between the root and the file name.
    return system->ReadTextFile((system->GetHUDRoot() + fileName).c_str(), text) != 0;
}

} // namespace

CHUDFactoryMgr* GetFactoryMgr()
{
    if (!g_pFactoryMgr) {
        // The static is constructed once, even when the manager is destroyed and made again.
        static const CHUDAtUnload teardown(DestroyAtExit);
        g_pFactoryMgr = new CHUDFactoryMgr;
    }
    return g_pFactoryMgr;
}

void DestroyFactoryMgr()
{
    delete g_pFactoryMgr;
    g_pFactoryMgr = nullptr;
}

CHUDFactoryMgr::CHUDFactoryMgr()
{
    RegisterBuiltInFactories(*this);
}

CHUDFactoryMgr::~CHUDFactoryMgr() = default;

int CHUDFactoryMgr::RegisterFactory(CHUDControlFactory* factory)
{
    // The list owns the factory from here on. Null is skipped and still reported as 1.
    if (factory)
        m_Factories.emplace_back(factory);
    return 1;
}

CHUDControlFactory* CHUDFactoryMgr::FindFactory(TiXmlElement* element) const
{
    // The order of registration decides: when two factories accept the same element, the one added
    // first gets it. The constructor registers the built-in ones ahead of any added through
    // GetFactoryMgr.
    for (const auto& factory : m_Factories)
        if (factory->Accept(element))
            return factory.get();
    return nullptr;
}

CHUDWindow* CHUDFactoryMgr::CreateControl(TiXmlElement* element, CHUDContainer* parent)
{
    if (!element)
        return nullptr;
    CHUDControlFactory* factory = FindFactory(element);
    return factory ? factory->CreateControl(element, parent) : nullptr;
}

CHUDWindow* CHUDFactoryMgr::CreateFromText(const char* text, const char* rootTag, CHUDContainer* parent)
{
    // The document dies on return, so a factory must not leave pointers to its elements in the
    // window.
    TiXmlDocument document;
    if (!ParseLayout(text, document))
        return nullptr;
    TiXmlElement* root = FirstTopLevel(document, rootTag);
    if (!root)
        return nullptr;
    CHUDControlFactory* factory = FindFactory(root);
    return factory ? factory->CreateControl(root, parent) : nullptr;
}

int CHUDFactoryMgr::LoadFromText(const char* text, const char* rootTag, CHUDContainer* parent, CHUDWindow* window)
{
    TiXmlDocument document;
    if (!window || !ParseLayout(text, document))
        return 0;
    TiXmlElement* root = FirstTopLevel(document, rootTag);
    if (!root)
        return 0;
    CHUDControlFactory* factory = FindFactory(root);
    return factory ? factory->LoadControl(root, parent, window) : 0;
}

namespace {

// Parsed layouts are kept up to this much text; beyond it they go and the
// keeping starts again.
constexpr size_t kMaxCachedLayoutText = 16 << 20;

} // namespace

std::shared_ptr<TiXmlDocument> CHUDFactoryMgr::ParsedLayout(const char* fileName, const std::string& text)
{
    // TinyXML's whitespace setting is global and changes what a parse yields, so a document parsed
    // under the other setting does not count as a match.
    const bool condensed = TiXmlBase::IsWhiteSpaceCondensed();
    auto found = m_Layouts.find(std::string_view(fileName));
    // The whole text is compared, so an edited file is parsed again. The file is still read on
    // each load; only the parse is saved.
    if (found != m_Layouts.end() && found->second.condensed == condensed && found->second.text == text)
        return found->second.document;
    auto document = std::make_shared<TiXmlDocument>();
    // A failed parse returns before the cache is touched, so the earlier entry and the byte count
    // stay as they were.
    if (!ParseLayout(text.c_str(), *document))
        return nullptr;
    if (found == m_Layouts.end()) {
        // The limit is 16777216 bytes. With 16000000 held, a new text of 1000000 would pass it, so
        // all entries go and the count restarts at 1000000. A single text above the limit is still
        // kept. Clearing leaves the iterator pointing nowhere, but the emplace below sets it
        // afresh.
        if (m_LayoutBytes + text.size() > kMaxCachedLayoutText) {
            m_Layouts.clear();
            m_LayoutBytes = 0;
        }
        found = m_Layouts.emplace(fileName, CachedLayout()).first;
    } else {
        // The old text leaves the total before the new one is added: with 100 bytes held,
        // replacing 30 by 50 gives 70, then 120.
        m_LayoutBytes -= found->second.text.size();
    }
    CachedLayout& entry = found->second;
    entry.text = text;
    entry.condensed = condensed;
    entry.document = std::move(document);
    m_LayoutBytes += text.size();
    return entry.document;
}

CHUDDialog* CHUDFactoryMgr::LoadDialog(const char* fileName, CHUDContainer* parent)
{
    if (!ReadLayout(fileName, m_LayoutText))
        return nullptr;
    // The shared pointer keeps the document alive while the factory works on it, even if a nested
    // load clears the cache. The member text buffer is no longer needed by then, so such a load
    // may overwrite it.
    const std::shared_ptr<TiXmlDocument> document = ParsedLayout(fileName, m_LayoutText);
    TiXmlElement* root = document ? FirstTopLevel(*document, "HUDDialog") : nullptr;
    CHUDControlFactory* factory = root ? FindFactory(root) : nullptr;
    // The "HUDDialog" root may still be claimed by a factory of another
    // class; only a dialog is a dialog.
    CHUDWindow* window = factory ? factory->CreateControl(root, parent) : nullptr;
    CHUDDialog* dialog = dynamic_cast<CHUDDialog*>(window);
    if (window && !dialog) {
        // A window made under a parent is deleted through that parent, one without a parent
        // directly; the caller gets null in both cases.
        if (parent)
            parent->DeleteChild(window);
        else
            delete window;
    }
    return dialog;
}

CHUDPanel* CHUDFactoryMgr::LoadPanel(const char* fileName, CHUDContainer* parent)
{
    if (!ReadLayout(fileName, m_LayoutText))
        return nullptr;
    const std::shared_ptr<TiXmlDocument> document = ParsedLayout(fileName, m_LayoutText);
    TiXmlElement* root = document ? FirstTopLevel(*document, "HUDPanel") : nullptr;
    CHUDControlFactory* factory = root ? FindFactory(root) : nullptr;
    CHUDWindow* window = factory ? factory->CreateControl(root, parent) : nullptr;
    // A factory of another class may have claimed this root too, so the same check and disposal as
    // in LoadDialog follow.
    CHUDPanel* panel = dynamic_cast<CHUDPanel*>(window);
    if (window && !panel) {
        if (parent)
            parent->DeleteChild(window);
        else
            delete window;
    }
    return panel;
}

int CHUDFactoryMgr::LoadDialogLayout(CHUDDialog* dialog, const char* fileName)
{
    if (!dialog || !ReadLayout(fileName, m_LayoutText))
        return 0;
    const std::shared_ptr<TiXmlDocument> document = ParsedLayout(fileName, m_LayoutText);
    TiXmlElement* root = document ? FirstTopLevel(*document, "HUDDialog") : nullptr;
    CHUDControlFactory* factory = root ? FindFactory(root) : nullptr;
    // The dialog's present parent is passed along, and the factory's result becomes the return
    // value.
    return factory ? factory->LoadControl(root, dialog->GetParent(), dialog) : 0;
}

int CHUDFactoryMgr::LoadPanelLayout(CHUDPanel* panel, const char* fileName)
{
    if (!panel || !ReadLayout(fileName, m_LayoutText))
        return 0;
    const std::shared_ptr<TiXmlDocument> document = ParsedLayout(fileName, m_LayoutText);
    TiXmlElement* root = document ? FirstTopLevel(*document, "HUDPanel") : nullptr;
    CHUDControlFactory* factory = root ? FindFactory(root) : nullptr;
    return factory ? factory->LoadControl(root, panel->GetParent(), panel) : 0;
}

CHUDMenu* CHUDFactoryMgr::LoadMenu(const char* fileName)
{
    if (!ReadLayout(fileName, m_LayoutText))
        return nullptr;
    const std::shared_ptr<TiXmlDocument> document = ParsedLayout(fileName, m_LayoutText);
    TiXmlElement* element = document ? FirstTopLevel(*document, "ChildMenu") : nullptr;
    // The menu comes back without a parent, and the caller receives the only pointer to it.
    return element ? CreateMenu(element) : nullptr;
}

CHUDMenu* CHUDFactoryMgr::CreateMenu(TiXmlElement* element)
{
    if (!element)
        return nullptr;
    int id = 0;
    const char* name = element->Attribute("name");
    // The test is on the returned attribute text, not on the number, so an id of 0 is accepted
    // while a missing one is not.
    if (!element->Attribute("id", &id) || !name)
        return nullptr;
    auto* menu = new CHUDMenu(nullptr, id, HUD_RECT());
    menu->SetWindowName(name);
    // CreateMenu and AddMenuItem call each other for submenus, one level per nested ChildMenu. A
    // failing item deletes its menu and returns null, which fails the item above it, so one bad
    // entry at any depth discards the whole tree.
    for (TiXmlElement* item = element->FirstChildElement("MenuItem"); item;
         item = item->NextSiblingElement("MenuItem"))
        if (!AddMenuItem(item, menu)) {
            delete menu;
            return nullptr;
        }
    return menu;
}

int CHUDFactoryMgr::AddMenuItem(TiXmlElement* element, CHUDMenu* menu)
{
    if (!element || !menu)
        return 0;
    int id = 0;
    const char* caption = element->Attribute("caption");
    if (!element->Attribute("id", &id) || !caption)
        return 0;
    // The count before the insertion is the new item's index: with three items present it is 3. It
    // is kept because the submenu is attached by index at the end.
    const int32_t index = menu->GetItemCount();
    CHUDMenuItem* item = menu->InsertItem(GetHUDString(caption), id, index);
    if (!item)
        return 0;
    if (const char* tips = element->Attribute("tips")) {
        const std::u16string& text = GetHUDString(tips);
        // An empty tip text is not set on the item.
        if (!text.empty())
            menu->SetItemTips(item, text);
    }
    int interval = 0;
    // Optional: without the attribute the item keeps the extra height it was made with.
    if (element->Attribute("interval", &interval))
        item->SetExtraHeight(interval);
    // Only the first ChildMenu of an item is used; an item without one is complete here.
    TiXmlElement* child = element->FirstChildElement("ChildMenu");
    if (!child)
        return 1;
    CHUDMenu* submenu = CreateMenu(child);
    if (!submenu)
        return 0;
    return menu->SetItemSubmenu(index, submenu);
}
