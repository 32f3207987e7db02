// The scripted player's road through the world: once the login road has
// brought the character into the world, it visits the world's windows, each
// through the opener a player uses (a hotkey, a shortcut-bar button, the
// portrait, a click on a chat line, an NPC or an object, a server's
// notification) and does each window's main action with the mouse and the
// keys. Every step prints one line, "world road: <window>: <action>: ok";
// a step that does not come about within its time prints
// "world road: <window>: <action>: failed: <why>" and ends the road. After
// the last step it prints "world road: done".
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CClientBoxStorm;
class CHUDContainer;
class CHUDWindow;

class CClientWorldRoad {
public:
    enum class EResult { Wait, Done, Fail };

    // What a step keeps between ticks.
    struct SStepState {
        int32_t nPhase = 0;
        uint32_t nWaited = 0; // ticks in the current phase
        std::string strWhy;   // the reason of a failure
    };

    struct SStep {
        std::string strWindow;
        std::string strAction;
        std::function<EResult(SStepState&)> run;
    };

    // The steps of the whole road, or only the way out. With the box storm
    // (ClientBoxStorm.h) the whole road is walked and every box on it is
    // stormed before the road answers it.
    explicit CClientWorldRoad(bool wholeRoad, bool boxStorm = false);
    ~CClientWorldRoad();
    CClientWorldRoad(const CClientWorldRoad&) = delete;
    CClientWorldRoad& operator=(const CClientWorldRoad&) = delete;

    // One tick of the player; true while the road goes on.
    bool Tick();
    bool Failed() const { return m_bFailed; }
    size_t GetStepCount() const { return m_Steps.size(); }
    // The window and action of each step, in road order.
    std::vector<std::pair<std::string, std::string>> ListSteps() const;

    // For the box storm: the step under way, a step by its index, the
    // road taken back to a step (walked again from its start, silently up
    // to where the road had come), and the road ended with a failure.
    size_t GetStepIndex() const { return m_nStep; }
    const SStep& GetStep(size_t index) const { return m_Steps[index]; }
    void RestartAt(size_t index);
    void FailWith(const std::string& line);

private:
    void BuildSteps(bool wholeRoad);
    void AddBagSteps();
    void AddPropertySteps();
    void AddSkillSteps();
    void AddMarketSteps();
    void AddGoldTradeSteps();
    void AddChatSteps();
    void AddMiniMapWindowSteps();
    void AddNpcSteps();
    void AddNpcTradeSteps();
    void AddNpcServiceSteps();
    void AddStorageSteps();
    void AddTimedQuestSteps();
    void AddTradeRunSteps();
    void AddPrivateChatSteps();
    void AddSocialSteps();
    void AddMoreSteps();
    void AddHudSteps();
    void AddGangSteps();
    void AddGangBattleSteps();
    void AddGangSpoilsSteps();
    void AddFightSteps();
    void AddContestSteps();
    void AddLateSteps();
    void AddStallSteps();
    void AddTrumpSteps();
    void AddGuideSteps();
    void AddOptionSteps();
    void AddExitSteps(bool offerToStay);
    void Add(const char* window, const char* action, std::function<EResult(SStepState&)> run);

    std::vector<SStep> m_Steps;
    size_t m_nStep = 0;
    SStepState m_State;
    bool m_bFailed = false;
    bool m_bDone = false;
    // Set while a step acts: a modal loop run by its input ticks the player
    // again, and that tick goes on with the steps that follow.
    int32_t m_nDepth = 0;
    int32_t m_nSettle = 0; // ticks left before the next step acts
    // Counts the road's restarts: a step that acted before one does not
    // report its result.
    uint32_t m_nGeneration = 0;
    // Steps before this one have been reported: walked again, they say
    // nothing.
    size_t m_nReported = 0;
    std::unique_ptr<CClientBoxStorm> m_pStorm;
};
