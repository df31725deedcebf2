/*
 * Places the About box's widgets by hand: the picture, five labels as wide as the picture below
 * it, then a centred OK button. The constructor makes no widgets; Startup does, gathering their
 * rectangles in bounds, which becomes the dialog's fixed size. The button's signal closes the box
 * with result 1.
 */
#include "dialogs/CAboutDlg.h"

#include "dialogs/DialogResources.h"
#include "kit/CButtonsOK.h"
#include "kit/CStaticImage.h"
#include "kit/ZarimTextFit.h"

#include <QLabel>
#include <QPalette>

#include <algorithm>

namespace {

constexpr int scGap = 10;
constexpr int scFirstLineHeight = 60;
constexpr int scLineHeight = 20;

} // namespace

CAboutDlg::CAboutDlg(std::string windowName, QWidget* parent, IZarimSettings& settings)
    : CZarimDlg(parent,
                Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint,
                windowName + "_AD", settings)
    , m_pImage(nullptr)
    , m_apLines{}
    , m_pOkButton(nullptr)
{
}

bool CAboutDlg::Startup(const std::string& line1, const std::string& line2,
                        const std::string& line3, const std::string& projectName,
                        const std::string& line5)
{
    const std::string line4 = projectName.empty() ? std::string("--- Current project not saved ---")
                                                  : "Project: " + projectName;
    // The picture has a Qt resource path, so the resources are registered before it is loaded.
    RegisterDialogResources();
    m_pImage = new CStaticImage(this, ":/res/AboutGfx.png", QPoint(0, 0));
    if (m_pImage->m_pixmap.isNull())
        return false;
    const int width = m_pImage->width();
    QRect bounds = m_pImage->geometry();

    const std::string* texts[5] = {&line1, &line2, &line3, &line4, &line5};
    // QRect::bottom() is the last row inside, hence the + 1: a picture 200 high ends at 199 and
    // the first line starts at 210.
    int top = m_pImage->geometry().bottom() + 1 + scGap;
    for (int i = 0; i < 5; ++i) {
        m_apLines[i] = new QLabel(this);
        // A project name with angle brackets is shown as typed, not taken for rich text.
        m_apLines[i]->setTextFormat(Qt::PlainText);
        m_apLines[i]->setAlignment(Qt::AlignHCenter);
        m_apLines[i]->setText(QString::fromStdString(*texts[i]));
        // Taller than its line where the text and the label's frame need more.
        const int height = std::max(i == 0 ? scFirstLineHeight : scLineHeight,
                                    ZarimTextNeeds(*m_apLines[i]).height());
        m_apLines[i]->setGeometry(0, top, width, height);
        bounds |= m_apLines[i]->geometry();
        // Only the first line has a gap after it: from 210, with the least heights, the lines
        // start at 210, 280, 300, 320 and 340.
        top += height + (i == 0 ? scGap : 0);
    }

    m_pOkButton = new CButtonsOK(this);
    // Polishing applies the style first, so that sizeHint gives the final height.
    m_pOkButton->ensurePolished();
    m_pOkButton->resize(m_pOkButton->width(), m_pOkButton->sizeHint().height());
    m_pOkButton->move(m_pImage->x() + width / 2 - m_pOkButton->width() / 2,
                      m_apLines[4]->geometry().bottom() + 1 + scGap);
    // The button keeps a gap to the dialog's lower edge.
    bounds |= m_pOkButton->geometry().adjusted(0, 0, 0, scGap);
    if (!connect(m_pOkButton, &CButtonsOK::itemOkButtonPressed, this,
                 &CAboutDlg::slotOkButtonPressed))
        return false;

    QPalette colours = palette();
    colours.setColor(QPalette::All, QPalette::Window, QColor(60, 60, 61));
    setPalette(colours);
    setAutoFillBackground(true);

    resize(bounds.size());
    setFixedSize(bounds.size());
    setWindowTitle("About");
    return true;
}

void CAboutDlg::slotOkButtonPressed()
{
    done(1);
}
