// The character list spec: the account's characters on the chosen server
// line. It lists, creates, deletes and picks characters and drives the
// previewed main player in the selection and creation scenes.
#pragma once

#include "DataObject.h"

#include <cstdint>
#include <vector>

#include "CharData.h"

class CCharListInfoSpec : public CDataObject {
public:
    // The creation screen's garment of a race (column 0-6) and sex (row
    // 0-2); 0 outside the table.
    static uint32_t GetPreviewGarment(uint32_t race, uint32_t sex);
    // The move speed of the characters of the list and the preview.
    static constexpr uint32_t kListMoveSpeed = 300;

    CCharListInfoSpec();
    ~CCharListInfoSpec() override;

    int OnRequest(uint32_t eventId, IMessageReader* reader) override;
    int OnRawPacket(uint32_t messageId, CPacketBuffer* buffer) override;

    virtual uint32_t GetCharCount();
    // The all-zero record for an index outside the list.
    virtual const CHAR_DATA* GetChar(uint32_t index);
    virtual const CHAR_DATA* FindChar(uint32_t charId);

    void ReplaceChar(const CHAR_DATA& record);
    void SelectCharacter(const CHAR_DATA& record, int reset, int refresh);
    void SetPreviewValues(uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t e);
    const CHAR_DATA& GetPreview() const { return m_Preview; }

private:
    static std::span<const SpecRoute> Routes();

    // Requests.
    int OnPickChar(IMessageReader* reader);
    int OnCreateRequest(IMessageReader* reader);
    int OnDeleteRequest(IMessageReader* reader);
    int OnPreview(IMessageReader* reader);
    int OnPreviewReflash(IMessageReader* reader);
    int OnPlayPerform(IMessageReader* reader);
    int OnCreateReturn(IMessageReader* reader);
    int OnSelectOk(IMessageReader* reader);
    int OnOpenSlot(IMessageReader* reader);
    // Received messages.
    int OnPickApproved(CPacketBuffer* buffer);
    int OnPickRejected(CPacketBuffer* buffer);
    int OnCreationFailed(CPacketBuffer* buffer);
    int OnCreateApproved(CPacketBuffer* buffer);
    int OnDeleteApproved(CPacketBuffer* buffer);
    int OnDeleteRejected(CPacketBuffer* buffer);
    int OnPickInfoList(CPacketBuffer* buffer);
    int OnArtisanFormulaList(CPacketBuffer* buffer);

    void SortList();
    int PreviewRequest(IMessageReader* reader, uint32_t eventId);
    void Preview(uint32_t eventId);

    std::vector<CHAR_DATA> m_Chars;
    CHAR_DATA m_Preview{};
};
