// The factories of the layout roots "HUDDialog" and "HUDPanel": they build
// or fill a dialog or panel from the root's attributes, load its script
// file, call its creation hooks around its children, and create the
// children through the registry.
#pragma once

#include "HUDControlFactory.h"

class CHUDDialog;
class CHUDEventSource;

class CHUDDialogFactory : public CHUDControlFactory {
public:
    bool Accept(TiXmlElement* element) override;
    CHUDWindow* Create(HUD_CONTROL_DESC& desc) override;
    int Load(HUD_CONTROL_DESC& desc, CHUDWindow* window) override;

private:
    static int Fill(HUD_CONTROL_DESC& desc, CHUDDialog* dialog);
};

// A "ScriptFile" name that is absolute or climbs out of the HUD root counts
// as missing.
bool IsSafeScriptName(const char* name);
// Loads the root's "ScriptFile" (the first one, when it has text) into the
// event source's own script state; a missing or failing script is no error.
void LoadLayoutScript(CHUDEventSource* source, TiXmlElement* root);
// Creates every element of the root's "Children" through the registry; 0 at
// the first that yields null.
int CreateLayoutChildren(TiXmlElement* root, class CHUDContainer* parent);
