#pragma once

// Asked by a list box to move its selected entry when a row is dropped elsewhere; the list never
// reorders itself.
class IDynamicListHandler
{
public:
    enum eDirection
    {
        eUp = 0,
        eDown = 1,
        eTop = 2,
        eBottom = 3
    };

    virtual void MoveCurrentlySelectedItem(eDirection direction) = 0;

protected:
    ~IDynamicListHandler() = default;
};
