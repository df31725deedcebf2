#pragma once

#include "kit/CZarimDlg.h"

#include <string>

class CEditBox;

// Asks for one line of text: a prompt, an edit line pre-filled and pre-selected, OK and Cancel.
// Its position is remembered under "TE".
class CTextEntryDlg : public CZarimDlg
{
    Q_OBJECT

public:
    CTextEntryDlg(QWidget* parent, IZarimSettings& settings, std::string& title,
                  std::string& prompt, std::string& initialText);

    bool Startup();
    // The edit line's text; empty when there is no edit line.
    std::string GetText() const;

    // Runs the dialog modally: the entered text, or empty when cancelled or not built.
    static std::string getText(QWidget* parent, IZarimSettings& settings, std::string& title,
                               std::string& prompt, std::string& initialText);

public slots:
    void slotOkButtonPressed();
    void slotCancelButtonPressed();

private:
    CEditBox* m_pEditBox;
    std::string m_strText;
    std::string m_strPrompt;
};
