// The learner manager: one learner window per guide, made on the world
// screen when the server adds the guide and refilled when the guide
// changes; logout hides them all and keeps them for the same guides. The
// HUD's post-initialisation makes it and registers its events.
#pragma once

#include <cstdint>
#include <unordered_map>

#include "HUDEventSource.h"

class DlgLearner;
class IMessageReader;

class CLearnerMgr : public CHUDEventSource {
public:
    ~CLearnerMgr() override;
    // Made on first use; DestroyInstance (module unload) frees it.
    static CLearnerMgr* GetInstance();
    static void DestroyInstance();
    // Registers the manager's events; true.
    static bool Init();
    // A learner window that is being deleted leaves the map.
    static void Forget(DlgLearner* dialog);

    void ShowLearner(uint32_t guideId);
    uint32_t OnDatalayerEvent(uint32_t eventId, IMessageReader* reader);
    // The window of a guide, or null.
    DlgLearner* FindLearner(uint32_t guideId) const;
    size_t GetLearnerCount() const { return m_Learners.size(); }

private:
    CLearnerMgr() = default;

    // The world screen owns the windows.
    std::unordered_map<uint32_t, DlgLearner*> m_Learners;
};
