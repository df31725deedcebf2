#pragma once

class QWidget;

// The gallery panel of the list box, drag button, combo boxes, text entry and file dialogs.
QWidget* Kit3Panel();
