// The one control factory table: a row per layout class (tag, the class it
// builds, its caption rule, its own elements in order, its event table, and
// whether it is exported to scripts), and the factory that runs a row
// through the common creation sequence. The registry registers the built-in
// classes in their fixed order; each control class adds its row here.
#pragma once

#include <string>

#include "HUDControlFactory.h"

class CHUDFactoryMgr;

enum class EHUDCaptionRule {
    kNever,    // the class takes no caption
    kWhenSet,  // only a caption that is not empty
    kAlways,   // also an empty one
};

struct HUDFactoryRow {
    const char* tag;
    // Constructs the control with (parent, id, rect); it attaches itself.
    CHUDWindow* (*construct)(const HUD_CONTROL_DESC& desc);
    EHUDCaptionRule captionRule;
    void (*setCaption)(CHUDWindow* window, const std::u16string& caption);
    // The class's own elements, in order; "PropDynamic" among them when the
    // row says so.
    void (*readClassElements)(CHUDWindow* window, const HUD_CONTROL_DESC& desc);
    bool readsPropDynamicItself;
    const HUDEventName* events; // null: the class binds no events
    bool exportToScript;
};

// The rows, in registration order; ends with a null tag.
extern const HUDFactoryRow kHUDFactoryRows[];

// The classes of the built-in registration order, "HUDDialog" first.
extern const char* const kHUDBuiltInFactoryOrder[];
extern const size_t kHUDBuiltInFactoryCount;

class CHUDTableFactory : public CHUDControlFactory {
public:
    explicit CHUDTableFactory(const HUDFactoryRow& row) : m_Row(row) {}
    bool Accept(TiXmlElement* element) override;
    CHUDWindow* Create(HUD_CONTROL_DESC& desc) override;
    const HUDFactoryRow& GetRow() const { return m_Row; }

private:
    const HUDFactoryRow& m_Row;
};

// "HUDTabPages": no control of its own. Each "SubString" of its "Pages" is
// a panel layout loaded under the parent and moved to the element's rect;
// the last page is the result. A missing "Pages", an empty one, a page
// without a name, a name that is absolute or climbs out of the HUD root, or
// a page that does not load gives null, and the pages loaded before stay
// with the parent.
class CHUDTabPagesFactory : public CHUDControlFactory {
public:
    bool Accept(TiXmlElement* element) override;
    CHUDWindow* Create(HUD_CONTROL_DESC& desc) override;
};

// Alignment rule of "TextAlign": bits 0x1F80 of the format cleared, then
// the value's low six bits mapped to 0x80 ... 0x1000.
uint32_t ApplyTextAlign(uint32_t format, int32_t align);

// The dialog and panel factories and every row whose class exists, in the
// built-in order.
void RegisterBuiltInFactories(CHUDFactoryMgr& registry);
