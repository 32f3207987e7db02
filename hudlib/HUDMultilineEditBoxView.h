// CHUDMultilineEditBoxView: the editing surface of the multi-line edit box
// (window type 23). The text is a list of edit lines (paragraphs, joined
// with line feeds); the view adds the caret, the selection across lines,
// mouse and keyboard editing, the clipboard, a maximum length in weight
// units and a read-only mode. It raises 4 (text changed) and 5 (caret
// moved), both with messages of type 101, and 112 / 113 on focus changes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "HUDCaret.h"
#include "HUDWindow.h"

class CHUDEditLine;

constexpr int32_t kHUDTypeMultilineEditBoxView = 23;

// A character above 256 weighs 2, every other one 1.
int32_t GetHUDCharWeight(char16_t character);

class CHUDMultilineEditBoxView : public CHUDWindow {
public:
    CHUDMultilineEditBoxView(CHUDContainer* owner, int32_t id, const HUD_RECT& rect);
    ~CHUDMultilineEditBoxView() override;

    void SetSize(const HUD_SIZE& size) override;
    void SetFontStyle(const HUDFontStyle* style) override;
    void SetFocus(bool focus) override;
    void OnLButtonDown(CHUDMouseMessage* message) override;
    void OnLButtonUp(CHUDMouseMessage* message) override;
    void OnLButtonDblClk(CHUDMouseMessage* message) override;
    void OnMouseMove(CHUDMouseMessage* message) override;
    void OnKeyDown(CHUDKeyMessage* message) override;
    void OnChar(CHUDKeyMessage* message) override;
    int Render(CHUDRenderMessage* message) override;

    // Rebuilds the lines, cut at each line feed; caret and selection are
    // left to the caller.
    void SetLines(const std::u16string& text);
    std::u16string GetText() const;
    HUD_SIZE GetContentSize() const;
    HUD_POSITION GetCaretPos() const { return m_Caret.GetPos(); }
    HUD_SIZE GetCaretSize() const { return m_Caret.GetSize(); }
    void UpdateCaret();
    void RaiseTextChanged();
    // The caret at the end of the last line.
    void MoveCaretToEnd();

    int32_t GetLineCount() const { return int32_t(m_Lines.size()); }
    const CHUDEditLine* GetLine(int32_t index) const { return m_Lines[size_t(index)]; }
    int32_t GetCaretLine() const { return m_CaretLine; }
    int32_t GetCaretColumn() const { return m_CaretColumn; }
    int32_t GetSelStart() const { return m_SelStart; }
    int32_t GetSelEnd() const { return m_SelEnd; }
    // Characters, line breaks 1 each, characters above 256 2.
    int32_t GetTextWeight() const;
    const CHUDCaret& GetCaret() const { return m_Caret; }

    int32_t m_bReadOnly = 0;
    int32_t m_MaxLength = -1;

private:
    CHUDEditLine* NewLine();
    void FreeLine(CHUDEditLine* line);
    int32_t LineOffset(int32_t line) const;
    int32_t CaretOffset() const { return LineOffset(m_CaretLine) + m_CaretColumn; }
    void OffsetToPosition(int32_t offset, int32_t& line, int32_t& column) const;
    void PointToPosition(const HUD_POSITION& point, int32_t& line, int32_t& column) const;
    int32_t LineTop(int32_t line) const;
    void Collapse();
    void Select(int32_t a, int32_t b);
    void Extend();
    void StepLeft();
    void StepRight();
    void AfterCaretMove(bool shift);
    int InsertChar(char16_t character);
    // The text at the caret in one step, line feeds making new lines; the
    // caret goes behind it. No event, no limit; 0 when nothing went in.
    int InsertText(const std::u16string& text);
    void DeleteSelection();
    void DeleteForward();
    void Backspace();
    int Copy();
    void Cut();
    void Paste();
    // Joins the next line onto this one.
    void JoinWithNext(int32_t line);
    void RaiseCaretMoved();
    int32_t FontHeight() const;

    std::vector<CHUDEditLine*> m_Lines;
    int32_t m_CaretLine = 0;
    int32_t m_CaretColumn = 0;
    int32_t m_SelStart = 0;
    int32_t m_SelEnd = 0;
    int32_t m_Anchor = 0;
    int32_t m_Active = 0;
    CHUDCaret m_Caret;
};
