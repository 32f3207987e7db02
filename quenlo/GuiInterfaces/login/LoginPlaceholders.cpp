/*
 * Keeps one static object behind each accessor and returns a reference, so all callers read and
 * write the same state; the box functions only append a record, and no callback is run here.
 */
#include "LoginPlaceholders.h"

#include "HUDStringTable.h"
#include "KyvFormat.h"
#include "UserProfile.h"

namespace login_placeholder {

std::vector<OpenedBox>& OpenedBoxes()
{
    static std::vector<OpenedBox> boxes;
    return boxes;
}

void ShowNoticeBox(const char* textKey)
{
    if (textKey)
        OpenedBoxes().push_back({textKey, nullptr});
}

void ShowMessageBoxOK(std::function<void()> onOK, const char* textKey)
{
    // A null key is stored as an empty one, while ShowNoticeBox records nothing for it.
    OpenedBoxes().push_back({textKey ? textKey : "", std::move(onOK)});
}

uint32_t& SelectedServerId()
{
    static uint32_t server = 0;
    return server;
}

UserProfile& AccountProfile()
{
    static UserProfile profile;
    return profile;
}

int32_t& CharSelExitEnables()
{
    static int32_t enables = 0;
    return enables;
}

} // namespace login_placeholder
