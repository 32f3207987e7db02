/*
 * Keeps a map from guide id to learner window and drives it from Datalayer events. Init makes the
 * single manager and registers OnDatalayerEvent for the ids in kLearnerEvents; an add event goes
 * through ShowLearner, which finds or loads the window and fills it, while an update refills a
 * window that is already there. The map holds plain pointers to windows owned by the world screen,
 * so a window must be passed to Forget before it dies.
 */
#include "LearnerMgr.h"

#include <iterator>

#include "ClientHUDBinding.h"
#include "ClientModuleLoad.h"
#include "Datalayer.h"
#include "DlgLearner.h"
#include "HUDScreen.h"
#include "HUDWindowManager.h"
#include "InlMsg.h"
#include "iltmessage.h"

namespace {

constexpr const char* kLearnerLayout = "DlgLearner.xml";

const uint32_t kLearnerEvents[] = {INLMSG_S2C_GUIDE_CLEAR, INLMSG_S2C_GUIDE_ADD, INLMSG_S2C_GUIDE_UPDATE,
                                   INLMSG_S2C_PLAYER_LOGIN, INLMSG_S2C_PLAYER_LOGOUT};

CLearnerMgr* s_pLearnerMgr = nullptr;

// The guide id of 351 and 353; false for a payload too short to hold it.
bool ReadLearnerGuideId(IMessageReader* reader, uint32_t& guideId)
{
    // Size and Tell count bits here, so a reader at position 0 needs a size of at least 32 before
    // the id is read.
    if (!reader || reader->Size() < reader->Tell() + 32)
        return false;
    guideId = reader->ReadBits(32);
    return true;
}

} // namespace

CLearnerMgr::~CLearnerMgr()
{
    // The same id table drives Init and this loop, so an event added to it is registered and
    // unregistered together. FindInstance may give null, and then there is nothing to unregister
    // from.
    if (Datalayer* events = Datalayer::FindInstance())
        for (uint32_t eventId : kLearnerEvents)
            events->Unregister(eventId, this);
    m_Learners.clear();
}

CLearnerMgr* CLearnerMgr::GetInstance()
{
    if (!s_pLearnerMgr) {
        s_pLearnerMgr = new CLearnerMgr();
        AtClientModuleUnload(&CLearnerMgr::DestroyInstance);
    }
    return s_pLearnerMgr;
}

void CLearnerMgr::DestroyInstance()
{
    delete s_pLearnerMgr;
    s_pLearnerMgr = nullptr;
}

bool CLearnerMgr::Init()
{
    CLearnerMgr* manager = GetInstance();
    Datalayer* events = Datalayer::GetInstance();
    // A second start-up keeps the one handler (the Datalayer refuses a
    // target's second handler of an event).
    for (uint32_t eventId : kLearnerEvents)
        events->Register(eventId, NewDatalayerCallback(manager, &CLearnerMgr::OnDatalayerEvent));
    return true;
}

void CLearnerMgr::Forget(DlgLearner* dialog)
{
    if (!s_pLearnerMgr)
        return;
    auto& learners = s_pLearnerMgr->m_Learners;
    // The map is keyed by guide, so a window has to be searched for by value. The scan goes on
    // after a match and takes the next iterator from erase, because the erased one is no longer
    // valid.
    for (auto it = learners.begin(); it != learners.end();)
        it = it->second == dialog ? learners.erase(it) : std::next(it);
}

DlgLearner* CLearnerMgr::FindLearner(uint32_t guideId) const
{
    const auto found = m_Learners.find(guideId);
    return found == m_Learners.end() ? nullptr : found->second;
}

void CLearnerMgr::ShowLearner(uint32_t guideId)
{
    CHUDWindowManager* manager = PeekWindowManager();
    CHUDScreen* screen = manager ? manager->FindScreen(kScreenWorld) : nullptr;
    if (!screen)
        return;
    DlgLearner* dialog = FindLearner(guideId);
    if (!dialog) {
        dialog = LoadLearnerDialog(kLearnerLayout, screen);
        if (!dialog)
            return;
    }
    dialog->ShowGuide(guideId);
    // For a guide already in the map emplace changes nothing, so a repeated add just refills the
    // same window.
    m_Learners.emplace(guideId, dialog);
}

uint32_t CLearnerMgr::OnDatalayerEvent(uint32_t eventId, IMessageReader* reader)
{
    uint32_t guideId = 0;
    switch (eventId) {
    case INLMSG_S2C_GUIDE_ADD:
        if (ReadLearnerGuideId(reader, guideId))
            ShowLearner(guideId);
        break;
    case INLMSG_S2C_GUIDE_UPDATE:
        if (ReadLearnerGuideId(reader, guideId))
            if (DlgLearner* dialog = FindLearner(guideId))
                dialog->ShowGuide(guideId);
        break;
    case INLMSG_S2C_PLAYER_LOGOUT:
        for (const auto& learner : m_Learners)
            learner.second->Show(false);
        break;
    default:
        break;
    }
    return 1;
}
