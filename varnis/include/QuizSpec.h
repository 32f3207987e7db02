// The quiz: a server-run question round. Keeps the current question with its
// answers and the ranking board, relays the round's messages to the quiz
// window, sends the player's answers and help requests, and stops the player
// where it stands when a round begins.
#pragma once

#include "DataObject.h"
#include "SocialRecords.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

class CQuizSpec : public CDataObject {
public:
    CQuizSpec();

    int OnRequest(uint32_t eventId, IMessageReader* reader) override;
    int OnPacket(uint32_t eventId, CPacketBuffer* buffer) override;

    virtual const std::string& GetQuestion();
    virtual const std::vector<std::string>& GetAnswers();
    virtual const std::vector<QuizTopEntry>& GetTopList();

private:
    static std::span<const SpecRoute> Routes();

    int OnAnswer(IMessageReader* reader);
    int OnHelpRequest(IMessageReader* reader);
    int OnBegin(CPacketBuffer* buffer);
    int OnEnd(CPacketBuffer* buffer);
    int OnAsk(CPacketBuffer* buffer);
    int OnScore(CPacketBuffer* buffer);
    int OnTopBoard(CPacketBuffer* buffer);
    int OnHelpResponse(CPacketBuffer* buffer);

    void ClearRound();
    // The player stops following and stands where it is.
    static void StopPlayer();

    std::string m_Question;
    std::vector<std::string> m_Answers;
    std::vector<QuizTopEntry> m_TopList;
};
