#pragma once

#include <QStringList>

class QMimeData;

// Mix-in for widgets that take presets dragged from the presets panel. The drag carries the
// format "zarim/preset" with the UTF-8 text type!name, for example lightnode!Softbox.
class CZarimPresetDropTarget
{
public:
    explicit CZarimPresetDropTarget(const QStringList& acceptedTypes);
    virtual ~CZarimPresetDropTarget() = default;

    // The dragged preset's name when its type is one this widget takes; false, leaving name
    // alone, otherwise.
    bool GetDraggedPresetDetails(const QMimeData* data, QString& name);
    bool IsValidDragData(const QMimeData* data);

    QStringList m_lstAcceptedTypes;
};
