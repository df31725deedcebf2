#include "colour/CColourMatcherBaseDlg.h"

#include <utility>

CColourMatcherBaseDlg::CColourMatcherBaseDlg(std::string windowName, Qt::WindowFlags flags,
                                             QWidget* parent, IZarimSettings& settings)
    : CZarimDlg(parent, flags, std::move(windowName), settings)
{
}

Qt::WindowFlags CColourMatcherBaseDlg::MatcherWindowFlags()
{
    return Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
}

void CColourMatcherBaseDlg::ShowDlg(bool show)
{
    if (show) {
        if (!isVisible()) {
            QPoint position;
            if (ReadSettings(position))
                move(position);
            this->show();
        }
        raise();
        return;
    }
    if (isVisible()) {
        WriteSettings(pos());
        hide();
    }
}
