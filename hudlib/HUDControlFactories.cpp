/*
 * Builds HUD controls from the elements of a layout. Each plain control tag has a row in a table
 * that names its construct function, caption setter, element reader and accepted events, and one
 * generic factory runs those pieces in a fixed order: construct, styles, caption, state, class
 * elements, events, dynamic properties, script export. Values the layout leaves out mostly stay as
 * the constructor set them, because the readers call a setter only after a successful read. Tab
 * pages are the exception that builds no control of its own but loads a panel per page.
 * Registration walks a separate order list and creates one factory for each tag it can match.
 */
#include "HUDControlFactories.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
#include <tinyxml.h>

#include "HUDBlank.h"
#include "HUDBrowser.h"
#include "HUDButton.h"
#include "HUDCheckBox.h"
#include "HUDCircularBar.h"
#include "HUDComboBox.h"
#include "HUDContainer.h"
#include "HUDDialogFactory.h"
#include "HUDEditBox.h"
#include "HUDFrame.h"
#include "HUDFactoryMgr.h"
#include "HUDImage.h"
#include "HUDLabel.h"
#include "HUDMultilineEditBox.h"
#include "HUDList.h"
#include "HUDListView.h"
#include "HUDNumberEditBox.h"
#include "HUDPageNavigator.h"
#include "HUDPanel.h"
#include "HUDPanelFactory.h"
#include "HUDPasswordEditBox.h"
#include "HUDPicture.h"
#include "HUDProgressBar.h"
#include "HUDRadioButton.h"
#include "HUDRes.h"
#include "HUDRoller.h"
#include "HUDResizeButton.h"
#include "HUDStringTable.h"
#include "HUDSystem.h"
#include "HUDTicker.h"
#include "HUDTimerLabel.h"
#include "HUDTree.h"
#include "HUDTreeView.h"

namespace {

// --- HUDLabel ------------------------------------------------------------------
CHUDWindow* ConstructLabel(const HUD_CONTROL_DESC& desc)
{
    return new CHUDLabel(desc.parent, desc.id, desc.rect);
}

// Setters and readers get a plain CHUDWindow and cast it down unchecked. That holds only while
// each table row pairs them with the construct function of the same control; a mixed row would be
// undefined behaviour, with no error when compiling.
void SetLabelCaption(CHUDWindow* window, const std::u16string& caption)
{
    static_cast<CHUDLabel*>(window)->SetCaption(caption);
}

// Shared by most readers. A missing or empty "Tips" element leaves the window's tip as it was
// instead of clearing it.
void ReadTipsElement(CHUDWindow* window, TiXmlElement* element)
{
    const std::u16string& tips = CHUDControlFactory::ReadText(CHUDControlFactory::Child(element, "Tips"));
    if (!tips.empty())
        window->SetTipsText(tips, true);
}

// The label's elements; the timer label reads its "Time" right after "Format".
void ReadLabelElementsOf(CHUDWindow* window, const HUD_CONTROL_DESC& desc, CHUDTimerLabel* timer)
{
    // The timer label comes through here too, so this cast relies on the timer label being a
    // CHUDLabel.
    auto* label = static_cast<CHUDLabel*>(window);
    TiXmlElement* element = desc.element;
    int32_t value = 0;
    // "TextAlign" has to come before "Format": it clears the whole alignment range 0x1F80 and sets
    // its own bits, while "Format" only adds bits. From 0x80, a TextAlign of 2 gives 0x100 and a
    // Format of 0x10 then gives 0x110. In the other order, Format bits within 0x1F80 would be
    // wiped.
    if (CHUDControlFactory::ReadInt(CHUDControlFactory::Child(element, "TextAlign"), value))
        label->SetTextAlign(ApplyTextAlign(label->GetTextAlign(), value));
    ReadTipsElement(window, element);
    // Merged with OR, so this element can switch format bits on but cannot switch one off.
    if (CHUDControlFactory::ReadInt(CHUDControlFactory::Child(element, "Format"), value))
        label->SetTextAlign(label->GetTextAlign() | uint32_t(value));
    // The plain label passes a null timer, so a "Time" element in its layout is ignored.
    if (timer && CHUDControlFactory::ReadInt(CHUDControlFactory::Child(element, "Time"), value))
        timer->SetTime(uint32_t(value));
    // Read here and not by Create, which is why the label rows set the flag that makes Create skip
    // its own ReadPropDynamic call.
    CHUDControlFactory::ReadPropDynamic(window, element);
    // Unlike the values above, the custom shadow flag and the shadow colour are assigned on every
    // load. Both locals start at 0, so a value the readers do not fill in is stored as "no custom
    // shadow" and colour 0.
    uint8_t custom = 0;
    CHUDControlFactory::ReadFlag(CHUDControlFactory::Child(element, "CustomizeShadowColor"), custom);
    label->m_bCustomShadow = custom != 0;
    int32_t shadow = 0;
    CHUDControlFactory::ReadHex(CHUDControlFactory::Child(element, "ShadowColor"), shadow);
    label->m_ShadowColour = uint32_t(shadow);
}

void ReadLabelElements(CHUDWindow* window, const HUD_CONTROL_DESC& desc)
{
    ReadLabelElementsOf(window, desc, nullptr);
}

// --- HUDTimerLabel ---------------------------------------------------------------
CHUDWindow* ConstructTimerLabel(const HUD_CONTROL_DESC& desc)
{
    return new CHUDTimerLabel(desc.parent, desc.id, desc.rect);
}

// For a timer label the layout caption is its format text. Create sets it before the elements are
// read, so the text is in place when "Time" reaches SetTime.
void SetTimerLabelFormatText(CHUDWindow* window, const std::u16string& caption)
{
    static_cast<CHUDTimerLabel*>(window)->SetFormatText(caption);
}

// Hands the window over a second time as a timer, which is what turns on the "Time" step in the
// shared label reader.
void ReadTimerLabelElements(CHUDWindow* window, const HUD_CONTROL_DESC& desc)
{
    ReadLabelElementsOf(window, desc, static_cast<CHUDTimerLabel*>(window));
}

// --- HUDResizeButton, HUDBlank, HUDFrame -----------------------------------------
CHUDWindow* ConstructResizeButton(const HUD_CONTROL_DESC& desc)
{
    return new CHUDResizeButton(desc.parent, desc.id, desc.rect);
}

void SetResizeButtonCaption(CHUDWindow* window, const std::u16string& caption)
{
    static_cast<CHUDResizeButton*>(window)->SetCaption(caption);
}

void ReadResizeButtonElements(CHUDWindow* window, const HUD_CONTROL_DESC& desc)
{
    ReadTipsElement(window, desc.element);
    int32_t flag = 0;
    // The flag is passed on only when the element could be read; otherwise the button keeps its
    // own setting.
    if (CHUDControlFactory::ReadBool(CHUDControlFactory::Child(desc.element, "ForceBGRender"), flag))
        static_cast<CHUDResizeButton*>(window)->SetForceBGRender(flag);
}

CHUDWindow* ConstructBlank(const HUD_CONTROL_DESC& desc)
{
    return new CHUDBlank(desc.parent, desc.id, desc.rect);
}

CHUDWindow* ConstructFrame(const HUD_CONTROL_DESC& desc)
{
    return new CHUDFrame(desc.parent, desc.id, desc.rect);
}

// --- HUDCircularBar -------------------------------------------------------------
CHUDWindow* ConstructCircularBar(const HUD_CONTROL_DESC& desc)
{
    return new CHUDCircularBar(desc.parent, desc.id, desc.rect);
}

void ReadCircularBarElements(CHUDWindow* window, const HUD_CONTROL_DESC& desc)
{
    auto* bar = static_cast<CHUDCircularBar*>(window);
    // Must run before the "TestSpr" lookup below, which reads the property set that this call
    // fills.
    CHUDControlFactory::ReadPropDynamic(window, desc.element);
    int32_t radius = 0;
    // A radius of -1 counts as not given, so the bar keeps its own radius just as if the element
    // were missing.
    if (CHUDControlFactory::ReadInt(CHUDControlFactory::Child(desc.element, "SpriteRadius"), radius) && radius != -1)
        bar->SetSpriteRadius(radius);
    std::string sprite;
    if (window->GetProperties().GetString("TestSpr", sprite))
        bar->SetSprite(sprite.c_str());
}

// An int element stored as the int property of the same name.
void ReadIntProperty(CHUDWindow* window, TiXmlElement* element, const char* name)
{
    // A missing element leaves the property unset, not set to 0, so code that looks it up can tell
    // the two cases apart.
    int32_t value = 0;
    if (CHUDControlFactory::ReadInt(CHUDControlFactory::Child(element, name), value))
        window->GetProperties().SetInt(name, value);
}

// --- HUDButton -----------------------------------------------------------------
CHUDWindow* ConstructButton(const HUD_CONTROL_DESC& desc)
{
    return new CHUDButton(desc.parent, desc.id, desc.rect);
}

void SetButtonCaption(CHUDWindow* window, const std::u16string& caption)
{
    static_cast<CHUDButton*>(window)->SetCaption(caption);
}

// The click sound is only stored as a property here; whoever plays it has to look it up under the
// same name, "Sound_Click".
void ReadButtonElements(CHUDWindow* window, const HUD_CONTROL_DESC& desc)
{
    ReadIntProperty(window, desc.element, "Sound_Click");
    int32_t flag = 0;
    if (CHUDControlFactory::ReadBool(CHUDControlFactory::Child(desc.element, "ForceBGRender"), flag))
        static_cast<CHUDButton*>(window)->SetForceBGRender(flag);
    ReadTipsElement(window, desc.element);
}

// --- HUDRadioButton ------------------------------------------------------------
CHUDWindow* ConstructRadioButton(const HUD_CONTROL_DESC& desc)
{
    return new CHUDRadioButton(desc.parent, desc.id, desc.rect);
}

void SetRadioButtonCaption(CHUDWindow* window, const std::u16string& caption)
{
    static_cast<CHUDRadioButton*>(window)->SetCaption(caption);
}

void ReadRadioButtonElements(CHUDWindow* window, const HUD_CONTROL_DESC& desc)
{
    auto* radio = static_cast<CHUDRadioButton*>(window);
    TiXmlElement* element = desc.element;
    ReadTipsElement(window, element);
    // One variable serves all the reads below. That works because each setter runs only when its
    // own read succeeded, so a value left over from an earlier element is never used.
    int32_t value = 0;
    // The group is set before "Checked", so SetCheck already runs with the button in its group.
    if (CHUDControlFactory::ReadInt(CHUDControlFactory::Child(element, "Group"), value))
        radio->SetGroup(value);
    if (CHUDControlFactory::ReadBool(CHUDControlFactory::Child(element, "Checked"), value))
        radio->SetCheck(value);
    if (CHUDControlFactory::ReadBool(CHUDControlFactory::Child(element, "ForceTextCenter"), value))
        radio->SetForceTextCenter(value);
    if (CHUDControlFactory::ReadBool(CHUDControlFactory::Child(element, "ForceSplitRender"), value))
        radio->SetForceSplitRender(value);
    // Always set: the group's split style when the group names colour,
    // background and split, else the control's own split style.
    const HUDSplitStyle* plus = desc.splitStyle;
    // All three attributes must be present, though only "split" is used. A group with split="12"
    // and color but no background is ignored and the control keeps desc.splitStyle. A split that
    // is not a number becomes 0 through atoi, and style 0 is looked up.
    if (TiXmlElement* group = CHUDControlFactory::Child(element, "StylePlus")) {
        const char* split = group->Attribute("split");
        if (group->Attribute("color") && group->Attribute("background") && split)
            plus = GetHUDRes()->GetSplitStyle(std::atoi(split));
    }
    radio->SetStylePlus(plus);
    ReadIntProperty(window, element, "Sound_CheckTrue");
}

// --- HUDCheckBox ---------------------------------------------------------------
CHUDWindow* ConstructCheckBox(const HUD_CONTROL_DESC& desc)
{
    return new CHUDCheckBox(desc.parent, desc.id, desc.rect);
}

void SetCheckBoxCaption(CHUDWindow* window, const std::u16string& caption)
{
    static_cast<CHUDCheckBox*>(window)->SetCaption(caption);
}

// Create binds the check events after this reader, so the starting state from "Checked" is set
// before any layout event is attached to the box.
void ReadCheckBoxElements(CHUDWindow* window, const HUD_CONTROL_DESC& desc)
{
    auto* box = static_cast<CHUDCheckBox*>(window);
    TiXmlElement* element = desc.element;
    ReadTipsElement(window, element);
    int32_t value = 0;
    if (CHUDControlFactory::ReadBool(CHUDControlFactory::Child(element, "Checked"), value))
        box->SetCheck(value);
    if (CHUDControlFactory::ReadBool(CHUDControlFactory::Child(element, "ForceTextCenter"), value))
        box->SetForceTextCenter(value);
    ReadIntProperty(window, element, "Sound_CheckTrue");
    ReadIntProperty(window, element, "Sound_CheckFalse");
}

// --- HUDEditBox, HUDPasswordEditBox, HUDNumberEditBox ------------------------------
CHUDWindow* ConstructEditBox(const HUD_CONTROL_DESC& desc)
{
    return new CHUDEditBox(desc.parent, desc.id, desc.rect);
}

CHUDWindow* ConstructPasswordEditBox(const HUD_CONTROL_DESC& desc)
{
    return new CHUDPasswordEditBox(desc.parent, desc.id, desc.rect);
}

CHUDWindow* ConstructNumberEditBox(const HUD_CONTROL_DESC& desc)
{
    return new CHUDNumberEditBox(desc.parent, desc.id, desc.rect);
}

// Through the virtual setter: the number edit box refuses a caption that is
// not all digits.
void SetEditBoxCaption(CHUDWindow* window, const std::u16string& caption)
{
    static_cast<CHUDEditBox*>(window)->SetText(caption);
}

// Common to the plain, password and number edit boxes. Create assigns the caption before any
// reader runs, so "MaxLength" is set only after the starting text is already in the box.
void ReadEditMaxLengthAndAlign(CHUDEditBox* box, TiXmlElement* element)
{
    int32_t value = 0;
    if (CHUDControlFactory::ReadInt(CHUDControlFactory::Child(element, "MaxLength"), value))
        box->SetMaxLength(value);
    // Replaces the alignment bits of the current text format and keeps its other bits, as for
    // labels.
    if (CHUDControlFactory::ReadInt(CHUDControlFactory::Child(element, "TextAlign"), value))
        box->SetTextFormat(ApplyTextAlign(box->GetTextFormat(), value));
}

void ReadEditBoxElements(CHUDWindow* window, const HUD_CONTROL_DESC& desc)
{
    ReadEditMaxLengthAndAlign(static_cast<CHUDEditBox*>(window), desc.element);
    ReadTipsElement(window, desc.element);
}

// The masked and the number edit box read their tip first.
void ReadTypedEditBoxElements(CHUDWindow* window, const HUD_CONTROL_DESC& desc)
{
    ReadTipsElement(window, desc.element);
    ReadEditMaxLengthAndAlign(static_cast<CHUDEditBox*>(window), desc.element);
}

// --- HUDProgressBar -------------------------------------------------------------
// A layout bar shows its caption and hides its cursor until its elements say
// otherwise.
CHUDWindow* ConstructProgressBar(const HUD_CONTROL_DESC& desc)
{
    return new CHUDProgressBar(desc.parent, desc.id, desc.rect, 1, 0);
}

void SetProgressBarCaption(CHUDWindow* window, const std::u16string& caption)
{
    static_cast<CHUDProgressBar*>(window)->SetCaption(caption);
}

void ReadProgressBarElements(CHUDWindow* window, const HUD_CONTROL_DESC& desc)
{
    auto* bar = static_cast<CHUDProgressBar*>(window);
    TiXmlElement* element = desc.element;
    ReadTipsElement(window, element);
    const HUDColorStyle* color = nullptr;
    const HUDBGStyle* bg = nullptr;
    const HUDSplitStyle* split = nullptr;
    const HUDFontStyle* font = nullptr;
    // ReadStyle fills all four styles, but the bar takes only the split style for its progress
    // part; the other three are needed just for the call.
    if (CHUDControlFactory::ReadStyle(CHUDControlFactory::Child(element, "ProgressStyle"), color, bg, split, font))
        bar->SetProgressStyle(split);
    HUD_POSITION position;
    HUD_SIZE size;
    // The fill rectangle needs both elements. With only a position or only a size, the bar keeps
    // the fill rectangle it was built with.
    if (CHUDControlFactory::ReadPos(CHUDControlFactory::Child(element, "ProgressPos"), position) &&
        CHUDControlFactory::ReadSize(CHUDControlFactory::Child(element, "ProgressSize"), size)) {
        // Built from position and size in layout units and then scaled as a whole, so the bar
        // receives screen units. Setting it before ScaleRect would leave the fill out of step with
        // a scaled layout.
        HUD_RECT fill(position.x, position.y, size.width, size.height);
        GetHUDSystem()->ScaleRect(fill);
        bar->SetFillRect(fill);
    }
    int32_t value = 0;
    if (CHUDControlFactory::ReadBool(CHUDControlFactory::Child(element, "ShowCaption"), value))
        bar->ShowCaption(value);
    if (CHUDControlFactory::ReadBool(CHUDControlFactory::Child(element, "ShowCursor"), value))
        bar->ShowCursor(value);
    // These two flags are plain members that the reader writes in place, with no setter call in
    // between.
    CHUDControlFactory::ReadFlag(CHUDControlFactory::Child(element, "ClipCursor"), bar->m_ClipCursor);
    CHUDControlFactory::ReadFlag(CHUDControlFactory::Child(element, "CursorAlignVCenter"), bar->m_CursorVCenter);
    // The events bind after this reader; binding touches nothing read here.
    CHUDControlFactory::ReadPropDynamic(window, element);
    int32_t extraStyle = 0;
    // "PEBS" is a dynamic property, not an element of its own, so it can be found only after
    // ReadPropDynamic above. Its value is a split style number, and its mere presence turns the
    // extra bar on.
    if (window->GetProperties().GetInt("PEBS", extraStyle)) {
        bar->SetExtraBarOn(1);
        bar->SetExtraBarStyle(GetHUDRes()->GetSplitStyle(extraStyle));
    }
}

// --- HUDRoller -------------------------------------------------------------------
CHUDWindow* ConstructRoller(const HUD_CONTROL_DESC& desc)
{
    return new CHUDRoller(desc.parent, desc.id, desc.rect);
}

// Each of the three settings is independent; one that is missing keeps the roller's own value.
void ReadRollerElements(CHUDWindow* window, const HUD_CONTROL_DESC& desc)
{
    auto* roller = static_cast<CHUDRoller*>(window);
    int32_t value = 0;
    if (CHUDControlFactory::ReadInt(CHUDControlFactory::Child(desc.element, "MaxMessage"), value))
        roller->SetMaxMessage(value);
    if (CHUDControlFactory::ReadInt(CHUDControlFactory::Child(desc.element, "ExistTime"), value))
        roller->SetExistTime(value);
    if (CHUDControlFactory::ReadInt(CHUDControlFactory::Child(desc.element, "FadeTime"), value))
        roller->SetFadeTime(value);
}

// --- column lists of HUDList and HUDListView ---------------------------------------
// The fields of a text split at ';', empty ones dropped.
std::vector<std::string> SplitColumnFields(const char* text)
{
    // "Name;;120;" gives "Name" and "120". Because empty fields vanish, later ones move up: ";80"
    // gives the single field "80", which the column reader then rejects as too short. The text
    // must not be null.
    std::vector<std::string> fields;
    std::string field;
    for (const char* at = text; *at; ++at) {
        if (*at != ';') {
            field += *at;
            continue;
        }
        if (!field.empty())
            fields.push_back(field);
        field.clear();
    }
    // The last field has no ';' after it, so the loop never stores it; without this step
    // "Name;120" would lose its width.
    if (!field.empty())
        fields.push_back(field);
    return fields;
}

// "ColumnInfo": the column count from its "SubString" children, then each
// entry with an accepted field count becomes its column (width below 1:
// 100, then scaled).
template <typename SetCount, typename SetColumn>
void ReadColumnInfo(TiXmlElement* element, size_t maxFields, SetCount setCount, SetColumn setColumn)
{
    // With no "ColumnInfo", or one without "SubString" entries, neither callback runs and the
    // control keeps the columns it has.
    TiXmlElement* info = CHUDControlFactory::Child(element, "ColumnInfo");
    if (!info)
        return;
    int32_t count = 0;
    // A first pass only counts, because the control must have its column count before single
    // columns are filled in.
    for (TiXmlElement* entry = info->FirstChildElement("SubString"); entry;
         entry = entry->NextSiblingElement("SubString"))
        ++count;
    if (count == 0)
        return;
    // The count includes entries that are skipped below, so every column index used later is
    // smaller than it.
    setCount(count);
    int32_t column = 0;
    // The column index advances in the loop header, so a skipped entry still takes up its place.
    // With three entries and a malformed second one, columns 0 and 2 are set and column 1 stays as
    // setCount left it.
    for (TiXmlElement* entry = info->FirstChildElement("SubString"); entry;
         entry = entry->NextSiblingElement("SubString"), ++column) {
        const char* text = entry->GetText();
        if (!text)
            continue;
        const std::vector<std::string> fields = SplitColumnFields(text);
        // A caption and a width are required. The upper limit depends on the control:
        // "Name;80;Tip" is accepted with a maximum of 3 but dropped entirely, not shortened, with
        // a maximum of 2.
        if (fields.size() < 2 || fields.size() > maxFields)
            continue;
        // A width that is not a number becomes 0 through atoi and so falls back to 100, like an
        // explicit 0 or a negative width.
        int32_t width = std::atoi(fields[1].c_str());
        if (width < 1)
            width = 100;
        // Scaling comes after the fallback, so the default of 100 is in layout units too.
        width = GetHUDSystem()->ScaleLength(width);
        // The conditional yields a temporary string, and binding it to this const reference keeps
        // it alive until the end of the loop body. Without a third field the tip is empty.
        const std::u16string& tips = fields.size() > 2 ? GetHUDString(fields[2].c_str()) : std::u16string();
        setColumn(column, width, GetHUDString(fields[0].c_str()), tips);
    }
}

// A style group's four styles, when it is complete.
template <typename Apply>
void ReadStyleGroup(TiXmlElement* element, const char* tag, Apply apply)
{
    const HUDColorStyle* color = nullptr;
    const HUDBGStyle* bg = nullptr;
    const HUDSplitStyle* split = nullptr;
    const HUDFontStyle* font = nullptr;
    // When the read fails, apply is not called at all, so an incomplete group never sets just some
    // of the styles.
    if (CHUDControlFactory::ReadStyle(CHUDControlFactory::Child(element, tag), color, bg, split, font))
        apply(color, bg, split, font);
}

// A scaled length element.
bool ReadScaledInt(TiXmlElement* element, const char* tag, int32_t& out)
{
    // On failure the caller must not use the value. On success it is already in screen units and
    // must not be scaled again.
    if (!CHUDControlFactory::ReadInt(CHUDControlFactory::Child(element, tag), out))
        return false;
    out = GetHUDSystem()->ScaleLength(out);
    return true;
}

// --- HUDList -----------------------------------------------------------------------
CHUDWindow* ConstructList(const HUD_CONTROL_DESC& desc)
{
    return new CHUDList(desc.parent, desc.id, desc.rect);
}

void ReadListElements(CHUDWindow* window, const HUD_CONTROL_DESC& desc)
{
    auto* list = static_cast<CHUDList*>(window);
    TiXmlElement* element = desc.element;
    // Gives the list back its own size, so the value does not change; the call matters only for
    // what SetSize does besides storing it. This and the next call run before the layout's columns
    // are read.
    list->SetSize(list->GetSize());
    list->FitLastColumn();
    ReadStyleGroup(element, "ColumnStyle", [list](auto color, auto bg, auto split, auto font) {
        list->SetHeaderStyles(color, bg, split, font);
    });
    int32_t height = 0;
    if (ReadScaledInt(element, "ColumnHeight", height))
        list->SetHeaderHeight(height);
    // At most two fields, caption and width: the list takes no column tips, so the callback leaves
    // its fourth parameter unnamed.
    ReadColumnInfo(
        element, 2, [list](int32_t count) { list->SetColumnCount(count); },
        [list](int32_t column, int32_t width, const std::u16string& caption, const std::u16string&) {
            list->SetColumnInfo(column, width, caption);
        });
}

// --- HUDListView -------------------------------------------------------------------
CHUDWindow* ConstructListView(const HUD_CONTROL_DESC& desc)
{
    return new CHUDListView(desc.parent, desc.id, desc.rect);
}

void ReadListViewElements(CHUDWindow* window, const HUD_CONTROL_DESC& desc)
{
    auto* view = static_cast<CHUDListView*>(window);
    TiXmlElement* element = desc.element;
    // The list view has a setter for each header style, so the complete group is spread over four
    // calls, where the list takes them in one.
    ReadStyleGroup(element, "ColumnStyle", [view](auto color, auto bg, auto split, auto font) {
        view->SetHeaderColorStyle(color);
        view->SetHeaderBGStyle(bg);
        view->SetHeaderSplitStyle(split);
        view->SetHeaderFontStyle(font);
    });
    int32_t value = 0;
    // The three item frame elements carry style numbers that go to the view as they are; no style
    // is looked up here.
    if (CHUDControlFactory::ReadInt(CHUDControlFactory::Child(element, "HoverItemSplitStyle"), value))
        view->SetHoverFrameStyle(value);
    if (CHUDControlFactory::ReadInt(CHUDControlFactory::Child(element, "SelectedItemSplitStyle"), value))
        view->SetSelectFrameStyle(value);
    if (CHUDControlFactory::ReadInt(CHUDControlFactory::Child(element, "HoverSelectedItemSplitStyle"), value))
        view->SetHoverSelectFrameStyle(value);
    if (ReadScaledInt(element, "ColumnHeight", value))
        view->SetHeaderHeight(value);
    // Allows a third field, which becomes the column's tip. Two fields are still enough, and the
    // tip is then empty.
    ReadColumnInfo(
        element, 3, [view](int32_t count) { view->SetColumnCount(count); },
        [view](int32_t column, int32_t width, const std::u16string& caption, const std::u16string& tips) {
            view->SetColumn(column, width, caption, tips);
        });
}

// --- HUDComboBox -------------------------------------------------------------------
CHUDWindow* ConstructComboBox(const HUD_CONTROL_DESC& desc)
{
    return new CHUDComboBox(desc.parent, desc.id, desc.rect);
}

void SetComboBoxText(CHUDWindow* window, const std::u16string& caption)
{
    static_cast<CHUDComboBox*>(window)->SetText(caption);
}

void ReadComboBoxElements(CHUDWindow* window, const HUD_CONTROL_DESC& desc)
{
    auto* combo = static_cast<CHUDComboBox*>(window);
    TiXmlElement* element = desc.element;
    // The combo box is styled in three parts, button, edit and list. Each group is optional and
    // applies on its own, so a layout can restyle the list and leave the other two alone.
    ReadStyleGroup(element, "ButtonStyle", [combo](auto color, auto bg, auto split, auto font) {
        combo->SetButtonStyles(color, bg, split, font);
    });
    ReadStyleGroup(element, "EditStyle", [combo](auto color, auto bg, auto split, auto font) {
        combo->SetEditStyles(color, bg, split, font);
    });
    ReadStyleGroup(element, "ListStyle", [combo](auto color, auto bg, auto split, auto font) {
        combo->SetListStyles(color, bg, split, font);
    });
    ReadTipsElement(window, element);
    int32_t value = 0;
    // The list height is a length and gets scaled; the edit box maximum below is a character count
    // and must not be.
    if (ReadScaledInt(element, "ListHeight", value))
        combo->SetListHeight(value);
    if (CHUDControlFactory::ReadBool(CHUDControlFactory::Child(element, "Editable"), value))
        combo->SetEditable(value != 0);
    if (CHUDControlFactory::ReadInt(CHUDControlFactory::Child(element, "EditBoxMaxLength"), value))
        combo->SetEditBoxMaxLength(value);
}

// --- HUDTicker ---------------------------------------------------------------------
CHUDWindow* ConstructTicker(const HUD_CONTROL_DESC& desc)
{
    return new CHUDTicker(desc.parent, desc.id, desc.rect);
}

void SetTickerCaption(CHUDWindow* window, const std::u16string& caption)
{
    static_cast<CHUDTicker*>(window)->SetCaption(caption);
}

void ReadTickerElements(CHUDWindow* window, const HUD_CONTROL_DESC& desc)
{
    int32_t speed = 0;
    if (CHUDControlFactory::ReadInt(CHUDControlFactory::Child(desc.element, "RollingSpeed"), speed))
        static_cast<CHUDTicker*>(window)->SetRollingSpeed(speed);
}

// --- HUDPageNavigator --------------------------------------------------------------
CHUDWindow* ConstructPageNavigator(const HUD_CONTROL_DESC& desc)
{
    return new CHUDPageNavigator(desc.parent, desc.id, desc.rect);
}

void ReadPageNavigatorElements(CHUDWindow* window, const HUD_CONTROL_DESC& desc)
{
    auto* navigator = static_cast<CHUDPageNavigator*>(window);
    TiXmlElement* element = desc.element;
    // The lambda captures the navigator pointer by value and runs before ReadStyleGroup returns,
    // so it never outlives the window.
    ReadStyleGroup(element, "ButtonStyle", [navigator](auto color, auto bg, auto split, auto font) {
        navigator->SetButtonStyles(color, bg, split, font);
    });
    int32_t value = 0;
    if (CHUDControlFactory::ReadBool(CHUDControlFactory::Child(element, "ButtonForceBGRender"), value))
        navigator->SetForceBackground(value);
    // Here the style number is resolved to a style before it is handed over, because the setter
    // takes the style itself.
    if (CHUDControlFactory::ReadInt(CHUDControlFactory::Child(element, "ButtonSelColor"), value))
        navigator->SetSelColorStyle(GetHUDRes()->GetColorStyle(value));
    int32_t width = 0, height = 0;
    // Width and height count only as a pair; if either is missing, the button size stays
    // unchanged. The values go to the navigator as read, without passing through ScaleLength here.
    if (CHUDControlFactory::ReadInt(CHUDControlFactory::Child(element, "ButtonWidth"), width) &&
        CHUDControlFactory::ReadInt(CHUDControlFactory::Child(element, "ButtonHeight"), height))
        navigator->SetButtonSize(HUD_POSITION(width, height));
    // The navigator starts with one page and, at the end, page index 0 as the current one, which
    // is the only page that exists at that point. The real page count has to be set later by the
    // code that fills it.
    navigator->SetPageCount(1);
    // The tag is matched exactly as written here, so layouts have to spell it the same way to have
    // any effect.
    if (CHUDControlFactory::ReadInt(CHUDControlFactory::Child(element, "DispalyPageCount"), value))
        navigator->SetDisplayPageCount(value);
    navigator->SetCurPage(0);
}

// --- HUDPicture and HUDImage ----------------------------------------------------
CHUDWindow* ConstructPicture(const HUD_CONTROL_DESC& desc)
{
    return new CHUDPicture(desc.parent, desc.id, desc.rect);
}

void ReadPictureElements(CHUDWindow* window, const HUD_CONTROL_DESC& desc)
{
    ReadTipsElement(window, desc.element);
    // Has to precede the "TestSpr" lookup, since that sprite name arrives as a dynamic property. A
    // sprite found this way is set on top of the styles Create has already applied.
    CHUDControlFactory::ReadPropDynamic(window, desc.element);
    std::string sprite;
    if (window->GetProperties().GetString("TestSpr", sprite))
        window->SetSprite(sprite.c_str());
}

CHUDWindow* ConstructImage(const HUD_CONTROL_DESC& desc)
{
    return new CHUDImage(desc.parent, desc.id, desc.rect);
}

// Does not read the dynamic properties itself, unlike the picture reader; the image's table row
// leaves that to Create.
void ReadImageElements(CHUDWindow* window, const HUD_CONTROL_DESC& desc)
{
    ReadTipsElement(window, desc.element);
}

// --- HUDTree and HUDTreeView -------------------------------------------------------
CHUDWindow* ConstructTree(const HUD_CONTROL_DESC& desc)
{
    return new CHUDTree(desc.parent, desc.id, desc.rect);
}

CHUDWindow* ConstructTreeView(const HUD_CONTROL_DESC& desc)
{
    return new CHUDTreeView(desc.parent, desc.id, desc.rect);
}

// --- HUDMultilineEditBox ----------------------------------------------------------------
CHUDWindow* ConstructMultilineEditBox(const HUD_CONTROL_DESC& desc)
{
    return new CHUDMultilineEditBox(desc.parent, desc.id, desc.rect);
}

void SetMultilineEditBoxText(CHUDWindow* window, const std::u16string& caption)
{
    static_cast<CHUDMultilineEditBox*>(window)->SetText(caption);
}

// Create sets the text before calling this reader, so the starting text is in the box before
// "ReadOnly" can take effect.
void ReadMultilineEditBoxElements(CHUDWindow* window, const HUD_CONTROL_DESC& desc)
{
    auto* box = static_cast<CHUDMultilineEditBox*>(window);
    int32_t value = 0;
    if (CHUDControlFactory::ReadBool(CHUDControlFactory::Child(desc.element, "ReadOnly"), value))
        box->SetReadOnly(value);
    if (CHUDControlFactory::ReadInt(CHUDControlFactory::Child(desc.element, "MaxLength"), value))
        box->SetMaxLength(value);
    ReadTipsElement(window, desc.element);
}

// --- HUDBrowser ------------------------------------------------------------------------
CHUDWindow* ConstructBrowser(const HUD_CONTROL_DESC& desc)
{
    return new CHUDBrowser(desc.parent, desc.id, desc.rect);
}

void ReadBrowserElements(CHUDWindow* window, const HUD_CONTROL_DESC& desc)
{
    ReadTipsElement(window, desc.element);
    // The properties are loaded before the address is set, so they are already in place when
    // SetURL runs. An empty or missing "URL" causes no call.
    CHUDControlFactory::ReadPropDynamic(window, desc.element);
    const std::u16string address = CHUDControlFactory::ReadString(CHUDControlFactory::Child(desc.element, "URL"));
    if (!address.empty())
        static_cast<CHUDBrowser*>(window)->SetURL(address);
}

} // namespace

// The fields are positional. The first bool says that the reader calls ReadPropDynamic itself and
// has to match what that reader does: wrongly false reads the properties twice, wrongly true never
// reads them. The last bool allows export to script. Row order has no effect, since rows are
// looked up by tag, and the null tag in the final row ends the search.
const HUDFactoryRow kHUDFactoryRows[] = {
    {"HUDLabel", ConstructLabel, EHUDCaptionRule::kAlways, SetLabelCaption, ReadLabelElements, true, nullptr, true},
    {"HUDTimerLabel", ConstructTimerLabel, EHUDCaptionRule::kAlways, SetTimerLabelFormatText, ReadTimerLabelElements,
     true, nullptr, true},
    {"HUDButton", ConstructButton, EHUDCaptionRule::kWhenSet, SetButtonCaption, ReadButtonElements, false,
     kHUDClickEvents, true},
    {"HUDRadioButton", ConstructRadioButton, EHUDCaptionRule::kWhenSet, SetRadioButtonCaption, ReadRadioButtonElements,
     false, kHUDCheckEvents, true},
    {"HUDCheckBox", ConstructCheckBox, EHUDCaptionRule::kWhenSet, SetCheckBoxCaption, ReadCheckBoxElements, false,
     kHUDCheckEvents, true},
    {"HUDEditBox", ConstructEditBox, EHUDCaptionRule::kWhenSet, SetEditBoxCaption, ReadEditBoxElements, false,
     kHUDEditEvents, true},
    {"HUDPasswordEditBox", ConstructPasswordEditBox, EHUDCaptionRule::kNever, nullptr, ReadTypedEditBoxElements, false,
     kHUDEditEvents, true},
    {"HUDNumberEditBox", ConstructNumberEditBox, EHUDCaptionRule::kWhenSet, SetEditBoxCaption, ReadTypedEditBoxElements,
     false, kHUDEditEvents, true},
    {"HUDTree", ConstructTree, EHUDCaptionRule::kNever, nullptr, nullptr, false, kHUDTreeSelectEvents, true},
    {"HUDList", ConstructList, EHUDCaptionRule::kNever, nullptr, ReadListElements, false, kHUDSelectEvents, true},
    {"HUDFrame", ConstructFrame, EHUDCaptionRule::kNever, nullptr, nullptr, false, nullptr, true},
    {"HUDPicture", ConstructPicture, EHUDCaptionRule::kNever, nullptr, ReadPictureElements, true, nullptr, true},
    {"HUDBlank", ConstructBlank, EHUDCaptionRule::kNever, nullptr, nullptr, false, nullptr, true},
    {"HUDProgressBar", ConstructProgressBar, EHUDCaptionRule::kWhenSet, SetProgressBarCaption, ReadProgressBarElements,
     true, kHUDDragEvents, true},
    {"HUDTicker", ConstructTicker, EHUDCaptionRule::kWhenSet, SetTickerCaption, ReadTickerElements, false, nullptr,
     true},
    {"HUDResizeButton", ConstructResizeButton, EHUDCaptionRule::kWhenSet, SetResizeButtonCaption,
     ReadResizeButtonElements, false, nullptr, true},
    {"HUDComboBox", ConstructComboBox, EHUDCaptionRule::kWhenSet, SetComboBoxText, ReadComboBoxElements, false,
     kHUDSelectEvents, true},
    {"HUDRoller", ConstructRoller, EHUDCaptionRule::kNever, nullptr, ReadRollerElements, false, nullptr, true},
    {"HUDListView", ConstructListView, EHUDCaptionRule::kNever, nullptr, ReadListViewElements, false,
     kHUDSelectEvents, true},
    {"HUDTreeView", ConstructTreeView, EHUDCaptionRule::kNever, nullptr, nullptr, false, kHUDTreeSelectEvents, true},
    {"HUDPageNavigator", ConstructPageNavigator, EHUDCaptionRule::kNever, nullptr, ReadPageNavigatorElements, false,
     nullptr, true},
    {"HUDMultilineEditBox", ConstructMultilineEditBox, EHUDCaptionRule::kWhenSet, SetMultilineEditBoxText,
     ReadMultilineEditBoxElements, false, nullptr, true},
    {"HUDCircularBar", ConstructCircularBar, EHUDCaptionRule::kNever, nullptr, ReadCircularBarElements, true, nullptr,
     false},
    {"HUDImage", ConstructImage, EHUDCaptionRule::kNever, nullptr, ReadImageElements, false, nullptr, false},
    {"HUDBrowser", ConstructBrowser, EHUDCaptionRule::kNever, nullptr, ReadBrowserElements, true, nullptr, false},
    {nullptr, nullptr, EHUDCaptionRule::kNever, nullptr, nullptr, false, nullptr, false},
};

// The order in which the factories are registered. A new control needs an entry here as well as a
// table row; a row alone is never registered. "HUDDialog", "HUDTabPages" and "HUDPanel" have no
// row because they use factory classes of their own.
const char* const kHUDBuiltInFactoryOrder[] = {
    "HUDDialog", "HUDLabel", "HUDTimerLabel", "HUDButton", "HUDRadioButton", "HUDCheckBox", "HUDEditBox",
    "HUDPasswordEditBox", "HUDNumberEditBox", "HUDTree", "HUDList", "HUDFrame", "HUDPicture", "HUDBlank",
    "HUDTabPages", "HUDPanel", "HUDProgressBar", "HUDTicker", "HUDResizeButton", "HUDComboBox", "HUDRoller",
    "HUDListView", "HUDTreeView", "HUDPageNavigator", "HUDMultilineEditBox", "HUDCircularBar", "HUDImage",
    "HUDBrowser",
};
// Taken from the array itself, so it stays right when a tag is added or removed.
const size_t kHUDBuiltInFactoryCount = std::size(kHUDBuiltInFactoryOrder);

// Maps the low six bits of a layout alignment to the format bits 0x80 to 0x1000 and replaces
// whatever alignment was there. Format 0x281 with align 6 first drops to 0x1, then gains 0x100 and
// 0x200, giving 0x301. An align of 0 clears all alignment, and bits above the sixth are ignored.
uint32_t ApplyTextAlign(uint32_t format, int32_t align)
{
    static const uint32_t kBits[6] = {0x80, 0x100, 0x200, 0x400, 0x800, 0x1000};
    // 0x1F80 is the sum of the six entries in kBits; if an entry changes, this mask has to change
    // with it, or old alignment bits would survive.
    format &= ~uint32_t(0x1F80);
    for (int bit = 0; bit < 6; ++bit)
        if (align & (1 << bit))
            format |= kBits[bit];
    return format;
}

bool CHUDTableFactory::Accept(TiXmlElement* element)
{
    return TagIs(element, m_Row.tag);
}

// Returns the finished window, or null when construction fails or an event is refused. The common
// styles and states are set before the class elements, so a control's own elements have the last
// word over them.
CHUDWindow* CHUDTableFactory::Create(HUD_CONTROL_DESC& desc)
{
    CHUDWindow* window = m_Row.construct(desc);
    if (!window)
        return nullptr;
    window->SetWindowName(desc.name.c_str());
    window->SetColorStyle(desc.colorStyle);
    window->SetBGStyle(desc.bgStyle);
    window->SetSplitStyle(desc.splitStyle);
    window->SetFontStyle(desc.fontStyle);
    // A kAlways control gets its setter called even with an empty caption. A kWhenSet control with
    // an empty caption keeps what its constructor gave it. kNever rows have no setter, and the
    // null check covers them as well.
    if (m_Row.setCaption && (m_Row.captionRule == EHUDCaptionRule::kAlways ||
                             (m_Row.captionRule == EHUDCaptionRule::kWhenSet && !desc.caption.empty())))
        m_Row.setCaption(window, desc.caption);
    window->SetThroughOver(desc.throughOver != 0);
    window->Show(desc.visible != 0);
    window->Enable(desc.enable != 0);
    if (m_Row.readClassElements)
        m_Row.readClassElements(window, desc);
    // Controls without an event list skip this step, so an "Events" element in their layout is
    // ignored without failing the load.
    if (m_Row.events) {
        if (TiXmlElement* events = Child(desc.element, "Events"))
            for (TiXmlElement* event = events->FirstChildElement(); event; event = event->NextSiblingElement())
                if (!ReadEvent(window, event, desc.parent, m_Row.events)) {
                    // One refused event gives up the whole control. A window with a parent belongs
                    // to that container and has to be removed through it, or the container would
                    // keep a pointer to a deleted child. Without a parent nothing else owns the
                    // window, so it is deleted directly.
                    if (desc.parent)
                        desc.parent->DeleteChild(window);
                    else
                        delete window;
                    return nullptr;
                }
    }
    // Reads the dynamic properties for the controls whose reader has not already done so.
    if (!m_Row.readsPropDynamicItself)
        ReadPropDynamic(window, desc.element);
    // Export comes last, so a window dropped because of a bad event is never handed to script. It
    // needs the row's permission, the layout's request, a parent to export through and a name to
    // be known by.
    if (m_Row.exportToScript && desc.toLua && desc.parent && !desc.name.empty())
        desc.parent->ExportToScript(window, window->GetClassName(), desc.name.c_str());
    return window;
}

bool CHUDTabPagesFactory::Accept(TiXmlElement* element)
{
    return TagIs(element, "HUDTabPages");
}

// Loads each page as a panel directly under the tab element's parent and returns the last one.
// There is no tab control to hold them, so the caller gets no direct handle to the earlier pages.
// Without "Pages", or with no entries in it, the result is null.
CHUDWindow* CHUDTabPagesFactory::Create(HUD_CONTROL_DESC& desc)
{
    TiXmlElement* pages = Child(desc.element, "Pages");
    if (!pages)
        return nullptr;
    CHUDPanel* last = nullptr;
    for (TiXmlElement* page = pages->FirstChildElement("SubString"); page;
         page = page->NextSiblingElement("SubString")) {
        // The page names are layout data: one that leaves the HUD root is
        // treated as a page that does not load.
        const char* fileName = page->GetText();
        if (!IsSafeScriptName(fileName))
            return nullptr;
        last = GetFactoryMgr()->LoadPanel(fileName, desc.parent);
        if (!last)
            return nullptr;
        // Every page gets the position and size of the tab element in place of its own, so the
        // pages lie exactly on top of each other.
        last->SetPos(desc.rect.GetPos());
        last->SetSize(desc.rect.GetSize());
    }
    return last;
}

// Creates one factory per listed tag and hands it to the registry; nothing here keeps or deletes
// the pointers.
void RegisterBuiltInFactories(CHUDFactoryMgr& registry)
{
    for (const char* tag : kHUDBuiltInFactoryOrder) {
        // The three tags with their own factory class are handled first and skip the table search,
        // which would find no row for them.
        if (std::strcmp(tag, "HUDDialog") == 0) {
            registry.RegisterFactory(new CHUDDialogFactory);
            continue;
        }
        if (std::strcmp(tag, "HUDPanel") == 0) {
            registry.RegisterFactory(new CHUDPanelFactory);
            continue;
        }
        if (std::strcmp(tag, "HUDTabPages") == 0) {
            registry.RegisterFactory(new CHUDTabPagesFactory);
            continue;
        }
        // Stops at the null tag of the final row, which also keeps strcmp from being given a null
        // pointer. A listed tag without a row registers nothing and reports nothing, and since the
        // loop does not stop at a match, tags must be unique in the table to get a single factory.
        for (const HUDFactoryRow* row = kHUDFactoryRows; row->tag; ++row)
            if (std::strcmp(row->tag, tag) == 0)
                registry.RegisterFactory(new CHUDTableFactory(*row));
    }
}
