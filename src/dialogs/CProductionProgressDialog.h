#pragma once

#include <QProgressDialog>

// The progress of a production render: "Rendering...", no cancel button, 0 to 100, frameless.
// The render cannot be stopped from here, so neither Escape nor closing the window hides it;
// its owner hides it when the render has ended.
class CProductionProgressDialog : public QProgressDialog
{
    Q_OBJECT

public:
    explicit CProductionProgressDialog(QWidget* parent);

    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;
};
