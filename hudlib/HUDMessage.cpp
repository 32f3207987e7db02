/*
 * Carries a drag through its stages by asking the source window's native handlers: event 1 while a
 * target is considered, 2 on the drop, 3 at the end. The current target is stored in w3 before
 * each question, so a handler can read it from the message. A source with no handler record allows
 * the drop.
 */
#include "HUDMessage.h"

#include "HUDWindow.h"

CHUDDragMessage::CHUDDragMessage(CHUDWindow* source, CHUDDragData* payload) : CHUDNotifyMessage(2, nullptr, -1)
{
    SetObject(2, source);
    SetObject(4, payload);
}

int CHUDDragMessage::CanDrop(CHUDWindow* target)
{
    SetObject(3, target);
    CHUDWindow* source = GetSource();
    HUD_EVENT_HANDLER* record = source ? source->GetEventHandler(1) : nullptr;
    if (!record)
        return 1;
    if (record->HasNative()) {
        auto method = record->method;
        method(this);
    }
    // The handler answers through bit 1 of w5; without a native handler the bit stays as last set,
    // 0 on a fresh message.
    return TestResultFlags(1);
}

void CHUDDragMessage::Drop(CHUDWindow* target)
{
    SetObject(3, target);
    CHUDWindow* source = GetSource();
    HUD_EVENT_HANDLER* record = source ? source->GetEventHandler(2) : nullptr;
    if (record && record->HasNative()) {
        auto method = record->method;
        method(this);
    }
}

int CHUDDragMessage::Finish(int32_t endingType, CHUDWindow* target)
{
    SetObject(3, target);
    CHUDWindow* source = GetSource();
    HUD_EVENT_HANDLER* record = source ? source->GetEventHandler(3) : nullptr;
    if (!record)
        return 1;
    CHUDNotifyMessage finish(3, nullptr, -1);
    finish.SetWord(0, uint32_t(endingType));
    finish.SetObject(1, source);
    finish.SetObject(2, target);
    if (record->HasNative()) {
        auto method = record->method;
        method(&finish);
    }
    return finish.TestFinishFlags(2);
}
