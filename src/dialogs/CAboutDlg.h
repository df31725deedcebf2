#pragma once

#include "kit/CZarimDlg.h"

#include <string>

class CButtonsOK;
class CStaticImage;
class IZarimSettings;
class QLabel;

// The modal "About" box: the program's picture, five centred lines of text below it and OK.
class CAboutDlg : public CZarimDlg
{
    Q_OBJECT

public:
    // The window name gets "_AD" appended.
    CAboutDlg(std::string windowName, QWidget* parent, IZarimSettings& settings);

    CAboutDlg(const CAboutDlg&) = delete;
    CAboutDlg& operator=(const CAboutDlg&) = delete;

    // Builds the box; the fourth line names the project, or says it was never saved when the
    // name is empty. False when the picture, a label or the button cannot be made.
    bool Startup(const std::string& line1, const std::string& line2, const std::string& line3,
                 const std::string& projectName, const std::string& line5);

    CStaticImage* m_pImage;
    QLabel* m_apLines[5];
    CButtonsOK* m_pOkButton;

public slots:
    void slotOkButtonPressed();
};
