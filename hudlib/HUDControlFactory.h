// CHUDControlFactory: the base of every control factory. A layout element
// whose tag is a class name is read into a HUD_CONTROL_DESC (the common
// attributes every control carries) before the factory of that class builds
// or fills the control; the small readers here serve every factory for its
// own elements, script events ("Events") and dynamic properties
// ("PropDynamic").
#pragma once

#include <cstdint>
#include <string>

#include "HUDGeometry.h"

class TiXmlElement;
class CHUDWindow;
class CHUDContainer;
class CHUDEventSource;
struct HUDColorStyle;
struct HUDBGStyle;
struct HUDSplitStyle;
struct HUDFontStyle;

struct HUD_CONTROL_DESC {
    TiXmlElement* element = nullptr;
    CHUDContainer* parent = nullptr;
    int32_t id = -1;
    std::string name;
    HUD_RECT rect;
    const HUDColorStyle* colorStyle = nullptr;
    const HUDBGStyle* bgStyle = nullptr;
    const HUDSplitStyle* splitStyle = nullptr;
    const HUDFontStyle* fontStyle = nullptr;
    int32_t visible = 1;
    int32_t enable = 1;
    std::u16string caption;
    int32_t align = 0;
    int32_t floating = 1;
    int32_t toLua = 1;
    int32_t throughOver = 0;
};

// One entry of an event table: {name, id}; a table ends with a null name.
struct HUDEventName {
    const char* name;
    int32_t id;
};

// The base of every drag payload.
class CHUDDragData {
public:
    explicit CHUDDragData(int32_t payloadId) : m_PayloadId(payloadId) {}
    virtual ~CHUDDragData() = default;
    int32_t GetPayloadID() const { return m_PayloadId; }

private:
    int32_t m_PayloadId;
};

class CHUDControlFactory {
public:
    CHUDControlFactory() = default;
    virtual ~CHUDControlFactory() = default;
    CHUDControlFactory(const CHUDControlFactory&) = delete;
    CHUDControlFactory& operator=(const CHUDControlFactory&) = delete;

    virtual bool Accept(TiXmlElement* element) = 0;
    virtual CHUDWindow* Create(HUD_CONTROL_DESC& desc) = 0;
    virtual int Load(HUD_CONTROL_DESC& desc, CHUDWindow* window);

    CHUDWindow* CreateControl(TiXmlElement* element, CHUDContainer* parent);
    int LoadControl(TiXmlElement* element, CHUDContainer* parent, CHUDWindow* window);

    static int ReadCommon(HUD_CONTROL_DESC& desc, TiXmlElement* element, CHUDContainer* parent);
    static int ReadPos(TiXmlElement* element, HUD_POSITION& out);
    static int ReadSize(TiXmlElement* element, HUD_SIZE& out);
    static int ReadRect(TiXmlElement* element, HUD_RECT& out);
    static int ReadStyle(TiXmlElement* element, const HUDColorStyle*& color, const HUDBGStyle*& bg,
                         const HUDSplitStyle*& split, const HUDFontStyle*& font);
    static int ReadBool(TiXmlElement* element, int32_t& out);
    static int ReadFlag(TiXmlElement* element, uint8_t& out);
    static int ReadInt(TiXmlElement* element, int32_t& out);
    static int ReadHex(TiXmlElement* element, int32_t& out);
    static const std::u16string& ReadText(TiXmlElement* element);
    static std::u16string ReadString(TiXmlElement* element);
    static int ReadEvent(CHUDWindow* window, TiXmlElement* element, CHUDEventSource* scriptContext,
                         const HUDEventName* table);
    static void ReadPropDynamic(CHUDWindow* window, TiXmlElement* element);

    // Whether the element's tag is exactly the class name.
    static bool TagIs(TiXmlElement* element, const char* className);
    // The first child element with that tag (null element: null).
    static TiXmlElement* Child(TiXmlElement* element, const char* tag);
};

// The event names the toolkit's tables know.
extern const HUDEventName kHUDDialogEvents[];
extern const HUDEventName kHUDClickEvents[];
extern const HUDEventName kHUDCheckEvents[];
extern const HUDEventName kHUDEditEvents[];
extern const HUDEventName kHUDSelectEvents[];
extern const HUDEventName kHUDTreeSelectEvents[];
extern const HUDEventName kHUDDragEvents[];
