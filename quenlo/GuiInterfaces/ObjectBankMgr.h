// CObjectBankMgr: the one place where the small polymorphic content objects
// of the rich text and the slots are made and destroyed: rich-label
// elements, slot objects, rich tooltips and comparison tooltips. Callers
// take a new object of a class, initialise it themselves and hand it back
// when done; the manager keeps no list of what it handed out. Every object
// is allocated on its own (null when the memory cannot be had).
#pragma once

class CSlotObject;
class CItemSlotObject;
class CSkillSlotObject;
class CRecordSlotObject;
class CBuffSlotObject;
class CShortcutFuncSlotObject;
class CGangSlotObject;
class CPartnerSlotObject;
class CHUDRichLabelElement;
class CHUDRichLabelString;
class CHUDRichLabelChatFace;
class CHUDRichLabelCheckBox;
class CHUDRichLabelFormatString;
class CHUDRichLabelIcon;
class CHUDRichLabelImage;
class CHUDRichLabelItem;
class CHUDRichLabelLink;
class CHUDRichLabelRadioBtn;
class CHUDRichLabelSprite;
class CHUDRichLabelTimer;
class CHUDRichTips;
class CEquipCompareTips;
class IHUDTips;

class CObjectBankMgr {
public:
    // Made on first use, destroyed at process exit.
    static CObjectBankMgr* GetInstance();

    CHUDRichLabelString* CreateRichLabelString();
    CHUDRichLabelChatFace* CreateRichLabelChatFace();
    CHUDRichLabelCheckBox* CreateRichLabelCheckBox();
    CHUDRichLabelFormatString* CreateRichLabelFormatString();
    CHUDRichLabelIcon* CreateRichLabelIcon();
    CHUDRichLabelImage* CreateRichLabelImage();
    CHUDRichLabelItem* CreateRichLabelItem();
    CHUDRichLabelLink* CreateRichLabelLink();
    CHUDRichLabelRadioBtn* CreateRichLabelRadioBtn();
    CHUDRichLabelSprite* CreateRichLabelSprite();
    CHUDRichLabelTimer* CreateRichLabelTimer();

    CItemSlotObject* CreateItemObject();
    CSkillSlotObject* CreateSlotObjectKind();
    CRecordSlotObject* CreateRecordObject();
    CBuffSlotObject* CreateBuffObject();
    CShortcutFuncSlotObject* CreateShortcutFuncObject();
    CGangSlotObject* CreateGangObject();
    CPartnerSlotObject* CreatePartnerObject();

    CHUDRichTips* CreateRichTips();
    CEquipCompareTips* CreateCompareTips();

    // Null is ignored; otherwise deleted through the virtual destructor.
    void DestroyObject(CSlotObject* object);
    void DestroyObject(CHUDRichLabelElement* element);
    void DestroyTips(IHUDTips* tips);

    // The engine shut the game down: the banks give their memory back to the
    // heap, each as soon as none of its objects is out any more. Objects
    // handed out are not affected.
    static void ResetBanks();

    // Objects handed out and not yet given back (tests and reports).
    long GetLiveCount() const { return m_Live; }

    // The memory of the bank's classes: pools by size (16-byte steps, 32
    // elements a block), so that objects made and given back over and over
    // cost no allocation. The classes' own operators new and delete call
    // these; any thread, under the banks' lock.
    static void* TakeMemory(size_t size) noexcept;
    static void GiveMemory(void* memory, size_t size) noexcept;
    // Blocks the banks hold (tests).
    static uint32_t GetBankBlockCount();

private:
    CObjectBankMgr() = default;
    template <class T>
    T* Make();

    long m_Live = 0;
};
