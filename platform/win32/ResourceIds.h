#pragma once

// Shared by the resource script and the code that loads from it.
#define QUORVEL_IDI_PROGRAM 1
