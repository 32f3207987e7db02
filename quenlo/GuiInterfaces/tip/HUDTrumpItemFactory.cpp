/*
 * Recognises the HUDTrumpItem tag and builds its cell: construct it, load its layout, apply the
 * descriptor, then run PostAttachXML. If the layout or PostAttachXML fails, a debug line is
 * written, the cell is discarded and null is returned.
 */
#include "HUDTrumpItemFactory.h"

#include <cstring>

#include <tinyxml.h>

#include "HUDContainer.h"
#include "HUDFactoryMgr.h"
#include "HUDSystem.h"
#include "HUDTrumpItem.h"

namespace {

// The cell attached itself to its parent: a failed one leaves it again.
void Discard(CHUDContainer* parent, CHUDTrumpItem* item)
{
    // A cell its parent lists must go through the parent, or the parent would keep a pointer to
    // it.
    if (parent && parent->HasChild(item))
        parent->DeleteChild(item);
    else
        delete item;
}

} // namespace

bool CHUDTrumpItemFactory::Accept(TiXmlElement* element)
{
    const char* tag = element ? element->Value() : nullptr;
    return tag && std::strcmp(tag, "HUDTrumpItem") == 0;
}

CHUDWindow* CHUDTrumpItemFactory::Create(HUD_CONTROL_DESC& desc)
{
    auto* item = new CHUDTrumpItem(desc.parent, desc.id, desc.rect);
    if (!GetFactoryMgr()->LoadPanelLayout(item, "DlgTrumpSynthesize_Item.xml")) {
        GetHUDSystem()->DebugMsg("Error, Parse HUDTrumpItem Failed %s, %d", desc.name.c_str(), desc.id);
        Discard(desc.parent, item);
        return nullptr;
    }
    // Applied after the layout is loaded, so the descriptor's values are set last.
    item->SetPos(desc.rect.GetPos());
    item->SetSize(desc.rect.GetSize());
    item->SetWindowName(desc.name.c_str());
    item->Show(desc.visible != 0);
    item->Enable(desc.enable != 0);
    if (!item->PostAttachXML()) {
        GetHUDSystem()->DebugMsg("Panel PostAttachXML Failed %d %s", desc.id, desc.name.c_str());
        Discard(desc.parent, item);
        return nullptr;
    }
    item->SetLoaded(true);
    return item;
}
