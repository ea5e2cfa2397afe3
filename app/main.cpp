#include "app/Program.h"
#include "platform/qt/DisplayCheck.h"
#include "platform/qt/QtEngine.h"

#include <cstdio>

int main(int argc, char** argv) {
    if (const auto problem = platform::qt::displayProblem()) {
        std::fprintf(stderr, "quorvel: %s\n", problem->c_str());
        return 1;
    }
    platform::qt::QtEngine engine(argc, argv);
    app::Program program(engine);
    return program.run();
}
