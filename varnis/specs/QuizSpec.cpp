// The quiz spec.
#include "QuizSpec.h"

#include "CharMiscMessages.h"
#include "ClientNotify.h"
#include "InlMsg.h"
#include "LocalPlayer.h"
#include "MailActivityMessages.h"
#include "MoveCommand.h"
#include "ServerPlayer.h"
#include "SpecDispatcher.h"
#include "SystemMessageSink.h"
#include "iltmessage.h"

namespace {

// The notice that a beginning round ends the following.
constexpr uint32_t kMessageFollowEnds = 16703;
// The stop command drops any path in progress.
constexpr uint32_t kCommandDropPath = 4;

} // namespace

// Requests and packets share this table; the constructor registers it, and OnRequest and OnPacket
// search it again for each event.
std::span<const SpecRoute> CQuizSpec::Routes()
{
    using S = CQuizSpec;
    // Built on the first call and kept for the life of the program, which keeps the returned span
    // valid.
    static const SpecRoute kRoutes[] = {
        SpecRoute::Request(INLMSG_QUIZ_ANSWER, &S::OnAnswer),
        SpecRoute::Request(INLMSG_QUIZ_HELP_REQUEST, &S::OnHelpRequest),
        SpecRoute::Packet(QuizBegin::kId, INLMSG_QUIZ_BEGIN, &S::OnBegin),
        SpecRoute::Packet(QuizEnd::kId, INLMSG_QUIZ_END, &S::OnEnd),
        SpecRoute::Packet(QuizAsk::kId, INLMSG_QUIZ_ASK, &S::OnAsk),
        SpecRoute::Packet(QuizScore::kId, INLMSG_QUIZ_SCORE, &S::OnScore),
        SpecRoute::Packet(QuizTopBroad::kId, INLMSG_QUIZ_TOP_BOARD, &S::OnTopBoard),
        SpecRoute::Packet(QuizHelpResponse::kId, INLMSG_QUIZ_HELP_RESPONSE, &S::OnHelpResponse),
    };
    return kRoutes;
}

CQuizSpec::CQuizSpec()
{
    RegisterRoutes(Routes());
}

int CQuizSpec::OnRequest(uint32_t eventId, IMessageReader* reader)
{
    return RouteRequest(Routes(), eventId, reader);
}

int CQuizSpec::OnPacket(uint32_t eventId, CPacketBuffer* buffer)
{
    return RoutePacket(Routes(), eventId, buffer);
}

// A reference to the live member, not a copy: its text changes with the next question and is
// emptied when a round begins or ends. The answers and the top list are handed out in the same
// way.
const std::string& CQuizSpec::GetQuestion()
{
    return m_Question;
}

const std::vector<std::string>& CQuizSpec::GetAnswers()
{
    return m_Answers;
}

const std::vector<QuizTopEntry>& CQuizSpec::GetTopList()
{
    return m_TopList;
}

// Run at both ends of a round, so neither a question nor a top list outlives its round on the way
// into the next.
void CQuizSpec::ClearRound()
{
    m_Question.clear();
    m_Answers.clear();
    m_TopList.clear();
}

// Brings the local player to a halt when a round begins: following is ended first, then a move
// command drops the path in progress. Without a player object there is nothing to stop.
void CQuizSpec::StopPlayer()
{
    CGameObjectBase* player = GetLocalPlayerObject();
    if (!player)
        return;
    // The cast gives null for an object of another class. That skips only the follow part; the
    // move command below applies to either kind.
    auto* mainPlayer = dynamic_cast<CServerPlayer*>(player);
    // The notice is shown only if somebody was being followed, so a player who stood free sees no
    // message.
    if (mainPlayer && mainPlayer->GetFollowTarget() != 0) {
        ShowSystemMessage(kMessageFollowEnds);
        mainPlayer->StopFollow();
    }
    CMoveCommand command;
    // Clear has to come before the fields are set, or it could wipe them.
    command.Clear();
    command.m_Flags = kCommandDropPath;
    command.SetMoveType(kMoveAutoPath);
    // The command starts from where the player stands now, so halting does not shift the player to
    // another spot.
    player->GetPosition(command.m_StartPosition);
    player->ApplyMoveCommand(command);
}

// --- requests --------------------------------------------------------------------------

int CQuizSpec::OnAnswer(IMessageReader* reader)
{
    // Four words in the order the sender wrote them. They are read in separate statements because
    // the evaluation order of constructor arguments is not fixed.
    const uint32_t first = ReadRequestU32(reader);
    const uint32_t second = ReadRequestU32(reader);
    const uint32_t third = ReadRequestU32(reader);
    const uint32_t fourth = ReadRequestU32(reader);
    QuizAnswer message(CSpecDispatcher::kSlotGame, first, second, third, fourth);
    return GetSpecDispatcher()->SendToGame(message);
}

int CQuizSpec::OnHelpRequest(IMessageReader* reader)
{
    const uint32_t first = ReadRequestU32(reader);
    const uint32_t second = ReadRequestU32(reader);
    const uint32_t third = ReadRequestU32(reader);
    QuizHelpRequest message(CSpecDispatcher::kSlotGame, first, second, third);
    return GetSpecDispatcher()->SendToGame(message);
}

// --- messages --------------------------------------------------------------------------

int CQuizSpec::OnBegin(CPacketBuffer* buffer)
{
    QuizBegin message(buffer);
    // A message that did not parse is ignored but still counts as handled, and the data of the
    // round stays as it was. The other packet handlers here keep to the same rule.
    if (!message.IsValid())
        return 1;
    // Clearing comes before the notification, so a window that opens on it cannot pick up the last
    // round's question.
    ClearRound();
    CClientNotify(INLMSG_QUIZ_BEGIN).U32(message.nQuizId).U32(message.nValue1).U32(message.nValue2).Send();
    StopPlayer();
    return 1;
}

int CQuizSpec::OnEnd(CPacketBuffer* buffer)
{
    QuizEnd message(buffer);
    if (!message.IsValid())
        return 1;
    // The top list goes too, so a board meant to be seen after the end has to arrive after this
    // message.
    ClearRound();
    CClientNotify(INLMSG_QUIZ_END).U32(message.nValue).Send();
    return 1;
}

int CQuizSpec::OnAsk(CPacketBuffer* buffer)
{
    QuizAsk message(buffer);
    if (!message.IsValid())
        return 1;
    // Both texts are in place before the notification, which carries only the two numbers; the
    // listener fetches the texts through GetQuestion and GetAnswers.
    m_Question = std::move(message.strQuestion);
    m_Answers = std::move(message.vAnswers);
    CClientNotify(INLMSG_QUIZ_ASK).U32(message.nValue1).U32(message.nValue2).Send();
    return 1;
}

int CQuizSpec::OnScore(CPacketBuffer* buffer)
{
    QuizScore message(buffer);
    // The score is passed straight through and not kept, so a listener that misses this event has
    // no getter to ask later.
    if (message.IsValid())
        CClientNotify(INLMSG_QUIZ_SCORE)
            .U32(message.nValue1)
            .U32(message.nValue2)
            .U32(message.nValue3)
            .U32(message.nValue4)
            .U32(message.nValue5)
            .Send();
    return 1;
}

int CQuizSpec::OnTopBoard(CPacketBuffer* buffer)
{
    QuizTopBroad message(buffer);
    if (!message.IsValid())
        return 1;
    // Replaces the whole list and does not merge, so each board must arrive complete.
    m_TopList = std::move(message.vEntries);
    CClientNotify(INLMSG_QUIZ_TOP_BOARD).Send();
    return 1;
}

int CQuizSpec::OnHelpResponse(CPacketBuffer* buffer)
{
    QuizHelpResponse message(buffer);
    if (message.IsValid())
        CClientNotify(INLMSG_QUIZ_HELP_RESPONSE)
            .U32(message.nValue1)
            .U32(message.nValue2)
            .U32(message.nValue3)
            .U32(message.nValue4)
            .Send();
    return 1;
}
