/*
 * Gives integer points and edge-based rectangles that compare by value, with a rectangle's size
 * worked out from its edges.
 */
#pragma once

namespace korvane {

struct Point {
    int x = 0;
    int y = 0;
    bool operator==(const Point&) const = default;
};

struct Rect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool operator==(const Rect&) const = default;
};

}  // namespace korvane
