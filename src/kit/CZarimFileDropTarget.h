#pragma once

class QMimeData;
class QString;

// Mix-in for widgets that take a local file dragged onto them.
class CZarimFileDropTarget
{
public:
    CZarimFileDropTarget() = default;
    virtual ~CZarimFileDropTarget() = default;

    // The local path of the first dragged URL; false, leaving path alone, when there is none.
    bool GetDraggedPresetDetails(const QMimeData* data, QString& path);
    bool IsValidDragData(const QMimeData* data);
};
