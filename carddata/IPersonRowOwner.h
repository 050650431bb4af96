// What a window listing card records offers the search dialog: its current row, and making a
// row current and visible.
#pragma once

class IPersonRowOwner {
public:
    virtual ~IPersonRowOwner() = default;
    // The current row, -1 for none.
    virtual int GetCurrentRow() const = 0;
    // Makes row current, selected and visible; a negative row is ignored.
    virtual void SelectRow(int row) = 0;
};
