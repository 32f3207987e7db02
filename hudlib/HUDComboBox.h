// CHUDComboBox: an edit box (id 5000) with a drop button (5002) and a list
// (5001, no parent) that drops down as a popup of the active screen (window
// type 7). Choosing a row copies its caption into the edit box; the arrow
// keys step through the rows without opening the list. Pressing the drop
// button asks the native handler of event 118 first, which may refuse.
#pragma once

#include <cstdint>
#include <string>

#include "HUDContainer.h"
#include "HUDMessage.h"

class CHUDButton;
class CHUDEditBox;
class CHUDItem;
class CHUDList;
class CHUDListItem;

constexpr int32_t kHUDTypeComboBox = 7;

// The drop-down request (type 118): clearing the allow flag keeps the list
// closed.
class CHUDAllowMessage : public CHUDMessage {
public:
    CHUDAllowMessage(int32_t type, CHUDWindow* sender, int32_t senderId) : CHUDMessage(type, sender, senderId) {}
    uint8_t m_bAllow = 1;
};

class CHUDComboBox : public CHUDContainer {
public:
    static constexpr int32_t kEditId = 5000;
    static constexpr int32_t kListId = 5001;
    static constexpr int32_t kButtonId = 5002;

    CHUDComboBox(CHUDContainer* parent, int32_t id, const HUD_RECT& rect);
    ~CHUDComboBox() override;

    void SetSize(const HUD_SIZE& size) override;
    void OnKeyDown(CHUDKeyMessage* message) override;
    int SetTips(IHUDTips* tips, bool show) override;
    int SetTipsText(const std::u16string& text, bool show) override;

    CHUDListItem* InsertItem(const std::u16string& text, int32_t index);
    CHUDListItem* GetItem(int32_t index) const;
    int32_t GetItemCount() const;
    const std::u16string& GetItemText(CHUDItem* item) const;
    CHUDListItem* GetSelectedItem() const;
    // The row at the index, its caption in the edit box; none (and an empty
    // edit text) outside the rows.
    CHUDListItem* SetCurSel(int32_t index);
    CHUDListItem* SelectItem(CHUDItem* item);
    // The edit text; the list's selection is cleared.
    void SetText(const std::u16string& text);
    const std::u16string& GetText() const;
    void ResetContent();
    void SetListHeight(int32_t height);
    int32_t GetListHeight() const { return m_ListHeight; }
    void SetEditable(bool editable);
    void SetEditBoxMaxLength(int32_t units);
    void SetButtonStyles(const HUDColorStyle* color, const HUDBGStyle* bg, const HUDSplitStyle* split,
                         const HUDFontStyle* font);
    void SetEditStyles(const HUDColorStyle* color, const HUDBGStyle* bg, const HUDSplitStyle* split,
                       const HUDFontStyle* font);
    // Then column 0 of no width and no caption, fitted to the list.
    void SetListStyles(const HUDColorStyle* color, const HUDBGStyle* bg, const HUDSplitStyle* split,
                       const HUDFontStyle* font);
    void SetEditTips(const std::u16string& text);
    void SetButtonTips(const std::u16string& text);
    // 1 when the list went up as the active screen's popup.
    int ShowList();

    CHUDButton* GetButton() const { return m_pButton; }
    CHUDEditBox* GetEditBox() const { return m_pEdit; }
    CHUDList* GetList() const { return m_pList; }

private:
    void OnDropRequest(CHUDMessage* message);
    void OnEditEnter(CHUDMessage* message);
    void OnEditFilter(CHUDMessage* message);
    void OnEditChanged(CHUDMessage* message);
    void OnListChoose(CHUDMessage* message);
    void OnListSelect(CHUDMessage* message);

    CHUDButton* m_pButton = nullptr;
    CHUDEditBox* m_pEdit = nullptr;
    CHUDList* m_pList = nullptr;
    int32_t m_ListHeight = 100;
};
