// The appraisal spec: the appraisal window's requests, and the list of
// appraised items the server last sent.
#pragma once

#include "DataObject.h"
#include "ItemDAO.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

// One appraised item as the client reads it.
struct JUDGE_ITEM {
    static constexpr size_t kMaxText = 140;

    ITEM_INSTANCE stItem{};
    char szText[kMaxText] = {};
    uint16_t wTextLength = 0;
    uint8_t byFlag = 0;
    uint8_t byPadding = 0;
};
static_assert(sizeof(JUDGE_ITEM) == 380);
static_assert(offsetof(JUDGE_ITEM, szText) == 236);
static_assert(offsetof(JUDGE_ITEM, wTextLength) == 376);
static_assert(offsetof(JUDGE_ITEM, byFlag) == 378);

class CJugdeSpec : public CDataObject {
public:
    CJugdeSpec();

    int OnRequest(uint32_t eventId, IMessageReader* reader) override;
    int OnPacket(uint32_t eventId, CPacketBuffer* buffer) override;

    virtual const std::vector<JUDGE_ITEM>& GetJudgeItems();

private:
    static std::span<const SpecRoute> Routes();

    int OnJudge(IMessageReader* reader);
    int OnRejudge(IMessageReader* reader);
    int OnTakeJudgeItem(IMessageReader* reader);
    int OnItemList(CPacketBuffer* buffer);
    int OnRollPos(CPacketBuffer* buffer);

    std::vector<JUDGE_ITEM> m_Items;
};
