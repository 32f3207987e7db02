/*
 * Runs the character creation window: it collects the player's choices, sends previews and the
 * create request, and handles a refusal. The look comes from the window data of four labels, the
 * sex from a radio button, and province and city from two combo boxes, the second refilled
 * whenever the first changes. ReadChoices gathers them for both SendPreview and CreateChar. The
 * name box and the create button belong to DlgCharRotate, which is looked up at each use. A
 * waiting box, held in m_CreatingBox, stays open from the request until OnCreateResult or the
 * hiding of the window closes it.
 */
#include "DlgCharCreate.h"

#include <string>

#include "CharSelRecords.h"
#include "DataTemplate.h"
#include "Datalayer.h"
#include "DialogFactory.h"
#include "DlgCharRotate.h"
#include "GameStatusManage.h"
#include "HUDBoxOwner.h"
#include "HUDButton.h"
#include "HUDComboBox.h"
#include "HUDEditBox.h"
#include "HUDLabel.h"
#include "HUDListItem.h"
#include "HUDMessageBox.h"
#include "HUDRadioButton.h"
#include "HUDStringTable.h"
#include "InlMsg.h"
#include "KyvText.h"
#include "IntroAndThreadDlg.h"
#include "ShellMessages.h"
#include "SpecPointers.h"
#include "iltmessage.h"

namespace {

DlgCharCreate* g_pDlgCharCreate = nullptr;

// A selection change of a combo box.
constexpr int32_t kEventSelectionChanged = 117;

// Reasons 0 to 5 index the table; from 6 on the result is null and the caller shows no message.
const char* CreateFailureKey(uint32_t reason)
{
    static const char* const kKeys[] = {
        "IDS_DLG_CHARCREATE_FAILED_INVALID", "IDS_DLG_CHARCREATE_FAILED_EXIST",
        "IDS_DLG_CHARCREATE_FAILED_POSITION", "IDS_DLG_CHARCREATE_FAILED_SENSE",
        "IDS_DLG_CHARCREATE_FAILED_LENGTH", "IDS_DLG_CHARCREATE_FAILED_SVR_ERROR",
    };
    return reason < std::size(kKeys) ? kKeys[reason] : nullptr;
}

std::u16string Utf8ToWide(const char* text, size_t capacity)
{
    // strnlen bounds the read by the field's size, so a name filling its whole field needs no
    // terminator.
    std::u16string wide;
    MultiByteToWide(std::string(text, strnlen(text, capacity)).c_str(), wide, true);
    return wide;
}

// The value of the chosen item, or the fallback without one.
uint32_t SelectedValue(CHUDComboBox* box, uint32_t fallback)
{
    CHUDListItem* item = box ? box->GetSelectedItem() : nullptr;
    return item ? item->GetData() : fallback;
}

} // namespace

DlgCharCreate::DlgCharCreate(CHUDContainer* parent, int32_t id, const HUD_RECT& rect) : CHUDDialog(parent, id, rect)
{
    ClaimWindowGlobal(g_pDlgCharCreate, this);
    Datalayer::GetInstance()->Register(INLMSG_CHARCREATE_FAILED,
                                       NewDatalayerCallback(this, &DlgCharCreate::OnCreateResult));
}

DlgCharCreate::~DlgCharCreate()
{
    if (Datalayer* events = Datalayer::FindInstance())
        events->Unregister(INLMSG_CHARCREATE_FAILED, this);
    // Cleared only while it still points here, so the destruction of an old window does not unset
    // a newer one.
    if (g_pDlgCharCreate == this)
        g_pDlgCharCreate = nullptr;
}

DlgCharCreate* DlgCharCreate::Instance()
{
    return g_pDlgCharCreate;
}

int DlgCharCreate::OnInitDialog()
{
    m_pRadMale = dynamic_cast<CHUDRadioButton*>(GetChildByName("DlgChar_Create_Male"));
    if (!m_pRadMale) {
        LogLoadControlFailed("m_ui.m_pRadMale", "DlgCharCreate", __LINE__);
        return 0;
    }
    struct Binding {
        const char* szControl;
        const char* szMember;
        CHUDLabel** ppLabel;
    };
    const Binding labels[] = {
        {"DlgCreate_NewChar_LabelProfession", "m_ui.m_pLblRace", &m_pLblRace},
        {"DlgCreate_NewChar_LabelFaceStyle", "m_ui.m_pLblFace", &m_pLblFace},
        {"DlgCreate_NewChar_LabelHairStyle", "m_ui.m_pLblHair", &m_pLblHair},
        {"DlgCreate_NewChar_LabelHairColor", "m_ui.m_pLblHairColor", &m_pLblHairColor},
    };
    // Each label is stored through the binding's member pointer; the first one missing is logged
    // and ends the initialisation with 0.
    for (const Binding& binding : labels) {
        *binding.ppLabel = dynamic_cast<CHUDLabel*>(GetChildByName(binding.szControl));
        if (!*binding.ppLabel) {
            LogLoadControlFailed(binding.szMember, "DlgCharCreate", __LINE__);
            return 0;
        }
    }
    m_pCmbProvince = dynamic_cast<CHUDComboBox*>(GetChildByName("DlgChar_Create_Province"));
    if (!m_pCmbProvince) {
        LogLoadControlFailed("m_ui.m_pCmbProvince", "DlgCharCreate", __LINE__);
        return 0;
    }
    m_pCmbCity = dynamic_cast<CHUDComboBox*>(GetChildByName("DlgChar_Create_City"));
    if (!m_pCmbCity) {
        LogLoadControlFailed("m_ui.m_pCmbCity", "DlgCharCreate", __LINE__);
        return 0;
    }
    // Attached last, when both boxes are known to exist, since FillCities uses the two of them.
    m_pCmbProvince->AddEventHandler(this, kEventSelectionChanged, [this](CHUDMessage*) { FillCities(); });
    return 1;
}

void DlgCharCreate::OnShow()
{
    CHUDDialog::OnShow();
    // Only the step from selection to creation is made here; in any other state the status is left
    // alone.
    if (g_pGameStatusSpec && g_pGameStatusSpec->GetStatus() == kStatusCharSelect)
        g_pGameStatusSpec->SetStatus(kStatusCharCreate);
}

void DlgCharCreate::OnHide()
{
    CHUDDialog::OnHide();
    // The reverse step has the same guard: if the game has already moved on to another status,
    // hiding the window does not pull it back to the selection.
    if (g_pGameStatusSpec && g_pGameStatusSpec->GetStatus() == kStatusCharCreate)
        g_pGameStatusSpec->SetStatus(kStatusCharSelect);
    CloseCreatingBox();
}

void DlgCharCreate::CloseCreatingBox()
{
    if (CHUDMessageBox* box = m_CreatingBox.Get()) {
        // The handle is emptied before OnCancel runs, so a nested call finds no box and cannot
        // cancel it twice.
        m_CreatingBox.Reset();
        box->OnCancel();
    }
}

void DlgCharCreate::ResetProvinceAndCity()
{
    if (!m_pCmbProvince || !g_pDataTemplate)
        return;
    m_pCmbProvince->ResetContent();
    int32_t index = 0;
    for (const ProvinceTemplate* province : g_pDataTemplate->GetProvinceTemplateList()) {
        // The item carries the province id as its data, because the row index need not equal the
        // id; FillCities and ReadChoices work with that id.
        if (CHUDListItem* item = m_pCmbProvince->InsertItem(
                Utf8ToWide(province->szProvinceName, sizeof(province->szProvinceName)), index++))
            item->SetData(uint32_t(province->nProvinceID));
    }
    m_pCmbProvince->SetCurSel(0);
    // Called directly, so the city list fits the first province whether or not SetCurSel raises
    // the selection event.
    FillCities();
}

void DlgCharCreate::FillCities()
{
    if (!m_pCmbCity || !g_pDataTemplate)
        return;
    m_pCmbCity->ResetContent();
    const int32_t province = int32_t(SelectedValue(m_pCmbProvince, 0));
    int32_t index = 0;
    // Index counts only the matching cities, so the rows stay contiguous: if the second and fifth
    // city match, they become rows 0 and 1.
    for (const CityTemplate* city : g_pDataTemplate->GetCityTemplateList()) {
        if (city->nProvinceID != province)
            continue;
        if (CHUDListItem* item =
                m_pCmbCity->InsertItem(Utf8ToWide(city->szCityName, sizeof(city->szCityName)), index++))
            item->SetData(uint32_t(city->nCityID));
    }
    m_pCmbCity->SetCurSel(0);
}

CharCreateChoices DlgCharCreate::ReadChoices() const
{
    // A missing label counts as 0, while province and city fall back to 1 when nothing is chosen.
    // The sex is 1 with the male button checked and 2 otherwise.
    CharCreateChoices choices;
    choices.nProfession = m_pLblRace ? m_pLblRace->GetWindowData() : 0;
    choices.nFace = m_pLblFace ? m_pLblFace->GetWindowData() : 0;
    choices.nHairStyle = m_pLblHair ? m_pLblHair->GetWindowData() : 0;
    choices.nHairColor = m_pLblHairColor ? m_pLblHairColor->GetWindowData() : 0;
    choices.nSex = m_pRadMale && m_pRadMale->GetCheck() ? 1 : 2;
    choices.nProvince = SelectedValue(m_pCmbProvince, 1);
    choices.nCity = SelectedValue(m_pCmbCity, 1);
    return choices;
}

void DlgCharCreate::SendPreview(uint32_t eventId)
{
    const CharCreateChoices choices = ReadChoices();
    // The field order is that of the message and differs from the creation record's: profession
    // and sex come first, hair style before hair colour. Province and city are not sent.
    CShellRequest(eventId)
        .U32(choices.nProfession)
        .U32(choices.nSex)
        .U32(choices.nFace)
        .U32(choices.nHairStyle)
        .U32(choices.nHairColor)
        .ToServer(0);
}

// Returns 1 once the request is sent, and 0 when the name box is missing or the name is empty or
// too long; in the last two cases the player gets a message and the focus returns to the name.
int32_t DlgCharCreate::CreateChar()
{
    DlgCharRotate* rotate = DlgCharRotate::Instance();
    CHUDEditBox* nameBox = rotate ? rotate->GetNameBox() : nullptr;
    if (!nameBox)
        return 0;
    if (nameBox->GetText().empty()) {
        CHUDMessageBox::Show(GetHUDString("IDS_DLG_CHARCREATE_INPUTCHARNAME"), u"", kHUDMessageBoxOK);
        // Looked up again: the box runs frames.
        if ((rotate = DlgCharRotate::Instance()) != nullptr)
            rotate->FocusName();
        return 0;
    }
    std::string name;
    WideToMultiByte(nameBox->GetText().c_str(), name, true);
    CharCreateRecord record;
    // The limit counts UTF-8 bytes, not characters: 11 characters of three bytes make 33 and pass,
    // 12 make 36 and are refused.
    if (!BuildCharCreateRecord(ReadChoices(), name, record)) {
        CHUDMessageBox::Show(GetHUDString("IDS_DLG_CHARCREATE_INVALIDCHARNAME"), u"", kHUDMessageBoxOK);
        if ((rotate = DlgCharRotate::Instance()) != nullptr)
            rotate->FocusName();
        return 0;
    }
    IntroAndThreadDlg* lines = IntroAndThreadDlg::Instance();
    CShellRequest(INLMSG_CHARCREATE_REQUEST)
        .Data(record.data(), uint32_t(record.size() * 8))
        .U32(lines ? lines->GetSelectedLine() : 0)
        .ToServer(0);
    // The box stays up until the server answers; a failure closes it.
    CHUDMessageBox::Show(GetHUDString("IDS_DLG_CHARCREATE_CREATEING"), u"", 0, &m_CreatingBox);
    return 1;
}

uint32_t DlgCharCreate::OnCreateResult(uint32_t, IMessageReader* reader)
{
    // Without a reader the reason becomes the largest value, which has no text; the controls are
    // still enabled again below.
    const uint32_t reason = reader ? reader->ReadBits(32) : ~0u;
    CloseCreatingBox();
    // Set up before the message box, during which frames run and this window may be destroyed.
    // Exists then tells whether members may still be touched; if not, the method returns at once.
    CHUDBoxOwner owner(this);
    if (const char* key = CreateFailureKey(reason))
        CHUDMessageBox::Show(GetHUDString(key), u"", kHUDMessageBoxOK);
    if (!owner.Exists())
        return 1;
    // Fetched only after the box has closed, since a pointer taken earlier could have gone stale
    // meanwhile.
    DlgCharRotate* rotate = DlgCharRotate::Instance();
    if (CHUDButton* create = rotate ? rotate->GetCreateCharButton() : nullptr)
        create->Enable(true);
    // Makes the window usable again and puts the focus on the name, so the player can correct it
    // and retry.
    Enable(true);
    if (rotate)
        rotate->FocusName();
    return 1;
}
