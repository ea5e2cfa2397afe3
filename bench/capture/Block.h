#pragma once

namespace bench {

// What one capture works on: the screen block beyond the lens (read into the
// buffer) and the view it is painted into at twice its size.
struct Block {
    int x = 0;
    int y = 0;
    int bufferWidth = 0;
    int bufferHeight = 0;
    int viewWidth = 0;
    int viewHeight = 0;
};

} // namespace bench
