// The time-up test reads the clock only now and then; its answer may come late by a bounded number
// of questions, never early, and a new deadline is always judged by a fresh reading.
#include <gtest/gtest.h>

#include "engine/front/time_control.h"

using namespace tarn;

TEST(TimeIsUp, FalseWhileTheDeadlineIsInactive) {
    deadlineActive = 0;
    moveDeadline = programClock() - 1000;
    EXPECT_FALSE(timeIsUp());
}

TEST(TimeIsUp, ANewDeadlineIsJudgedByAFreshReading) {
    deadlineActive = 1;
    moveDeadline = programClock() + 60000;
    for (int i = 0; i < 10; ++i) EXPECT_FALSE(timeIsUp());
    moveDeadline = programClock() - 1;
    EXPECT_TRUE(timeIsUp());
    moveDeadline = programClock() + 60000;
    EXPECT_FALSE(timeIsUp());
}

TEST(TimeIsUp, ADeadlinePassingIsSeenWithinAFewHundredQuestions) {
    deadlineActive = 1;
    moveDeadline = programClock() + 5;
    timeIsUp();  // the fresh reading for the new deadline
    while (programClock() < moveDeadline) {
    }
    int questions = 1;
    while (!timeIsUp()) ++questions;
    EXPECT_LE(questions, 256);
    EXPECT_TRUE(timeIsUp());  // and it stays up
    deadlineActive = 0;
}
