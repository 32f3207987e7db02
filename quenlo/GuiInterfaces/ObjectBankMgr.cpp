#include "ObjectBankMgr.h"

#include <new>

#include "EquipCompareTips.h"
#include "HUDRichTips.h"
#include "RichLabelElements.h"
#include "SlotObject.h"

CObjectBankMgr* CObjectBankMgr::GetInstance()
{
    static CObjectBankMgr manager;
    return &manager;
}

template <class T>
T* CObjectBankMgr::Make()
{
    T* object = new (std::nothrow) T();
    if (object)
        ++m_Live;
    return object;
}

CHUDRichLabelString* CObjectBankMgr::CreateRichLabelString() { return Make<CHUDRichLabelString>(); }
CHUDRichLabelChatFace* CObjectBankMgr::CreateRichLabelChatFace() { return Make<CHUDRichLabelChatFace>(); }
CHUDRichLabelCheckBox* CObjectBankMgr::CreateRichLabelCheckBox() { return Make<CHUDRichLabelCheckBox>(); }
CHUDRichLabelFormatString* CObjectBankMgr::CreateRichLabelFormatString()
{
    return Make<CHUDRichLabelFormatString>();
}
CHUDRichLabelIcon* CObjectBankMgr::CreateRichLabelIcon() { return Make<CHUDRichLabelIcon>(); }
CHUDRichLabelImage* CObjectBankMgr::CreateRichLabelImage() { return Make<CHUDRichLabelImage>(); }
CHUDRichLabelItem* CObjectBankMgr::CreateRichLabelItem() { return Make<CHUDRichLabelItem>(); }
CHUDRichLabelLink* CObjectBankMgr::CreateRichLabelLink() { return Make<CHUDRichLabelLink>(); }
CHUDRichLabelRadioBtn* CObjectBankMgr::CreateRichLabelRadioBtn() { return Make<CHUDRichLabelRadioBtn>(); }
CHUDRichLabelSprite* CObjectBankMgr::CreateRichLabelSprite() { return Make<CHUDRichLabelSprite>(); }
CHUDRichLabelTimer* CObjectBankMgr::CreateRichLabelTimer() { return Make<CHUDRichLabelTimer>(); }

CItemSlotObject* CObjectBankMgr::CreateItemObject() { return Make<CItemSlotObject>(); }
CSkillSlotObject* CObjectBankMgr::CreateSlotObjectKind() { return Make<CSkillSlotObject>(); }
CRecordSlotObject* CObjectBankMgr::CreateRecordObject() { return Make<CRecordSlotObject>(); }
CBuffSlotObject* CObjectBankMgr::CreateBuffObject() { return Make<CBuffSlotObject>(); }
CShortcutFuncSlotObject* CObjectBankMgr::CreateShortcutFuncObject() { return Make<CShortcutFuncSlotObject>(); }
CGangSlotObject* CObjectBankMgr::CreateGangObject() { return Make<CGangSlotObject>(); }
CPartnerSlotObject* CObjectBankMgr::CreatePartnerObject() { return Make<CPartnerSlotObject>(); }

CHUDRichTips* CObjectBankMgr::CreateRichTips() { return Make<CHUDRichTips>(); }
CEquipCompareTips* CObjectBankMgr::CreateCompareTips() { return Make<CEquipCompareTips>(); }

void CObjectBankMgr::DestroyObject(CSlotObject* object)
{
    if (!object)
        return;
    --m_Live;
    delete object;
}

void CObjectBankMgr::DestroyObject(CHUDRichLabelElement* element)
{
    if (!element)
        return;
    --m_Live;
    delete element;
}

void CObjectBankMgr::DestroyTips(IHUDTips* tips)
{
    if (!tips)
        return;
    --m_Live;
    delete tips;
}
