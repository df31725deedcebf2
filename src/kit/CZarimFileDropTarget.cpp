/*
 * Takes the path from the first URL of a drag only. The validity check runs the same extraction
 * into a throwaway string, so both apply the same test.
 */
#include "kit/CZarimFileDropTarget.h"

#include <QMimeData>
#include <QUrl>

bool CZarimFileDropTarget::GetDraggedPresetDetails(const QMimeData* data, QString& path)
{
    if (!data || !data->hasUrls())
        return false;
    const QList<QUrl> urls = data->urls();
    if (urls.isEmpty())
        return false;
    const QString local = urls.first().toLocalFile();
    if (local.isEmpty())
        return false;
    path = local;
    return true;
}

bool CZarimFileDropTarget::IsValidDragData(const QMimeData* data)
{
    QString scratch;
    return GetDraggedPresetDetails(data, scratch);
}
