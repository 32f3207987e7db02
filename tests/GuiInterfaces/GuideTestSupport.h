// Guide labels that wait for one game event each (their first finish
// condition), on the guide system's popup screen. Whether a window's report
// reached the guide shows at the next update: a finished label whose chain
// ends asks the guide spec for action 1 of its guide, whose id here is the
// label's id. Heard() says which labels finished and sets them watching
// again. Everything is put back when the probes go.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <vector>

#include <DataRecords.h>

#include "GuideManage.h"
#include "GuideSystem.h"
#include "SpecPointers.h"

namespace guidetest {

// The guide spec, recording the actions it is asked to send.
class CGuideActionRecorder final : public CGuideManage {
public:
    struct Action {
        uint32_t nGuideId;
        uint8_t byAction;
        uint32_t nParam;
        bool operator==(const Action&) const = default;
    };
    int RequestGuideAction(uint32_t guideId, uint8_t action, uint32_t param) override
    {
        m_Actions.push_back({guideId, action, param});
        return 1;
    }
    std::vector<Action> m_Actions;
};

class CGuideEventProbes {
public:
    CGuideEventProbes() : m_pSavedSpec(g_pGuideManage)
    {
        g_pGuideManage = &m_Spec;
        CGuideSystem::GetInstance()->Init();
    }
    ~CGuideEventProbes()
    {
        CGuideSystem::GetInstance()->ClearLabels();
        g_pGuideManage = m_pSavedSpec;
    }
    CGuideEventProbes(const CGuideEventProbes&) = delete;
    CGuideEventProbes& operator=(const CGuideEventProbes&) = delete;

    void Watch(int32_t labelId, int32_t kind, int32_t param, const char* text = "")
    {
        GuideLabel& label = m_Labels[labelId];
        label = GuideLabel{};
        label.iLabelGuideID = labelId;
        label.iPromptType = 1;
        label.iFinishTypeA = kind;
        label.iFinishAParam = param;
        std::strncpy(label.szFinishAParam, text, sizeof(label.szFinishAParam) - 1);
        Arm(labelId);
    }
    // The labels the events since the last call finished, in id order.
    std::vector<int32_t> Heard()
    {
        CGuideManage* const spec = g_pGuideManage;
        g_pGuideManage = &m_Spec;
        CGuideSystem::GetInstance()->Update();
        g_pGuideManage = spec;
        std::vector<int32_t> heard;
        for (const CGuideActionRecorder::Action& action : m_Spec.m_Actions)
            if (action.byAction == 1)
                heard.push_back(int32_t(action.nGuideId));
        m_Spec.m_Actions.clear();
        std::sort(heard.begin(), heard.end());
        for (int32_t labelId : heard)
            Arm(labelId);
        return heard;
    }

private:
    void Arm(int32_t labelId)
    {
        CGuideSystem* guides = CGuideSystem::GetInstance();
        guides->AddLabel(labelId, &m_Labels[labelId]);
        guides->Update();
    }

    CGuideManage* m_pSavedSpec;
    CGuideActionRecorder m_Spec;
    std::map<int32_t, GuideLabel> m_Labels;
};

} // namespace guidetest
