// The loudspeaker input: using a loudspeaker item from the bag opens it; the
// player composes one message with faces and item links, sees it as the
// loudspeaker view will show it, and sends it with the bag position of the
// item that pays for it ({6, 687, u32 container, u32 index, string}).
#pragma once

#include <cstdint>
#include <string>

#include "HUDDialog.h"
#include "ItemDAO.h"

class CHUDButton;
class CHUDLabel;
class CHUDMessage;
class CHUDRichEditBox;
class CHUDRichLabel;
class CHUDStringMessage;
class CSlotObject;
class IMessageReader;

class DlgBugleInput;
inline DlgBugleInput* g_pDlgBugleInput = nullptr;

class DlgBugleInput : public CHUDDialog {
public:
    static constexpr uint32_t kStatusOpen = 1028;
    static constexpr uint32_t kFlagFlying = 2048;
    static constexpr int32_t kMaxFaces = 10;
    static constexpr uint32_t kMessageTooManyFaces = 177;

    DlgBugleInput();
    ~DlgBugleInput() override;
    void OnKeyDown(CHUDKeyMessage* message) override;
    int OnInitDialog() override;
    void OnShow() override;
    void OnHide() override;

    // Opening with a held loudspeaker item; the plain dialog Open stays visible.
    using CHUDDialog::Open;
    void Open(const ITEM_INSTANCE& item);
    int InsertItemLink(CSlotObject* source);
    int InsertItemLinkById(int32_t itemKind, const uint8_t* record);
    void Send();
    void RefreshPreview();
    // The face panel's pick (1005): at most ten faces.
    void OnFacePicked(CHUDStringMessage* message);

    int32_t GetFaceCount() const { return m_FaceCount; }
    int32_t GetMaxLength() const { return m_MaxLength; }
    int32_t GetContainer() const { return m_Container; }
    int32_t GetIndex() const { return m_Index; }
    int32_t GetColourStyle() const { return m_ColourStyle; }
    const std::string& GetItemKey() const { return m_ItemKey; }

    struct {
        CHUDRichLabel* m_pRbl = nullptr;
        CHUDRichEditBox* m_pRdtInput = nullptr;
        CHUDButton* m_pBtnFace = nullptr;
        CHUDButton* m_pBtnEnter = nullptr;
        CHUDLabel* m_pLblTips = nullptr;
        CHUDButton* m_pBtnHelp = nullptr;
        CHUDButton* m_pBtnClose = nullptr;
    } m_ui;

private:
    void OnTextChanged(CHUDMessage* message);
    void OnFaceButton(CHUDMessage* message);
    void OnHelp(CHUDMessage* message);
    uint32_t OnResult(uint32_t eventId, IMessageReader* reader);
    void ShowCount(int32_t length);
    void EmptyAll();

    int32_t m_MaxLength = 0;
    int32_t m_FaceCount = 0;
    int32_t m_Container = 2;
    int32_t m_Index = 0;
    int32_t m_ColourStyle = 10003;
    std::string m_ItemKey;
    bool m_bApplying = false;
};
