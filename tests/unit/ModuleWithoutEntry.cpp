// A loadable library that is not the Wayland screen's module: it lacks the entry point.
extern "C" int quorvel_test_something_else() {
    return 0;
}
