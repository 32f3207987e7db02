// The NPC talk notifications: the server's pages (INLMSG_SHOW_NPC_TALK) go to
// the conversation window by their kind, or as script texts to the quest
// log's search panel, the rank reward window and the activity reward page;
// the server's close (INLMSG_CLOSE_NPC_TALK) closes the conversation. Made
// on first use; the HUD's post-initialisation registers it.
#pragma once

#include <cstdint>
#include <string>

class IMessageReader;

class TalkNetHandler {
public:
    // Page kinds of INLMSG_SHOW_NPC_TALK besides the conversation pages 0
    // to 4 and 65544.
    static constexpr uint32_t kKindQuestSearch = 65541;
    static constexpr uint32_t kKindRankReward = 65542;
    static constexpr uint32_t kKindActivityReward = 65543;
    static constexpr uint32_t kKindTalkExtra = 65544;

    static TalkNetHandler* GetInstance();
    // Registers the handler with the Datalayer (again after a module
    // reload); it leaves at the module's unload.
    static bool Init();
    static void Release();

    // The page of a notification by its kind.
    void DispatchPage(uint32_t kind, const std::string& text);

private:
    TalkNetHandler() = default;
    ~TalkNetHandler();
    uint32_t OnShowTalk(uint32_t eventId, IMessageReader* reader);
    uint32_t OnCloseTalk(uint32_t eventId, IMessageReader* reader);
};
