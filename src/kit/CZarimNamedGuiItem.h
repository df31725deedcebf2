#pragma once

#include <QString>

class QWidget;
class CZarimGridLayout;

// A caption and a control in a one-row grid, so that panels line their controls up in a column.
// The owner adds m_pLayout to its own grid, which then owns caption, control and layout.
class CZarimNamedGuiItem
{
public:
    // A caption column of 100 pixels when fixedWidth is set, else of the caption's own width.
    CZarimNamedGuiItem(QWidget* control, const char* name, bool fixedWidth, bool addSpacer,
                       Qt::Alignment alignment);
    CZarimNamedGuiItem(QWidget* control, const char* name, int labelWidth, bool addSpacer,
                       Qt::Alignment alignment);
    virtual ~CZarimNamedGuiItem() = default;

    CZarimNamedGuiItem(const CZarimNamedGuiItem&) = delete;
    CZarimNamedGuiItem& operator=(const CZarimNamedGuiItem&) = delete;

    virtual void show();
    virtual void hide();
    // Builds the row; nothing when the control is null.
    virtual void Init(bool fixedWidth, int labelWidth, bool addSpacer, Qt::Alignment alignment);

    QWidget* m_pControl;
    QWidget* m_pLabel;
    QString m_strName;
    CZarimGridLayout* m_pLayout;
};
