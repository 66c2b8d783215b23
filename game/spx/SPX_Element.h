#pragma once

// Base of a frame's elements. The two further operations are part of the element interface
// but nothing calls them.
class SPX_Element {
public:
    virtual ~SPX_Element() = default;
    virtual void prepare() = 0;
    virtual void release() = 0;
};
