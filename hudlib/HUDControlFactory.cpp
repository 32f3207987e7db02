/*
 * Turns a layout element into a HUD_CONTROL_DESC and passes it to the virtual Create or Load of
 * the concrete factory. CreateControl and LoadControl both go through ReadCommon, so an element
 * that lacks a required part never reaches the factory. The small readers answer 1 when they read
 * a value and 0 when there is none, and the scalar ones then leave the output alone, which is how
 * the descriptor's defaults survive. ReadEvent ties an element's tag to an id through the event
 * tables defined here.
 */
#include "HUDControlFactory.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <tinyxml.h>

#include "HUDContainer.h"
#include "HUDRes.h"
#include "HUDStringTable.h"
#include "HUDSystem.h"
#include "HUDWindow.h"

// ReadEvent walks a table until the null name, so each table must end with that entry. The ids 102
// to 104 are the ones CHUDDialog raises from OnInitEvent, OnShow and OnHide.
const HUDEventName kHUDDialogEvents[] = {{"OnLoad", 102}, {"OnShow", 103}, {"OnHide", 104}, {nullptr, 0}};
const HUDEventName kHUDClickEvents[] = {{"OnClick", 107}, {nullptr, 0}};
const HUDEventName kHUDCheckEvents[] = {{"OnChecked", 109}, {nullptr, 0}};
const HUDEventName kHUDEditEvents[] = {{"OnTextChanged", 115}, {"OnFocusIn", 112}, {"OnFocusOut", 113}, {nullptr, 0}};
const HUDEventName kHUDSelectEvents[] = {{"OnSelectedItem", 117}, {nullptr, 0}};
// Shares id 117 with kHUDSelectEvents under another tag. Tags are compared letter for letter, so a
// layout has to use exactly this spelling.
const HUDEventName kHUDTreeSelectEvents[] = {{"OnSelecteItem", 117}, {nullptr, 0}};
const HUDEventName kHUDDragEvents[] = {{"OnDragCursor", 122}, {nullptr, 0}};

namespace {

// ReadText returns a reference, so its empty answer needs an object that outlives the call.
const std::u16string kEmptyText;

// The text of the element's first child node when that is a text node.
const char* TextOf(TiXmlElement* element)
{
    return element ? element->GetText() : nullptr;
}

} // namespace

bool CHUDControlFactory::TagIs(TiXmlElement* element, const char* className)
{
    return element && std::strcmp(element->Value(), className) == 0;
}

TiXmlElement* CHUDControlFactory::Child(TiXmlElement* element, const char* tag)
{
    return element ? element->FirstChildElement(tag) : nullptr;
}

// A factory that does not override this cannot fill an existing window, and LoadControl then
// answers 0.
int CHUDControlFactory::Load(HUD_CONTROL_DESC&, CHUDWindow*)
{
    return 0;
}

CHUDWindow* CHUDControlFactory::CreateControl(TiXmlElement* element, CHUDContainer* parent)
{
    // The descriptor lives on this stack frame, so Create must copy whatever the control keeps
    // from it.
    HUD_CONTROL_DESC desc;
    if (!ReadCommon(desc, element, parent))
        return nullptr;
    return Create(desc);
}

// Has the same required parts as CreateControl, but fills a window that already exists. A 0 can
// mean an unreadable element or a Load that answered 0.
int CHUDControlFactory::LoadControl(TiXmlElement* element, CHUDContainer* parent, CHUDWindow* window)
{
    HUD_CONTROL_DESC desc;
    if (!ReadCommon(desc, element, parent))
        return 0;
    return Load(desc, window);
}

// Requires id, name, Rect and Style, in that order, and stops at the first one missing. The
// descriptor is then only partly filled, so callers must drop it on 0.
int CHUDControlFactory::ReadCommon(HUD_CONTROL_DESC& desc, TiXmlElement* element, CHUDContainer* parent)
{
    desc.element = element;
    desc.parent = parent;
    if (!element)
        return 0;
    const char* id = element->Attribute("id");
    if (!id)
        return 0;
    // An id that is not a number becomes 0 and is not rejected; only a missing attribute is.
    desc.id = std::atoi(id);
    const char* name = element->Attribute("name");
    if (!name)
        return 0;
    desc.name = name;
    if (!ReadRect(Child(element, "Rect"), desc.rect))
        return 0;
    // Scaling happens once here, so a factory must not scale desc.rect again.
    GetHUDSystem()->ScaleRect(desc.rect);
    if (!ReadStyle(Child(element, "Style"), desc.colorStyle, desc.bgStyle, desc.splitStyle, desc.fontStyle))
        return 0;
    // From here on everything is optional and the answers are ignored. Without a "Visible" child,
    // for example, visible stays 1, while throughOver stays 0.
    ReadBool(Child(element, "Visible"), desc.visible);
    ReadBool(Child(element, "Enable"), desc.enable);
    desc.caption = ReadText(Child(element, "Caption"));
    ReadInt(Child(element, "Align"), desc.align);
    ReadBool(Child(element, "Floating"), desc.floating);
    ReadBool(Child(element, "ToLua"), desc.toLua);
    ReadBool(Child(element, "ThroughOver"), desc.throughOver);
    return 1;
}

int CHUDControlFactory::ReadPos(TiXmlElement* element, HUD_POSITION& out)
{
    const char* x = element ? element->Attribute("x") : nullptr;
    if (!x)
        return 0;
    out.x = std::atoi(x);
    const char* y = element->Attribute("y");
    if (!y)
        return 0;
    out.y = std::atoi(y);
    return 1;
}

int CHUDControlFactory::ReadSize(TiXmlElement* element, HUD_SIZE& out)
{
    const char* width = element ? element->Attribute("width") : nullptr;
    if (!width)
        return 0;
    out.width = std::atoi(width);
    const char* height = element->Attribute("height");
    if (!height)
        return 0;
    out.height = std::atoi(height);
    return 1;
}

// The position is stored before the size is read, so a rect with x and y but no height answers 0
// with out's position already changed.
int CHUDControlFactory::ReadRect(TiXmlElement* element, HUD_RECT& out)
{
    HUD_POSITION position;
    HUD_SIZE size;
    if (!ReadPos(element, position))
        return 0;
    out.x = position.x;
    out.y = position.y;
    if (!ReadSize(element, size))
        return 0;
    out.width = size.width;
    out.height = size.height;
    return 1;
}

// Each attribute is a numeric id looked up in the resources, and an id that finds nothing fails
// just like a missing attribute. Styles found before the failure stay assigned, and the failed
// lookup leaves null in its own pointer.
int CHUDControlFactory::ReadStyle(TiXmlElement* element, const HUDColorStyle*& color, const HUDBGStyle*& bg,
                                  const HUDSplitStyle*& split, const HUDFontStyle*& font)
{
    if (!element)
        return 0;
    CHUDRes* res = GetHUDRes();
    const char* text = element->Attribute("color");
    if (!text || !(color = res->GetColorStyle(std::atoi(text))))
        return 0;
    text = element->Attribute("background");
    if (!text || !(bg = res->GetBGStyle(std::atoi(text))))
        return 0;
    text = element->Attribute("split");
    if (!text || !(split = res->GetSplitStyle(std::atoi(text))))
        return 0;
    text = element->Attribute("font");
    if (!text || !(font = res->GetFontStyle(std::atoi(text))))
        return 0;
    return 1;
}

int CHUDControlFactory::ReadBool(TiXmlElement* element, int32_t& out)
{
    const char* text = TextOf(element);
    if (!text)
        return 0;
    // Only the first character counts: "0" gives 0, while "1", "true" and also "false" give 1.
    out = text[0] != '0' ? 1 : 0;
    return 1;
}

// The same rule as ReadBool, for fields that are one byte wide.
int CHUDControlFactory::ReadFlag(TiXmlElement* element, uint8_t& out)
{
    const char* text = TextOf(element);
    if (!text)
        return 0;
    out = text[0] != '0' ? 1 : 0;
    return 1;
}

int CHUDControlFactory::ReadInt(TiXmlElement* element, int32_t& out)
{
    const char* text = TextOf(element);
    if (!text)
        return 0;
    out = std::atoi(text);
    return 1;
}

int CHUDControlFactory::ReadHex(TiXmlElement* element, int32_t& out)
{
    const char* text = TextOf(element);
    if (!text)
        return 0;
    // The decimal reading is the fallback. "31" gives 31 here and does not match the pattern
    // below; "0x1F" gives 0 here and is then replaced by 31. The prefix needs a lower-case x.
    out = std::atoi(text);
    unsigned int hex = 0;
    if (std::sscanf(text, "0x%x", &hex) == 1)
        out = int32_t(hex);
    return 1;
}

// The element's text is a key for the string table, not the text to show; ReadString is the one
// that converts the text itself.
const std::u16string& CHUDControlFactory::ReadText(TiXmlElement* element)
{
    const char* text = TextOf(element);
    if (!text)
        return kEmptyText;
    return GetHUDString(text);
}

std::u16string CHUDControlFactory::ReadString(TiXmlElement* element)
{
    std::u16string wide;
    if (const char* text = TextOf(element))
        GetHUDSystem()->Utf8ToWide(text, wide);
    return wide;
}

// The element's tag selects the event and its text goes to AddScriptHandler as the handler. A null
// table, as in a row that binds no events, answers 0, as does a tag the table lacks.
int CHUDControlFactory::ReadEvent(CHUDWindow* window, TiXmlElement* element, CHUDEventSource* scriptContext,
                                  const HUDEventName* table)
{
    const char* text = TextOf(element);
    if (!window || !text || !table)
        return 0;
    for (; table->name; ++table)
        if (std::strcmp(element->Value(), table->name) == 0) {
            window->AddScriptHandler(scriptContext, table->id, text);
            return 1;
        }
    return 0;
}

// Entries without a name or datatype are skipped, and so are unknown datatypes. A missing
// datavalue stores false, 0 or 0.0 for types 1 to 3.
void CHUDControlFactory::ReadPropDynamic(CHUDWindow* window, TiXmlElement* element)
{
    if (!window || !element)
        return;
    CHUDPropertyMap& properties = window->GetProperties();
    for (TiXmlElement* entry = element->FirstChildElement("PropDynamic"); entry;
         entry = entry->NextSiblingElement("PropDynamic")) {
        const char* name = entry->Attribute("name");
        const char* type = entry->Attribute("datatype");
        if (!name || !type)
            continue;
        const char* value = entry->Attribute("datavalue");
        switch (std::atoi(type)) {
        case 1:
            // Numeric, unlike ReadBool: "true" reads as 0 here and stores false.
            properties.SetBool(name, (value ? std::atoi(value) : 0) != 0);
            break;
        case 2:
            properties.SetInt(name, value ? std::atoi(value) : 0);
            break;
        case 3:
            properties.SetFloat(name, float(value ? std::atof(value) : 0.0));
            break;
        case 4:
            // With no value nothing is stored, so a string set earlier under this name stays.
            if (value)
                properties.SetString(name, std::string(value));
            break;
        default:
            break;
        }
    }
}
