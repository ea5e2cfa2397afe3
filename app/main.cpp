/*
 * Starts the program on the Qt engine and turns a display problem or a platform::Failure into one
 * line on stderr and exit status 1.
 */
#include "app/Program.h"
#include "platform/Failure.h"
#include "platform/qt/DisplayCheck.h"
#include "platform/qt/QtEngine.h"

#include <cstdio>

namespace {

int refuse(const std::string& line) {
    std::fprintf(stderr, "quorvel: %s\n", line.c_str());
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc > 1)
        std::fputs("quorvel: 引数は使いません (Quorvel takes no arguments; they are ignored)\n",
                   stderr);
    // Checked before the engine is built, so a problem found here returns without starting Qt.
    if (const auto problem = platform::qt::displayProblem()) return refuse(*problem);
    try {
        platform::qt::QtEngine engine(argc, argv);
        app::Program program(engine);
        return program.run();
    } catch (const platform::Failure& failure) {
        return refuse(failure.what());
    }
}
