// CHUDRichEditBox: the one-line chat input. Besides characters it holds item
// links and emoticons as single units, keeps the last ten sent lines (Up and
// Down recall them), copies and pastes both as plain text and as rich markup
// in a clipboard format of its own, and hands its content to the chat code
// as markup. Its content is a flat row of String, Item and ChatFace elements
// without an owner, so they raise no events here.
#pragma once

#include <cstdint>
#include <list>
#include <string>
#include <vector>

#include "HUDCaret.h"
#include "HUDSplitFrame.h"
#include "HUDWindow.h"

class CHUDRichLabelElement;
class CSlotObject;

constexpr int32_t kHUDTypeRichEditBox = 47;
extern const char kRichEditClipboardFormat[];

class CHUDRichEditBox : public CHUDWindow {
public:
    static constexpr size_t kHistorySize = 10;

    CHUDRichEditBox(CHUDContainer* parent, int32_t id, const HUD_RECT& rect);
    ~CHUDRichEditBox() override;

    void SetFontStyle(const HUDFontStyle* style) override;
    void SetFocus(bool focus) override;
    void OnLButtonDown(CHUDMouseMessage* message) override;
    void OnLButtonUp(CHUDMouseMessage* message) override;
    void OnLButtonDblClk(CHUDMouseMessage* message) override;
    void OnMouseMove(CHUDMouseMessage* message) override;
    void OnKeyDown(CHUDKeyMessage* message) override;
    void OnChar(CHUDKeyMessage* message) override;
    int Render(CHUDRenderMessage* message) override;

    void Reset();
    void SetMaxLength(int32_t length) { m_MaxLength = length; }
    int32_t GetMaxLength() const { return m_MaxLength; }
    void SetTextColor(uint32_t colour);
    uint32_t GetTextColor() const { return m_TextColour; }

    // Each deletes a selection first; 0 when refused.
    int InsertChar(char16_t character);
    int InsertChatFace(int32_t faceId);
    int InsertItem(CSlotObject* object);
    int InsertItemRecord(int32_t recordType, const uint8_t* record);
    void SetText(const std::u16string& text);
    void Clear();
    void SaveToHistory();
    int32_t GetLength() const;
    int32_t CountChatFaces() const;
    int32_t CountItems() const;
    int StartsWithAt() const;
    void SetCaretIndex(int32_t index);
    int DeleteBack();
    int DeleteForward();
    void DeleteSelection();

    void GetPlainText(std::u16string& out) const;
    int GetContentMarkup(std::string& out) const;
    int GetSelectedText(std::u16string& out) const;
    int GetSelectedMarkup(std::string& out) const;

    int Copy();
    int Paste();
    int Cut();
    void MoveCaretLeft();
    void MoveCaretRight();
    // A pasted item link: built from its tag and inserted like InsertItem.
    int PasteItemTag(int32_t recordType, const char* tag);

    const std::vector<CHUDRichLabelElement*>& GetElements() const { return m_Elements; }
    size_t GetHistoryCount() const { return m_History.size(); }
    int32_t GetCaretIndex() const { return m_CaretIndex; }
    int32_t GetAnchorIndex() const { return m_Anchor.index; }
    int32_t GetEndIndex() const { return m_End.index; }
    int32_t GetScroll() const { return m_Scroll; }
    // The frame's client area at the window size, relative to the window.
    HUD_RECT TextArea();
    void SetMaxItems(int32_t count) { m_MaxItems = count; }
    void SetMaxChatFaces(int32_t count) { m_MaxChatFaces = count; }

private:
    // Copy that also tells whether the clipboard took the selection.
    int CopySelection(bool& stored);
    struct Mark {
        int32_t index = 0;
        int32_t x = 0;
    };
    using Line = std::vector<CHUDRichLabelElement*>;

    int32_t XOf(int32_t index) const;
    int32_t TotalWidth() const { return XOf(int32_t(m_Elements.size())); }
    void PlaceCaret(int32_t index, bool collapse);
    void Insert(CHUDRichLabelElement* element);
    bool HasSelection() const { return m_Anchor.index != m_End.index; }
    void ScrollToCaret();
    int32_t IndexFromX(int32_t x) const;
    int InsertItemElement(class CHUDRichLabelItem* item);
    void ShowHistory(Line& entry);
    static void DestroyLine(Line& line);
    int32_t CaretHeight() const;
    int BuildMarkup(int32_t from, int32_t to, std::string& out) const;
    void BuildText(int32_t from, int32_t to, std::u16string& out) const;
    int PasteMarkup(const std::string& markup);

    Line m_Elements;
    std::list<Line> m_History; // newest first
    std::list<Line>::iterator m_HistoryPos;
    int32_t m_MaxLength = -1;
    Mark m_Anchor;
    Mark m_End;
    int32_t m_CaretIndex = 0;
    uint32_t m_TextColour = 0xFFFFFFFF;
    int32_t m_Scroll = 0;
    CHUDSplitFrame m_Frame;
    CHUDCaret m_Caret;
    int32_t m_MaxChatFaces = 10;
    int32_t m_MaxItems = 3;
};
