/*
 * Plain value types for screen positions and areas, with the arithmetic, comparison and printing
 * that tests use to aim the pointer and explain failures.
 */
#pragma once

#include <ostream>

namespace quorvel::e2e {

struct Point {
    int x = 0;
    int y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

// Root-window coordinates throughout; width/height exclusive like X's own geometry.
struct Rect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    int right() const { return x + width; }
    int bottom() const { return y + height; }
    Point topLeft() const { return {x, y}; }
    // Division rounds down: x 10 with width 5 gives 12, the middle pixel.
    Point center() const { return {x + width / 2, y + height / 2}; }
    // With x 10 and width 5, columns 10 to 14 are inside and 15 is not.
    bool contains(Point p) const { return p.x >= x && p.x < right() && p.y >= y && p.y < bottom(); }
    // Both far edges are exclusive, so they may coincide and a rectangle contains itself.
    bool contains(const Rect& r) const {
        return r.x >= x && r.y >= y && r.right() <= right() && r.bottom() <= bottom();
    }
    friend bool operator==(const Rect&, const Rect&) = default;
};

inline Point operator+(Point a, Point b) {
    return {a.x + b.x, a.y + b.y};
}
inline Point operator-(Point a, Point b) {
    return {a.x - b.x, a.y - b.y};
}

inline std::ostream& operator<<(std::ostream& os, Point p) {
    return os << '(' << p.x << ',' << p.y << ')';
}

inline std::ostream& operator<<(std::ostream& os, const Rect& r) {
    return os << r.width << 'x' << r.height << '+' << r.x << '+' << r.y;
}

} // namespace quorvel::e2e
