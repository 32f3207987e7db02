/*
 * Checks that thin wrappers for locks, network events and environment variables give the results
 * of the calls beneath them, failures included.
 */
#include <gtest/gtest.h>

#include "SystemWrappers.h"
#include "kyvsock.h"

TEST(SystemWrappers, EachAnswersAsItsSystemCall)
{
    auto* lock = new CRITICAL_SECTION;
    InitializeCriticalSection(lock);
    EnterLock(lock);
    EnterLock(lock); // recursive for the owner
    EXPECT_EQ(LeaveLock(lock), 0);
    EXPECT_EQ(LeaveLock(lock), 0);
    DeleteLock(lock);

    WSAEVENT event = WSACreateEvent();
    EXPECT_EQ(SignalNetEvent(event), 1);
    EXPECT_EQ(WSAWaitForMultipleEvents(1, &event, FALSE, 0, FALSE), WSA_WAIT_EVENT_0);
    EXPECT_EQ(CloseNetEvent(event), 1);
    // The handle is already closed, so closing and signalling it both report 0.
    EXPECT_EQ(CloseNetEvent(event), 0);
    EXPECT_EQ(SignalNetEvent(event), 0);

    EXPECT_TRUE(SetEnvVariable("env_up_tag", "Kyv[1.0]"));
    char buf[16];
    // "Kyv[1.0]" has eight characters, without the NUL.
    EXPECT_EQ(GetEnvironmentVariableA("env_up_tag", buf, sizeof(buf)), 8u);
    EXPECT_FALSE(SetEnvVariable("", "x"));
}
