/*
 * Builds panels from layout elements, either as new objects (Create) or into an existing one
 * (Load). Both go through Fill, which applies the description, creates the children and marks the
 * panel loaded only when every step that can fail has succeeded.
 */
#include "HUDPanelFactory.h"

#include <tinyxml.h>

#include "HUDDialogFactory.h"
#include "HUDPanel.h"

bool CHUDPanelFactory::Accept(TiXmlElement* element)
{
    return TagIs(element, "HUDPanel");
}

CHUDWindow* CHUDPanelFactory::Create(HUD_CONTROL_DESC& desc)
{
    auto* panel = new CHUDPanel(desc.parent, desc.id, desc.rect);
    if (Fill(desc, panel))
        return panel;
    // A panel the parent lists must go through the parent, or the list would keep a dangling
    // pointer; otherwise it is deleted directly.
    if (desc.parent && desc.parent->HasChild(panel))
        desc.parent->DeleteChild(panel);
    else
        delete panel;
    return nullptr;
}

int CHUDPanelFactory::Load(HUD_CONTROL_DESC& desc, CHUDWindow* window)
{
    auto* panel = dynamic_cast<CHUDPanel*>(window);
    if (!panel)
        return 0;
    // An id chosen earlier is kept; only the unset -1 takes the layout's id. If Fill fails here,
    // the panel is left to the caller.
    if (panel->GetID() == -1)
        panel->SetID(desc.id);
    panel->SetPos(desc.rect.GetPos());
    panel->SetSize(desc.rect.GetSize());
    return Fill(desc, panel);
}

int CHUDPanelFactory::Fill(HUD_CONTROL_DESC& desc, CHUDPanel* panel)
{
    TiXmlElement* root = desc.element;
    panel->SetWindowName(desc.name.c_str());
    panel->SetColorStyle(desc.colorStyle);
    panel->SetBGStyle(desc.bgStyle);
    panel->SetSplitStyle(desc.splitStyle);
    panel->SetFontStyle(desc.fontStyle);
    panel->SetThroughOver(desc.throughOver != 0);
    panel->Show(desc.visible != 0);
    panel->Enable(desc.enable != 0);
    LoadLayoutScript(panel, root);
    // OnCreate runs before the layout's children are created, OnInitPanel after them, so only the
    // latter can look them up.
    if (!panel->OnCreate())
        return 0;
    if (!CreateLayoutChildren(root, panel))
        return 0;
    ReadPropDynamic(panel, root);
    if (desc.toLua && desc.parent && !desc.name.empty())
        desc.parent->ExportToScript(panel, panel->GetClassName(), desc.name.c_str());
    if (!panel->OnInitPanel())
        return 0;
    panel->SetLoaded(true);
    return 1;
}
