// The character list spec.
#include "CharListInfoSpec.h"

#include <algorithm>

#include "GameStatusManage.h"
#include "MainPlayerPlaceholder.h"
#include "SpecDispatcher.h"
#include "SpecNotify.h"
#include "SpecPlaceholders.h"
#include "SpecPointers.h"
#include "WorldInfoSpec.h"
#include "iltmessage.h"
#include "CharRecords.h"
#include "SystemMessages.h"

namespace {

enum : uint32_t {
    INLMSG_S2C_PLAYER_LOGIN = 3,
    INLMSG_CHAR_PICKINFOLIST = 89,
    INLMSG_AUTH_REQUEST_PICK_CHAR = 90,
    INLMSG_CHAR_CHOOSE_FAILED = 91,
    INLMSG_AUTH_REQUEST_WORLD_ENTER = 97,
    INLMSG_CHARCREATE_REQUEST = 124,
    INLMSG_CHARCREATE_SUCCESS = 125,
    INLMSG_CHARCREATE_FAILED = 126,
    INLMSG_CHARCREATE_DELETE = 133,
    INLMSG_CHARCREATE_PREVIEW = 134,
    INLMSG_CHARCREATE_PREVIEW_REFLASH = 135,
    INLMSG_CHARCREATE_PLAY_PERFORM = 136,
    INLMSG_CHARCREATE_RETURN = 137,
    INLMSG_CHARDELETE_REJECTED = 139,
    INLMSG_CHARDELETE_APPROVED = 140,
    INLMSG_CHARSELECT_OK = 142,
    INLMSG_REQUEST_OPENSLOT = 473,
    INLMSG_MAP_MISS = 733,
    INLMSG_START_UICLICK_STAT = 743,
};

// Garment ids of the creation screen by (row b, column a).
constexpr uint32_t kPreviewGarments[3][7] = {
    {0, 0, 0, 0, 0, 0, 0},
    {0, 61202, 61201, 61200, 61206, 61207, 61208},
    {0, 61205, 61204, 61203, 61209, 61210, 61211},
};

const CHAR_DATA kZeroChar{};

} // namespace

CCharListInfoSpec::CCharListInfoSpec()
{
    CSpecDispatcher* dispatcher = GetSpecDispatcher();
    for (uint32_t messageId : {1021u, 1022u, 1033u, 1034u, 1036u, 1037u, 1038u, 1315u})
        dispatcher->RegisterRawPacketHandler(messageId, this);
    for (uint32_t eventId : {INLMSG_AUTH_REQUEST_PICK_CHAR, INLMSG_CHARCREATE_REQUEST, INLMSG_CHARCREATE_DELETE,
                             INLMSG_CHARCREATE_PREVIEW, INLMSG_CHARCREATE_PREVIEW_REFLASH,
                             INLMSG_CHARCREATE_PLAY_PERFORM, INLMSG_CHARCREATE_RETURN, INLMSG_CHARSELECT_OK,
                             INLMSG_REQUEST_OPENSLOT})
        dispatcher->RegisterRequestHandler(eventId, this);
}

CCharListInfoSpec::~CCharListInfoSpec()
{
    // The placeholder main player lives with the spec set.
    ClearMainPlayerData();
}

uint32_t CCharListInfoSpec::GetCharCount()
{
    return uint32_t(m_Chars.size());
}

const CHAR_DATA* CCharListInfoSpec::GetChar(uint32_t index)
{
    return index < m_Chars.size() ? &m_Chars[index] : &kZeroChar;
}

const CHAR_DATA* CCharListInfoSpec::FindChar(uint32_t charId)
{
    for (const CHAR_DATA& record : m_Chars)
        if (record.GetCharId() == charId)
            return &record;
    return nullptr;
}

void CCharListInfoSpec::SortList()
{
    std::stable_sort(m_Chars.begin(), m_Chars.end(), [](const CHAR_DATA& a, const CHAR_DATA& b) {
        return a.GetWord(kWordListOrder) < b.GetWord(kWordListOrder);
    });
}

void CCharListInfoSpec::ReplaceChar(const CHAR_DATA& record)
{
    for (CHAR_DATA& entry : m_Chars) {
        if (entry.GetCharId() == record.GetCharId()) {
            entry = record;
            break;
        }
    }
    SortList();
}

// The engine-side steps (physics factors, flags, shadow, the stand
// animation) belong to the player object, which the object issue builds; the
// placeholder main player only takes the data.
void CCharListInfoSpec::SelectCharacter(const CHAR_DATA& record, int reset, int refresh)
{
    (void)reset;
    SetMainPlayerData(uint64_t(record.GetCharId()), record, refresh);
}

void CCharListInfoSpec::SetPreviewValues(uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t e)
{
    m_Preview.SetWord(kWordModel1, a);
    m_Preview.SetWord(kWordModel2, b);
    m_Preview.SetWord(kWordAppearance3, c);
    m_Preview.SetWord(kWordAppearance1, d);
    m_Preview.SetWord(kWordAppearance2, e);
    m_Preview.SetWord(kWordGarment, (a <= 6 && b <= 2) ? kPreviewGarments[b][a] : 0);
    m_Preview.SetWord(kWordMoveSpeed, kListMoveSpeed);
}

// Without a player object a preview can only rebuild from the record; the
// field-by-field application waits for the object issue.
void CCharListInfoSpec::Preview(uint32_t eventId)
{
    (void)eventId;
    if (!GetPlayerCharData())
        return;
    SelectCharacter(m_Preview, 1, 1);
}

int CCharListInfoSpec::OnRequest(uint32_t eventId, IMessageReader* reader)
{
    CSpecDispatcher* dispatcher = GetSpecDispatcher();
    switch (eventId) {
    case INLMSG_AUTH_REQUEST_PICK_CHAR: {
        const uint32_t value = ReadRequestU32(reader);
        const uint32_t charId = ReadRequestU32(reader);
        if (const CHAR_DATA* record = FindChar(charId)) {
            const uint32_t templateId = CWorldInfoSpec::TemplateIdOf(record->GetMapId());
            if (g_pWorldInfoSpec && !g_pWorldInfoSpec->IsMapAvailable(templateId)) {
                CSpecDispatcher::NotifyClient(INLMSG_MAP_MISS);
                return 1;
            }
        }
        RequestServerLineCharPickMessage message(0, charId, value);
        return dispatcher->SendToGame(message);
    }
    case INLMSG_CHARCREATE_REQUEST: {
        uint8_t image[60] = {};
        if (reader)
            reader->ReadData(image, 480);
        ServerLineCharCreateEntry entry;
        for (int i = 0; i < 5; ++i)
            entry.dwValues[i] = LoadLE32(image + 4 * i);
        for (int i = 0; i < 4; ++i)
            entry.byValues[i] = image[20 + i];
        memcpy(entry.szName, image + 24, sizeof(entry.szName));
        entry.szName[sizeof(entry.szName) - 1] = 0;
        RequestServerLineCharCreateMessage message(0, entry, ReadRequestU32(reader));
        return dispatcher->SendToGame(message);
    }
    case INLMSG_CHARCREATE_DELETE: {
        const uint32_t charId = ReadRequestU32(reader);
        RequestDeleteCharMessage message(0, charId, ReadRequestText(reader));
        return dispatcher->SendToGame(message);
    }
    case INLMSG_CHARCREATE_PREVIEW:
    case INLMSG_CHARCREATE_PREVIEW_REFLASH: {
        uint32_t values[5];
        for (uint32_t& value : values)
            value = ReadRequestU32(reader);
        SetPreviewValues(values[0], values[1], values[2], values[3], values[4]);
        Preview(eventId);
        return 1;
    }
    case INLMSG_CHARCREATE_PLAY_PERFORM:
    case INLMSG_CHARCREATE_RETURN:
        // Animations and effects of the player object: the object issue's.
        return 1;
    case INLMSG_CHARSELECT_OK: {
        const uint32_t charId = ReadRequestU32(reader);
        const uint32_t flag = ReadRequestU32(reader, 1);
        if (const CHAR_DATA* record = FindChar(charId))
            SelectCharacter(*record, int(flag), int(flag));
        return 1;
    }
    case INLMSG_REQUEST_OPENSLOT: {
        const uint32_t a = ReadRequestU32(reader);
        OpenSlotRequest message(0, a, ReadRequestU32(reader));
        dispatcher->SendToGame(message);
        return 1;
    }
    default:
        return 0;
    }
}

int CCharListInfoSpec::OnRawPacket(uint32_t messageId, CPacketBuffer* buffer)
{
    CSpecDispatcher* dispatcher = GetSpecDispatcher();
    switch (messageId) {
    case CharPickApprovedMessage::kId: {
        CharPickApprovedMessage message(buffer);
        CSpecDispatcher::NotifyClient(INLMSG_S2C_PLAYER_LOGIN);
        dispatcher->HandleRequest(INLMSG_AUTH_REQUEST_WORLD_ENTER, nullptr);
        dispatcher->HandleRequest(INLMSG_START_UICLICK_STAT, nullptr);
        return 1;
    }
    case CharPickRejectedMessage::kId: {
        CharPickRejectedMessage message(buffer);
        CSpecNotify(INLMSG_CHAR_CHOOSE_FAILED).U32(message.byReason).Send();
        return 1;
    }
    case CharValidateCreationFail::kId: {
        CharValidateCreationFail message(buffer);
        CSpecNotify(INLMSG_CHARCREATE_FAILED).U32(message.nReason).Send();
        return 1;
    }
    case CharCreateApprovedMessage::kId: {
        CharCreateApprovedMessage message(buffer);
        if (!message.IsValid())
            return 1;
        SelectCharacter(message.stChar, 0, 0);
        m_Chars.push_back(message.stChar);
        SortList();
        CSpecNotify(INLMSG_CHARCREATE_SUCCESS).U32(message.stChar.GetCharId()).Send(0);
        return 1;
    }
    case CharDeleteApprovedMessage::kId: {
        CharDeleteApprovedMessage message(buffer);
        auto it = std::find_if(m_Chars.begin(), m_Chars.end(),
                               [&](const CHAR_DATA& record) { return record.GetCharId() == message.nCharId; });
        if (message.IsValid() && it != m_Chars.end())
            m_Chars.erase(it);
        CSpecDispatcher::NotifyClient(INLMSG_CHAR_PICKINFOLIST);
        CSpecDispatcher::NotifyClient(INLMSG_CHARDELETE_APPROVED);
        return 1;
    }
    case CharDeleteRejectedMessage::kId: {
        CharDeleteRejectedMessage message(buffer);
        CSpecNotify(INLMSG_CHARDELETE_REJECTED).U32(message.nReason).Send(0);
        return 1;
    }
    case CharPickInfoList::kId: {
        const uint32_t status = g_pGameStatusSpec ? g_pGameStatusSpec->GetStatus() : 0;
        if (status != CGameStatusManage::kStatusServerLines && status != CGameStatusManage::kStatusCharSelect)
            return 0;
        CharPickInfoList message(buffer);
        if (!message.IsValid())
            return 1;
        m_Chars.clear();
        const size_t take = std::min<size_t>(message.byCharCount, message.vChars.size());
        for (size_t i = 0; i < take; ++i) {
            m_Chars.push_back(message.vChars[i]);
            m_Chars.back().SetWord(kWordMoveSpeed, kListMoveSpeed);
        }
        SortList();
        g_pGameStatusSpec->SetStatus(CGameStatusManage::kStatusCharSelect);
        CSpecDispatcher::NotifyClient(INLMSG_CHAR_PICKINFOLIST);
        return 1;
    }
    case CharArtisanFormulaList::kId:
        // Handed to the crafting specs once they are built.
        return 0;
    default:
        return 0;
    }
}
