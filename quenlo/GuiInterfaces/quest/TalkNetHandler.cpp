/*
 * Takes the server's talk notifications off the Datalayer and turns each one into a call on the
 * window that shows it. Init registers both callbacks on the single handler, OnShowTalk unpacks
 * the message and DispatchPage picks the window by page kind, while OnCloseTalk goes straight to
 * the conversation. A file-wide flag records whether the callbacks are registered, so Init and
 * Release may each be called repeatedly.
 */
#include "TalkNetHandler.h"

#include "ClientModuleLoad.h"
#include "Datalayer.h"
#include "DlgRankReward.h"
#include "InlMsg.h"
#include "MissionGuiProxy.h"
#include "PnlActivityReward.h"
#include "TalkGuiProxy.h"
#include "ClientInterfaces.h"
#include "iltclient.h"
#include "iltmessage.h"

namespace {

bool s_bTalkHandlerRegistered = false;

} // namespace

TalkNetHandler* TalkNetHandler::GetInstance()
{
    static TalkNetHandler handler;
    return &handler;
}

TalkNetHandler::~TalkNetHandler() { Release(); }

bool TalkNetHandler::Init()
{
    TalkNetHandler* handler = GetInstance();
    if (!s_bTalkHandlerRegistered) {
        Datalayer* events = Datalayer::GetInstance();
        events->Register(INLMSG_SHOW_NPC_TALK, NewDatalayerCallback(handler, &TalkNetHandler::OnShowTalk));
        events->Register(INLMSG_CLOSE_NPC_TALK, NewDatalayerCallback(handler, &TalkNetHandler::OnCloseTalk));
        s_bTalkHandlerRegistered = true;
        AtClientModuleUnload(&TalkNetHandler::Release);
    }
    return true;
}

void TalkNetHandler::Release()
{
    if (!s_bTalkHandlerRegistered)
        return;
    // Cleared first, so a second call, from the unload hook or the destructor, returns at once.
    s_bTalkHandlerRegistered = false;
    if (Datalayer* events = Datalayer::FindInstance())
        for (uint32_t eventId : {uint32_t(INLMSG_SHOW_NPC_TALK), uint32_t(INLMSG_CLOSE_NPC_TALK)})
            events->Unregister(eventId, GetInstance());
}

void TalkNetHandler::DispatchPage(uint32_t kind, const std::string& text)
{
    if (kind <= 4 || kind == kKindTalkExtra) {
        // An empty text leaves an open conversation untouched. The two reward branches below pass
        // even an empty text on.
        if (!text.empty() && g_pTalkGuiProxy) {
            g_pTalkGuiProxy->ClosePage();
            g_pTalkGuiProxy->ShowPage(kind, text);
        }
    } else if (kind == kKindQuestSearch) {
        if (!text.empty())
            if (MissionGuiProxy* questLog = MissionGuiProxy::Instance())
                questLog->ShowSearchText(text);
    } else if (kind == kKindRankReward) {
        if (g_pDlgRankReward)
            g_pDlgRankReward->ShowReward(text);
    } else if (kind == kKindActivityReward) {
        if (g_pPnlActivityReward)
            g_pPnlActivityReward->ShowAwardList(text.c_str());
    }
}

uint32_t TalkNetHandler::OnShowTalk(uint32_t, IMessageReader* reader)
{
    if (!reader)
        return 1;
    // The value is dropped, but must be read to bring the reader to the string handle; the kind
    // comes last.
    reader->ReadBits(32);
    HSTRING handle = reader->ReadStringHandle();
    std::string text;
    if (handle && g_pLTClient) {
        // Copied before FreeString, since the text belongs to the handle.
        if (const char* data = g_pLTClient->GetStringData(handle))
            text = data;
        g_pLTClient->FreeString(handle);
    }
    const uint32_t kind = reader->ReadBits(32);
    DispatchPage(kind, text);
    return 1;
}

uint32_t TalkNetHandler::OnCloseTalk(uint32_t, IMessageReader*)
{
    if (g_pTalkGuiProxy)
        g_pTalkGuiProxy->ClosePage();
    return 1;
}
