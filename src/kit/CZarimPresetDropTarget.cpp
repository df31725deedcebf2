/*
 * Reads type and name from a preset drag and accepts only listed types; with an empty list it
 * refuses every drag.
 */
#include "kit/CZarimPresetDropTarget.h"

#include <QMimeData>

namespace {

const char* const g_szPresetFormat = "zarim/preset";

} // namespace

CZarimPresetDropTarget::CZarimPresetDropTarget(const QStringList& acceptedTypes)
    : m_lstAcceptedTypes(acceptedTypes)
{
}

bool CZarimPresetDropTarget::GetDraggedPresetDetails(const QMimeData* data, QString& name)
{
    if (m_lstAcceptedTypes.isEmpty() || !data || !data->hasFormat(g_szPresetFormat))
        return false;
    const QByteArray bytes = data->data(g_szPresetFormat);
    // The text stops at the first zero byte, if there is one.
    const int end = bytes.indexOf('\0');
    const QString text = QString::fromUtf8(bytes.left(end < 0 ? bytes.size() : end));
    if (text.isEmpty())
        return false;
    // Empty parts count: "lightnode!" gives two parts and an empty name, while "a!b!c" gives three
    // and is refused.
    const QStringList parts = text.split('!', Qt::KeepEmptyParts);
    if (parts.size() != 2 || !m_lstAcceptedTypes.contains(parts[0], Qt::CaseSensitive))
        return false;
    name = parts[1];
    return true;
}

bool CZarimPresetDropTarget::IsValidDragData(const QMimeData* data)
{
    QString scratch;
    return GetDraggedPresetDetails(data, scratch);
}
