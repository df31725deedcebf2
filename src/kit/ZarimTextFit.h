#pragma once

#include <QSize>

class QLabel;
class QWidget;

// The size a label needs to show its whole text in its font, with the frame and padding its
// style gives it (the style sheet's label border, for one).
QSize ZarimTextNeeds(QLabel& label);

// A label of fixed width or height grows in that direction to what its text needs (and, across,
// a space's width more, so that the text keeps off the frame); a size that already fits is kept.
void ZarimFitFixedLabel(QLabel& label);

// The width a window needs for its frame to show its whole title: the title in the bold
// title-bar font, and room for the frame's icon and three buttons beside it.
int ZarimTitleNeeds(const QWidget& window);
