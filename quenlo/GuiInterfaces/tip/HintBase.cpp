/*
 * Makes the paragraphs of the tooltips, prepares record texts, assembles tips and picks grade
 * colours. Text lines end in MakeWideLine or MakeRecordLine, which append one element to m_builder
 * and take it out as a paragraph. Finished markup goes through WrapHintDocument to
 * AssembleHintTip.
 */
#include "HintBase.h"

#include <climits>
#include <cstdint>
#include <cstring>

#include "HUDRes.h"
#include "HUDRichTips.h"
#include "HUDStringTable.h"
#include "KyvNumbers.h"
#include "KyvText.h"
#include "ObjectBankMgr.h"
#include "RichTextMarkup.h"

const std::u16string& GetHintText(const char* key)
{
    // A null key is looked up as the empty key.
    return GetHUDString(key ? key : "");
}

std::string CHintBase::MakeWideLine(const std::u16string& text, uint32_t colour, int32_t fontStyle)
{
    m_builder.AppendWideString(text, colour, fontStyle);
    return m_builder.TakeParagraph();
}

std::string CHintBase::MakeLine(const char* key, uint32_t colour)
{
    return MakeWideLine(GetHintText(key), colour);
}

std::string CHintBase::MakeIntLine(const char* key, int32_t value, uint32_t colour)
{
    return MakeWideLine(FormatKey(key, value), colour);
}

std::string CHintBase::MakeInt2Line(const char* key, int32_t a, int32_t b, uint32_t colour)
{
    return MakeWideLine(FormatKey(key, a, b), colour);
}

std::string CHintBase::MakeFloatLine(const char* key, float x, uint32_t colour)
{
    return MakeWideLine(FormatKey(key, double(x)), colour);
}

std::string CHintBase::MakeFloat2Line(const char* key, float x, float y, uint32_t colour)
{
    return MakeWideLine(FormatKey(key, double(x), double(y)), colour);
}

std::string CHintBase::MakeSeparator()
{
    m_builder.AppendImageDefaultSize(kHintSeparatorImage);
    return m_builder.TakeParagraph();
}

std::string CHintBase::RecordText(const char* field, size_t size)
{
    if (!field)
        return {};
    // The length is bounded by the field's size, so a field filled to its last byte without a NUL
    // is not read past its end.
    std::string text(field, strnlen(field, size));
    AnsiToUtf8(text);
    XmlEscape(text);
    return text;
}

std::u16string CHintBase::RecordTextWide(const char* field, size_t size)
{
    std::u16string wide;
    // The result is already escaped, so callers must not escape it again.
    StringToWide(RecordText(field, size), wide, true);
    return wide;
}

std::string CHintBase::MakeRecordLine(const std::string& escapedUtf8, uint32_t colour, int32_t fontStyle)
{
    m_builder.AppendString(escapedUtf8.c_str(), colour, fontStyle);
    return m_builder.TakeParagraph();
}

int32_t HintTruncToInt32(double value)
{
    // 2.9 gives 2, -2.9 gives -2 and 3,000,000,000 gives 2,147,483,647.
    return SaturateCast<int32_t>(value);
}

// ---------------------------------------------------------------------------
// Tip assembly

std::string WrapHintDocument(const std::string& markup)
{
    // The open and close calls take the same argument, 1, and must be kept in step.
    return GetRichMarkupOpen(1) + markup + GetRichMarkupClose(1);
}

CHUDRichTips* TakeHintTip(int32_t width)
{
    CHUDRichTips* tip = CObjectBankMgr::GetInstance()->CreateRichTips();
    if (!tip)
        return nullptr;
    tip->Init(width);
    tip->SetFrameStyle(GetHUDRes()->GetSplitStyle(kHintTipFrameStyle));
    return tip;
}

CHUDRichTips* AssembleHintTip(const std::string& document, int32_t iconId, int32_t width)
{
    CHUDRichTips* tip = TakeHintTip(width);
    if (!tip)
        return nullptr;
    tip->SetContent(document);
    // Id 0 means no icon.
    if (iconId)
        tip->SetIcon(iconId);
    return tip;
}

// ---------------------------------------------------------------------------
// Grade colours

int32_t GetGradeColorStyleId(int32_t grade)
{
    static constexpr int32_t kGradeStyles[10] = {1250, 1250, 1245, 1244, 1243, 1243, 1243, 1243, 1243, 1242};
    // The range is tested before the table is read. Grade 3 gives 1244, grades 4 to 8 share 1243,
    // and -1 or 10 falls back to 1250, the style of grades 0 and 1.
    return grade >= 0 && grade < 10 ? kGradeStyles[grade] : 1250;
}

const HUDColorStyle* GetGradeColorStyle(int32_t grade)
{
    return GetHUDRes()->GetColorStyle(GetGradeColorStyleId(grade));
}

uint32_t tips::GetGradeColor(int32_t grade)
{
    return GetHUDRes()->GetColor(GetGradeColorStyleId(grade));
}
