# The unit tests that run the handlers on the simulated desktop: the same sources make the
# Linux and the Windows test programs, so they need nothing but the core and the sim.
set(QUORVEL_SIM_UNIT_TESTS
    CaptureTest.cpp GeometryModelTest.cpp GuardTest.cpp LayoutTest.cpp LifecycleTest.cpp
    EventGateTest.cpp HostileSizesTest.cpp LongRunTest.cpp MenuTest.cpp PictureStorageTest.cpp
    RectDifferenceTest.cpp StretchTest.cpp
    SleepingTimersTest.cpp TextsTest.cpp UnitsTest.cpp
    WatcherTest.cpp)
