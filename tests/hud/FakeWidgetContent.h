// The fake browser content library's record, shared by the library
// (FakeWidgetLibrary.cpp, built as "Widget") and the browser tests: every
// content call by slot with its arguments, and what the host answered.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "HUDWidgetHost.h"

struct FakeWidgetCall {
    int32_t slot;
    uint32_t a, b, c, d;
    std::u16string text;
};

struct FakeWidgetLog {
    std::vector<FakeWidgetCall> calls;
    int32_t created = 0;
    int32_t lastMode = 0;
    HWND hostWindow = nullptr;
    int32_t host5 = -1, host6 = -1, host21 = -1;
    bool refuseContent = false;
};

class CFakeWidgetContent final : public IHUDWidgetContent {
public:
    explicit CFakeWidgetContent(FakeWidgetLog* log) : m_pLog(log) {}

    void Release() override;
    void SetRect(int32_t x, int32_t y, int32_t width, int32_t height) override;
    void SetFocus(int32_t focus) override;
    void Unused3() override;
    int32_t OnWindowMessage(uint32_t message, uint32_t wParam, uint32_t lParam, uint32_t extra) override;
    void Unused5() override;
    int32_t GetPicture(int32_t reserved, int32_t* width, int32_t* height, const void** pixels, int32_t* pitch,
                       int32_t* format) override;
    void EndPicture() override;
    void PreparePicture() override;
    void Unused9() override;
    int32_t IsPictureChanged() override;
    void Unused11() override;
    void Unused12() override;
    void Unused13() override;
    void Unused14() override;
    void Unused15() override;
    void Unused16() override;
    void Navigate(BSTR address, int32_t flags) override;

    FakeWidgetLog* m_pLog;
    // What the content answers.
    int32_t m_MessageAnswer = 1;
    int32_t m_Changed = 0;
    int32_t m_PictureAnswer = 1;
    int32_t m_Width = 4;
    int32_t m_Height = 2;
    std::vector<uint32_t> m_Pixels = std::vector<uint32_t>(8, 0xFF336699);

    ~CFakeWidgetContent() = default;
};
