#pragma once

#include "kit/CDynamicListBoxItem.h"

#include <QString>

#include <string>

class IProjectNodeAccessor;
class QFontMetrics;

// A row naming one of the project's light nodes, looked up by id each time it is drawn.
class CExistingLightListBoxItem : public CDynamicListBoxItem
{
public:
    CExistingLightListBoxItem(IProjectNodeAccessor& accessor, int nodeId);

    // The node's name (UTF-8), or "<Unknown>" when the accessor does not know the id.
    std::string GetName() const;
    int GetNodeId() const { return m_nNodeId; }

    void RenderItem(QPainter& painter, const QRect& rect) const override;
    void RenderItemSelected(QPainter& painter, const QRect& rect) const override;

    // Drops the text's last characters until it is narrower than width, then appends "...";
    // a text that fits is returned whole.
    static QString CutToWidth(const QString& text, const QFontMetrics& metrics, int width);

private:
    IProjectNodeAccessor& m_rAccessor;
    int m_nNodeId;
};
