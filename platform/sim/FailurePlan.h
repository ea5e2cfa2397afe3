#pragma once

#include <functional>
#include <map>
#include <string>

namespace sim {

// Makes the N-th call of a named operation ("Form3.Top", "Screen.BitBlt",
// "Picture1.setHeight", ...) throw platform::Failure, counting from the moment the
// failure is planned.
class FailurePlan {
public:
    void failAt(const std::string& operation, int nth = 1);
    void failAlways(const std::string& operation);
    void clear();
    void check(const std::string& operation);
    [[nodiscard]] int calls(const std::string& operation) const;
    std::function<void()> onChange; // told when a lasting failure starts or ends

private:
    struct Plan {
        int countdown = 0; // 0: no single failure planned
        bool always = false;
    };
    std::map<std::string, Plan, std::less<>> plans_;
    std::map<std::string, int, std::less<>> calls_;
};

} // namespace sim
