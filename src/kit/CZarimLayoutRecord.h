#pragma once

#include <QByteArray>

// Checks a main-window layout record (Qt's saveState bytes) before it is applied: Qt trusts
// some fields of the record, so a damaged one could otherwise crash the program.
class CZarimLayoutRecord
{
public:
    // True when the record has the structure that QMainWindow::saveState(version) writes, with
    // every dock area and toolbar area index in range and no trailing bytes.
    static bool IsWellFormed(const QByteArray& record, int version);
};
