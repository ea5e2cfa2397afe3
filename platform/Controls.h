/*
 * Abstract faces of a form's simple controls: program code assigns handlers to the public Event
 * members, while a backend derives from the classes and supplies the virtual getters.
 */
#pragma once

#include "platform/Event.h"
#include "platform/Pixels.h"

#include <string>

namespace platform {

class Timer {
public:
    virtual ~Timer() = default;
    [[nodiscard]] virtual int Interval() const = 0;
    Event Timer_; // the tick
};

class MenuItem {
public:
    virtual ~MenuItem() = default;
    Event Click;
};

class CommandButton {
public:
    virtual ~CommandButton() = default;
    Event Click;
};

class Label {
public:
    virtual ~Label() = default;
    [[nodiscard]] virtual std::string Caption() const = 0;
};

} // namespace platform
