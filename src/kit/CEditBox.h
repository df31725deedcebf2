#pragma once

#include <QLineEdit>

// The one-line text field: reports a committed user edit once, and offers every key press to
// the application's global key handling after its own.
class CEditBox : public QLineEdit
{
    Q_OBJECT

public:
    // toolTip may be null; it is not copied and must outlive the box.
    CEditBox(QWidget* parent, const QPoint& position, const char* toolTip);
    explicit CEditBox(const char* toolTip);

    virtual bool Startup();
    // Sets the text and discards any pending report.
    void SetDisplayString(const QString& text);
    void SetActive(bool active);

signals:
    void itemEditBoxUpdated();

public slots:
    void slotEditingFinished();
    void slotReturnPressed();
    void slotTextEdited(const QString& qstrText);

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void ReportChange();

    bool m_bChanged;
    const char* m_pszToolTip;
};
