/*
 * Turns a layout element into a working CHUDDialog, either a new one or an existing window handed
 * to Load. Both ways end in Fill, which applies the description, loads the script, reads the
 * events and builds the children, with OnCreate called before the children and OnInitDialog after
 * them. A step that fails ends the fill there, and only a dialog that gets through to the end is
 * marked loaded.
 */
#include "HUDDialogFactory.h"

#include <cstring>
#include <string>
#include <tinyxml.h>

#include "HUDDialog.h"
#include "HUDFactoryMgr.h"
#include "HUDSystem.h"

bool IsSafeScriptName(const char* name)
{
    if (!name || !*name || name[0] == '\\' || name[0] == '/')
        return false;
    if (std::strchr(name, ':'))
        return false; // a drive or a device
    const char* segment = name;
    // The terminator ends a segment just as a slash does, so a closing ".." is caught too. Only a
    // segment of exactly two dots is refused: "ui/../a.lua" fails at its second slash, while
    // "a..b.lua" passes.
    for (const char* at = name;; ++at) {
        if (*at == '\\' || *at == '/' || *at == '\0') {
            if (at - segment == 2 && segment[0] == '.' && segment[1] == '.')
                return false;
            if (*at == '\0')
                return true;
            segment = at + 1;
        }
    }
}

void LoadLayoutScript(CHUDEventSource* source, TiXmlElement* root)
{
    TiXmlElement* script = CHUDControlFactory::Child(root, "ScriptFile");
    const char* name = script ? script->GetText() : nullptr;
    if (!name)
        return;
    // A refused name still gives the source a script state, whereas a layout with no name has
    // returned above without one being made here.
    if (!IsSafeScriptName(name)) {
        source->CreateScriptState();
        return;
    }
    source->LoadScriptFile(GetHUDSystem()->GetHUDRoot() + name);
}

int CreateLayoutChildren(TiXmlElement* root, CHUDContainer* parent)
{
    TiXmlElement* children = CHUDControlFactory::Child(root, "Children");
    if (!children)
        return 1;
    CHUDFactoryMgr* registry = GetFactoryMgr();
    // Children made before a failing one are not removed here; they stay with the parent.
    for (TiXmlElement* child = children->FirstChildElement(); child; child = child->NextSiblingElement())
        if (!registry->CreateControl(child, parent))
            return 0;
    return 1;
}

bool CHUDDialogFactory::Accept(TiXmlElement* element)
{
    return TagIs(element, "HUDDialog");
}

CHUDWindow* CHUDDialogFactory::Create(HUD_CONTROL_DESC& desc)
{
    auto* dialog = new CHUDDialog(desc.parent, desc.id, desc.rect);
    if (Fill(desc, dialog))
        return dialog;
    // Fill can fail with the dialog already among its parent's children. The parent must then do
    // the deleting, or it would keep a pointer to a freed child.
    if (desc.parent && desc.parent->HasChild(dialog))
        desc.parent->DeleteChild(dialog);
    else
        delete dialog;
    return nullptr;
}

// Unlike Create, a failure here deletes nothing: the window stays the caller's, possibly half
// filled.
int CHUDDialogFactory::Load(HUD_CONTROL_DESC& desc, CHUDWindow* window)
{
    auto* dialog = dynamic_cast<CHUDDialog*>(window);
    if (!dialog)
        return 0;
    if (dialog->GetID() == -1)
        dialog->SetID(desc.id);
    dialog->SetPos(desc.rect.GetPos());
    dialog->SetSize(desc.rect.GetSize());
    return Fill(desc, dialog);
}

int CHUDDialogFactory::Fill(HUD_CONTROL_DESC& desc, CHUDDialog* dialog)
{
    TiXmlElement* root = desc.element;
    dialog->SetWindowName(desc.name.c_str());
    dialog->SetColorStyle(desc.colorStyle);
    dialog->SetBGStyle(desc.bgStyle);
    dialog->SetSplitStyle(desc.splitStyle);
    dialog->SetFontStyle(desc.fontStyle);
    dialog->SetThroughOver(desc.throughOver != 0);
    if (!desc.caption.empty())
        dialog->SetCaption(desc.caption);
    if (desc.align != 0)
        dialog->AlignToScreen(desc.align);
    dialog->SetMoveable(desc.floating != 0);
    dialog->Show(desc.visible != 0);
    dialog->Enable(desc.enable != 0);
    int32_t flag = 0;
    // The setter runs only when the read succeeds; otherwise the dialog keeps the setting it had.
    if (ReadBool(Child(root, "StayOnTop"), flag))
        dialog->SetStayOnTop(flag != 0);
    if (ReadBool(Child(root, "CanFocus"), flag))
        dialog->SetCanFocus(flag != 0);
    int32_t sound = 0;
    if (ReadInt(Child(root, "Sound_Show"), sound))
        dialog->GetProperties().SetInt("Sound_Show", sound);
    if (ReadInt(Child(root, "Sound_Hide"), sound))
        dialog->GetProperties().SetInt("Sound_Hide", sound);
    LoadLayoutScript(dialog, root);
    if (TiXmlElement* events = Child(root, "Events"))
        for (TiXmlElement* event = events->FirstChildElement(); event; event = event->NextSiblingElement())
            if (!ReadEvent(dialog, event, dialog, kHUDDialogEvents))
                return 0;
    if (!dialog->OnCreate())
        return 0;
    if (!CreateLayoutChildren(root, dialog))
        return 0;
    ReadPropDynamic(dialog, root);
    if (desc.toLua && !desc.name.empty())
        dialog->ExportToScript(dialog, dialog->GetClassName(), desc.name.c_str());
    if (!dialog->OnInitDialog())
        return 0;
    dialog->SetLoaded(true);
    return 1;
}
