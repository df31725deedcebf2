/*
 * Shows a fixed-size placeholder in a tool window and carries its position from one showing to the
 * next through the settings. Startup builds the content, so it belongs before the first showing.
 */
#include "app/CPickerStandinDlg.h"

#include "kit/CWidgetStandin.h"
#include "kit/CZarimGridLayout.h"

#include <utility>

namespace
{
const QSize kPickerSize(240, 200);
} // namespace

CPickerStandinDlg::CPickerStandinDlg(std::string windowName, QWidget* parent,
                                     IZarimSettings& settings)
    : CZarimDlg(parent, Qt::Tool, std::move(windowName), settings)
{
}

bool CPickerStandinDlg::Startup()
{
    auto* standin = new CWidgetStandin(this);
    standin->SetStandinSize(kPickerSize);
    new CZarimGridLayout(this, standin);
    return true;
}

void CPickerStandinDlg::ShowAtSavedPosition()
{
    QPoint position;
    if (ReadSettings(position))
        move(position);
    show();
    raise();
}

void CPickerStandinDlg::SaveAndHide()
{
    // A second call while hidden leaves the stored position alone.
    if (!isVisible())
        return;
    WriteSettings(pos());
    hide();
}
