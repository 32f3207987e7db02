// PLACEHOLDERS. The prop-type and skill attribute managers that the server
// shell reads at start-up; reading their files is all they do yet.
#pragma once

#include <string>

#include "GameButeMgr.h"

// Placeholder: the prop type attribute manager.
class CPropTypeMgr : public CHierarchicalButeMgr {};

// Placeholder: the skill attribute manager; reading its file is all it does
// yet.
class CSkillButeMgr : public CHierarchicalButeMgr {
public:
    bool Reload()
    {
        const std::string file = GetAttributeFile();
        return Init(file.c_str());
    }
};
