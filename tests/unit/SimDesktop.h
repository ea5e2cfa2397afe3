#pragma once

#include "app/Program.h"
#include "platform/sim/SimEngine.h"

#include <gtest/gtest.h>

#include <memory>

// The whole program started on a simulated 1280 x 1024 desktop whose every pixel
// encodes its own coordinates.
class SimDesktop : public ::testing::Test {
protected:
    void SetUp() override {
        sim.paintPattern(1280, 1024);
        program = std::make_unique<app::Program>(sim);
        program->run();
    }

    sim::SimForm& form1() { return static_cast<sim::SimForm&>(*program->form1Window); }
    sim::SimForm& form3() { return static_cast<sim::SimForm&>(*program->form3Window); }
    core::Module1& shared() { return program->shared; }
    platform::PictureBox& view() { return program->form1.Picture2; }
    platform::PictureBox& buffer() { return program->form1.Picture1; }

    // Runs the capture tick alone, without the watcher.
    void capture() { program->form1.Timer1_Timer(); }

    sim::SimEngine sim;
    std::unique_ptr<app::Program> program;
};

// The first (x, y) where `image` differs from `expected`, or none.
template <typename Expected>
std::optional<platform::Point> firstMismatch(platform::ConstPixelView image, Expected expected) {
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            if (image.at(x, y) != expected(x, y)) return platform::Point{x, y};
    return std::nullopt;
}
