// A window's own time-out always fires before the transport gives up.
#include "request/exchange/HttpSettings.h"

#include <gtest/gtest.h>

using namespace tovan;

TEST(TransportLimits, OutlastRaisesEveryLimitPastTheWindowsTimeOut) {
    TransportLimits limits;
    // The list request's 122 s and the synchronisation's 20000 s are longer than any default.
    for (const int windowMs : {122000, 20002000}) {
        limits.Outlast(windowMs);
        EXPECT_GT(limits.connectMs, windowMs);
        EXPECT_GT(limits.SilenceMs(), windowMs);
        EXPECT_GT(limits.deadlineMs, windowMs);
    }
}

TEST(TransportLimits, OutlastLeavesLongerLimitsAsTheyAre) {
    TransportLimits limits;
    limits.deadlineMs = 3600000;
    limits.Outlast(5000);
    EXPECT_EQ(limits.deadlineMs, 3600000);
    EXPECT_EQ(limits.connectMs, kDefaultTransportTimeoutMs);
    EXPECT_EQ(limits.SilenceMs(), TransportTimeoutMs());
}
