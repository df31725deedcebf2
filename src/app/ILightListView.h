#pragma once

class CLightNodeBase;
class CLightNodeListItem;

// The light list as the menus and keys read it: its current row, that row's light node and
// tick boxes.
class ILightListView
{
public:
    // Tick-box kinds of a row.
    enum eRowState : unsigned
    {
        eRS_On = 1,
        eRS_Solo = 2,
        eRS_Pickable = 4,
        eRS_Locked = 8
    };

    virtual ~ILightListView() = default;

    // The current row; null when there is none.
    virtual CLightNodeListItem* GetCurrentRow() const = 0;
    // The current row's light node; null without a row or when the row holds none.
    virtual CLightNodeBase* GetCurrentRowNode() const = 0;
    // The current row's tick box of one kind; false without a row.
    virtual bool GetCurrentRowCheckedState(eRowState kind) const = 0;
};
