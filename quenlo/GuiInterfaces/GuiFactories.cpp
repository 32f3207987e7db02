/*
 * Connects layout tags to the client's own control classes. A row of kGuiFactoryRows pairs a tag
 * with a function that constructs the control from its description and, where needed, one that
 * reads further elements into it. RegisterGuiFactories wraps the rows in table factories and hands
 * them to the registry, followed by the separate factory for talisman item cells. A new control
 * needs its functions here and a row before the null-tag end row.
 */
#include "GuiFactories.h"

#include <tinyxml.h>

#include "HUDFactoryMgr.h"
#include "HUDMap.h"
#include "HUDModelPicture.h"
#include "HUDRichEditBox.h"
#include "HUDRichLabel.h"
#include "HUDSlot.h"
#include "HUDTrumpCard.h"
#include "HUDTrumpItemFactory.h"

namespace {

CHUDWindow* ConstructSlot(const HUD_CONTROL_DESC& desc) { return new CHUDSlot(desc.parent, desc.id, desc.rect); }

// The slot takes no through-over flag from its layout; "DefaultTips" when
// not empty.
void ReadSlotElements(CHUDWindow* window, const HUD_CONTROL_DESC& desc)
{
    window->SetThroughOver(false);
    const std::u16string& tips = CHUDControlFactory::ReadText(CHUDControlFactory::Child(desc.element, "DefaultTips"));
    // The unchecked cast relies on the table: this reader shares a row with ConstructSlot, so the
    // window is a CHUDSlot. The same pairing holds for the other readers that cast.
    if (!tips.empty())
        static_cast<CHUDSlot*>(window)->SetDefaultTips(tips, true);
}

CHUDWindow* ConstructMap(const HUD_CONTROL_DESC& desc) { return new CHUDMap(desc.parent, desc.id, desc.rect); }

// The map takes no through-over flag from its layout and reads nothing of
// its own.
void ReadMapElements(CHUDWindow* window, const HUD_CONTROL_DESC&) { window->SetThroughOver(false); }

CHUDWindow* ConstructRichEditBox(const HUD_CONTROL_DESC& desc)
{
    return new CHUDRichEditBox(desc.parent, desc.id, desc.rect);
}

void ReadRichEditBoxElements(CHUDWindow* window, const HUD_CONTROL_DESC& desc)
{
    auto* box = static_cast<CHUDRichEditBox*>(window);
    int32_t length = 0;
    // The limit is set only when a number was read; otherwise the box keeps the one it was
    // constructed with. Unlike the slot, map and rich label readers, this one leaves the
    // through-over flag alone.
    if (CHUDControlFactory::ReadInt(CHUDControlFactory::Child(desc.element, "MaxLength"), length))
        box->SetMaxLength(length);
    const std::u16string& tips = CHUDControlFactory::ReadText(CHUDControlFactory::Child(desc.element, "Tips"));
    if (!tips.empty())
        box->SetTipsText(tips, true);
}

CHUDWindow* ConstructRichLabel(const HUD_CONTROL_DESC& desc)
{
    return new CHUDRichLabel(desc.parent, desc.id, desc.rect);
}

// The rich label reads nothing of its own and takes no through-over flag.
void ReadRichLabelElements(CHUDWindow* window, const HUD_CONTROL_DESC&) { window->SetThroughOver(false); }

CHUDWindow* ConstructModelPicture(const HUD_CONTROL_DESC& desc)
{
    return new CHUDModelPicture(desc.parent, desc.id, desc.rect);
}

// "Animate" (true unless its text starts with '0') and "CameraSocket".
void ReadModelPictureElements(CHUDWindow* window, const HUD_CONTROL_DESC& desc)
{
    auto* picture = static_cast<CHUDModelPicture*>(window);
    int32_t animate = 0;
    // An unsuccessful read skips the call and leaves the picture's own setting, so the initial 0
    // of animate does not switch the animation off.
    if (CHUDControlFactory::ReadBool(CHUDControlFactory::Child(desc.element, "Animate"), animate))
        picture->SetAnimate(animate != 0);
    if (TiXmlElement* socket = CHUDControlFactory::Child(desc.element, "CameraSocket"))
        picture->SetCameraSocket(socket->GetText());
}

} // namespace

// readsPropDynamicItself: none of them reads dynamic properties.
const HUDFactoryRow kGuiFactoryRows[] = {
    {"HUDSlot", ConstructSlot, EHUDCaptionRule::kNever, nullptr, ReadSlotElements, true, nullptr, true},
    {"HUDMap", ConstructMap, EHUDCaptionRule::kNever, nullptr, ReadMapElements, true, nullptr, true},
    {"HUDRichEditBox", ConstructRichEditBox, EHUDCaptionRule::kNever, nullptr, ReadRichEditBoxElements, true,
     nullptr, false},
    {"HUDRichLabel", ConstructRichLabel, EHUDCaptionRule::kNever, nullptr, ReadRichLabelElements, true, nullptr,
     false},
    {"HUDModelPicture", ConstructModelPicture, EHUDCaptionRule::kNever, nullptr, ReadModelPictureElements, true,
     nullptr, true},
    {"HUDTrumpCard", ConstructTrumpCard, EHUDCaptionRule::kNever, nullptr, nullptr, false, nullptr, true},
    {nullptr, nullptr, EHUDCaptionRule::kNever, nullptr, nullptr, false, nullptr, false},
};

void RegisterGuiFactories(CHUDFactoryMgr& registry)
{
    // Stops at the row with the null tag, not at a count, so a row placed after it would not be
    // registered and a table without it would be read past its end.
    for (const HUDFactoryRow* row = kGuiFactoryRows; row->tag; ++row)
        registry.RegisterFactory(new CHUDTableFactory(*row));
    registry.RegisterFactory(new CHUDTrumpItemFactory);
}
