/*
 * Sends four kinds of throw through an EventGate and checks both what reaches stderr and what
 * still runs. Each parameter pairs a function that throws with the text the gate must log for it.
 * In every round the same throw goes through deliver and deliverTick, then a handler that only
 * counts is delivered, so a gate that stopped delivering after a throw would show in the count.
 */
#include "platform/EventGate.h"
#include "platform/Failure.h"

#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <ostream>
#include <stdexcept>
#include <string>

namespace {

struct Thrown {
    const char* name;
    std::function<void()> raise;
    const char* logged;
};

void PrintTo(const Thrown& c, std::ostream* os) {
    *os << c.name;
}

class EventGateCatches : public ::testing::TestWithParam<Thrown> {};

int linesOf(const std::string& text, const std::string& line) {
    int n = 0;
    for (auto at = text.find(line); at != std::string::npos; at = text.find(line, at + 1))
        ++n;
    return n;
}

} // namespace

// Whatever a handler throws stops at the gate: it is written to stderr once, however
// often it happens, and the events after it are delivered as before.
TEST_P(EventGateCatches, WhatAHandlerThrowsLoggedOnceAndTheNextEventsRun) {
    const Thrown c = GetParam();
    platform::EventGate gate;
    int after = 0;
    testing::internal::CaptureStderr();
    for (int i = 0; i < 3; ++i) {
        EXPECT_NO_THROW(gate.deliver("Form1.Form_Resize", c.raise));
        EXPECT_NO_THROW(gate.deliverTick("Form1.Timer1_Timer", c.raise));
        gate.deliver("Form1.mnucopy_Click", [&] { ++after; });
    }
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(after, 3);
    // The newline is part of the searched text, so a longer message does not match. Three throws
    // under one event name leave one line, and the tick's name gets its own line although the
    // message is the same.
    EXPECT_EQ(linesOf(log, std::string("quorvel: Form1.Form_Resize: ") + c.logged + "\n"), 1)
        << log;
    EXPECT_EQ(linesOf(log, std::string("quorvel: Form1.Timer1_Timer: ") + c.logged + "\n"), 1)
        << log;
}

INSTANTIATE_TEST_SUITE_P(
    Exceptions, EventGateCatches,
    ::testing::Values(
        Thrown{"Failure", [] { throw platform::Failure("invalid size"); }, "invalid size"},
        Thrown{"OutOfMemory", [] { throw std::bad_alloc(); }, "std::bad_alloc"},
        Thrown{"StandardLibrary", [] { throw std::out_of_range("vector"); }, "vector"},
        Thrown{"NotAnException", [] { throw 42; }, "an exception of unknown type"}),
    [](const auto& c) { return std::string(c.param.name); });
