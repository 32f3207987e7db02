// PLACEHOLDER. The skill attribute manager that the server shell reads at
// start-up; reading its file is all it does yet.
#pragma once

#include <string>

#include "GameButeMgr.h"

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
